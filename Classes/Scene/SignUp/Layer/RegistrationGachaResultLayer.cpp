/*
 * Shows the prize pieces one after another and waits for a tap on the button that leads on.
 * Entering builds the fixed parts once, while the pieces need a separate call that says whether
 * the costume is a one-piece set. That call walks a small table and starts two independent
 * timelines per piece, a capsule and a picture, which are kept in step by their delays alone.
 */
#include "Scene/SignUp/Layer/RegistrationGachaResultLayer.h"

#include "Scene/SignUp/Layer/RegistrationStepParts.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "input/Touch.h"
#include "ss/SS5Player.h"

using namespace registration;

namespace {

struct Piece {
    int capsuleTag;
    float x;
    float capsuleDelay;
    const char* picture;
    int pictureTag;
    float pictureDelay;
};

// Both rows are centred on x 360: two pieces stand 100 to either side, three stand 200 apart. A
// picture's delay has to stay behind its capsule's, since nothing else ties the two together.
const Piece kSetBody[] = {{20001, 260, 1.0f, "/head.png", 10001, 1.2f}, {20002, 460, 1.5f, "/set_body.png", 10002, 1.7f}};
const Piece kSeparate[] = {{20001, 160, 1.0f, "/head.png", 10001, 1.2f},
                           {20002, 360, 1.5f, "/upper_body.png", 10002, 1.7f},
                           {20003, 560, 2.0f, "/lower_body.png", 10003, 2.2f}};
constexpr float kPieceY = 545.f;

} // namespace

void RegistrationGachaResultLayer::onEnter() {
    Layer::onEnter();
    setup();
    initEventListener();
}

void RegistrationGachaResultLayer::setup() {
    // Entering the layer again must not add a second set of children.
    if (built) return;
    built = true;
    addStepBack(this, 4);
    addTitleBar(this, 1005, 190, "衣装をGETしました");
    changeButton = addPicture(this, "init/Tutorial/bt_changing_clothes.png", vantor::Vec2(360, 120), 2, kButtonTag);
    addText(this, "早速衣装に着替えましょう", 27, vantor::Color4B(0, 0, 0, 255), vantor::Vec2(360, 252), 1);
}

void RegistrationGachaResultLayer::setupResult(bool setBody) {
    if (!isCurrent(this, "result_layer")) return;
    RegistrationScene* scene = sceneOf(this);
    ss::ResourceManager::getInstance()->addData("init/Gacha/animation/common/costume_get.ssbp");
    ss::Player* banner = ss::Player::create();
    banner->setData("costume_get");
    banner->play("costume_get/anime_1", 1, 0);
    banner->setPosition(vantor::Vec2(360, 780));
    addChild(banner, 1);

    // A sex other than 2 falls to the man folder. For sex 2 and costume 12 the upper body comes
    // from "download/Avatar/thumbnail/clothes/woman/12/upper_body.png".
    const std::string base = "download/Avatar/thumbnail/clothes/" + std::string(scene->getSex() == 2 ? "woman" : "man") +
                             "/" + toString(scene->getAvatarNoHead());
    const Piece* pieces = setBody ? kSetBody : kSeparate;
    // The count must match the length of the chosen table, as the pointer no longer carries it.
    const int count = setBody ? 2 : 3;
    for (int i = 0; i < count; ++i) {
        const Piece& piece = pieces[i];
        const vantor::Vec2 at(piece.x, kPieceY);
        capsuleOpenAnimation(piece.capsuleTag, at, piece.capsuleDelay);
        createThumbAndFadeInAnimation(piece.pictureTag, base + piece.picture, at, piece.pictureDelay);
    }
}

void RegistrationGachaResultLayer::capsuleOpenAnimation(int tag, const vantor::Vec2& position, float delay) {
    ss::ResourceManager::getInstance()->addData("init/Gacha/animation/tutorial/result/gacha4_2.ssbp");
    ss::Player* capsule = ss::Player::create();
    capsule->setData("gacha4_2");
    capsule->play("gacha4_2/anime_1", 1, 0);
    // Playing and pausing at once holds the closed capsule until its delay has run.
    capsule->pause();
    capsule->setPosition(position);
    capsule->setPlayEndCallback([](ss::Player* player) { player->removeFromParentAndCleanup(true); });
    addChild(capsule, 100, tag);
    capsule->runAction(vantor::Sequence::create(vantor::DelayTime::create(delay), vantor::CallFunc::create([this, tag] {
        // The capsule is looked up by tag when the delay ends, so no player pointer has to be
        // kept; the sound plays whether or not the lookup succeeds.
        if (auto* player = dynamic_cast<ss::Player*>(getChildByTag(tag))) player->resume();
        vantor::AudioEngine::instance().playEffect(kCapsuleSound, false, 1.0f, 0.0f, 1.0f);
    })));
}

void RegistrationGachaResultLayer::createThumbAndFadeInAnimation(int tag, const std::string& path,
                                                                 const vantor::Vec2& position, float delay) {
    vantor::Sprite* picture = vantor::Sprite::create(path);
    // A missing picture costs just this piece; its capsule and the other pieces still play.
    if (picture == nullptr) {
        QelConsoleUtil::Log("RegistrationGachaResultLayer: no picture %s", path.c_str());
        return;
    }
    picture->setPosition(position);
    picture->setOpacity(0);
    picture->setScale(0.2f);
    addChild(picture, 1, tag);
    // Growing and fading in run together for 0.2 s after the delay. The head, with delay 1.2,
    // therefore reaches scale 0.8 and full opacity at about 1.4 s.
    picture->runAction(vantor::Sequence::create(
        vantor::DelayTime::create(delay),
        vantor::Spawn::create(vantor::ScaleTo::create(0.2f, 0.8f), vantor::FadeTo::create(0.2f, 255))));
}

void RegistrationGachaResultLayer::onStepTouch(vantor::Touch* touch) {
    QelConsoleUtil::Log("touch RegistrationGachaResultLayer!");
    if (Utility::containsPoint(changeButton, touch->getLocation())) sceneOf(this)->moveNext();
}
