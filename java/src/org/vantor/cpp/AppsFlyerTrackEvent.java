package org.vantor.cpp;

import jp.zolt.quillmoor.standin.Recorder;

/** Attribution events. The stand-in records and logs them; nothing answers. */
public final class AppsFlyerTrackEvent {
    private AppsFlyerTrackEvent() {}

    public static void eventTrakingLogin() {
        Recorder.record("AppsFlyerTrackEvent", "eventTrakingLogin");
    }

    public static void eventTrakingTutorialCompletion() {
        Recorder.record("AppsFlyerTrackEvent", "eventTrakingTutorialCompletion");
    }

    public static void eventTrakingPurchase(String productId, int price) {
        Recorder.record("AppsFlyerTrackEvent", "eventTrakingPurchase", productId, price);
    }
}
