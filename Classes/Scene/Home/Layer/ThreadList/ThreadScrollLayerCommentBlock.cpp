// The post block of the list, ThreadScrollLayer::CommentBlockSprite (see ThreadScrollLayer.h).
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Scene/Home/Layer/ThreadList/AlreadyReadThreadStorage.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "Tools/QELFontUtil.h"

namespace {

vantor::Sprite* boardPart(vantor::Node* block, const char* file, const vantor::Vec2& anchor, const vantor::Vec2& at,
                          int z) {
    vantor::Sprite* sprite = vantor::Sprite::create(file);
    if (sprite == nullptr) return nullptr;
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    block->addChild(sprite, z);
    return sprite;
}

vantor::Label* textLabel(vantor::Node* block, const std::string& text, float size, const vantor::Color4B& colour,
                         const vantor::Vec2& at) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", size);
    label->setTextColor(colour);
    label->setHorizontalAlignment(vantor::TextHAlignment::Left);
    label->setAnchorPoint(vantor::Vec2(0, 1));
    label->setPosition(at);
    block->addChild(label, 200);
    return label;
}

} // namespace

ThreadScrollLayer::CommentBlockSprite* ThreadScrollLayer::CommentBlockSprite::create() {
    auto* block = new CommentBlockSprite();
    if (block->init()) {
        block->autorelease();
        return block;
    }
    delete block;
    return nullptr;
}

bool ThreadScrollLayer::CommentBlockSprite::init() {
    if (!Node::init()) return false;
    setIsNg(false);
    setNgCount(0);
    return true;
}

void ThreadScrollLayer::CommentBlockSprite::setBlock(const json11::Json& post, const std::function<void(vantor::Ref*)>&,
                                                     vantor::ScrollView*, bool, QelVector<int> ngUserIds) {
    _write_thread_id = post["write_thread_id"].string_value();
    _numeric_id = ThreadScrollLayer::numericId(_write_thread_id);
    _user_name = post["user_name"].string_value();
    _comment = post["comment"].string_value();
    _like_count = post["like_count"].int_value();
    _user_master_id = post["user_master_id"].int_value();
    _insert_date = post["insert_date"].string_value();
    _like_sended = post["like_sended"].bool_value();

    int blockedReplies = 0;
    const json11::Json& replyUsers = post["reply_user_master_ids"];
    for (int i = 0, n = post["reply_count"].int_value(); i < n; ++i) {
        if (ngUserIds.find(replyUsers[std::to_string(i)].int_value())) ++blockedReplies;
    }
    setNgCount(blockedReplies);
    _links = MessageRule::parseLinks(post["url_list"].string_value(), post["url_index_list"].string_value(),
                                     MessageRule::LoneIndex::BothEnds);

    _board_body = boardPart(this, "init/Thread/bk_board2.png", vantor::Vec2(0, 1), vantor::Vec2(0, -40), 100);
    boardPart(this, "init/Thread/bk_board1.png", vantor::Vec2(0, 0), vantor::Vec2(0, -40), 100);
    _board_bottom = boardPart(this, "init/Thread/bk_board3.png", vantor::Vec2(0, 1), vantor::Vec2(0, -40), 100);

    _mark_unread = boardPart(this, "init/Thread/mark_unread.png", vantor::Vec2(0.5f, 0.5f), vantor::Vec2(15, -35), 300);
    boardPart(this, "init/Thread/mark_read.png", vantor::Vec2(0.5f, 0.5f), vantor::Vec2(15, -35), 250);
    _is_already_read = AlreadyReadThreadStorage::getInstance()->isAlreadyRead(_write_thread_id);
    if (_is_already_read && _mark_unread != nullptr) _mark_unread->setVisible(false);

    _name_label = textLabel(this, _user_name, 27, vantor::Color4B(13, 13, 13, 255), vantor::Vec2(90, kNameY));
    _date_label = textLabel(this, dateCasting(_insert_date), 27, vantor::Color4B(131, 138, 151, 255), vantor::Vec2(92, -70));
    _comment_label = textLabel(this, _comment, 30, vantor::Color4B(13, 13, 13, 255), vantor::Vec2(20, kCommentY));
    _comment_label->setMaxLineWidth(kCommentWidth);
    if (_comment_label->getContentSize().width > kCommentWidth) _comment_label->setWidth(kCommentWidth);

    setAnchorPoint(vantor::Vec2(0, 0));
    calcBlock();
}

void ThreadScrollLayer::CommentBlockSprite::calcBlock() {
    const float commentHeight = _comment_label != nullptr ? _comment_label->getContentSize().height : 0.f;
    const float s = commentHeight - kCommentY;
    if (_board_body != nullptr && _board_body->getContentSize().height > 0) {
        _board_body->setScaleX(1.f);
        _board_body->setScaleY(s / _board_body->getContentSize().height);
    }
    if (_board_bottom != nullptr) _board_bottom->setPosition(0, -40 - s);
    setContentSize(vantor::Size(720, s + 37));
}

std::string ThreadScrollLayer::CommentBlockSprite::dateCasting(std::string text) {
    return MessageRule::dateText(text, MessageRule::DateVariant::WithTime);
}
