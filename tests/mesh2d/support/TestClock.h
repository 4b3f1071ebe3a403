// Test support: the runtime's clock under the test's control while alive. The user time
// follows it (it is reset on both ends).
#pragma once

#include <cstdint>

namespace mesh2d {
namespace testsupport {

class ManualClock {
public:
    explicit ManualClock(int64_t startMSec = 100000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void set(int64_t msec);
    void advance(int64_t msec);
    int64_t now() const;
};

}  // namespace testsupport
}  // namespace mesh2d
