// What the four share buttons (ShareFacebookButton, ShareLineButton, ShareTwitterButton,
// ShareOtherButton) have in common: an image button that hands a text, a link and a
// picture to the Java side through SnsLauncher, optionally capturing the screen first.
//
// The picture (shareImagePath) has three meanings:
//   ""   capture the whole screen into "sns.png" under the writable path at every tap and
//        share the capture;
//   " "  no picture: the tap shares at once and the blank is passed on as the picture;
//   else the path of a picture file, shared unchanged.
// After a successful capture shareImagePath holds the capture's full path. The touch handler
// is installed at each entry into the scene from the shareImagePath of that moment, so a
// button that captured once shares that file, without capturing, after it enters again.
//
// A tap (only the end of a touch counts): the precondition, when there is one, is asked with
// the touch-began position first (false: nothing happens); a touch that ends more than 30
// points from where it began does nothing; otherwise touch handling goes off, "タッチ" is
// logged, "init/SE/button.mp3" plays, and the share is made (or the capture taken and then
// the share made); touch handling comes back on after the share or after a failed capture.
// A failed capture shows "スクリーンショットの保存に失敗しました。\nもう一度お試し下さい。" over
// the running scene and shares nothing.
//
// Facebook and Twitter shares made inside the town scene (a node named "TownScene") mark the
// running town event as cleared when its kind equals the button's event type; the town
// reports it at its next TownLayer::checkEventClear.
//
// The button is held from its capture until the capture's callback has run, so that callback
// never reaches a destroyed button. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "math/Math.h"
#include "ui/Button.h"

class ShareButton : public vantor::Button {
public:
    /// Asked with the touch-began position before anything else happens; false stops the tap.
    using Precondition = std::function<bool(vantor::Vec2)>;

    static constexpr const char* kCaptureFileName = "sns.png";
    static constexpr const char* kNoPicture = " ";
    static constexpr const char* kCaptureFailedMessage = "スクリーンショットの保存に失敗しました。\nもう一度お試し下さい。";
    /// Farthest a touch may end from where it began and still be a tap.
    static constexpr float kTapSlop = 30.f;
    /// The z-order of the capture failure popup on the running scene.
    static constexpr int kPopupZ = 100001;

    const std::string& getCaptureFileName() const { return captureFileName; }
    const std::string& getEventType() const { return eventType; }
    const std::string& getShareImagePath() const { return shareImagePath; }

    /// Captures the whole screen into captureFileName, then runs continuation (see above).
    void screenShot(std::function<void()> continuation);

protected:
    ShareButton() = default;

    /// The widget with its picture, the log line; stores image as shareImagePath.
    bool initShareButton(const std::string& buttonImage, const std::string& image, const char* logLine);
    /// Stores the event type, drops the press zoom and installs the touch handler (replacing
    /// any earlier one) with its own copies of the arguments.
    void setupShareButton(const std::string& type, int shareType, const std::string& text, const std::string& link,
                          const std::string& image, const Precondition& precondition);

public:
    /// The network call with the current shareImagePath, then what follows it (the share
    /// type means something to Facebook and LINE only).
    virtual void openSns(int shareType, const std::string& text, const std::string& link) = 0;

protected:
    /// What follows every network call: touch handling back on, then, for Facebook and
    /// Twitter, the town event check.
    void afterNetworkCall(bool clearsTownEvent);
    /// Marks the running town event cleared when the button is in the town scene and the
    /// event's kind equals eventType byte for byte.
    void clearMatchingTownEvent();

    std::string captureFileName = kCaptureFileName;
    std::string eventType;
    std::string shareImagePath;

private:
    void onTouchEnd(int shareType, const std::string& text, const std::string& link, const std::string& image,
                    const Precondition& precondition);
};
