#pragma once

#include "platform/ui/Application.h"

namespace quarvelt {

// The application object; start-up gives it the menu bar.
class App : public platform::Application {};

}  // namespace quarvelt
