// Shared fixture of the stamp shop and present box suites: the footer suites' fixture (fake
// HTTP, the stored account) with the request tokens a call carried and a sideways release
// on a row.
#pragma once

#include <string>
#include <vector>

#include "FooterTestSupport.h"
#include "input/TouchInjector.h"

namespace shoptest {

class ShopScreenTest : public footertest::FooterTest {
public:
    /// The "X-Request-Token" values call carried, in order.
    std::vector<std::string> tokensOf(size_t call) const {
        std::vector<std::string> out;
        for (const std::string& h : http->call(call).headers)
            if (h.rfind("X-Request-Token: ", 0) == 0) out.push_back(h.substr(17));
        return out;
    }
    /// A release `distance` points to the right of where the touch went down on node.
    void release(vantor::Node* node, float distance) {
        const vantor::Vec2 from = centreOf(node);
        vantor::TouchInjector().drag(from, from + vantor::Vec2(distance, 0), 3);
        frame();
    }
};

} // namespace shoptest
