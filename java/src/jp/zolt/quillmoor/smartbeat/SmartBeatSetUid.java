package jp.zolt.quillmoor.smartbeat;

import jp.zolt.quillmoor.standin.Recorder;

/** Hands the crash-report service the player's id. The stand-in records and logs it. */
public final class SmartBeatSetUid {
    private SmartBeatSetUid() {}

    public static void setUid(String uid) {
        Recorder.record("SmartBeatSetUid", "setUid", uid);
    }
}
