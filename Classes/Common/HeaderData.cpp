#include "Common/HeaderData.h"

#include "Tools/QelConsoleUtil.h"

HeaderData* HeaderData::create() {
    auto* data = new HeaderData();
    if (data->init()) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

HeaderData::~HeaderData() { QelConsoleUtil::Log("HeaderData::~HeaderData()"); }

void HeaderData::echoData() { QelConsoleUtil::Log("_title: %s(string)", _title.c_str()); }
