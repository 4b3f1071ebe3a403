/*
 * Fills a horizontal strip with the offered costumes, copies the player's choice into the scene's
 * record and posts that record. setup keeps the list that setupScrollLayer later reads, so it has
 * to run first. A tap or the initial mark changes the record, the decide button sends it, and an
 * accepted reply moves the scene on.
 */
#include "Scene/SignUp/Layer/RegistrationChoiceGachaLayer.h"

#include "Common/RegistrationScrollLayer.h"
#include "Scene/SignUp/Layer/RegistrationStepParts.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "input/Touch.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"

using namespace registration;

void RegistrationChoiceGachaLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
}

// Adds the fixed children on every call, so one call per layer is enough. The strip is left to
// setupScrollLayer, which can be repeated.
void RegistrationChoiceGachaLayer::setup(const json11::Json& list) {
    avatarList = list;
    addStepBack(this, 4);
    addTitleBar(this, 1005, 130, "ガチャで衣装を決めましょう");
    addPicture(this, "init/Tutorial/bk_pale_brown2.png", vantor::Vec2(360, 580), 1);
    decideButton = addPicture(this, "init/Common/bt_decision.png", vantor::Vec2(360, 120), 2, kDecideTag);
    addText(this, "お好みの衣装を選択してください", 27, vantor::Color4B(0, 0, 0, 255), vantor::Vec2(360, 912), 1);
    addText(this, "それではガチャを引きましょう", 27, vantor::Color4B(0, 0, 0, 255), vantor::Vec2(360, 252), 1);
}

RegistrationScrollLayer* RegistrationChoiceGachaLayer::getStrip() const {
    // Null until a strip has been added, so callers test the result.
    return dynamic_cast<RegistrationScrollLayer*>(getChildByTag(kStripTag));
}

void RegistrationChoiceGachaLayer::setupScrollLayer() {
    if (!isCurrent(this, "choice_layer")) return;
    RegistrationScene* scene = sceneOf(this);
    // The three lists share one index per costume and are emptied together. A leftover thumbnail
    // would also shift the new row, since each x is worked out from the thumbnail count.
    removeChildByTag(kStripTag);
    thumbnails.clear();
    positions.clear();
    numbers.clear();
    // Any value other than 2, including an unset one, selects the "man" pictures.
    const std::string sexWord = scene->getSex() == 2 ? "woman" : "man";

    // Number 1 stays the candidate unless a clothes entry matches the record's head number.
    int shown = 1;
    const int count = countJsonData(avatarList);
    for (int i = 0; i < count; ++i) {
        // The list is an object with the keys "0", "1" and so on. A missing key gives json11's
        // null value, whose string_value() is empty, so the parts test skips it.
        const json11::Json& item = avatarList[toString(i)];
        if (item["parts"].string_value() != "clothes") continue;
        const int number = fromString<int>(item["no"].string_value());
        if (scene->getAvatarNoHead() == number) shown = number;
        vantor::Sprite* thumb =
            vantor::Sprite::create("download/Avatar/thumbnail/clothes/" + sexWord + "/" + toString(number) + "/all.png");
        // A costume whose picture does not load gets no cell and no entry in numbers, so it can be
        // neither marked nor tapped.
        if (thumb == nullptr) continue;
        // onTapCostume treats the tag it receives as a costume number, so the two have to be
        // equal.
        thumb->setTag(number);
        // Uses the count before this thumbnail is inserted, not i, so skipped entries leave no
        // gap: if entries 0 and 2 load, they sit at x 0 and 205.
        positions.insert(vantor::Vec2(kCell * static_cast<float>(thumbnails.size()), 0.f));
        thumbnails.insert(thumb);
        numbers.insert(number);
    }

    const int n = static_cast<int>(thumbnails.size());
    RegistrationScrollLayer* strip = RegistrationScrollLayer::create(
        vantor::Vec2(0, 400), vantor::Size(720, 1280), vantor::Size(kCell * n, 1280),
        vantor::ScrollView::Direction::HORIZONTAL, vantor::Vec2(0, 0), thumbnails, positions,
        [this](int tag) { onTapCostume(tag); }, [this](vantor::Vec2 offset) { onScroll(offset); }, 0);
    if (strip == nullptr) return;
    addChild(strip, 1, kStripTag);

    // What the strip marks is what is registered: a mark on a costume the record does not
    // hold would send 0 for a costume the player saw as chosen.
    marked = 0;
    // shown may name a costume whose picture failed to load. If the record holds 7 and 7 has no
    // thumbnail, nothing is marked, even when number 1 is in the strip.
    if (numbers.find(shown)) {
        marked = shown;
        scene->setAvatarNoHead(shown);
        scene->setAvatarNoUpperBody(shown);
        scene->setAvatarNoLowerBody(shown);
        strip->updateCheckImage(kCheckImage, shown);
    }
}

// The offset goes from 0 towards 720 minus the row width. Eight costumes are 1640 wide, so the
// limit is -920: the left arrow shows below -10 and the right one above -910. Three costumes give
// a limit of 105, so at offset 0 neither shows. The 10 points keep an arrow hidden close to its
// end.
void RegistrationChoiceGachaLayer::onScroll(const vantor::Vec2& offset) {
    const int limit = static_cast<int>(720.f - kCell * static_cast<float>(thumbnails.size()));
    updateArrowImage(offset.x < -10.f, offset.x > limit + 10.f);
}

// Runs on every scroll report, so an arrow is added only when its tag is not found; otherwise
// sprites would pile up.
void RegistrationChoiceGachaLayer::updateArrowImage(bool left, bool right) {
    if (!left)
        removeChildByTag(kLeftArrowTag);
    else if (getChildByTag(kLeftArrowTag) == nullptr)
        addPicture(this, "init/Tutorial/arrow_left.png", vantor::Vec2(30, 570), 3, kLeftArrowTag);
    if (!right)
        removeChildByTag(kRightArrowTag);
    else if (getChildByTag(kRightArrowTag) == nullptr)
        addPicture(this, "init/Tutorial/arrow_right.png", vantor::Vec2(690, 570), 3, kRightArrowTag);
}

void RegistrationChoiceGachaLayer::onTapCostume(int number) {
    if (!isCurrent(this, "choice_layer")) return;
    QelConsoleUtil::Log("tag_id=%d", number);
    // Numbers outside the strip are dropped before the record is touched, which keeps record and
    // mark on a costume that is shown.
    if (!numbers.find(number)) return;
    RegistrationScene* scene = sceneOf(this);
    scene->setAvatarNoHead(number);
    scene->setAvatarNoUpperBody(number);
    scene->setAvatarNoLowerBody(number);
    marked = number;
    if (RegistrationScrollLayer* strip = getStrip()) strip->updateCheckImage(kCheckImage, number);
}

// Handles the decide button alone; costume taps arrive through the strip's callback.
void RegistrationChoiceGachaLayer::onStepTouch(vantor::Touch* touch) {
    QelConsoleUtil::Log("touch RegistrationChoiceGachaLayer!");
    if (Utility::containsPoint(decideButton, touch->getLocation())) {
        playButtonSound();
        sendDataRequest();
    }
}

std::string RegistrationChoiceGachaLayer::registrationBody() const {
    RegistrationScene* scene = sceneOf(this);
    if (scene == nullptr) return "";
    // The nickname is free text and must be encoded: a raw "A&B" would end the field after "A".
    // The fields after it are plain numbers.
    return credentialBody(toString(scene->getUserMasterId()), SaveData::loadString("password")) +
           "&user_name=" + URLEncode(scene->getUserName()) + "&sex=" + toString(scene->getSex()) + "&avatar_no_hair=" + toString(scene->getAvatarNoHair()) + "&avatar_no_eye=" + toString(scene->getAvatarNoEye()) +
           "&avatar_no_mouth=" + toString(scene->getAvatarNoMouth()) + "&avatar_no_head=" +
           toString(scene->getAvatarNoHead()) + "&avatar_no_upper_body=" + toString(scene->getAvatarNoUpperBody()) +
           "&avatar_no_lower_body=" + toString(scene->getAvatarNoLowerBody());
}

void RegistrationChoiceGachaLayer::sendDataRequest() {
    // Without a scene registrationBody() returns an empty string, and this test keeps that from
    // being posted.
    if (sceneOf(this) == nullptr) return;
    HttpConnect::sendHttpRequest(this, HostManager::getInstance()->getHostName() + "user/update_registration_data.php",
                                 &RegistrationChoiceGachaLayer::sendkDataCallback, registrationBody());
}

void RegistrationChoiceGachaLayer::sendkDataCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    json11::Json reply;
    // A reply that is not accepted leaves the record and the current step as they are.
    if (!readAcceptedReply(client, response, reply)) return;
    // Looked up again because the layer may have left its scene while the request was running.
    RegistrationScene* scene = sceneOf(this);
    if (scene == nullptr) return;
    const json11::Json& flag = reply["set_body_flg"];
    // Stored before moveNext() so that the record already holds it when the next step opens. A
    // JSON 1 or "true" is stored as 0.
    scene->setSetBodyFlg(flag.is_bool() && flag.bool_value() ? 1 : 0);
    scene->moveNext();
}
