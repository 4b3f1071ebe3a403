// Hands the crash-report service the player's id: SmartBeatSetUid.setUid(String) of
// "jp/zolt/quillmoor/smartbeat/SmartBeatSetUid" by the attaching route (JavaBridge.h),
// its lines in the platform log under the tag "SmartBeatSetUid", with "Status 1: %d" and
// "Status 3: %d".
#pragma once

#include <string>

class SmartBeatSetUid {
public:
    static constexpr const char* kTag = "SmartBeatSetUid";

    static void setUid(const std::string& uid);

private:
    SmartBeatSetUid() = delete;
};
