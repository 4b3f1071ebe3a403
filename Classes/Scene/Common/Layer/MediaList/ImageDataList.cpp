/*
 * Keeps a copy of a list of id texts and an index into it, and answers the ids around that index
 * as integers. All three getters read through idAt.
 */
#include "Scene/Common/Layer/MediaList/ImageDataList.h"

#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"

ImageDataList* ImageDataList::create(const std::vector<std::string>& ids, int index) {
    auto* list = new ImageDataList();
    if (list->init(ids, index)) {
        list->autorelease();
        return list;
    }
    delete list;
    return nullptr;
}

ImageDataList::~ImageDataList() { QelConsoleUtil::Log("ImageDataList::~ImageDataList()"); }

bool ImageDataList::init(const std::vector<std::string>& ids, int index) {
    if (!Node::init()) return false;
    _ids = ids;
    _index = index;
    return true;
}

// Tests both ends because hasNext and hasPrev each look at one end: at index -3 hasNext is true,
// and idAt(-2) still answers 0.
int ImageDataList::idAt(int index) const {
    if (index < 0 || index >= getSize()) return 0;
    return fromString<int>(_ids[static_cast<size_t>(index)]);
}

int ImageDataList::getCurrentId() const { return idAt(_index); }
int ImageDataList::getNextId() const { return hasNext() ? idAt(_index + 1) : 0; }
int ImageDataList::getPrevId() const { return hasPrev() ? idAt(_index - 1) : 0; }
