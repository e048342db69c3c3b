#pragma once

#include "platform/ui/Application.h"

namespace quarvelt {

// The name the program's dialogs carry in their title bars.
inline constexpr char DisplayName[] = "Quarvelt";

// The application object; start-up gives it the menu bar.
class App : public platform::Application {};

}  // namespace quarvelt
