package org.vantor.cpp;

/** An earlier store bridge: the purchase took no user id. */
public final class GooglePlayInAppBilling {
    private GooglePlayInAppBilling() {}

    public static void inAppBillingStart(String productId) {}
}
