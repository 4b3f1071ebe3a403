// Screen captures, and the frame's file writes of render textures and captures.
//
// utils::captureScreen(callback, fileName) takes the whole screen as it is once the
// current frame (or the next one, when called between frames) has been drawn, writes
// it as a PNG with alpha to fileName under the writable path (an absolute name is used
// as it is; missing folders are made) and then calls callback(success, full path).
// Without a GL context the picture is a transparent one of the framebuffer's size.
//
// The writes of a frame (render-texture saves, see RenderTexture.h, and captures) happen
// in that frame's render pass. Their callbacks run on the main thread at the start of the
// next frame, in its hand-over phase (MainThreadQueue), one after the other in the order
// the saves and captures were asked for. So a callback that draws into a render texture
// again, with nodes made only for that drawing, has them live through the render pass
// that draws them. A callback may ask for new saves and captures: they are written in
// that frame and reported at the start of the one after.
//
// For tests, CaptureRecorder lists every finished save and capture in that order, can
// force captures to fail (nothing is written; a capture reports false, a render-texture
// save still calls back, as it reports no failure) and reads a written PNG back.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace vantor {

class Image;

/// Called after a capture: whether the file was written, and its full path.
using CaptureCallback = std::function<void(bool succeeded, const std::string& fullPath)>;

namespace utils {
/// Captures the screen after the frame is drawn (see the header comment).
void captureScreen(const CaptureCallback& afterCaptured, const std::string& fileName);
/// fileName under the writable path, or fileName itself when it is absolute.
std::string fullPathForWrite(const std::string& fileName);
} // namespace utils

class CaptureRecorder {
public:
    enum class Kind { RenderTextureSave, ScreenCapture };
    struct Entry {
        Kind kind;
        std::string fullPath;
        /// True when the file was written.
        bool written;
    };

    /// Every save and capture reported so far, in that order.
    static const std::vector<Entry>& entries();
    static void clear();
    /// Forces every capture and render-texture save to fail (nothing written).
    static void setFailureForced(bool forced);
    static bool isFailureForced();
    /// Decodes a written PNG (null when it is missing or does not decode).
    static RefPtr<Image> readPNG(const std::string& fullPath);
};

namespace detail {
/// One write of the frame and what to do once it is done; shared between the render
/// pass, which carries the write out, and the post-draw hook, which reports it.
struct FrameWrite {
    CaptureRecorder::Kind kind = CaptureRecorder::Kind::ScreenCapture;
    std::string fullPath;
    bool done = false;
    bool written = false;
    /// Run once the write is done, in order (holds what the write needs alive).
    std::function<void(bool written)> report;
};
/// Queues a write for reporting in call order; the caller arranges for the render pass
/// to mark it done.
void queueFrameWrite(const std::shared_ptr<FrameWrite>& write);
} // namespace detail

} // namespace vantor
