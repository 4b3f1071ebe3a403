// The LINE share button (ShareButton.h has what the four share buttons share): type Picture
// shares only the picture through the Java side's "openLineWithImage"; any other type shares
// the text and the link through "openLineWithText". Its event type is kept but a LINE share
// never clears a town event.
#pragma once

#include <string>

#include "Scene/Common/Layer/Share/ShareButton.h"

class ShareLineButton : public ShareButton {
public:
    enum ShareType : int { Picture = 0, Text = 1 };

    /// Shares the picture file imagePath; text and link stay empty.
    static ShareLineButton* createWithImage(std::string eventType, const std::string& imagePath, const std::string& buttonImage);
    /// Shares a capture of the screen taken at every tap.
    static ShareLineButton* createWithScreenShot(std::string eventType, const std::string& buttonImage);
    /// Shares the text and the link.
    static ShareLineButton* createWithText(std::string eventType, const std::string& text, const std::string& link,
                                           const std::string& buttonImage);
    static ShareLineButton* createWithText(std::string eventType, const std::string& text, const std::string& link,
                                           Precondition precondition, const std::string& buttonImage);

    virtual bool init(std::string eventType, const ShareType& shareType, const std::string& text, const std::string& link,
                      const std::string& image, Precondition precondition, const std::string& buttonImage);
    void setup(std::string eventType, const ShareType& shareType, const std::string& text, const std::string& link,
               const std::string& image, Precondition precondition);
    void openSns(int shareType, const std::string& text, const std::string& link) override;

protected:
    ShareLineButton() = default;

private:
    static ShareLineButton* make(std::string eventType, ShareType shareType, const std::string& text, const std::string& link,
                                 const std::string& image, Precondition precondition, const std::string& buttonImage);
};
