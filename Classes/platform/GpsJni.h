// The Java call that asks for the location: Gps.GpsStart() of "jp/zolt/quillmoor/gps/Gps",
// by the attaching route (JavaBridge.h), its lines in the platform log under the tag
// "GpsJni", with "Status 1: %d" and "Status 3: %d".
#pragma once

class GpsJni {
public:
    static constexpr const char* kTag = "GpsJni";

    static void requestLocationJni();

private:
    GpsJni() = delete;
};
