// The edit box: a one-field text input over a (nine-slice) background, with the
// platform keyboard behind it.
//
// There is no native text field here. The box keeps its text and settings and the
// host's keyboard (or a test) types into it through the input calls below, which
// behave as the phone's field does:
// - openKeyboard() ("as if tapped") starts editing: the box becomes the focused edit
//   box and its delegate gets editBoxEditingDidBegin. A box that is already editing is
//   left as it is. Another box that was editing ends first (its editBoxEditingDidEnd).
// - typeText(text) is one input of the keyboard (a key, or an IME commit): it is
//   appended as far as the maximum length allows (counted in code points, so a
//   Japanese character counts one), and each input that changes the text fires
//   editBoxTextChanged(box, new text) once. An input that would exceed the limit is
//   cut at the limit; nothing fits: no change, no notification. The numeric mode keeps
//   ASCII digits only; the single-line and numeric modes drop line breaks.
// - deleteBackward() removes the last code point (a text change when there was one).
// - pressReturn(): editBoxReturn, then editing ends (editBoxEditingDidEnd).
// - closeKeyboard(): editing ends (editBoxEditingDidEnd) when it was going on.
// Typing is refused while the box is not editing. setText() from code changes the
// text without a notification and without the length limit (the limit is the
// keyboard's). A box that is hidden or leaves the scene while editing drops its
// keyboard silently: no delegate call, since its screen did it.
//
// The delegate is not retained: a screen that is the delegate of its own boxes
// outlives them. A delegate may remove or release the box inside a notification.
//
// A tap on the box (a touch that begins and ends inside it while it and its ancestors
// are visible and it is enabled) opens the keyboard; a disabled box refuses the tap
// and openKeyboard(). The box's touch listener (scene-graph priority) swallows the
// touches it claims, as the other widgets do.
//
// Anchor (0.5, 0.5), counting for the position, like the other widgets; the content
// size is the box's size. The box shows getDisplayedText() in a label inside it (the
// text in the font colour, or the placeholder in its own font and colour), left
// aligned, vertically centred, wrapped at the box's width in the multi-line mode.
#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"
#include "math/Math.h"

namespace vantor {

class EditBox;
class Event;
class EventListenerTouchOneByOne;
class Label;
class Touch;

/// What an edit box tells its screen, in this slot order.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* editBox) { (void)editBox; }
    virtual void editBoxEditingDidEnd(EditBox* editBox) { (void)editBox; }
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {
        (void)editBox;
        (void)text;
    }
    virtual void editBoxReturn(EditBox* editBox) { (void)editBox; }
};

class EditBox : public Node {
public:
    /// The keyboard's kind.
    enum class InputMode {
        ANY,          ///< any text, several lines
        NUMERIC,      ///< digits
        SINGLE_LINE,  ///< any text on one line
    };
    /// How the keyboard treats what is typed (kept for the host's keyboard).
    enum class InputFlag {
        PASSWORD,
        SENSITIVE,
        INITIAL_CAPS_WORD,
        INITIAL_CAPS_SENTENCE,
        INITIAL_CAPS_ALL_CHARACTERS,
    };
    /// The label of the keyboard's return key.
    enum class KeyboardReturnType {
        DEFAULT,
        DONE,
        SEND,
        SEARCH,
        GO,
        NEXT,
    };

    /// A box of size over a nine-slice background made from a file ("" = none; a missing
    /// file gives no background). Null when the size is negative.
    static EditBox* create(const Size& size, const std::string& backgroundFile = std::string());
    /// A box of size over a background node of the caller's (a nine-slice sprite); the
    /// box holds it as its child, stretched to the box's size. May be null.
    static EditBox* create(const Size& size, Node* background);

    virtual bool initWithSizeAndBackgroundFile(const Size& size, const std::string& backgroundFile);
    virtual bool initWithSizeAndBackground(const Size& size, Node* background);

    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void onExit() override;

    // --- Text ---
    /// Sets the text (no notification, no length limit).
    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }

    // --- Fonts and colours ---
    void setFont(const std::string& name, float size);
    void setFontName(const std::string& name);
    void setFontSize(float size);
    const std::string& getFontName() const { return font_.name; }
    float getFontSize() const { return font_.size; }
    void setFontColor(const Color3B& color) { setFontColor(Color4B(color, 255)); }
    void setFontColor(const Color4B& color);
    const Color4B& getFontColor() const { return font_.color; }
    void setPlaceholderFont(const std::string& name, float size);
    void setPlaceholderFontName(const std::string& name);
    void setPlaceholderFontSize(float size);
    const std::string& getPlaceholderFontName() const { return placeholderFont_.name; }
    float getPlaceholderFontSize() const { return placeholderFont_.size; }
    void setPlaceholderFontColor(const Color3B& color) { setPlaceholderFontColor(Color4B(color, 255)); }
    void setPlaceholderFontColor(const Color4B& color);
    const Color4B& getPlaceholderFontColor() const { return placeholderFont_.color; }

    // --- Keyboard settings ---
    /// The most code points typing may reach; 0 or less = no limit (the default).
    void setMaxLength(int maxLength) { maxLength_ = maxLength; }
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode mode);
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }

    /// A disabled box takes no tap and does not open its keyboard.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    /// The background node (null when the box has none).
    Node* getBackground() const { return background_; }
    /// The file the background was made from ("" for none or a caller's node).
    const std::string& getBackgroundFile() const { return backgroundFile_; }

    // --- Keyboard (the host's keyboard and tests drive these) ---
    /// Starts editing, as a tap would. False when disabled.
    bool openKeyboard();
    /// Ends editing (editBoxEditingDidEnd) when it was going on.
    void closeKeyboard();
    /// True between openKeyboard() and the end of editing.
    bool isEditing() const { return editing_; }
    /// One keyboard input; see the header comment. True when the text changed.
    bool typeText(const std::string& text);
    /// Removes the last code point. True when the text changed.
    bool deleteBackward();
    /// The return key: editBoxReturn, then the end of editing. False when not editing.
    bool pressReturn();

    /// The box that is editing now (the host's keyboard types into it), or null.
    static EditBox* getFocusedEditBox();

    /// The text as the field shows it: the text (masked for the password flag), or the
    /// placeholder when the text is empty.
    std::string getDisplayedText() const;
    /// True when the shown text is the placeholder.
    bool isShowingPlaceholder() const { return text_.empty(); }
    /// The label that shows the text.
    Label* getTextLabel() const { return label_; }

    /// Number of code points of a UTF-8 text, as the length limit counts them.
    static size_t codePointCount(const std::string& utf8);
    /// The first count code points of a UTF-8 text (whole sequences only).
    static std::string firstCodePoints(const std::string& utf8, size_t count);

    ~EditBox() override;

protected:
    EditBox();

    /// True when the world point lies on the box and the box may take a tap.
    bool hitTest(const Vec2& worldPoint) const;
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);

private:
    /// How the label draws the text, or the placeholder.
    struct FontStyle {
        std::string name;
        float size;
        Color4B color;
    };

    void endEditing(bool notify);
    std::string filterInput(const std::string& text) const;
    void refreshLabel();
    void setStyleFont(FontStyle& style, const std::string& name, float size);
    /// Sets one of the settings the label shows, then redraws the label.
    template <class T>
    void setAndRefresh(T& field, const T& value) {
        field = value;
        refreshLabel();
    }
    /// editBoxTextChanged with the text as it is now.
    void notifyTextChanged();

    std::string text_;
    std::string placeholder_;
    FontStyle font_{"Helvetica", 20.f, Color4B::WHITE};
    FontStyle placeholderFont_{"Helvetica", 20.f, Color4B(166, 166, 166, 255)};
    int maxLength_ = -1;
    InputMode inputMode_ = InputMode::ANY;
    InputFlag inputFlag_ = InputFlag::INITIAL_CAPS_SENTENCE;
    KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
    bool enabled_ = true;
    bool editing_ = false;
    EditBoxDelegate* delegate_ = nullptr;
    Node* background_ = nullptr;  // child
    std::string backgroundFile_;
    RefPtr<EventListenerTouchOneByOne> listener_;
    Label* label_ = nullptr;  // child
};

} // namespace vantor
