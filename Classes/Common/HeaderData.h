// What a screen wants in its title bar: a title and the callbacks of the buttons it
// shows. The bar (HeaderLayer) shows exactly the parts whose data is present: the title
// when it is not empty, the return button when its callback is set, the search button
// when the search-input or the end-of-search callback is set, the costume-list and the
// notification-settings buttons when theirs are.
//
// A node, so that the bar can keep it as its child.
#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"

class HeaderData : public vantor::Node {
public:
    /// An empty record, autoreleased.
    static HeaderData* create();

    virtual std::string getTitle() { return _title; }
    virtual void setTitle(std::string title) { _title = std::move(title); }
    virtual std::function<void()> getOnTouchReturnButton() { return _on_touch_return_button; }
    virtual void setOnTouchReturnButton(std::function<void()> callback) { _on_touch_return_button = std::move(callback); }
    /// Run with the whole current text when it changes or the return key is pressed.
    virtual std::function<void(std::string)> getOnInputSearchBox() { return _on_input_search_box; }
    virtual void setOnInputSearchBox(std::function<void(std::string)> callback) {
        _on_input_search_box = std::move(callback);
    }
    /// Run when the player ends the search with the cancel button.
    virtual std::function<void()> getOnEndSearch() { return _on_end_search; }
    virtual void setOnEndSearch(std::function<void()> callback) { _on_end_search = std::move(callback); }
    virtual std::string getSearchPlaceholderText() { return _search_placeholder_text; }
    virtual void setSearchPlaceholderText(std::string text) { _search_placeholder_text = std::move(text); }
    virtual std::function<void()> getOnGachaClothesList() { return _on_gacha_clothes_list; }
    virtual void setOnGachaClothesList(std::function<void()> callback) { _on_gacha_clothes_list = std::move(callback); }
    virtual std::function<void()> getOnNotificationConfigure() { return _on_notification_configure; }
    virtual void setOnNotificationConfigure(std::function<void()> callback) {
        _on_notification_configure = std::move(callback);
    }

    /// Logs the title.
    void echoData();

    ~HeaderData() override;

protected:
    HeaderData() = default;

private:
    std::string _title;
    std::function<void()> _on_touch_return_button;
    std::function<void(std::string)> _on_input_search_box;
    std::function<void()> _on_end_search;
    std::string _search_placeholder_text;
    std::function<void()> _on_gacha_clothes_list;
    std::function<void()> _on_notification_configure;
};
