/*
 * A single-focus text field that keeps its text as UTF-8, draws it through a label and reports to
 * a delegate. A touch released inside the box, or a direct call, goes to openKeyboard(), which
 * first ends editing in the box that had focus. typeText(), deleteBackward() and pressReturn()
 * work only while editing, and each way of closing passes through endEditing(). refreshLabel()
 * rebuilds the label from the stored state. Delegate calls may release the box, so a RefPtr holds
 * it wherever members are still needed around them.
 */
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
    // Created on the first call, so it does not depend on the order in which source files set up
    // their statics.
    static WeakRef<EditBox> box;
    return box;
}

// Byte length of the UTF-8 sequence that starts with lead (1 for a stray byte, so that
// malformed text still advances one byte at a time and is never cut mid-sequence).
size_t sequenceLength(const std::string& s, size_t i) {
    // i must be below s.size(); the loops that call this test it first.
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 1;
    if ((c & 0xE0) == 0xC0) n = 2;
    else if ((c & 0xF0) == 0xE0) n = 3;
    else if ((c & 0xF8) == 0xF0) n = 4;
    // A sequence cut off by the end of the string counts byte by byte: a final E3 81 gives two.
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

// Cuts on sequence boundaries: the first 2 code points of "aあb" are 1 + 3 = 4 bytes. A count
// beyond the end returns the whole text.
std::string EditBox::firstCodePoints(const std::string& utf8, size_t count) {
    size_t i = 0;
    for (size_t n = 0; n < count && i < utf8.size(); ++n) i += sequenceLength(utf8, i);
    return utf8.substr(0, i);
}

EditBox::EditBox() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

EditBox::~EditBox() {
    // Gives back the reference taken in initWithSizeAndBackground(), which is separate from the
    // one held as a child.
    if (background_) background_->release();
    // The callbacks point at this box, so they are cut in case the listener is still held
    // elsewhere.
    if (listener_) listener_->clearCallbacks();
}

EditBox* EditBox::create(const Size& size, const std::string& backgroundFile) {
    auto* box = new EditBox();
    return autoreleaseIfInit(box, box->initWithSizeAndBackgroundFile(size, backgroundFile));
}

EditBox* EditBox::create(const Size& size, Node* background) {
    auto* box = new EditBox();
    return autoreleaseIfInit(box, box->initWithSizeAndBackground(size, background));
}

bool EditBox::initWithSizeAndBackgroundFile(const Size& size, const std::string& backgroundFile) {
    Node* background = nullptr;
    if (!backgroundFile.empty()) {
        background = NineSliceSprite::create(backgroundFile);
        // A picture that cannot be loaded is only logged; the box is then made without a
        // background.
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
        // The box's own reference keeps background_ valid even if the node is removed from the
        // children.
        background_->retain();
        background_->setAnchorPoint(Vec2::ZERO);
        background_->setPosition(Vec2::ZERO);
        addChild(background_, -1);
    }
    label_ = Label::create();
    if (!label_) return false;
    label_->setAnchorPoint(Vec2(0.f, 0.5f));
    addChild(label_, 1);
    // Comes after both children exist, because the override sizes the background and fills in the
    // label.
    setContentSize(size);
    listener_.reset(EventListenerTouchOneByOne::forwardingTo(this, &EditBox::onTouchBegan, nullptr,
                                                             &EditBox::onTouchEnded, nullptr));
    listener_->setSwallowTouches(true);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    return true;
}

bool EditBox::onTouchBegan(Touch* touch, Event*) { return hitTest(touch->getLocation()); }

// Tested again on release, so dragging out of the box before letting go does not open the
// keyboard.
void EditBox::onTouchEnded(Touch* touch, Event*) {
    if (hitTest(touch->getLocation())) openKeyboard();
}

void EditBox::setContentSize(const Size& size) {
    // The base size has to be stored first, since refreshLabel() reads it back through
    // getContentSize().
    Node::setContentSize(size);
    if (background_) background_->setContentSize(size);
    refreshLabel();
}

void EditBox::refreshLabel() {
    // Setting the size can reach this point before the label is created.
    if (!label_) return;
    // A little room at the left edge, as the native field has.
    const float inset = 5.f;
    const Size& size = getContentSize();
    // Uses the same empty test as getDisplayedText(), so the placeholder text and its style change
    // together.
    const FontStyle& style = text_.empty() ? placeholderFont_ : font_;
    label_->setSystemFontName(style.name);
    label_->setSystemFontSize(style.size);
    label_->setTextColor(style.color);
    // Only ANY mode gets a line width: a box 200 wide wraps at 190. Boxes narrower than the two
    // insets are held at 0 instead of going negative.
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
    // Ends without telling the delegate, so a box taken off the scene does not keep the focus.
    if (editing_) endEditing(false);
    Node::onExit();
}

void EditBox::setText(const std::string& text) { setAndRefresh(text_, text); }
void EditBox::setPlaceHolder(const std::string& text) { setAndRefresh(placeholder_, text); }

void EditBox::setFont(const std::string& name, float size) { setStyleFont(font_, name, size); }
void EditBox::setFontName(const std::string& name) { setAndRefresh(font_.name, name); }
void EditBox::setFontSize(float size) { setAndRefresh(font_.size, size); }
void EditBox::setFontColor(const Color4B& color) { setAndRefresh(font_.color, color); }
void EditBox::setPlaceholderFont(const std::string& name, float size) { setStyleFont(placeholderFont_, name, size); }
void EditBox::setPlaceholderFontName(const std::string& name) { setAndRefresh(placeholderFont_.name, name); }
void EditBox::setPlaceholderFontSize(float size) { setAndRefresh(placeholderFont_.size, size); }
void EditBox::setPlaceholderFontColor(const Color4B& color) { setAndRefresh(placeholderFont_.color, color); }

void EditBox::setStyleFont(FontStyle& style, const std::string& name, float size) {
    // Stored first, so setAndRefresh() already finds the new name when it handles the size.
    style.name = name;
    setAndRefresh(style.size, size);
}

void EditBox::setInputMode(InputMode mode) { setAndRefresh(inputMode_, mode); }
void EditBox::setInputFlag(InputFlag flag) { setAndRefresh(inputFlag_, flag); }

// Read by openKeyboard() and hitTest(), so it bars new editing; editing already under way
// continues.
void EditBox::setEnabled(bool enabled) { enabled_ = enabled; }

EditBox* EditBox::getFocusedEditBox() { return focusedBox().get(); }

// Returns whether the box is editing when it has not been disabled; opening it again succeeds
// without a second begin call to the delegate.
bool EditBox::openKeyboard() {
    if (!enabled_) return false;
    if (editing_) return true;
    RefPtr<EditBox> hold(this);
    EditBox* other = focusedBox().get();
    // The other box's delegate hears the end before this one hears the begin, and may drop this
    // box meanwhile, hence the hold above.
    if (other && other != this) other->endEditing(true);
    editing_ = true;
    // Set before the delegate call, so getFocusedEditBox() already returns this box inside it.
    focusedBox().reset(this);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
    return true;
}

void EditBox::closeKeyboard() {
    if (editing_) endEditing(true);
}

void EditBox::endEditing(bool notify) {
    // Cleared before the delegate is told, so a closeKeyboard() from inside the callback does
    // nothing instead of ending twice.
    editing_ = false;
    // Focus may belong to another box, which must keep it.
    if (focusedBox().get() == this) focusedBox().reset();
    if (notify && delegate_) {
        RefPtr<EditBox> hold(this);
        delegate_->editBoxEditingDidEnd(this);
    }
}

// Works byte by byte, which cannot split a character wrongly: the bytes compared are ASCII, and no
// part of a multi-byte sequence is. In NUMERIC mode "1a2" becomes "12".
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
    // Filtered before the limit is applied, so rejected characters use up no room. With a limit of
    // 5 and 3 code points present, four typed letters add two.
    std::string input = filterInput(typed);
    if (maxLength_ > 0) {
        size_t have = codePointCount(text_);
        // Text already at or over the limit gives 0; the plain unsigned subtraction would wrap to
        // a huge number.
        size_t room = have >= size_t(maxLength_) ? 0 : size_t(maxLength_) - have;
        input = firstCodePoints(input, room);
    }
    if (input.empty()) return false;
    text_ += input;
    refreshLabel();
    // Comes last, after text and label agree. Nothing below touches a member, as the box may be
    // gone once the call returns.
    notifyTextChanged();
    return true;
}

bool EditBox::deleteBackward() {
    if (!editing_ || text_.empty()) return false;
    size_t count = codePointCount(text_);
    // The text is not empty here, so count is at least 1. One code point goes, so a combining mark
    // is removed before its base letter.
    text_ = firstCodePoints(text_, count - 1);
    refreshLabel();
    notifyTextChanged();
    return true;
}

bool EditBox::pressReturn() {
    if (!editing_) return false;
    // Needed because editing_ is read after the delegate call. The delegate gets the return first,
    // then the end of editing.
    RefPtr<EditBox> hold(this);
    if (delegate_) delegate_->editBoxReturn(this);
    // The delegate may have ended editing itself (closeKeyboard inside the return).
    if (editing_) endEditing(true);
    return true;
}

void EditBox::notifyTextChanged() {
    if (!delegate_) return;
    // The delegate may release the box or set its text: it gets a copy, and the box
    // lives until the call returns.
    RefPtr<EditBox> hold(this);
    std::string now = text_;
    delegate_->editBoxTextChanged(this, now);
}

std::string EditBox::getDisplayedText() const {
    // Tested before the password flag, so the placeholder stays readable in a password field.
    if (text_.empty()) return placeholder_;
    // One star per code point, not per byte: three kana of three bytes each show three stars.
    if (inputFlag_ == InputFlag::PASSWORD) return std::string(codePointCount(text_), '*');
    return text_;
}

bool EditBox::hitTest(const Vec2& worldPoint) const { return enabled_ && hitTestWidget(this, worldPoint); }

} // namespace vantor
