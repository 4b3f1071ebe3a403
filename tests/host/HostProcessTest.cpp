// The built quillmoor-host run as a process: headless runs and their screenshots, the
// command line's exit statuses, and a clean end on SIGINT and SIGTERM.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "image/Image.h"

using namespace quillmoor::host::test;

namespace {

// Counts the places where start occurs in text, wherever they are in a line. The search resumes
// behind each match, so matches do not overlap. start must not be empty, or the position would
// never advance and the loop would not end.
int countLines(const std::string& text, const std::string& start) {
    int n = 0;
    size_t at = 0;
    while ((at = text.find(start, at)) != std::string::npos) {
        ++n;
        at += start.size();
    }
    return n;
}

// Looks at every fourth byte from index 3, so the data must be four bytes per pixel with alpha
// last. One alpha above 0 is enough, even a faint one; an image without data gives false.
bool anyOpaquePixel(const vantor::Image& image) {
    const unsigned char* p = image.getData();
    for (size_t i = 3; i < image.getDataLen(); i += 4)
        if (p[i] != 0) return true;
    return false;
}

} // namespace

// Runs the real program for a few frames and compares the folder it leaves with the frame numbers
// that should have been saved.
TEST(HostProcess, HeadlessRunsWriteTheirScreenshots) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> shots;  // file names expected, in order
        int width, height;
    };
    // A shot is due at each multiple of the interval that the run reaches: 6 frames every 2 give
    // 2, 4 and 6; 5 frames every 2 give 2 and 4; 3 frames every 4 give none. The middle row also
    // shows that --size sets the size of the picture.
    const std::vector<Case> cases = {
        {{"--frames", "6", "--screenshot-every", "2"}, {"frame-000002.png", "frame-000004.png", "frame-000006.png"}, 720, 1280},
        {{"--frames", "5", "--screenshot-every", "2", "--size", "360x640"}, {"frame-000002.png", "frame-000004.png"}, 360, 640},
        {{"--frames", "3", "--screenshot-every", "4"}, {}, 720, 1280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // A new folder for each row, so shots of an earlier run cannot be counted in this one.
        TempDir tmp;
        const std::string shots = tmp.path + "/shots";
        std::vector<std::string> args = {"--headless", "--demo", "--writable", tmp.path + "/w", "--screenshot-dir", shots};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = runHostProcess(args, tmp.path);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("goes to " + shots), std::string::npos) << r.out;
        EXPECT_EQ(countLines(r.out, "screenshot: "), static_cast<int>(c.shots.size())) << r.out;

        const std::vector<std::string> files = filesIn(shots);
        // Must stop the test on a mismatch, since the loop below uses the same index for files and
        // c.shots.
        ASSERT_EQ(files.size(), c.shots.size());
        // The pixel checks apply only when the host reports that it draws offscreen. Otherwise
        // just the names, count and sizes of the files are checked.
        const bool drawn = r.out.find("drawing offscreen") != std::string::npos;
        std::vector<std::vector<unsigned char>> pixels;
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(std::filesystem::path(files[i]).filename().string(), c.shots[i]);
            vantor::RefPtr<vantor::Image> image(new vantor::Image());
            // Gives up the reference that came with new, leaving the RefPtr to keep the image
            // alive until the end of this pass.
            image->release();
            ASSERT_TRUE(image->initWithImageFile(files[i])) << files[i];
            EXPECT_EQ(image->getWidth(), c.width);
            EXPECT_EQ(image->getHeight(), c.height);
            if (drawn) {
                EXPECT_TRUE(anyOpaquePixel(*image)) << files[i] << " is all transparent";
            }
            // The bytes are copied because the image goes away with this pass, and the frames are
            // compared after the loop.
            pixels.emplace_back(image->getData(), image->getData() + image->getDataLen());
        }
        // The built-in scene moves: frames of one run differ.
        if (drawn && pixels.size() >= 2) {
            EXPECT_NE(pixels[0], pixels[1]);
        }
    }
}

// Fixes the exit statuses scripts can rely on: 0 for help, which prints to standard output, and 2
// for a refused command line, which explains itself on standard error.
TEST(HostProcess, CommandLineStatuses) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string inOut, inErr;
    };
    const std::vector<Case> cases = {
        {{"--help"}, 0, "usage: quillmoor-host", ""},
        {{"--frames", "zero"}, 2, "", "quillmoor-host: --frames: expected a positive whole number, got 'zero'"},
        {{"--bogus"}, 2, "", "unknown option '--bogus'"},
        {{"--screenshot-every", "3"}, 2, "", "usage: quillmoor-host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        TempDir tmp;
        ProcessResult r = runHostProcess(c.args, tmp.path);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        EXPECT_NE(r.out.find(c.inOut), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
    }
}

TEST(HostProcess, SignalsEndAHeadlessRunCleanly) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        TempDir tmp;
        // No --frames is given, so the signal is what should end the run. It is sent 300 ms after
        // the child reports headless.
        ProcessResult r = runHostProcess({"--headless", "--demo", "--writable", tmp.path + "/w"}, tmp.path, kProcessStallMs, sig, 300);
        EXPECT_FALSE(r.timedOut);
        // No ending signal together with exit status 0 means the host caught the signal and left
        // by itself; the default action would have killed it and left exitCode at -1.
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("quillmoor-host: quit"), std::string::npos) << r.out;
    }
}
