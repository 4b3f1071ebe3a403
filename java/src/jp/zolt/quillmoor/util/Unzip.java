package jp.zolt.quillmoor.util;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.util.Enumeration;
import java.util.List;
import java.util.zip.ZipEntry;
import java.util.zip.ZipException;
import java.util.zip.ZipFile;
import jp.zolt.quillmoor.standin.Recorder;

/**
 * Unpacks a zip archive into a folder, on the calling thread: when unzip returns, the
 * archive has been read to the end and closed, so the caller may delete it at once.
 *
 * Archives come from the network, so every entry must stay inside the destination:
 * an entry whose name is absolute, has a ".." segment or a drive letter, or whose
 * canonical path (links already on disk resolved) leaves the destination is refused.
 * All entries are checked before anything is written, so a refused archive writes
 * nothing. Files are opened without following a link, and java.util.zip never makes
 * links, so no entry can be written through one.
 *
 * Failures (a missing or broken archive, a refused entry, a write error) are thrown;
 * the method still returns nothing, as the library expects.
 */
public final class Unzip {
    private Unzip() {}

    public static void unzip(String destinationFolder, String archivePath) throws IOException {
        Recorder.record("Unzip", "unzip", destinationFolder, archivePath);
        try {
            unpack(new File(destinationFolder), new File(archivePath));
        } catch (IOException | RuntimeException e) {
            Recorder.log("unzip of " + archivePath + " into " + destinationFolder + " failed: " + e);
            throw e;
        }
    }

    private static void unpack(File destination, File archive) throws IOException {
        Files.createDirectories(destination.toPath());
        File root = destination.getCanonicalFile();
        try (ZipFile zip = new ZipFile(archive)) {
            List<ZipEntry> entries = new ArrayList<>();
            List<File> targets = new ArrayList<>();
            for (Enumeration<? extends ZipEntry> e = zip.entries(); e.hasMoreElements(); ) {
                ZipEntry entry = e.nextElement();
                entries.add(entry);
                targets.add(checkedTarget(root, entry.getName()));
            }
            byte[] buffer = new byte[64 * 1024];
            for (int i = 0; i < entries.size(); i++) {
                ZipEntry entry = entries.get(i);
                Path target = targets.get(i).toPath();
                if (entry.isDirectory()) {
                    Files.createDirectories(target);
                    continue;
                }
                Files.createDirectories(target.getParent());
                try (InputStream in = zip.getInputStream(entry);
                     OutputStream out = Files.newOutputStream(target, LinkOption.NOFOLLOW_LINKS,
                             StandardOpenOption.CREATE, StandardOpenOption.TRUNCATE_EXISTING,
                             StandardOpenOption.WRITE)) {
                    for (int n; (n = in.read(buffer)) > 0; ) {
                        out.write(buffer, 0, n);
                    }
                }
            }
        }
    }

    /** The file an entry unpacks to, or a ZipException when the entry is refused. */
    static File checkedTarget(File root, String name) throws IOException {
        String normal = name.replace('\\', '/');
        boolean bad = normal.isEmpty() || normal.startsWith("/") || normal.indexOf('\0') >= 0
                || (normal.length() > 1 && normal.charAt(1) == ':');
        for (String segment : normal.split("/")) {
            bad = bad || segment.equals("..");
        }
        if (!bad) {
            File target = new File(root, normal).getCanonicalFile();
            String rootPath = root.getPath();
            String inside = rootPath.endsWith(File.separator) ? rootPath : rootPath + File.separator;
            String targetPath = target.getPath();
            // The destination itself is fine too: "./" names it, and a file cannot go there.
            if (targetPath.startsWith(inside) || targetPath.equals(rootPath)) {
                return new File(root, normal);
            }
        }
        throw new ZipException("refused entry outside the destination: " + name);
    }
}
