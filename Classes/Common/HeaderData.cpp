/*
 * Makes autoreleased header records and logs their title and their destruction; the remaining
 * accessors are inline in the class.
 */
#include "Common/HeaderData.h"

#include "Tools/QelConsoleUtil.h"

HeaderData* HeaderData::create() {
    auto* data = new HeaderData();
    return vantor::autoreleaseIfInit(data, data->init());
}

HeaderData::~HeaderData() { QelConsoleUtil::Log("HeaderData::~HeaderData()"); }

void HeaderData::echoData() { QelConsoleUtil::Log("_title: %s(string)", _title.c_str()); }
