// A contact sheet: every picture of a set shrunk into a grid cell with its name under it,
// on a checker board that shows where a picture is see-through, so a person can review a
// whole set at a glance without running the game.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"

namespace artset {

class ContactSheet {
public:
    static constexpr int kThumbWidth = 120, kThumbHeight = 90, kCellWidth = 132, kCellHeight = 116, kColumns = 20;

    /// Adds a picture (shrunk at once, never enlarged) under a name; names are shown in
    /// the order added.
    void add(const std::string& name, const Canvas& picture);
    /// Adds a PNG file under a name; false (and nothing added) when it cannot be read.
    bool addFile(const std::string& name, const std::string& path);
    int size() const { return int(entries_.size()); }
    /// The sheet: kColumns cells a row, as many rows as needed (one empty row for none).
    Canvas draw() const;

private:
    struct Entry {
        std::string name;
        Canvas thumb;
    };
    std::vector<Entry> entries_;
};

}  // namespace artset
