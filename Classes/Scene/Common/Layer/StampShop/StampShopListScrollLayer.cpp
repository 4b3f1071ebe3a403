/*
 * Turns the package list reply into a scrolling column of tappable rows. init only stores the
 * reply; the first entry builds the rows into a container, wraps that in a scroll view and then
 * sizes the content from the rows. A tapped row opens its package's detail on the parent, not on
 * the list itself.
 */
#include "Scene/Common/Layer/StampShop/StampShopListScrollLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopParts.h"

#include "Scene/Common/Layer/StampShop/StampShopPackageDetailLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopPackageListSprite.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "audio/AudioEngine.h"

StampShopListScrollLayer* StampShopListScrollLayer::create(const json11::Json& reply) {
    auto* layer = new StampShopListScrollLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(reply));
}

bool StampShopListScrollLayer::init(const json11::Json& reply) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("StampShopListScrollLayer::init()");
    data = reply;
    return true;
}

void StampShopListScrollLayer::onEnter() {
    Layer::onEnter();
    // The view is looked up by tag so that entering again keeps the existing rows and scroll
    // position.
    if (getChildByTag(kScrollViewTag) == nullptr) createScrollView();
}

void StampShopListScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void StampShopListScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}

void StampShopListScrollLayer::createScrollView() {
    static_assert(kScrollViewZ == 0, "the shop's lists sit under their screen's parts");
    // createList() runs as an argument here, so rows is already filled when the height is measured
    // below.
    vantor::ScrollView* view = stampshop::addListView(this, this, kViewHeight, kScrollViewTag, createList(), kContainerTag);

    const int n = static_cast<int>(rows.size());
    // No rows (or a reply that does not parse): nothing to measure, the content is the margin.
    const float h = rows.empty() ? 0.f : rows.front()->getContentSize().height;
    // The three constants add up to a margin of 91. Ten rows of 200 give 2091, and the offset
    // below becomes 1147 - 2091 = -944, which lines the content's top up with the view's top.
    const float content = n * h + 108.f - 42.f + 25.f;
    view->setContentSize(vantor::Size(720.f, content));
    view->setContentOffset(vantor::Vec2(0.f, kViewHeight - content), false);
}

vantor::Node* StampShopListScrollLayer::createList() {
    vantor::Layer* container = vantor::Layer::create();
    const json11::Json& list = data["stamp_package_list"];
    const std::string ticketIcon = data["ticket_image_path"].string_value();
    const std::string coinIcon = data["coin_image_path"].string_value();
    const int n = countJsonData(list);
    // rows holds bare pointers, so entries from an earlier build must go before the new
    // container's rows are added.
    rows.clear();
    for (int i = 0; i < n; ++i) {
        // The list is an object keyed by "0", "1" and so on, not a JSON array, so the index is
        // turned into text for the lookup.
        const json11::Json& p = list[toString(i)];
        QelConsoleUtil::Log("data : %s", list.dump().c_str());
        const int id = fromString<int>(p["stamp_package_list_id"].string_value());
        StampShopPackageListSprite* row = StampShopPackageListSprite::create(
            id, fromString<int>(p["price"].string_value()), fromString<int>(p["coin"].string_value()),
            p["name"].string_value(), p["comment"].string_value(), ticketIcon, coinIcon,
            p["image_path_preview"].string_value());
        if (row == nullptr) continue;
        row->setAnchorPoint(vantor::Vec2(0.f, 0.f));
        row->setPosition(0.f, i * row->getContentSize().height);
        // id is captured by value because it is a local of this loop pass; each row thus opens its
        // own package.
        row->addTouchEventListener([this, id](vantor::Ref* sender, vantor::Widget::TouchEventType type) {
            if (type != vantor::Widget::TouchEventType::ENDED) return;
            auto* button = static_cast<vantor::Widget*>(sender);
            // Exactly 30 still counts as a tap. Moving by (18, 24) is a distance of 30 and opens
            // the detail; (18, 25) is about 30.8 and does not.
            if (calculateDistance(button->getTouchBeganPosition(), button->getTouchEndPosition()) > kTapDistance) return;
            vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
            QelConsoleUtil::Log("スタンプID ： %d のスタンプ詳細レイヤーを表示するよ！！", id);
            // The parent is asked for at tap time. Adding the detail there keeps it out of the
            // scrolled content and above the shop's own header.
            vantor::Node* shop = getParent();
            if (shop == nullptr) return;
            if (StampShopPackageDetailLayer* detail = StampShopPackageDetailLayer::create(id)) shop->addChild(detail, 100);
        });
        rows.push_back(row);
        container->addChild(row);
    }
    return container;
}
