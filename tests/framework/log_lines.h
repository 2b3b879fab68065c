#pragma once
// The messages a captured log holds, in order, for comparing with expected lines.

#include <string>
#include <vector>

#include "support/captured_log.h"

namespace framework_testing {

inline std::vector<std::string> Messages(const testing_support::CapturedLog& log) {
    std::vector<std::string> out;
    for (const auto& entry : log.entries())
        out.push_back(entry.message);
    return out;
}

}  // namespace framework_testing
