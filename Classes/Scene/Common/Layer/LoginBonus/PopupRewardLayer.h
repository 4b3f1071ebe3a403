// The reward popup: the reward's picture over an OK message popup with the text. OK runs
// onOk and closes it. For now the least form: the picture sits above a PopupOk that
// carries the text, both open at once whatever the login-bonus flag says; the turning
// light and the login bonus's own opening come with the shop and rewards.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

class PopupRewardLayer : public vantor::Layer {
public:
    VANTOR_CREATE_FUNC(PopupRewardLayer)
    bool init() override;

    /// Builds the popup: the picture imagePath, the message (it may hold line breaks) in
    /// fontSize points, onOk (may be empty) run by OK.
    void setPopup(const std::string& imagePath, const std::string& message, const std::function<void()>& onOk,
                  bool loginBonus, float fontSize);

    const std::string& getMessage() const { return _message; }
    const std::string& getImagePath() const { return _image_path; }

protected:
    PopupRewardLayer() = default;

private:
    std::string _message;
    std::string _image_path;
};
