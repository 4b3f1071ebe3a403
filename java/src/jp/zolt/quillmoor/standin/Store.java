package jp.zolt.quillmoor.standin;

import java.util.function.Consumer;

/**
 * The store flow that both store builds' stand-ins share: the purchase is answered on
 * the store's own thread, with the item's id on success or a cancel.
 *
 * Stand-in setting "quillmoor.billing.answer": "success" (default) or "cancel".
 */
public final class Store {
    private Store() {}

    public static void purchase(String store, String productId, Consumer<String> onSuccess, Runnable onCancel) {
        final boolean success = !"cancel".equals(Answer.setting("billing.answer", "success"));
        Answer.onOwnThread(store, () -> {
            if (success) {
                onSuccess.accept(productId);
            } else {
                onCancel.run();
            }
        });
    }
}
