#include "2d/ScreenCapture.h"

#include <deque>

#include "base/Director.h"
#include "base/Log.h"
#include "base/MainThreadQueue.h"
#include "image/Image.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"

namespace vantor {

namespace {

std::vector<CaptureRecorder::Entry>& recorded() {
    static std::vector<CaptureRecorder::Entry> entries;
    return entries;
}

// The writes waiting for their report. The queue lives in the director's post-draw hook
// (so a director reset drops it with everything it holds); currentQueue() only points at it.
struct WriteQueue : std::enable_shared_from_this<WriteQueue> {
    std::deque<std::shared_ptr<detail::FrameWrite>> writes;

    // After the render pass: the writes it finished, in call order, are reported at the
    // start of the next frame. Nodes a callback makes for a new drawing are then
    // autoreleased in the frame whose render pass draws them, so they live through it.
    void collectFinished() {
        std::vector<std::shared_ptr<detail::FrameWrite>> finished;
        while (!writes.empty() && writes.front()->done) {
            finished.push_back(writes.front());
            writes.pop_front();
        }
        if (finished.empty()) return;
        std::weak_ptr<WriteQueue> alive = shared_from_this();
        MainThreadQueue::instance().post([alive, finished] {
            for (const auto& w : finished) {
                if (alive.expired()) return;  // the director that asked is gone
                recorded().push_back({w->kind, w->fullPath, w->written});
                auto report = std::move(w->report);
                w->report = nullptr;
                if (report) report(w->written);
            }
        });
    }
};

std::weak_ptr<WriteQueue>& currentQueue() {
    static std::weak_ptr<WriteQueue> queue;
    return queue;
}

const char kHookKey = 0;

WriteQueue& writeQueue() {
    std::shared_ptr<WriteQueue> queue = currentQueue().lock();
    if (!queue) {
        queue = std::make_shared<WriteQueue>();
        currentQueue() = queue;
        Director::getInstance()->addPostDrawHook(&kHookKey, [queue] { queue->collectFinished(); });
    }
    return *queue;
}

} // namespace

void detail::queueFrameWrite(const std::shared_ptr<FrameWrite>& write) { writeQueue().writes.push_back(write); }

std::string utils::fullPathForWrite(const std::string& fileName) {
    if (FileUtils::isAbsolutePath(fileName)) return fileName;
    return FileUtils::instance().getWritablePath() + fileName;
}

void utils::captureScreen(const CaptureCallback& afterCaptured, const std::string& fileName) {
    auto write = std::make_shared<detail::FrameWrite>();
    write->kind = CaptureRecorder::Kind::ScreenCapture;
    write->fullPath = fullPathForWrite(fileName);
    std::string path = write->fullPath;
    write->report = [afterCaptured, path](bool written) {
        if (afterCaptured) afterCaptured(written, path);
    };
    detail::queueFrameWrite(write);
    std::weak_ptr<detail::FrameWrite> weak = write;
    Renderer::instance().captureScreen(path, [weak](bool ok, const std::string&) {
        if (auto w = weak.lock()) {
            w->done = true;
            w->written = ok;
        }
    });
}

const std::vector<CaptureRecorder::Entry>& CaptureRecorder::entries() { return recorded(); }

void CaptureRecorder::clear() { recorded().clear(); }

void CaptureRecorder::setFailureForced(bool forced) { Renderer::instance().setCaptureFailureForced(forced); }

bool CaptureRecorder::isFailureForced() { return Renderer::instance().isCaptureFailureForced(); }

RefPtr<Image> CaptureRecorder::readPNG(const std::string& fullPath) {
    auto* image = new Image();
    RefPtr<Image> held(image);
    image->release();
    if (!image->initWithImageFile(fullPath)) return RefPtr<Image>();
    return held;
}

} // namespace vantor
