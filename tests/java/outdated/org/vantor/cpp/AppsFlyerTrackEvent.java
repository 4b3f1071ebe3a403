package org.vantor.cpp;

/** An earlier attribution bridge: only the purchase, with a price as text. */
public final class AppsFlyerTrackEvent {
    private AppsFlyerTrackEvent() {}

    public static void eventTrakingPurchase(String productId, String price) {}
}
