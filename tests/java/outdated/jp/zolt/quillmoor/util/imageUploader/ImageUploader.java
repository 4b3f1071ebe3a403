package jp.zolt.quillmoor.util.imageUploader;

/** An earlier uploader: one start call without sizes. */
public final class ImageUploader {
    private ImageUploader() {}

    public static void startImageUpload(String url, String fileName) {}
}
