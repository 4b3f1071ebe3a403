package jp.zolt.quillmoor.smartbeat;

/** An earlier crash-report bridge: the id as a number. */
public final class SmartBeatSetUid {
    private SmartBeatSetUid() {}

    public static void setUid(int uid) {}
}
