#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"

#include <algorithm>

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/QelConsoleUtil.h"

ThreadReplyLayer* ThreadReplyLayer::create(float height, const std::string& threadId, bool openReply,
                                           QelVector<int> ngUserIds, const std::function<void()>& onClose) {
    auto* layer = new ThreadReplyLayer();
    if (layer->init(height, threadId, openReply, ngUserIds, onClose)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ThreadReplyLayer::init(float height, const std::string& threadId, bool openReply, QelVector<int> ngUserIds,
                            const std::function<void()>& onClose) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ThreadReplyLayer::init() %s", threadId.c_str());
    setName("ThreadReplyLayer");
    _height = height;
    _thread_id = threadId;
    _open_reply = openReply;
    _ng_user_ids = ngUserIds;
    _on_close = onClose;
    standin::swallowTouches(this);
    return true;
}

void ThreadReplyLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, "", [this] { Finish(); });
}

void ThreadReplyLayer::Finish() {
    if (_on_close) {
        const std::function<void()> onClose = _on_close;
        onClose();
    } else {
        removeFromParent();
    }
}

void ThreadReplyLayer::updateBottomPositionY(float dy) {
    _height = std::min(std::max(_height + dy, 200.f), getContentSize().height - 104.f);
}
