package jp.zolt.quillmoor.gps;

import jp.zolt.quillmoor.standin.Answer;
import jp.zolt.quillmoor.standin.Recorder;

/**
 * The location service. GpsStart asks for the current position; the answer comes later,
 * on the service's own thread, as one text through onSuccess.
 *
 * Stand-in setting "quillmoor.gps.location": the position text (default
 * "35.681236,139.767125").
 */
public final class Gps {
    private Gps() {}

    public static void GpsStart() {
        Recorder.record("Gps", "GpsStart");
        final String location = Answer.setting("gps.location", "35.681236,139.767125");
        Answer.onOwnThread("Gps", () -> onSuccess(location));
    }

    public static native void onSuccess(String location);
}
