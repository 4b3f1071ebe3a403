package jp.zolt.quillmoor.util.saveimage;

/** An earlier gallery bridge: saved under another name. */
public final class SaveImageIntoGallery {
    private SaveImageIntoGallery() {}

    public static void saveImage(String path) {}
}
