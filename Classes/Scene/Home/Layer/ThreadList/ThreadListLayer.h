// The thread list of one bulletin board of the town, opened by the town scene (z 7,
// tag 7) when the own avatar arrives at the board. For now the stand-in page with the
// board's name; its return button closes the list, and closing zooms the town back out
// (when it is zoomed onto the board) and lets the town check its event.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"

class ThreadListLayer : public vantor::Layer {
public:
    static ThreadListLayer* create(int categorySubId, const std::string& name);
    virtual bool init(int categorySubId, const std::string& name);
    void onEnter() override;
    /// Removes the list; the town zooms out and checks its event.
    void close();

    int getCategorySubId() const { return _category_sub_id; }
    const std::string& getBoardName() const { return _name; }

protected:
    ThreadListLayer() = default;

private:
    int _category_sub_id = 0;
    std::string _name;
};
