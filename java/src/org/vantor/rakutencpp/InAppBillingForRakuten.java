package org.vantor.rakutencpp;

import jp.zolt.quillmoor.standin.Recorder;
import jp.zolt.quillmoor.standin.Store;

/**
 * The Rakuten store build's purchase. It answers the library through its own two
 * entry points, which reach the same purchase manager as the Google Play ones.
 * The stand-in answers as Store describes (with a server set, once the server has
 * verified the purchase).
 */
public final class InAppBillingForRakuten {
    private InAppBillingForRakuten() {}

    public static void inAppBillingStart(String productId, int userId) {
        Recorder.record("InAppBillingForRakuten", "inAppBillingStart", productId, userId);
        Store.purchase("InAppBillingForRakuten", productId, userId, InAppBillingForRakuten::onSuccess, InAppBillingForRakuten::onCancel);
    }

    /** The purchase went through: text is the purchased item's id. */
    public static native void onSuccess(String text);

    /** The player cancelled, or the store refused. */
    public static native void onCancel();
}
