package jp.zolt.quillmoor.standin;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.HttpURLConnection;
import java.net.URI;
import java.net.URLEncoder;
import java.nio.charset.StandardCharsets;
import java.util.Base64;
import java.util.function.Consumer;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The store flow that both store builds' stand-ins share: the purchase is answered on
 * the store's own thread, with the item's id on success or a cancel.
 *
 * The game never tells its server what was bought, so with a server set the stand-in
 * store has the purchase checked there before it answers, as a store's receipt is:
 * it asks the server's stand-in store for a signed receipt of the product for the
 * player's account ("dev/store_purchase.php"), posts the receipt with the player's id
 * and password to "dev/verify_purchase.php", and answers success (the product id) only
 * when the server has verified and credited it; anything else, a refusal or no answer,
 * is a cancel. The server may have credited the receipt and its answer been lost on the
 * way (a read time-out): the same receipt is then posted again, since the server answers a
 * repeat with its first answer and credits nothing twice, and only a purchase that stays
 * unanswered after VERIFY_ATTEMPTS posts is a cancel. The password comes from the library
 * (nativeAccountPassword), only for the account that the purchase names, and is never logged.
 *
 * Stand-in settings: "quillmoor.billing.answer", "success" (default) or "cancel" (the
 * player cancels; nothing is asked of the server); "quillmoor.billing.server", the
 * server's base URL ending in "/"; without it the answer is the setting's alone and
 * nothing is credited anywhere.
 */
public final class Store {
    private static final int CONNECT_TIMEOUT_MS = 4_000;
    private static final int READ_TIMEOUT_MS = 6_000;
    private static final int VERIFY_ATTEMPTS = 3;

    private Store() {}

    public static void purchase(String store, String productId, int userId, Consumer<String> onSuccess,
                                Runnable onCancel) {
        final boolean success = !"cancel".equals(Answer.setting("billing.answer", "success"));
        final String server = Answer.setting("billing.server", "");
        // Asked here, on the calling thread: the library's store is read where it is kept.
        final String password = success && !server.isEmpty() ? accountPassword(userId) : "";
        Answer.onOwnThread(store, () -> {
            if (!success) {
                onCancel.run();
            } else if (server.isEmpty()) {
                onSuccess.accept(productId);
            } else if (verified(server, productId, userId, password)) {
                onSuccess.accept(productId);
            } else {
                onCancel.run();
            }
        });
    }

    /** The stored password of the account userId, or "" when that is not the stored account. */
    static native String nativeAccountPassword(int userId);

    private static String accountPassword(int userId) {
        try {
            String password = nativeAccountPassword(userId);
            return password == null ? "" : password;
        } catch (UnsatisfiedLinkError e) {
            Recorder.log("billing: the library gives no account password");
            return "";
        }
    }

    /** Whether the server verified and credited a fresh receipt of productId for userId. */
    static boolean verified(String server, String productId, int userId, String password) {
        if (password.isEmpty()) {
            Recorder.log("billing: no credential for user " + userId + "; not verified");
            return false;
        }
        String credential = "Basic " + Base64.getEncoder().encodeToString(
                (userId + ":" + password).getBytes(StandardCharsets.UTF_8));
        try {
            String issued = post(server + "dev/store_purchase.php", credential,
                    "user_master_id=" + userId + "&product_id=" + encode(productId));
            String receipt = text(issued, "receipt");
            String signature = text(issued, "signature");
            if (receipt.isEmpty() || signature.isEmpty()) {
                Recorder.log("billing: the store issued no receipt for " + productId);
                return false;
            }
            String answer = verifyAnswer(server, credential,
                    "user_master_id=" + userId + "&password=" + encode(password) + "&receipt=" + encode(receipt)
                            + "&signature=" + encode(signature));
            boolean ok = Pattern.compile("\"verified\"\\s*:\\s*true").matcher(answer).find()
                    && productId.equals(text(answer, "product_id"));
            Recorder.log("billing: " + productId + (ok ? " verified" : " not verified: " + text(answer, "error_message")));
            return ok;
        } catch (IOException | IllegalArgumentException e) {
            Recorder.log("billing: the server did not answer: " + e.getMessage());
            return false;
        }
    }

    /** The server's answer to the receipt, asked again with the same body while none arrives. */
    private static String verifyAnswer(String server, String credential, String body) throws IOException {
        IOException lost = null;
        for (int attempt = 1; attempt <= VERIFY_ATTEMPTS; attempt++) {
            try {
                return post(server + "dev/verify_purchase.php", credential, body);
            } catch (IOException e) {
                lost = e;
                Recorder.log("billing: no answer to the receipt (" + e.getMessage() + ")"
                        + (attempt < VERIFY_ATTEMPTS ? "; asking again with the same receipt" : ""));
            }
        }
        throw lost;
    }

    private static String encode(String value) {
        return URLEncoder.encode(value, StandardCharsets.UTF_8).replace("+", "%20");
    }

    /** A string member of a JSON reply (no escapes in the values read here), or "". */
    private static String text(String json, String key) {
        Matcher m = Pattern.compile("\"" + Pattern.quote(key) + "\"\\s*:\\s*\"([^\"\\\\]*)\"").matcher(json);
        return m.find() ? m.group(1) : "";
    }

    private static String post(String url, String credential, String body) throws IOException {
        HttpURLConnection c = (HttpURLConnection) URI.create(url).toURL().openConnection();
        try {
            c.setConnectTimeout(CONNECT_TIMEOUT_MS);
            c.setReadTimeout(READ_TIMEOUT_MS);
            c.setRequestMethod("POST");
            c.setDoOutput(true);
            c.setRequestProperty("Content-Type", "application/x-www-form-urlencoded");
            c.setRequestProperty("Authorization", credential);
            byte[] data = body.getBytes(StandardCharsets.UTF_8);
            c.setFixedLengthStreamingMode(data.length);
            try (OutputStream out = c.getOutputStream()) {
                out.write(data);
            }
            if (c.getResponseCode() / 100 != 2) throw new IOException("status " + c.getResponseCode());
            try (InputStream in = c.getInputStream()) {
                ByteArrayOutputStream all = new ByteArrayOutputStream();
                in.transferTo(all);
                return all.toString(StandardCharsets.UTF_8);
            }
        } finally {
            c.disconnect();
        }
    }
}
