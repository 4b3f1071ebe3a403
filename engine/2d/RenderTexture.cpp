/*
 * Draws nodes into an off-screen target, copies the result into a texture shown by a child sprite,
 * and saves it to PNG. Work is queued as render commands: begin and end bracket the drawing on the
 * target, end then queues the texture copy, and a save queues its own command at the same global
 * z. Those commands run later, in the render pass, so they retain the target and texture they use.
 * A save is also registered with the shared write queue, which reports it afterwards.
 */
#include "2d/RenderTexture.h"

#include <memory>

#include "2d/ScreenCapture.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "image/Image.h"
#include "platform/FileUtils.h"
#include "renderer/PixelImage.h"
#include "renderer/RenderTarget.h"
#include "renderer/Renderer.h"

namespace vantor {

namespace {

// Writes the target's pixels in the render pass, right after the drawing queued before it.
class SaveCommand : public RenderCommand {
public:
    SaveCommand(RenderTarget* target, bool withAlpha, std::weak_ptr<detail::FrameWrite> write)
        : target_(target), withAlpha_(withAlpha), write_(std::move(write)) {}

    void execute(Renderer&) override {
        auto write = write_.lock();
        if (!write) return;  // the director that would report it is gone
        // Set before anything can fail: the write queue stops at the first write that is not done,
        // so an early return without this would hold back every later report. The result stays in
        // written, which remains false on the failure paths.
        write->done = true;
        PixelImage pixels;
        if (!target_->readPixels(pixels)) return;
        // For "/a/b/c.png" the last slash is at 4, so the folder is "/a/b/". With no slash, npos +
        // 1 wraps to 0, the folder is empty and no directory is created.
        std::string folder = write->fullPath.substr(0, write->fullPath.find_last_of('/') + 1);
        if (!folder.empty() && !FileUtils::instance().createDirectory(folder)) {
            log("RenderTexture: cannot create %s", folder.c_str());
            return;
        }
        // Drawn with premultiplied blending; the file gets straight alpha.
        Image image;
        if (!image.initWithRawData(pixels.rgba.data(), pixels.rgba.size(), pixels.width, pixels.height, true)) return;
        write->written = image.saveToFile(write->fullPath, !withAlpha_);
        if (!write->written) log("RenderTexture: cannot write %s", write->fullPath.c_str());
    }

private:
    RefPtr<RenderTarget> target_;
    bool withAlpha_;
    std::weak_ptr<detail::FrameWrite> write_;
};

// Copies the target's pixels into the texture object after a drawing, bottom row first.
class TextureUpdateCommand : public RenderCommand {
public:
    TextureUpdateCommand(RenderTarget* target, Texture2D* texture) : target_(target), texture_(texture) {}

    void execute(Renderer& renderer) override {
        if (!renderer.hasGLContext()) return;
        PixelImage pixels;
        if (!target_->readPixels(pixels)) return;
        pixels.flipRows();
        texture_->initWithData(pixels.rgba.data(), pixels.width, pixels.height, Texture2D::PixelFormat::RGBA8888,
                               true);
    }

private:
    RefPtr<RenderTarget> target_;
    RefPtr<Texture2D> texture_;
};

} // namespace

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format) {
    auto* rt = new RenderTexture();
    return autoreleaseIfInit(rt, rt->initWithWidthAndHeight(width, height, format));
}

// Each failure returns false and leaves cleanup to create() and the destructor, so members may
// still be null there.
bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format) {
    if (!Node::init()) return false;
    if (width < 1 || height < 1) return false;
    if (!assertLog(format == Texture2D::PixelFormat::RGBA8888, "RenderTexture: only RGBA8888 is supported"))
        return false;
    width_ = width;
    height_ = height;
    target_.reset(RenderTarget::create(width, height));
    if (!target_) return false;
    auto* texture = new Texture2D();
    texture_.reset(texture);
    // Gives up the reference from new; texture_ keeps the object alive from here on, and the raw
    // pointer stays usable below.
    texture->release();
    if (!texture->initWithData(nullptr, width, height, format, true)) return false;
    sprite_ = Sprite::createWithTexture(texture);
    if (!sprite_) return false;
    // The texture's first row is the bottom one, so the sprite must mirror it to appear upright.
    sprite_->setFlippedY(true);
    addChild(sprite_);
    return true;
}

RenderTexture::~RenderTexture() {
    // A drawing left open would keep the renderer's group open for the rest of the frame.
    if (drawing_ && target_) target_->end();
}

void RenderTexture::begin() {
    if (!assertLog(!drawing_, "RenderTexture::begin while drawing")) return;
    drawing_ = true;
    // The z is remembered so that the texture copy and later saves sort with this drawing even if
    // the node's global z changes meanwhile.
    drawingZ_ = getGlobalZOrder();
    target_->begin(drawingZ_);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    if (!assertLog(!drawing_, "RenderTexture::beginWithClear while drawing")) return;
    drawing_ = true;
    drawingZ_ = getGlobalZOrder();
    target_->beginWithClear(Color4F(r, g, b, a), drawingZ_);
}

void RenderTexture::end() {
    if (!assertLog(drawing_, "RenderTexture::end without begin")) return;
    drawing_ = false;
    target_->end();
    ++drawCount_;
    // Must follow target_->end(), so that the copy is queued behind the finished drawing rather
    // than inside it.
    queueTextureUpdate();
}

void RenderTexture::queueTextureUpdate() {
    auto command = std::make_unique<TextureUpdateCommand>(target_.get(), texture_.get());
    command->setGlobalZ(drawingZ_);
    Renderer::instance().addCommand(std::move(command));
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, const SaveCallback& callback) {
    return saveToFile(fileName, ImageFormat::PNG, isRGBA, callback);
}

// The format argument is unnamed because PNG is the only value; the file name alone decides the
// path.
bool RenderTexture::saveToFile(const std::string& fileName, ImageFormat, bool isRGBA, const SaveCallback& callback) {
    if (!assertLog(!fileName.empty(), "RenderTexture::saveToFile without a file name")) return false;
    auto write = std::make_shared<detail::FrameWrite>();
    write->kind = CaptureRecorder::Kind::RenderTextureSave;
    write->fullPath = utils::fullPathForWrite(fileName);
    // Captured by the report below, this reference keeps the render texture alive until the report
    // has run or been dropped with its queue.
    RefPtr<RenderTexture> self(this);
    std::string path = write->fullPath;
    ++pendingSaves_;
    write->report = [self, callback, path](bool) {
        // Counted down before the callback, so a callback asking for the pending count no longer
        // sees its own save.
        --self->pendingSaves_;
        if (callback) callback(self.get(), path);
    };
    detail::queueFrameWrite(write);
    // The command gets only a weak reference to the write. The queue owns it, so if the queue goes
    // away first, the command finds nothing to lock and writes no file.
    auto command = std::make_unique<SaveCommand>(target_.get(), isRGBA, write);
    command->setGlobalZ(drawingZ_);
    Renderer::instance().addCommand(std::move(command));
    return true;
}

} // namespace vantor
