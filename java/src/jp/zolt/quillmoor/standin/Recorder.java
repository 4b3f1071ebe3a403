package jp.zolt.quillmoor.standin;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Records every call the library makes into the stand-in Java classes, so that tests
 * (from C++ through JNI, or from Java) can read what was called, with which arguments,
 * on which thread. Every record is also written to standard error.
 *
 * An entry reads as a string array: class name, method name, calling thread's name,
 * then the arguments in order (integers in decimal, null as "null").
 */
public final class Recorder {
    private static final List<String[]> entries = new ArrayList<>();

    private Recorder() {}

    /** Records one call made on the current thread. */
    public static void record(String className, String methodName, Object... args) {
        String thread = Thread.currentThread().getName();
        String[] entry = new String[3 + args.length];
        entry[0] = className;
        entry[1] = methodName;
        entry[2] = thread;
        for (int i = 0; i < args.length; i++) {
            entry[3 + i] = String.valueOf(args[i]);
        }
        synchronized (Recorder.class) {
            entries.add(entry);
            Recorder.class.notifyAll();
        }
        log(className + "." + methodName + "(" + String.join(", ", Arrays.copyOfRange(entry, 3, entry.length))
                + ") on thread " + thread);
    }

    /** Writes one line of the stand-in's own log. */
    public static void log(String line) {
        System.err.println("java stand-in: " + line);
        System.err.flush();
    }

    /** Number of calls recorded so far. */
    public static synchronized int count() {
        return entries.size();
    }

    /** The i-th call (see the class comment), or null when there is none. */
    public static synchronized String[] entry(int i) {
        if (i < 0 || i >= entries.size()) {
            return null;
        }
        return entries.get(i).clone();
    }

    /** The latest call of one class and method, or null. */
    public static synchronized String[] last(String className, String methodName) {
        for (int i = entries.size() - 1; i >= 0; i--) {
            String[] e = entries.get(i);
            if (e[0].equals(className) && e[1].equals(methodName)) {
                return e.clone();
            }
        }
        return null;
    }

    /** Forgets every recorded call. */
    public static synchronized void clear() {
        entries.clear();
    }

    /** Waits until at least n calls are recorded; false when timeoutMillis passed first. */
    public static synchronized boolean awaitCount(int n, long timeoutMillis) throws InterruptedException {
        long deadline = System.nanoTime() + timeoutMillis * 1_000_000L;
        while (entries.size() < n) {
            long left = (deadline - System.nanoTime()) / 1_000_000L;
            if (left <= 0) {
                return false;
            }
            Recorder.class.wait(left);
        }
        return true;
    }
}
