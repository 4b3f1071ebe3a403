/*
 * Builds one costume card from a pickup entry. init settles the sex folder and the list of part
 * pictures, and the first onEnter turns that list into sprites. setThum and setNewMark walk the
 * same list with the same x formula, so a part's thumbnail, plate and mark share a column.
 */
#include "Scene/Common/Layer/Gacha/GachaPickupClothesLayer.h"

#include "2d/Sprite.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "actions/ActionInterval.h"

GachaPickupClothesLayer* GachaPickupClothesLayer::create(const json11::Json& entry, int sex) {
    auto* layer = new GachaPickupClothesLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(entry, sex));
}

bool GachaPickupClothesLayer::init(const json11::Json& entry, int sex) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("GachaPickupClothesLayer::init()");
    multipleNo = entry["no"].string_value();
    SEX = sex;
    // Only 1 selects "man"; any other value, 0 included, selects "woman". The name is used both in
    // the picture path and in the flag's key, such as "man_set_body_flg".
    sexFolder = SEX == 1 ? "man" : "woman";
    partImages = QelVector<std::string>();
    partImages.insert("head.png");
    if (entry[sexFolder + "_set_body_flg"].string_value() == "Y") {
        partImages.insert("set_body.png");
    } else {
        partImages.insert("upper_body.png");
        partImages.insert("lower_body.png");
    }
    return true;
}

void GachaPickupClothesLayer::onEnter() {
    Layer::onEnter();
    // Built once: a card that enters again keeps what it has.
    if (built) return;
    built = true;
    setThum();
    setNewMark();
}

void GachaPickupClothesLayer::setThum() {
    const std::string folder = "download/Avatar/thumbnail/clothes/" + sexFolder + "/" + multipleNo + "/";
    // The number must stay a single folder name, so one holding a slash is refused even if the
    // path as a whole would be allowed.
    const bool folderAllowed = Utility::isServerPicturePathAllowed(folder) && multipleNo.find('/') == std::string::npos;
    for (int i = 0; i < partImages.size(); ++i) {
        const float x = 125.f + 155.f * static_cast<float>(i);
        if (folderAllowed) {
            if (vantor::Sprite* thumb = vantor::Sprite::create(folder + partImages[i])) {
                thumb->setScale(0.74f);
                thumb->setPosition(x, 618.f);
                addChild(thumb, 1);
            }
        }
        // The plate does not depend on the thumbnail, so a part without a picture still keeps its
        // place in the row.
        if (vantor::Sprite* plate = vantor::Sprite::create("init/Gacha/other/banner_gacha_base2.png")) {
            plate->setPosition(x, 500.f);
            addChild(plate, 1);
        }
    }
}

void GachaPickupClothesLayer::setNewMark() {
    for (int i = 0; i < partImages.size(); ++i) {
        vantor::Sprite* mark = vantor::Sprite::create("init/Gacha/other/new.png");
        if (mark == nullptr) continue;
        mark->setPosition(125.f + 155.f * static_cast<float>(i), 696.f);
        // One blink lasts 3 s: 1.5 s down to opacity 64, so the mark never vanishes fully, and 1.5
        // s back to 255.
        mark->runAction(vantor::RepeatForever::create(vantor::Sequence::create(
            vantor::FadeTo::create(1.5f, 64), vantor::FadeTo::create(1.5f, 255), nullptr)));
        addChild(mark, 2);
    }
}
