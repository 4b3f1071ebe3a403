package org.vantor.cpp;

/** An earlier activity: it opened links under another name and shared nothing. */
public final class AppActivity {
    private AppActivity() {}

    public static void openURL(String url) {}
}
