// The process-wide holder of the server base URL, from which every request URL and web
// page address is built (base URL + relative path). Start-up sets it once; it is empty
// before that.
#pragma once

#include <string>

#include "base/Ref.h"

class HostManager : public vantor::Ref {
public:
    /// The singleton, made on first use and never released (resetInstance for tests).
    static HostManager* getInstance();
    /// A new, autoreleased object with an empty host name.
    static HostManager* create();

    void setHostName(const std::string& hostName) { _host_name = hostName; }
    /// A copy of the base URL ("" before start-up set it).
    std::string getHostName() const { return _host_name; }

    /// Drops the singleton (tests); the next getInstance makes a new one.
    static void resetInstance();

private:
    HostManager() = default;
    std::string _host_name;
    static HostManager* _inst;
};
