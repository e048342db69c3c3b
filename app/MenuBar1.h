#pragma once

#include "platform/ui/MenuBar.h"

namespace quarvelt {

// The one menu bar, shared by the application and the main window: "&File" with
// "&Quit", then "&Edit" with the standard editing commands. The platform handles every
// item itself.
class MenuBar1 : public platform::MenuBar {
public:
    MenuBar1();

    // The implicit instance, built on first use.
    static MenuBar1& Instance();
    // Drops the implicit instance, as at exit.
    static void Release();

    void Untitled0();  // builds and appends the File menu
    void Untitled1();  // builds and appends the Edit menu
};

}  // namespace quarvelt
