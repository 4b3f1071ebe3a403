package jp.zolt.quillmoor.util.saveimage;

import java.io.IOException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import jp.zolt.quillmoor.standin.Answer;
import jp.zolt.quillmoor.standin.Recorder;

/**
 * Saves a picture into the device gallery. The answer comes later, on the saver's own
 * thread, through onSuccess or onFailed.
 *
 * The stand-in's gallery is a folder, setting "quillmoor.gallery.dir" (default
 * "<java.io.tmpdir>/quillmoor-gallery"). A picture keeps its file name; when the gallery
 * already holds that name, "-1", "-2", ... goes before the extension, as a gallery never
 * overwrites an earlier picture.
 */
public final class SaveImageIntoGallery {
    private SaveImageIntoGallery() {}

    public static void saveImageIntoGallery(String path) {
        Recorder.record("SaveImageIntoGallery", "saveImageIntoGallery", path);
        final Path gallery = Paths.get(Answer.setting("gallery.dir",
                Paths.get(System.getProperty("java.io.tmpdir"), "quillmoor-gallery").toString()));
        Answer.onOwnThread("SaveImageIntoGallery", () -> {
            try {
                Path saved = copyInto(Paths.get(path), gallery);
                Recorder.log("saved " + path + " as " + saved);
            } catch (IOException | RuntimeException e) {
                Recorder.log("gallery save of " + path + " failed: " + e);
                onFailed();
                return;
            }
            onSuccess();
        });
    }

    private static Path copyInto(Path source, Path gallery) throws IOException {
        if (!Files.isRegularFile(source)) {
            throw new IOException("no picture at " + source);
        }
        Files.createDirectories(gallery);
        String name = source.getFileName().toString();
        int dot = name.lastIndexOf('.');
        String stem = dot > 0 ? name.substring(0, dot) : name;
        String ext = dot > 0 ? name.substring(dot) : "";
        for (int n = 0; ; n++) {
            Path target = gallery.resolve(n == 0 ? name : stem + "-" + n + ext);
            try {
                // COPY without REPLACE_EXISTING fails on a taken name instead of overwriting.
                return Files.copy(source, target);
            } catch (FileAlreadyExistsException taken) {
                // try the next name
            }
        }
    }

    public static native void onSuccess();

    public static native void onFailed();
}
