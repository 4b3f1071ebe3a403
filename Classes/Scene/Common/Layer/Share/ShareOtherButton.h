// The button that hands the text, the link and the current picture path to the system's
// share sheet (the Java side's "openOther"), for any other app (ShareButton.h has what the
// four share buttons share). It has no event type and never clears a town event.
#pragma once

#include <string>

#include "Scene/Common/Layer/Share/ShareButton.h"

class ShareOtherButton : public ShareButton {
public:
    /// Shares the picture file imagePath (" " for none, "" to capture the screen).
    static ShareOtherButton* create(const std::string& text, const std::string& link, const std::string& imagePath,
                                    const std::string& buttonImage);
    /// Shares a capture of the screen taken at every tap.
    static ShareOtherButton* createWithScreenShot(const std::string& text, const std::string& link, const std::string& buttonImage);
    /// Shares the text and the link without a picture, once the precondition allows the tap.
    static ShareOtherButton* create(const std::string& text, const std::string& link, Precondition precondition,
                                    const std::string& buttonImage);

    virtual bool init(const std::string& text, const std::string& link, const std::string& image, Precondition precondition,
                      const std::string& buttonImage);
    void setup(const std::string& text, const std::string& link, const std::string& image, Precondition precondition);
    void openSns(const std::string& text, const std::string& link) { openSns(0, text, link); }
    void openSns(int shareType, const std::string& text, const std::string& link) override;

protected:
    ShareOtherButton() = default;

private:
    static ShareOtherButton* make(const std::string& text, const std::string& link, const std::string& image,
                                  Precondition precondition, const std::string& buttonImage);
};
