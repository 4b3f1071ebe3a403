// The Twitter share button (ShareButton.h has what the four share buttons share): the text
// followed directly by hashTag (" #クイルモア"), the link and the current picture path go to
// the Java side's "openTwitter". A share inside the town scene clears a running town event
// of the button's event type.
#pragma once

#include <string>

#include "Scene/Common/Layer/Share/ShareButton.h"

class ShareTwitterButton : public ShareButton {
public:
    static constexpr const char* kHashTag = " #クイルモア";

    /// Shares the picture file imagePath (" " for none, "" to capture the screen).
    static ShareTwitterButton* create(std::string eventType, const std::string& text, const std::string& link,
                                      const std::string& imagePath, const std::string& buttonImage);
    /// Shares a capture of the screen taken at every tap.
    static ShareTwitterButton* createWithScreenShot(std::string eventType, const std::string& text, const std::string& link,
                                                    const std::string& buttonImage);
    /// Shares the text and the link without a picture, once the precondition allows the tap.
    static ShareTwitterButton* create(std::string eventType, const std::string& text, const std::string& link,
                                      Precondition precondition, const std::string& buttonImage);

    virtual bool init(std::string eventType, const std::string& text, const std::string& link, const std::string& image,
                      Precondition precondition, const std::string& buttonImage);
    void setup(std::string eventType, const std::string& text, const std::string& link, const std::string& image,
               Precondition precondition);
    void openSns(const std::string& text, const std::string& link) { openSns(0, text, link); }
    void openSns(int shareType, const std::string& text, const std::string& link) override;

    const std::string& getHashTag() const { return hashTag; }

protected:
    ShareTwitterButton() = default;

private:
    static ShareTwitterButton* make(std::string eventType, const std::string& text, const std::string& link,
                                    const std::string& image, Precondition precondition, const std::string& buttonImage);

    std::string hashTag = kHashTag;
};
