#include "splitter/SmartSplitter.h"

namespace splitter {

SmartSplitter::SmartSplitter(platform::ControlOwner& owner, std::string name)
    : platform::Canvas(owner, std::move(name)) {}

SmartSplitter::~SmartSplitter() = default;

}  // namespace splitter
