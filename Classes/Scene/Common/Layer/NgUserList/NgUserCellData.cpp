/*
 * Makes autoreleased block-list records and logs their texts; a new record must gain a parent
 * before the pool drains, as NgUserScrollLayer::init gives it, or it is freed.
 */
#include "Scene/Common/Layer/NgUserList/NgUserCellData.h"

#include "Tools/QelConsoleUtil.h"

NgUserCellData* NgUserCellData::create() {
    auto* data = new NgUserCellData();
    return vantor::autoreleaseIfInit(data, data->init());
}

void NgUserCellData::echoData() const {
    QelConsoleUtil::Log("_ng_user_id: %s(string)", _ng_user_id.c_str());
    QelConsoleUtil::Log("_to_user_master_id: %s(string)", _to_user_master_id.c_str());
    QelConsoleUtil::Log("_ng_user_name: %s(string)", _ng_user_name.c_str());
    QelConsoleUtil::Log("_last_update_date: %s(string)", _last_update_date.c_str());
}
