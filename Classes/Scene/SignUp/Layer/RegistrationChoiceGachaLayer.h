// The fourth sign-up step ("choice_layer", tag 104): one costume of those offered at
// sign-up, from a single row of pictures ("download/Avatar/thumbnail/clothes/<sex>/<no>/
// all.png", 205 apart), marked with "init/Tutorial/thumb_l_check.png". A costume is one
// number for head, upper and lower body alike. The decide button (102) sends the whole
// record to "user/update_registration_data.php" (older requester; account id, password,
// nickname percent-encoded, sex and the six part numbers); an empty "error_message" stores
// "set_body_flg" (only the JSON value true counts) and moves on to the gacha animation,
// any other is shown in an OK popup.
//
// The mark and the record agree from the start: when the strip is built, the costume it
// marks (the record's, else number 1) goes into the record when it is one of the strip's;
// when it is not, nothing is marked until a tap, and the record keeps what it held.
//
// Children (z, tag): 0 back, 1 header / titles / strip back, 2 decide (102), 1 the strip
// (2, at (0, 400)), 3 the arrows (103 left, 104 right). No scroll bar.
#pragma once

#include <string>

#include "Scene/SignUp/Layer/RegistrationStepLayer.h"
#include "Tools/QelVector.h"
#include "json11.hpp"

class RegistrationScrollLayer;

namespace vantor {
class HttpClient;
class HttpResponse;
class Sprite;
class Touch;
}

class RegistrationChoiceGachaLayer : public RegistrationStepLayer {
public:
    static constexpr int kStripTag = 2, kDecideTag = 102, kLeftArrowTag = 103, kRightArrowTag = 104;
    static constexpr float kCell = 205.f;
    static constexpr const char* kCheckImage = "init/Tutorial/thumb_l_check.png";

    VANTOR_CREATE_FUNC(RegistrationChoiceGachaLayer)
    void onEnter() override;

    void setup(const json11::Json& list);
    void setupScrollLayer();
    void updateArrowImage(bool left, bool right);
    void onTapCostume(int number);
    void sendDataRequest();
    void sendkDataCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    /// The registration body (without the version fields), field by field in order.
    std::string registrationBody() const;

    // For tests and the host's scripts.
    RegistrationScrollLayer* getStrip() const;
    vantor::Sprite* getDecideButton() const { return decideButton; }
    const QelVector<vantor::Sprite*>& getThumbnails() const { return thumbnails; }
    const QelVector<int>& getNumbers() const { return numbers; }
    /// The costume the strip marks (0: none).
    int getMarked() const { return marked; }

protected:
    RegistrationChoiceGachaLayer() : RegistrationStepLayer("choice_layer", "RegistrationChoiceGachaLayer") {}

private:
    void onStepTouch(vantor::Touch* touch) override;
    void onScroll(const vantor::Vec2& offset);

    json11::Json avatarList = json11::Json::object();
    vantor::Sprite* decideButton = nullptr;
    QelVector<vantor::Sprite*> thumbnails;
    QelVector<vantor::Vec2> positions;
    QelVector<int> numbers;
    int marked = 0;
};
