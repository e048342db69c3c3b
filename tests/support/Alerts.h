#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The first line of each text: an alert's own text, without the system's reason that may
// follow it on the next line, whose words depend on the machine.
inline std::vector<std::string> firstLines(const std::vector<std::string>& texts) {
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
        lines.push_back(text.substr(0, text.find('\n')));
    }
    return lines;
}

}  // namespace testing_support
