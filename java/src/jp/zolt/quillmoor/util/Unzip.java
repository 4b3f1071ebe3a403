package jp.zolt.quillmoor.util;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.FileVisitResult;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.SimpleFileVisitor;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.Enumeration;
import java.util.List;
import java.util.stream.Stream;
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
 * A backslash in an entry name is taken as a folder separator ("a\b.png" unpacks to
 * "a/b.png"), as archives packed on Windows write them; such names are checked after
 * that conversion, so "..\x" is refused like "../x".
 *
 * A refused or failed archive leaves the destination as it was. Entries are written
 * into a temporary folder beside the destination first and moved into place only when
 * every one of them was written; an entry whose place in the destination is a link
 * (dangling or not) or a file of the other kind (a file where a folder goes, or the
 * other way round) refuses the archive before anything is moved. Should a move still
 * fail, the moves made so far are undone and the files they replaced come back. The
 * temporary folder is removed in every case.
 *
 * What an archive may expand to is bounded, counted in the bytes actually written
 * (the sizes an archive declares are only used to refuse it early):
 * <ul>
 *   <li>at most {@value #MAX_TOTAL_BYTES} bytes (512 MiB) in all;</li>
 *   <li>beyond the first {@value #FREE_BYTES} bytes (16 MiB), at most
 *       {@value #MAX_RATIO} times the archive's own size.</li>
 * </ul>
 * The first-run archives are pictures and small data files that expand to a few times
 * their size at most, far inside both limits; a deflate bomb reaches the ratio limit
 * after 16 MiB and stops there.
 *
 * Failures (a missing or broken archive, a refused entry, an archive beyond the limits,
 * a write error) are thrown; the method still returns nothing, as the library expects.
 */
public final class Unzip {
    /** The most an archive may write in all. */
    public static final long MAX_TOTAL_BYTES = 512L * 1024 * 1024;
    /** What an archive may write whatever its own size. */
    public static final long FREE_BYTES = 16L * 1024 * 1024;
    /** Beyond FREE_BYTES, the most an archive may write per byte of its own size. */
    public static final long MAX_RATIO = 100;

    private Unzip() {}

    public static void unzip(String destinationFolder, String archivePath) throws IOException {
        Recorder.record("Unzip", "unzip", destinationFolder, archivePath);
        run(destinationFolder, archivePath, MAX_TOTAL_BYTES, FREE_BYTES, MAX_RATIO);
    }

    /** unzip with other limits; for tests that cannot write hundreds of megabytes. */
    static void unzipWithin(String destinationFolder, String archivePath, long maxTotalBytes, long freeBytes,
            long maxRatio) throws IOException {
        run(destinationFolder, archivePath, maxTotalBytes, freeBytes, maxRatio);
    }

    private static void run(String destinationFolder, String archivePath, long maxTotalBytes, long freeBytes,
            long maxRatio) throws IOException {
        try {
            File archive = new File(archivePath);
            long ratioLimit = Math.max(freeBytes, multiplyClamped(archive.length(), maxRatio));
            unpack(new File(destinationFolder), archive, Math.min(maxTotalBytes, ratioLimit));
        } catch (IOException | RuntimeException e) {
            Recorder.log("unzip of " + archivePath + " into " + destinationFolder + " failed: " + e);
            throw e;
        }
    }

    private static long multiplyClamped(long a, long b) {
        return a > Long.MAX_VALUE / Math.max(b, 1) ? Long.MAX_VALUE : a * b;
    }

    private static void unpack(File destination, File archive, long limit) throws IOException {
        Files.createDirectories(destination.toPath());
        File root = destination.getCanonicalFile();
        try (ZipFile zip = new ZipFile(archive)) {
            List<ZipEntry> entries = new ArrayList<>();
            List<String> names = new ArrayList<>();
            long declared = 0;
            for (Enumeration<? extends ZipEntry> e = zip.entries(); e.hasMoreElements(); ) {
                ZipEntry entry = e.nextElement();
                entries.add(entry);
                checkedTarget(root, entry.getName());
                names.add(entry.getName().replace('\\', '/'));
                long size = Math.max(entry.getSize(), 0);
                if (size > limit - declared) throw tooLarge(limit);
                declared += size;
            }
            File parent = root.getParentFile() != null ? root.getParentFile() : root;
            Path staging = Files.createTempDirectory(parent.toPath(), "." + root.getName() + ".unzip-");
            try {
                Path files = Files.createDirectory(staging.resolve("files"));
                writeAll(zip, entries, names, files, limit);
                moveIntoPlace(files, root.toPath(), Files.createDirectory(staging.resolve("replaced")));
            } finally {
                try {
                    removeTree(staging);
                } catch (IOException e) {
                    Recorder.log("unzip left its temporary folder " + staging + ": " + e);
                }
            }
        }
    }

    private static ZipException tooLarge(long limit) {
        return new ZipException("refused archive that expands beyond " + limit + " bytes");
    }

    /** Writes every entry under files, counting the bytes against limit. */
    private static void writeAll(ZipFile zip, List<ZipEntry> entries, List<String> names, Path files, long limit)
            throws IOException {
        byte[] buffer = new byte[64 * 1024];
        long written = 0;
        for (int i = 0; i < entries.size(); i++) {
            ZipEntry entry = entries.get(i);
            Path target = files.resolve(names.get(i)).normalize();
            if (!target.startsWith(files)) throw new ZipException("refused entry outside the destination: " + entry.getName());
            if (entry.isDirectory() || target.equals(files)) {
                Files.createDirectories(target);
                continue;
            }
            Files.createDirectories(target.getParent());
            try (InputStream in = zip.getInputStream(entry);
                 OutputStream out = Files.newOutputStream(target, LinkOption.NOFOLLOW_LINKS,
                         StandardOpenOption.CREATE, StandardOpenOption.TRUNCATE_EXISTING,
                         StandardOpenOption.WRITE)) {
                for (int n; (n = in.read(buffer)) > 0; ) {
                    written += n;
                    if (written > limit) throw tooLarge(limit);
                    out.write(buffer, 0, n);
                }
            }
        }
    }

    /** One step of moving the written tree into the destination. */
    private static final class Step {
        final Path from;    // in the written tree
        final Path to;      // in the destination
        final boolean merge;  // a folder that is there already: only its contents move
        Path replaced;      // where the file that was at `to` was put aside, if any

        Step(Path from, Path to, boolean merge) {
            this.from = from;
            this.to = to;
            this.merge = merge;
        }
    }

    /**
     * Moves the tree at files into root: a folder that is not there yet moves whole, one
     * that is there is merged, a file replaces the file that is there. Every place is
     * checked before the first move; a failed move undoes the ones before it.
     */
    private static void moveIntoPlace(Path files, Path root, Path replacedFolder) throws IOException {
        List<Step> steps = new ArrayList<>();
        plan(files, root, steps);
        Deque<Step> done = new ArrayDeque<>();
        try {
            int aside = 0;
            for (Step step : steps) {
                if (step.merge) continue;
                if (Files.exists(step.to, LinkOption.NOFOLLOW_LINKS)) {
                    step.replaced = replacedFolder.resolve(Integer.toString(aside++));
                    Files.move(step.to, step.replaced);
                }
                done.push(step);
                Files.move(step.from, step.to);
            }
        } catch (IOException | RuntimeException e) {
            for (Step step : done) {
                try {
                    if (Files.exists(step.to, LinkOption.NOFOLLOW_LINKS)
                            && !Files.exists(step.from, LinkOption.NOFOLLOW_LINKS)) {
                        Files.move(step.to, step.from);
                    }
                    if (step.replaced != null) Files.move(step.replaced, step.to);
                } catch (IOException | RuntimeException undo) {
                    e.addSuppressed(undo);
                }
            }
            throw e;
        }
    }

    private static void plan(Path from, Path to, List<Step> steps) throws IOException {
        try (Stream<Path> children = Files.list(from)) {
            for (Path child : (Iterable<Path>) children.sorted()::iterator) {
                Path target = to.resolve(child.getFileName().toString());
                String name = target.toString();
                boolean folder = Files.isDirectory(child, LinkOption.NOFOLLOW_LINKS);
                if (Files.isSymbolicLink(target)) {
                    throw new ZipException("refused entry whose place is a link: " + name);
                }
                boolean there = Files.exists(target, LinkOption.NOFOLLOW_LINKS);
                boolean folderThere = Files.isDirectory(target, LinkOption.NOFOLLOW_LINKS);
                if (there && folder != folderThere) {
                    throw new ZipException("refused entry whose place holds a " + (folderThere ? "folder" : "file")
                            + ": " + name);
                }
                steps.add(new Step(child, target, folder && there));
                if (folder && there) plan(child, target, steps);
            }
        }
    }

    /** Removes a tree without following links out of it. */
    private static void removeTree(Path top) throws IOException {
        if (!Files.exists(top, LinkOption.NOFOLLOW_LINKS)) return;
        Files.walkFileTree(top, new SimpleFileVisitor<Path>() {
            @Override
            public FileVisitResult visitFile(Path file, BasicFileAttributes attrs) throws IOException {
                Files.delete(file);
                return FileVisitResult.CONTINUE;
            }

            @Override
            public FileVisitResult postVisitDirectory(Path dir, IOException e) throws IOException {
                if (e != null) throw e;
                Files.delete(dir);
                return FileVisitResult.CONTINUE;
            }
        });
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
