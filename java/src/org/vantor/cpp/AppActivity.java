package org.vantor.cpp;

import java.io.File;
import jp.zolt.quillmoor.standin.Answer;
import jp.zolt.quillmoor.standin.Recorder;

/**
 * The app's main activity: the share intents, the clipboard and opening a URL outside
 * the app, which the stand-in records and logs; and, as the launcher, main().
 *
 * main() loads the game library, writes the Java side's own settings into the
 * library's key-value store, and hands its thread to the library's run loop, which
 * returns when the game ends.
 *
 * Stand-in settings: "quillmoor.library" (the library's path; without it the library is
 * loaded by name, "quillmoor"), "quillmoor.registration_id" (the push device token,
 * default "standin-registration-id") and "quillmoor.keyboard_height" (the software
 * keyboard's height, default 0).
 */
public final class AppActivity {
    private AppActivity() {}

    public static void main(String[] args) {
        String library = Answer.setting("library", "");
        if (library.isEmpty()) {
            System.loadLibrary("quillmoor");
        } else {
            System.load(new File(library).getAbsolutePath());
        }
        Recorder.log("library loaded");
        nativeSetStringForKey("registration_id", Answer.setting("registration_id", "standin-registration-id"));
        nativeSetFloatForKey("keyboard_height", Float.parseFloat(Answer.setting("keyboard_height", "0")));
        nativeRunLoop(args);
        Recorder.log("run loop returned");
    }

    public static void openTwitter(String text, String link, String imagePath) {
        Recorder.record("AppActivity", "openTwitter", text, link, imagePath);
    }

    public static void openFaceBookWithLink(String text, String link, String imagePath) {
        Recorder.record("AppActivity", "openFaceBookWithLink", text, link, imagePath);
    }

    public static void openFaceBookWithImage(String text, String link, String imagePath) {
        Recorder.record("AppActivity", "openFaceBookWithImage", text, link, imagePath);
    }

    public static void openLineWithText(String text, String link) {
        Recorder.record("AppActivity", "openLineWithText", text, link);
    }

    public static void openLineWithImage(String imagePath) {
        Recorder.record("AppActivity", "openLineWithImage", imagePath);
    }

    public static void openOther(String text, String link, String imagePath) {
        Recorder.record("AppActivity", "openOther", text, link, imagePath);
    }

    public static void setClipboardText(String text) {
        Recorder.record("AppActivity", "setClipboardText", text);
    }

    public static void onOpenURL(String url) {
        Recorder.record("AppActivity", "onOpenURL", url);
    }

    /** Stores a text under key in the library's key-value store. */
    static native void nativeSetStringForKey(String key, String value);

    /** Stores a float under key in the library's key-value store. */
    static native void nativeSetFloatForKey(String key, float value);

    /** Runs the library's run loop on this thread until the game ends. */
    static native void nativeRunLoop(String[] args);
}
