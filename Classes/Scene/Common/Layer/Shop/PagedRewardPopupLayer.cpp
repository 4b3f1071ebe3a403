/*
 * Builds a popup that pages through rewards held in one JSON object, where "list" maps the keys
 * "0", "1" and so on to pages. The create functions hand the data to init, which puts off the
 * building until the layer is entered; setup then makes the frame, the fixed nodes and page 0.
 * From there the arrows drive showReward, which reuses one picture sprite and replaces the
 * messages and the arrows. Nodes are found again by tag on the frame, so the tags are the shared
 * state between the methods, and _closing stops paging and closing once OK has been tapped.
 */
#include "Scene/Common/Layer/Shop/PagedRewardPopupLayer.h"

#include <utility>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/Shop/StagePopupParts.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "ui/Button.h"

namespace {


// Pages are looked up by text key, not by array position. A key with no page gives json11's null
// value, so callers test is_null() instead of comparing with a page count.
const json11::Json& pageOf(const json11::Json& list, int index) { return list[toString<int>(index)]; }

// Shared end of both create functions. On success the layer goes to the autorelease pool, so the
// caller must add it to a parent to keep it; on failure nothing else holds it yet and it is
// deleted here.
template <class T>
T* made(T* layer, const json11::Json& data, std::function<void()> onClose) {
    if (layer->init(data, std::move(onClose))) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

}  // namespace

// The design is copied, but its strings are bare pointers, so they must outlive the popup; the two
// designs pass literals.
PagedRewardPopupLayer::PagedRewardPopupLayer(const Design& design) : _design(design), _picture_y(design.pictureY) {}

bool PagedRewardPopupLayer::init(const json11::Json& data, CloseCallback onClose) {
    if (!Layer::init()) return false;
    // The text goes in as an argument, so a percent sign in it would not be read as a format.
    QelConsoleUtil::Log("%s", _design.logLine);
    popup_parts::swallowAllTouches(this);
    _on_close = std::move(onClose);
    // The lambda runs after init has returned, so it holds its own copy of data instead of the
    // caller's reference.
    setOnEnterCallback([this, data] {
        // The owner adds the popup once; a second entry keeps what the first one built.
        if (getFrame() == nullptr) setup(data);
    });
    return true;
}

// The order matters: createStaticNodes and showReward look the frame up by tag and return without
// drawing when it is absent. The opening action comes last, when the frame has its contents.
void PagedRewardPopupLayer::setup(const json11::Json& data) {
    stagepopup::addShadeAndFrame(this, "init/Common/popup_620_700.png");
    createStaticNodes(data);
    // Both indexes are 0 because nothing is shown yet; with no picture on the frame the slide
    // direction is not used.
    showReward(data["list"], 0, 0);
    runActionPopup();
}

void PagedRewardPopupLayer::createStaticNodes(const json11::Json& data) {
    vantor::Node* frame = getFrame();
    if (frame == nullptr) return;
    const vantor::Size size = frame->getContentSize();
    const float w = size.width;
    // With reasonPerPage set, showMessages makes this label for each page instead, so it is not
    // made here.
    if (!_design.reasonPerPage) {
        frame->removeChildByTag(kReasonTag, true);
        vantor::Label* reason = stagepopup::messageLabel(data["message_reward_reason"].string_value(), vantor::Color4B::BLACK);
        reason->setPosition(w / 2, _design.reasonY);
        frame->addChild(reason, kReasonTag, kReasonTag);
    }
    if (vantor::Sprite* bar = vantor::Sprite::create("init/Purchase/Common/popup_title_bar_month_stage.png")) {
        bar->setAnchorPoint(vantor::Vec2(0.5f, 1.f));
        bar->setPosition(w / 2, size.height);
        frame->addChild(bar, 1, 1);
    }
    if (vantor::Sprite* headline = vantor::Sprite::create(_design.headline)) {
        headline->setAnchorPoint(vantor::Vec2(0.5f, 1.f));
        headline->setPosition(w / 2, 605.f);
        frame->addChild(headline, 2, 2);
    }
    if (vantor::Sprite* panel = vantor::Sprite::create(_design.panel)) {
        panel->setPosition(w / 2, 315.f);
        frame->addChild(panel, 3, 3);
    }
    const int pages = countJsonData(data["list"]);
    // A single page gets no dots, matching the pages > 1 test in showReward for the current dot.
    if (pages >= 2) {
        for (int i = 0; i < pages; ++i) {
            if (vantor::Sprite* dot = vantor::Sprite::create("init/Purchase/Common/circle_off.png")) {
                // The off dots share one tag because none is looked up later. The current dot is
                // laid over them at the same x and y with a higher z, so it covers the dot of its
                // page.
                dot->setPosition(w / 2 + calcCirclePositionXByIndex(pages, i), kDotY);
                frame->addChild(dot, kDotTag, kDotTag);
            }
        }
    }
    vantor::Button* ok = stagepopup::tapButton("init/Common/bt_ok.png", [this] { close(); });
    ok->setPosition(w / 2, _design.okY);
    frame->addChild(ok, kOkTag, kOkTag);
}

// Shows the page at index. shownIndex is the page being left and serves just to choose the slide
// direction.
void PagedRewardPopupLayer::showReward(const json11::Json& list, int index, int shownIndex) {
    vantor::Node* frame = getFrame();
    if (frame == nullptr) return;
    const float w = frame->getContentSize().width;
    const float y = _picture_y;
    const json11::Json& page = pageOf(list, index);
    const std::string image = page["image_path"].string_value();

    if (auto* picture = dynamic_cast<vantor::Sprite*>(frame->getChildByTag(kPictureTag))) {
        const float away = index > shownIndex ? -kSlide : kSlide;  // forward: out to the left
        // With a frame 620 wide, going from page 0 to 1 gives away = -100: the old picture leaves
        // towards x = 210, the new one starts at 410 and both use 310 as the centre.
        const vantor::Vec2 out(w / 2 + away, y);
        const vantor::Vec2 in(w / 2 - away, y);
        // The picture changes between the two halves, when the sprite has faded out. This runs
        // after showReward has returned, so image and in are held by copy. Each half takes 0.05 s,
        // and the 0.8 scale stays because the sprite is kept.
        picture->runAction(vantor::Sequence::create(
            vantor::Spawn::create(vantor::MoveTo::create(kSlideSeconds, out), vantor::FadeOut::create(kSlideSeconds)),
            vantor::CallFunc::create([picture, image, in] {
                picture->setTexture(image);
                picture->setPosition(in);
            }),
            vantor::Spawn::create(vantor::MoveTo::create(kSlideSeconds, vantor::Vec2(w / 2, y)),
                                  vantor::FadeIn::create(kSlideSeconds))));
    } else if (vantor::Sprite* first = vantor::Sprite::create(image)) {
        first->setPosition(w / 2, y);
        first->setScale(0.8f);
        frame->addChild(first, kPictureTag, kPictureTag);
    }

    showMessages(page);

    const int pages = countJsonData(list);
    if (pages > 1) {
        // The current dot shrinks to nothing, jumps to its new place while invisible and grows
        // back, in the same 0.1 s as the picture.
        const vantor::Vec2 at(w / 2 + calcCirclePositionXByIndex(pages, index), kDotY);
        if (vantor::Node* current = frame->getChildByTag(kCurrentDotTag)) {
            current->runAction(vantor::Sequence::create(
                vantor::EaseBackIn::create(vantor::ScaleTo::create(kSlideSeconds, 0.f)), vantor::Place::create(at),
                vantor::EaseBackOut::create(vantor::ScaleTo::create(kSlideSeconds, 1.f))));
        } else if (vantor::Sprite* dot = vantor::Sprite::create("init/Purchase/Common/circle_on.png")) {
            dot->setPosition(at);
            frame->addChild(dot, kCurrentDotTag, kCurrentDotTag);
        }
    }

    // The arrows are made again for the new page; a tap runs on copies, as the tapped
    // arrow itself goes in the showReward it starts.
    frame->removeChildByTag(kNextTag, true);
    // The lambda keeps its own list. Copying a Json shares the underlying value, so this does not
    // duplicate the pages.
    if (hasListNext(list, index)) {
        vantor::Button* next = stagepopup::tapButton("init/Purchase/Common/arrow_right.png", [this, list, index] {
            // Without this test an arrow tapped during the closing fade would still start a page
            // change.
            if (_closing) return;
            const json11::Json pages = list;
            const int shown = index;
            stagepopup::playButtonSound();
            showReward(pages, shown + 1, shown);
        });
        next->setPosition(w / 2 + 200.f, y);
        frame->addChild(next, kNextTag, kNextTag);
    }
    frame->removeChildByTag(kPrevTag, true);
    if (hasListPrev(list, index)) {
        vantor::Button* prev = stagepopup::tapButton("init/Purchase/Common/arrow_left.png", [this, list, index] {
            if (_closing) return;
            const json11::Json pages = list;
            const int shown = index;
            stagepopup::playButtonSound();
            showReward(pages, shown - 1, shown);
        });
        prev->setPosition(w / 2 - 200.f, y);
        frame->addChild(prev, kPrevTag, kPrevTag);
    }
}

// The frame is used without a null test, so this may be called only once it exists; showReward has
// checked that before.
void PagedRewardPopupLayer::showMessages(const json11::Json& page) {
    vantor::Node* frame = getFrame();
    const float w = frame->getContentSize().width;
    // Adds one centred label whose text comes from the page. A missing key gives an empty string,
    // not an error.
    auto label = [&](const char* key, const vantor::Color4B& colour, float y, int tag) {
        vantor::Label* l = stagepopup::messageLabel(page[key].string_value(), colour);
        l->setPosition(w / 2, y);
        frame->addChild(l, tag, tag);
    };
    // message2 and message3 are joined into one strip on the second line, so this layout has two
    // children, not three.
    auto threeLabels = [&] {
        label("message1", vantor::Color4B::BLACK, 210.f, kMessage1Tag);
        vantor::Sprite* strip =
            createCompositionMessageSprite(page["message2"].string_value(), page["message3"].string_value());
        strip->setPosition(w / 2, 178.f);
        frame->addChild(strip, kStripTag, kStripTag);
    };
    if (!_design.messageByType) {
        frame->removeChildByTag(kMessage1Tag, true);
        frame->removeChildByTag(kStripTag, true);
        threeLabels();
        return;
    }
    frame->removeChildByTag(kReasonTag, true);
    label("message_reward_reason", vantor::Color4B::BLACK, _design.reasonY, kReasonTag);
    // The page before may have had the other type, so the nodes of both are cleared. Otherwise,
    // going from "three_labels" to "two_labels" would leave message1 under message4 at 210 and the
    // strip under message5 at 178.
    for (int tag : {kMessage1Tag, kStripTag, kMessage4Tag, kMessage5Tag}) frame->removeChildByTag(tag, true);
    // Any other type, or none, leaves the page with its reason label alone.
    const std::string type = page["message_type"].string_value();
    if (type == "three_labels") {
        threeLabels();
    } else if (type == "two_labels") {
        label("message4", vantor::Color4B::RED, 210.f, kMessage4Tag);
        label("message5", vantor::Color4B::BLACK, 178.f, kMessage5Tag);
    }
}

vantor::Sprite* PagedRewardPopupLayer::createCompositionMessageSprite(const std::string& first,
                                                                     const std::string& second) {
    return stagepopup::createCompositionMessageSprite(first, second);
}

bool PagedRewardPopupLayer::hasListNext(const json11::Json& list, int index) {
    return !pageOf(list, index + 1).is_null();
}

// The index test comes first, so page 0 never asks for the key "-1".
bool PagedRewardPopupLayer::hasListPrev(const json11::Json& list, int index) {
    return index >= 1 && !pageOf(list, index - 1).is_null();
}

// Gives the x offset from the frame's centre that spreads count dots evenly around it. Three dots
// give -54, 0 and 54; two give -27 and 27.
float PagedRewardPopupLayer::calcCirclePositionXByIndex(int count, int index) {
    return static_cast<float>(index) * kDotStep - static_cast<float>(count - 1) * kDotStep / 2.f;
}

void PagedRewardPopupLayer::runActionPopup() { stagepopup::runActionPopup(getFrame()); }

void PagedRewardPopupLayer::close() {
    if (_closing) return;
    // Set before the sound and the fade, so another tap on OK returns at the test above and cannot
    // start a second close.
    _closing = true;
    stagepopup::playButtonSound();
    stagepopup::runClose(this, _on_close);
}

// --- The two designs ---

LastMonthBonusPopupLayer::LastMonthBonusPopupLayer()
    : PagedRewardPopupLayer(Design{"LastMonthBonusPopupLayer::init()",
                                   "init/Purchase/LastMonthBonusPopupLayer/stage_reset.png",
                                   "init/Purchase/LastMonthBonusPopupLayer/bk_privilege.png", false, 531.f, 349.f, 70.f,
                                   false}) {}

LastMonthBonusPopupLayer* LastMonthBonusPopupLayer::create(const json11::Json& data, CloseCallback onClose) {
    return made(new LastMonthBonusPopupLayer(), data, std::move(onClose));
}

// Here the reason label and the choice of messages follow each page, so showMessages takes its
// longer path.
StageRewardPopupLayer::StageRewardPopupLayer()
    : PagedRewardPopupLayer(Design{"StageRewardPopupLayer::init()",
                                   "init/Purchase/StageRewardPopupLayer/reward_acquisition.png",
                                   "init/Purchase/StageRewardPopupLayer/bk_privilege2.png", true, 513.f, 369.f, 80.f,
                                   true}) {}

StageRewardPopupLayer* StageRewardPopupLayer::create(const json11::Json& data, CloseCallback onClose) {
    return made(new StageRewardPopupLayer(), data, std::move(onClose));
}
