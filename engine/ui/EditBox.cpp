#include "ui/EditBox.h"

#include <algorithm>

#include "2d/Label.h"
#include "2d/NineSliceSprite.h"
#include "base/Director.h"
#include "base/Log.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/HitTest.h"
#include "input/Touch.h"

namespace vantor {

namespace {

// The box that is editing now; weak, so a box that dies while focused leaves nothing behind.
WeakRef<EditBox>& focusedBox() {
    static WeakRef<EditBox> box;
    return box;
}

// Byte length of the UTF-8 sequence that starts with lead (1 for a stray byte, so that
// malformed text still advances one byte at a time and is never cut mid-sequence).
size_t sequenceLength(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 1;
    if ((c & 0xE0) == 0xC0) n = 2;
    else if ((c & 0xF0) == 0xE0) n = 3;
    else if ((c & 0xF8) == 0xF0) n = 4;
    if (i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

} // namespace

size_t EditBox::codePointCount(const std::string& utf8) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); i += sequenceLength(utf8, i)) ++count;
    return count;
}

std::string EditBox::firstCodePoints(const std::string& utf8, size_t count) {
    size_t i = 0;
    for (size_t n = 0; n < count && i < utf8.size(); ++n) i += sequenceLength(utf8, i);
    return utf8.substr(0, i);
}

EditBox::EditBox() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

EditBox::~EditBox() {
    if (background_) background_->release();
    if (listener_) {
        listener_->onTouchBegan = nullptr;
        listener_->onTouchEnded = nullptr;
    }
}

EditBox* EditBox::create(const Size& size, const std::string& backgroundFile) {
    auto* box = new EditBox();
    if (box->initWithSizeAndBackgroundFile(size, backgroundFile)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

EditBox* EditBox::create(const Size& size, Node* background) {
    auto* box = new EditBox();
    if (box->initWithSizeAndBackground(size, background)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

bool EditBox::initWithSizeAndBackgroundFile(const Size& size, const std::string& backgroundFile) {
    Node* background = nullptr;
    if (!backgroundFile.empty()) {
        background = NineSliceSprite::create(backgroundFile);
        if (!background) log("EditBox: no background picture \"%s\"", backgroundFile.c_str());
    }
    if (!initWithSizeAndBackground(size, background)) return false;
    backgroundFile_ = backgroundFile;
    return true;
}

bool EditBox::initWithSizeAndBackground(const Size& size, Node* background) {
    if (!Node::init()) return false;
    if (size.width < 0.f || size.height < 0.f) return false;
    if (background) {
        background_ = background;
        background_->retain();
        background_->setAnchorPoint(Vec2::ZERO);
        background_->setPosition(Vec2::ZERO);
        addChild(background_, -1);
    }
    label_ = Label::create();
    if (!label_) return false;
    label_->setAnchorPoint(Vec2(0.f, 0.5f));
    addChild(label_, 1);
    setContentSize(size);
    listener_.reset(EventListenerTouchOneByOne::create());
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    return true;
}

bool EditBox::onTouchBegan(Touch* touch, Event*) { return hitTest(touch->getLocation()); }

void EditBox::onTouchEnded(Touch* touch, Event*) {
    if (hitTest(touch->getLocation())) openKeyboard();
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (background_) background_->setContentSize(size);
    refreshLabel();
}

void EditBox::refreshLabel() {
    if (!label_) return;
    // A little room at the left edge, as the native field has.
    const float inset = 5.f;
    const Size& size = getContentSize();
    bool placeholder = text_.empty();
    label_->setSystemFontName(placeholder ? placeholderFontName_ : fontName_);
    label_->setSystemFontSize(placeholder ? placeholderFontSize_ : fontSize_);
    label_->setTextColor(placeholder ? placeholderFontColor_ : fontColor_);
    label_->setMaxLineWidth(inputMode_ == InputMode::ANY ? std::max(size.width - 2.f * inset, 0.f) : 0.f);
    label_->setString(getDisplayedText());
    label_->setPosition(inset, size.height / 2.f);
}

void EditBox::setVisible(bool visible) {
    Node::setVisible(visible);
    // A field that disappears takes its keyboard with it; the screen hid it, so it is
    // not told again.
    if (!visible && editing_) endEditing(false);
}

void EditBox::onExit() {
    if (editing_) endEditing(false);
    Node::onExit();
}

void EditBox::setText(const std::string& text) {
    text_ = text;
    refreshLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabel();
}

void EditBox::setFont(const std::string& name, float size) {
    fontName_ = name;
    fontSize_ = size;
    refreshLabel();
}

void EditBox::setFontName(const std::string& name) {
    fontName_ = name;
    refreshLabel();
}

void EditBox::setFontSize(float size) {
    fontSize_ = size;
    refreshLabel();
}

void EditBox::setFontColor(const Color4B& color) {
    fontColor_ = color;
    refreshLabel();
}

void EditBox::setPlaceholderFont(const std::string& name, float size) {
    placeholderFontName_ = name;
    placeholderFontSize_ = size;
    refreshLabel();
}

void EditBox::setPlaceholderFontName(const std::string& name) {
    placeholderFontName_ = name;
    refreshLabel();
}

void EditBox::setPlaceholderFontSize(float size) {
    placeholderFontSize_ = size;
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    placeholderFontColor_ = color;
    refreshLabel();
}

void EditBox::setInputMode(InputMode mode) {
    inputMode_ = mode;
    refreshLabel();
}

void EditBox::setInputFlag(InputFlag flag) {
    inputFlag_ = flag;
    refreshLabel();
}

void EditBox::setEnabled(bool enabled) { enabled_ = enabled; }

EditBox* EditBox::getFocusedEditBox() { return focusedBox().get(); }

bool EditBox::openKeyboard() {
    if (!enabled_) return false;
    if (editing_) return true;
    RefPtr<EditBox> hold(this);
    EditBox* other = focusedBox().get();
    if (other && other != this) other->endEditing(true);
    editing_ = true;
    focusedBox().reset(this);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
    return true;
}

void EditBox::closeKeyboard() {
    if (editing_) endEditing(true);
}

void EditBox::endEditing(bool notify) {
    editing_ = false;
    if (focusedBox().get() == this) focusedBox().reset();
    if (notify && delegate_) {
        RefPtr<EditBox> hold(this);
        delegate_->editBoxEditingDidEnd(this);
    }
}

std::string EditBox::filterInput(const std::string& text) const {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (inputMode_ == InputMode::NUMERIC && (c < '0' || c > '9')) continue;
        if (inputMode_ != InputMode::ANY && (c == '\n' || c == '\r')) continue;
        out += c;
    }
    return out;
}

bool EditBox::typeText(const std::string& typed) {
    if (!editing_) return false;
    std::string input = filterInput(typed);
    if (maxLength_ > 0) {
        size_t have = codePointCount(text_);
        size_t room = have >= size_t(maxLength_) ? 0 : size_t(maxLength_) - have;
        input = firstCodePoints(input, room);
    }
    if (input.empty()) return false;
    text_ += input;
    refreshLabel();
    if (delegate_) {
        RefPtr<EditBox> hold(this);
        std::string now = text_;
        delegate_->editBoxTextChanged(this, now);
    }
    return true;
}

bool EditBox::deleteBackward() {
    if (!editing_ || text_.empty()) return false;
    size_t count = codePointCount(text_);
    text_ = firstCodePoints(text_, count - 1);
    refreshLabel();
    if (delegate_) {
        RefPtr<EditBox> hold(this);
        std::string now = text_;
        delegate_->editBoxTextChanged(this, now);
    }
    return true;
}

bool EditBox::pressReturn() {
    if (!editing_) return false;
    RefPtr<EditBox> hold(this);
    if (delegate_) delegate_->editBoxReturn(this);
    // The delegate may have ended editing itself (closeKeyboard inside the return).
    if (editing_) endEditing(true);
    return true;
}

std::string EditBox::getDisplayedText() const {
    if (text_.empty()) return placeholder_;
    if (inputFlag_ == InputFlag::PASSWORD) return std::string(codePointCount(text_), '*');
    return text_;
}

bool EditBox::hitTest(const Vec2& worldPoint) const { return enabled_ && hitTestWidget(this, worldPoint); }

} // namespace vantor
