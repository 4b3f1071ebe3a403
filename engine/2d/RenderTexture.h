// The render texture: an off-screen picture that node subtrees are drawn into, shown
// by its own sprite and saved as a PNG file.
//
// Drawing: begin() (keeps what is there; a new render texture is fully transparent) or
// beginWithClear(r, g, b, a), then visit any nodes (in a scene or not; only visible
// ones draw, and their draw hooks run again for this drawing), then end(). World units
// inside are the texture's pixels, origin bottom-left. The drawing is queued at the
// global z the render texture has at begin() and carried out in the frame's render pass.
// Nodes made only for the drawing may be let go right after end() as long as they are
// autoreleased (the pool keeps them to the end of the frame, after its render pass);
// a node destroyed before the render pass must not have been drawn.
//
// The texture holds its rows bottom to top, as GL draws them: a plain sprite showing
// getTexture() shows it upside down (flip it vertically); getSprite() is already
// flipped. Its pixels follow the drawing from the next frame on. The render texture's
// own content size is 0: its sprite is centred on its position.
//
// Saving: saveToFile(name, ...) writes the texture as it is after the drawing queued
// before the call, as a PNG (with alpha unless isRGBA is false) to name under the
// writable path (an absolute name is used as it is; missing folders are made), in the
// render pass of the current frame (of the next one, when called between frames). The
// callback (render texture, full path) then runs on the main thread at the start of the
// frame after that render pass, in the order of the saves and screen captures asked for
// (ScreenCapture.h).
// A failed write is not reported: the callback runs all the same. The render texture is
// retained until its saves have called back.
//
// Without a GL context nothing is drawn and every save writes a fully transparent PNG of
// the texture's size, called back in the same order.
#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"
#include "image/Texture2D.h"

namespace vantor {

class RenderTarget;
class Sprite;

class RenderTexture : public Node {
public:
    using SaveCallback = std::function<void(RenderTexture* renderTexture, const std::string& fullPath)>;
    enum class ImageFormat { PNG };

    /// A width x height texture (RGBA8888; A8 is refused), fully transparent. Null when
    /// a side is below 1. Autoreleased.
    static RenderTexture* create(int width, int height,
                                 Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888);
    virtual bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format);

    /// Starts drawing into the texture, keeping its content.
    void begin();
    /// Starts drawing into the texture, cleared to (r, g, b, a) first (0..1, straight).
    void beginWithClear(float r, float g, float b, float a);
    /// Ends the drawing started by begin().
    void end();
    /// True between begin() and end().
    bool isDrawing() const { return drawing_; }

    /// Saves as a PNG (see the header comment). False when the name is empty.
    bool saveToFile(const std::string& fileName, bool isRGBA = true, const SaveCallback& callback = nullptr);
    bool saveToFile(const std::string& fileName, ImageFormat format, bool isRGBA = true,
                    const SaveCallback& callback = nullptr);
    /// Saves asked for whose callback time has not come yet.
    int getPendingSaveCount() const { return pendingSaves_; }

    Texture2D* getTexture() const { return texture_.get(); }
    /// The sprite showing the texture the right way up: a child centred on the render
    /// texture's position.
    Sprite* getSprite() const { return sprite_; }
    /// The off-screen target drawn into.
    RenderTarget* getRenderTarget() const { return target_.get(); }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }

    /// Times begin() ... end() ran (tests).
    unsigned getDrawCount() const { return drawCount_; }

    ~RenderTexture() override;

protected:
    RenderTexture() = default;

private:
    void queueTextureUpdate();

    int width_ = 0;
    int height_ = 0;
    RefPtr<Texture2D> texture_;
    RefPtr<RenderTarget> target_;
    Sprite* sprite_ = nullptr;  // child
    float drawingZ_ = 0.f;
    bool drawing_ = false;
    int pendingSaves_ = 0;
    unsigned drawCount_ = 0;
};

} // namespace vantor
