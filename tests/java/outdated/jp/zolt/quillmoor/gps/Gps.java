package jp.zolt.quillmoor.gps;

/** An earlier location bridge: started under another name. */
public final class Gps {
    private Gps() {}

    public static void start() {}
}
