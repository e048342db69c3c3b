#include "platform/files/FileType.h"

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

std::mutex knownTypesMutex;
std::vector<FileType> knownTypes;

void Register(const FileType& type) {
    std::lock_guard lock(knownTypesMutex);
    auto same = std::find_if(knownTypes.begin(), knownTypes.end(),
                             [&](const FileType& known) { return known.Name == type.Name; });
    if (same == knownTypes.end()) {
        knownTypes.push_back(type);
    } else {
        *same = type;
    }
}

}  // namespace

std::string FileType::Text() const {
    Register(*this);
    std::string pattern = "*";
    if (!Extensions.empty()) {
        pattern += Extensions.front() == '.' ? Extensions : "." + Extensions;
    }
    return Name + " (" + pattern + ")";
}

std::vector<FileType> KnownFileTypes() {
    std::lock_guard lock(knownTypesMutex);
    return knownTypes;
}

}  // namespace platform
