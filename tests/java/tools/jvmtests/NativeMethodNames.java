package jvmtests;

import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Enumeration;
import java.util.List;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;

/**
 * Prints the JNI entry-point name of every native method that the classes of a jar
 * declare, one a line, sorted: what a library the jar's classes load must export.
 *
 * Usage: java -cp <this>:<jar> jvmtests.NativeMethodNames <jar>
 */
public final class NativeMethodNames {
    private NativeMethodNames() {}

    public static void main(String[] args) throws Exception {
        List<String> names = new ArrayList<>();
        try (JarFile jar = new JarFile(args[0])) {
            for (Enumeration<JarEntry> e = jar.entries(); e.hasMoreElements(); ) {
                String entry = e.nextElement().getName();
                if (!entry.endsWith(".class") || entry.contains("$")) {
                    continue;
                }
                String binary = entry.substring(0, entry.length() - ".class".length());
                Class<?> c = Class.forName(binary.replace('/', '.'), false, NativeMethodNames.class.getClassLoader());
                for (Method m : c.getDeclaredMethods()) {
                    if (Modifier.isNative(m.getModifiers())) {
                        names.add("Java_" + mangle(binary) + "_" + mangle(m.getName()));
                    }
                }
            }
        }
        Collections.sort(names);
        for (String name : names) {
            System.out.println(name);
        }
    }

    /** The JNI short-name mangling of a class or method name ("/" separated). */
    static String mangle(String name) {
        StringBuilder out = new StringBuilder();
        for (char ch : name.toCharArray()) {
            if (ch == '/') {
                out.append('_');
            } else if (ch == '_') {
                out.append("_1");
            } else if (ch == ';') {
                out.append("_2");
            } else if (ch == '[') {
                out.append("_3");
            } else if (ch < 128 && Character.isLetterOrDigit(ch)) {
                out.append(ch);
            } else {
                out.append(String.format("_0%04x", (int) ch));
            }
        }
        return out.toString();
    }
}
