// While the "Create" tab makes a package of two 256 MiB maps, the window keeps handling
// events: the longest gap between two ticks of a 10 ms timer during the run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QEventLoop>
#include <QTimer>

#include "app/App.h"
#include "app/MainWindow.h"
#include "bench/Inputs.h"
#include "bench/ScratchFolder.h"
#include "bench/Timing.h"
#include "bench/window/Cases.h"
#include "platform/dialogs/ScriptedDialogService.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Decorations.h"
#include "platform/ui/Panels.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::FolderItem;

constexpr double BoundMs = 50;

// Creates the package from the window once and returns the longest gap between the
// timer's ticks, in milliseconds, from "Create" until the wheel is hidden again.
double longestGapOfOneRun(platform::ScriptedDialogService& dialogs, const FolderItem& folder) {
    quarvelt::main window;
    window.TabPanel1->SetValue(quarvelt::main::CreatePage);
    dialogs.QueueFile(folder.Child("modded.map"));
    window.map_mod_push->Push();
    dialogs.QueueFile(folder.Child("original.map"));
    window.map_orig_push->Push();
    dialogs.QueueFile(folder.Child("created.qv"));

    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    double longest = 0;
    Clock::time_point last;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        if (!window.ProgressWheel1->Visible())
            loop.quit();
    });
    timer.start();
    window.patch_create->Push();
    last = Clock::now();
    loop.exec();
    return longest;
}

}  // namespace

bool create_tab_responsiveness(int runs) {
    quarvelt::App app;
    platform::ScriptedDialogService dialogs;
    std::vector<double> gaps;
    bool created = true;
    try {
        const ScratchFolder scratch("quarvelt-window-bench");
        const FolderItem folder{scratch.path()};
        make_map_pair(folder.Child("original.map"), folder.Child("modded.map"),
                      BenchFolder::MapSize / 4 / 100);
        for (int run = 0; run < runs; ++run) {
            dialogs.clear();
            gaps.push_back(longestGapOfOneRun(dialogs, folder));
            created =
                created && dialogs.texts() == std::vector<std::string>{"Patch Created Succesfully"};
        }
    } catch (const std::exception& error) {
        std::printf("bench: create tab responsiveness: %s\n", error.what());
        created = false;
    }
    if (!created) {
        std::printf("bench: create tab responsiveness: the package was not created\n");
        return false;
    }
    const double longest = bench_timing::median(gaps);
    std::printf("bench: create tab responsiveness: longest gap %.1f ms\n", longest);
    std::fflush(stdout);
    return longest <= BoundMs;
}
