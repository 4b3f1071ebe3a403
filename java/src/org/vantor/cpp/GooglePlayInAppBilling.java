package org.vantor.cpp;

import jp.zolt.quillmoor.standin.Recorder;
import jp.zolt.quillmoor.standin.Store;

/**
 * The Google Play store purchase. The library starts a purchase with inAppBillingStart;
 * the store answers later, on its own thread, through onSuccess (the purchased item's
 * id) or onCancel.
 * The stand-in answers as Store describes (with a server set, once the server has
 * verified the purchase).
 */
public final class GooglePlayInAppBilling {
    private GooglePlayInAppBilling() {}

    public static void inAppBillingStart(String productId, int userId) {
        Recorder.record("GooglePlayInAppBilling", "inAppBillingStart", productId, userId);
        Store.purchase("GooglePlayInAppBilling", productId, userId, GooglePlayInAppBilling::onSuccess, GooglePlayInAppBilling::onCancel);
    }

    /** The purchase went through: text is the purchased item's id. */
    public static native void onSuccess(String text);

    /** The player cancelled, or the store refused. */
    public static native void onCancel();
}
