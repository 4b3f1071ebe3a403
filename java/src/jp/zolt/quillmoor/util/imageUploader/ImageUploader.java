package jp.zolt.quillmoor.util.imageUploader;

import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.HttpURLConnection;
import java.net.URL;
import java.net.URLConnection;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.UUID;
import javax.imageio.ImageIO;
import jp.zolt.quillmoor.standin.Answer;
import jp.zolt.quillmoor.standin.Recorder;

/**
 * Lets the player pick (from the library) or take (with the camera) a picture or movie,
 * scales a picture to fit the given size, and uploads it to the given URL. The answer
 * comes later, on the uploader's own thread: onSuccessImageUpload with the server's reply
 * text, or onFailedImageUpload with the reason.
 *
 * The stand-in's library and camera both give the file of the setting
 * "quillmoor.upload.file"; with none set, the player picked nothing and the upload fails
 * with "cancel". The upload is one multipart/form-data POST with a single part "file"
 * named with the given file name: a picture as PNG (scaled down to fit, never up), a
 * movie as its bytes. A 2xx reply's body goes back unchanged; any other status fails.
 */
public final class ImageUploader {
    private static final int CONNECT_TIMEOUT_MS = 10_000;
    private static final int READ_TIMEOUT_MS = 30_000;

    private ImageUploader() {}

    public static void startImageUploadByLibrary(String url, String fileName, int maxWidth, int maxHeight) {
        upload("startImageUploadByLibrary", false, url, fileName, maxWidth, maxHeight);
    }

    public static void startImageUploadByCamera(String url, String fileName, int maxWidth, int maxHeight) {
        upload("startImageUploadByCamera", false, url, fileName, maxWidth, maxHeight);
    }

    public static void startMovieUploadByLibrary(String url, String fileName, int maxWidth, int maxHeight) {
        upload("startMovieUploadByLibrary", true, url, fileName, maxWidth, maxHeight);
    }

    public static void startMovieUploadByCamera(String url, String fileName, int maxWidth, int maxHeight) {
        upload("startMovieUploadByCamera", true, url, fileName, maxWidth, maxHeight);
    }

    public static void startImageUploadByLibraryForThumb(String url, String fileName, int thumbSize) {
        Recorder.record("ImageUploader", "startImageUploadByLibraryForThumb", url, fileName, thumbSize);
        start(url, fileName, false, thumbSize, thumbSize);
    }

    public static void startImageUploadByCameraForThumb(String url, String fileName, int thumbSize) {
        Recorder.record("ImageUploader", "startImageUploadByCameraForThumb", url, fileName, thumbSize);
        start(url, fileName, false, thumbSize, thumbSize);
    }

    public static native void onSuccessImageUpload(String text);

    public static native void onFailedImageUpload(String text);

    /** One entry point's call: recorded under its name with the bounds it was given, then started. */
    private static void upload(String call, boolean movie, String url, String fileName, int maxWidth,
            int maxHeight) {
        Recorder.record("ImageUploader", call, url, fileName, maxWidth, maxHeight);
        start(url, fileName, movie, maxWidth, maxHeight);
    }

    private static void start(String url, String fileName, boolean movie, int maxWidth, int maxHeight) {
        final String picked = Answer.setting("upload.file", "");
        Answer.onOwnThread("ImageUploader", () -> {
            if (picked.isEmpty()) {
                Recorder.log("upload: nothing picked");
                onFailedImageUpload("cancel");
                return;
            }
            String reply;
            try {
                Path file = Paths.get(picked);
                byte[] data;
                String type;
                if (movie) {
                    data = Files.readAllBytes(file);
                    type = URLConnection.guessContentTypeFromName(file.getFileName().toString());
                    if (type == null) {
                        type = "application/octet-stream";
                    }
                } else {
                    data = scaledPng(file, maxWidth, maxHeight);
                    type = "image/png";
                }
                reply = post(url, fileName, type, data);
            } catch (IOException | RuntimeException e) {
                Recorder.log("upload to " + url + " failed: " + e);
                onFailedImageUpload(String.valueOf(e.getMessage()));
                return;
            }
            onSuccessImageUpload(reply);
        });
    }

    /** The picture as PNG, scaled down to fit maxWidth x maxHeight (a bound <= 0 is none). */
    static byte[] scaledPng(Path file, int maxWidth, int maxHeight) throws IOException {
        BufferedImage image;
        try (InputStream in = Files.newInputStream(file)) {
            image = ImageIO.read(in);
        }
        if (image == null) {
            throw new IOException("not a picture: " + file);
        }
        int w = image.getWidth();
        int h = image.getHeight();
        double scale = 1.0;
        if (maxWidth > 0 && w > maxWidth) {
            scale = Math.min(scale, (double) maxWidth / w);
        }
        if (maxHeight > 0 && h > maxHeight) {
            scale = Math.min(scale, (double) maxHeight / h);
        }
        if (scale < 1.0) {
            int sw = Math.max(1, (int) Math.round(w * scale));
            int sh = Math.max(1, (int) Math.round(h * scale));
            BufferedImage scaled = new BufferedImage(sw, sh, BufferedImage.TYPE_INT_ARGB);
            Graphics2D g = scaled.createGraphics();
            g.setRenderingHint(RenderingHints.KEY_INTERPOLATION, RenderingHints.VALUE_INTERPOLATION_BILINEAR);
            g.drawImage(image, 0, 0, sw, sh, null);
            g.dispose();
            image = scaled;
        }
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ImageIO.write(image, "png", out);
        return out.toByteArray();
    }

    /** One multipart POST; the reply body of a 2xx answer, else an IOException. */
    static String post(String url, String fileName, String type, byte[] data) throws IOException {
        String boundary = "----quillmoor" + UUID.randomUUID().toString().replace("-", "");
        // The file name goes into a header: keep quotes and line breaks out of it.
        String safeName = fileName.replace("\"", "%22").replace("\r", "%0D").replace("\n", "%0A");
        byte[] head = ("--" + boundary + "\r\n"
                + "Content-Disposition: form-data; name=\"file\"; filename=\"" + safeName + "\"\r\n"
                + "Content-Type: " + type + "\r\n\r\n").getBytes(StandardCharsets.UTF_8);
        byte[] tail = ("\r\n--" + boundary + "--\r\n").getBytes(StandardCharsets.UTF_8);

        HttpURLConnection c = (HttpURLConnection) new URL(url).openConnection();
        try {
            c.setConnectTimeout(CONNECT_TIMEOUT_MS);
            c.setReadTimeout(READ_TIMEOUT_MS);
            c.setDoOutput(true);
            c.setRequestMethod("POST");
            c.setRequestProperty("Content-Type", "multipart/form-data; boundary=" + boundary);
            c.setFixedLengthStreamingMode(head.length + data.length + tail.length);
            try (OutputStream out = c.getOutputStream()) {
                out.write(head);
                out.write(data);
                out.write(tail);
            }
            int status = c.getResponseCode();
            if (status < 200 || status > 299) {
                throw new IOException("HTTP " + status);
            }
            try (InputStream in = c.getInputStream()) {
                return new String(in.readAllBytes(), StandardCharsets.UTF_8);
            }
        } finally {
            c.disconnect();
        }
    }
}
