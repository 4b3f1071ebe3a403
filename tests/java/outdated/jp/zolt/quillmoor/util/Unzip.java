package jp.zolt.quillmoor.util;

/** An earlier unzip: into the archive's own folder. */
public final class Unzip {
    private Unzip() {}

    public static void unzip(String archivePath) {}
}
