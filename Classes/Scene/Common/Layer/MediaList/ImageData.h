// One uploaded picture or movie, as every media list of the app holds it: the upload image
// reference id in decimal ("0" stands for no item) and the type, "picture" or "movie".
// A default value is "no item": id "0" and an empty type. A plain value, copied freely.
#pragma once

#include <string>
#include <utility>

class ImageData {
public:
    ImageData() = default;
    ImageData(std::string id, std::string type) : id(std::move(id)), type(std::move(type)) {}

    /// True for the "no item" value (id "0"): the photo slide ends in that direction.
    bool isEmpty() const { return id == "0"; }

    std::string id = "0";
    std::string type;
};
