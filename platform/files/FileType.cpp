/*
 * Builds filter text: "Map" with "qv" or ".qv" gives "Map (*.qv)"; no extension gives "*".
 */
#include "platform/files/FileType.h"

namespace platform {

std::string FileType::Text() const {
    std::string pattern = "*";
    if (!Extensions.empty()) {
        pattern += Extensions.front() == '.' ? Extensions : "." + Extensions;
    }
    return Name + " (" + pattern + ")";
}

}  // namespace platform
