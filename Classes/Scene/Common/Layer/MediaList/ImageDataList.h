// A cursor over a list of upload image reference ids (decimal texts): the current, next
// and previous id as integers, and the index moved one place at a time.
//
// moveNext and movePrev move the index without any test, so the index may leave the list;
// every read checks it and answers 0 (no item) for a place outside the list.
#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"

class ImageDataList : public vantor::Node {
public:
    /// An autoreleased cursor over ids at index.
    static ImageDataList* create(const std::vector<std::string>& ids, int index);
    virtual bool init(const std::vector<std::string>& ids, int index);

    /// The current id as a decimal int; 0 when the index lies outside the list.
    int getCurrentId() const;
    /// The next id, or 0 when hasNext() is false.
    int getNextId() const;
    /// The previous id, or 0 when hasPrev() is false.
    int getPrevId() const;
    int getSize() const { return static_cast<int>(_ids.size()); }
    int getIndex() const { return _index; }
    void moveNext() { ++_index; }
    void movePrev() { --_index; }
    /// index + 1 <= size - 1.
    bool hasNext() const { return _index + 1 <= getSize() - 1; }
    /// index - 1 >= 0.
    bool hasPrev() const { return _index - 1 >= 0; }
    void echoData() const {}

protected:
    ImageDataList() = default;
    ~ImageDataList() override;

private:
    int idAt(int index) const;

    std::vector<std::string> _ids;
    int _index = 0;
};
