package jp.zolt.quillmoor.standin;

import java.util.concurrent.atomic.AtomicInteger;

/**
 * The phone's services answer later, on threads of their own (the store's, the location
 * service's, the uploader's). The stand-ins do the same: each answer runs on a new
 * daemon thread named after its service, so a pending answer never keeps the VM alive.
 */
public final class Answer {
    private static final AtomicInteger counter = new AtomicInteger();

    private Answer() {}

    /** Runs work on a new thread named "<service>-<n>"; an escaping exception is logged. */
    public static Thread onOwnThread(String service, Runnable work) {
        Thread t = new Thread(() -> {
            try {
                work.run();
            } catch (RuntimeException | LinkageError e) {
                Recorder.log(service + " answer failed: " + e);
            }
        }, service + "-" + counter.incrementAndGet());
        t.setDaemon(true);
        t.start();
        return t;
    }

    /** A stand-in setting: the system property "quillmoor.<name>", or the default. */
    public static String setting(String name, String defaultValue) {
        String v = System.getProperty("quillmoor." + name);
        return v == null ? defaultValue : v;
    }
}
