// Measures patch creation, installing and uninstalling on a 256 MiB map against plain
// file operations. Run on demand: quarvelt_bench [runs]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/Cases.h"
#include "bench/ScratchFolder.h"
#include "bench/Timing.h"
#include "platform/dialogs/ScriptedDialogService.h"
#include "platform/files/PosixIo.h"

namespace {

constexpr double MiB = 1 << 20;

// Each run starts with the outputs removed, nothing left to write back and no file still
// being released, so that the earlier runs' work does not slow the next one down.
double timed_run(const BenchFolder& folder, const std::function<void()>& operation,
                 const std::function<void()>& before = {}) {
    clear_outputs(folder);
    if (before) {
        before();
    }
    while (platform::ClosesUnderway() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::sync();
    return bench_timing::seconds(operation);
}

bool report_alerts(const platform::ScriptedDialogService& dialogs) {
    bool any = false;
    for (const auto& shown : dialogs.shown()) {
        if (shown.kind == platform::ScriptedDialogService::Kind::Alert) {
            std::printf("bench: unexpected alert: %s\n", shown.alert.Explanation.c_str());
            any = true;
        }
    }
    return any;
}

// Where a case's process leaves its peak resident memory.
constexpr const char* PeakFile = "peak";

// The peak resident memory of this process in bytes, or -1. The kernel's high-water mark
// of the process's own memory: a forked child's rusage would also count what its parent
// held when it forked.
double own_peak() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            return std::stod(line.substr(6)) * 1024;
        }
    }
    return -1;
}

// Runs case `index` alone in a new process and returns its peak resident memory in bytes.
double peak_of_case(std::size_t index, const std::filesystem::path& folder) {
    std::string case_argument = std::to_string(index);
    std::filesystem::remove(folder / PeakFile);
    pid_t child = ::fork();
    if (child == 0) {
        ::execl("/proc/self/exe", "quarvelt_bench", "--case", case_argument.c_str(), folder.c_str(),
                static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    double peak = -1;
    std::ifstream(folder / PeakFile) >> peak;
    return peak;
}

int run_one_case(std::size_t index, const std::filesystem::path& folder) {
    platform::ScriptedDialogService dialogs;
    BenchFolder bench(platform::FolderItem{folder});
    auto cases = make_cases(bench);
    if (index >= cases.size()) {
        return 2;
    }
    clear_outputs(bench);
    if (cases[index].before) {
        cases[index].before();
    }
    cases[index].ours();
    std::ofstream(folder / PeakFile) << static_cast<long long>(own_peak());
    return report_alerts(dialogs) ? 1 : 0;
}

// The names of the bounds that were missed.
std::vector<std::string> measure(const BenchFolder& bench, int runs) {
    auto cases = make_cases(bench);
    std::vector<std::string> broken;
    for (const BenchCase& c : cases) {
        std::vector<double> ours, reference;
        for (int run = 0; run < runs; ++run) {
            reference.push_back(timed_run(bench, c.reference));
            ours.push_back(timed_run(bench, c.ours, c.before));
        }
        if (!c.check()) {
            broken.push_back(c.name + " result");
        }
        if (bench_timing::report(c.name, ours, reference) > c.ratio_bound) {
            broken.push_back(c.name + " ratio");
        }
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!cases[i].peak_bound) {
            continue;
        }
        double peak = peak_of_case(i, bench.folder().Path());
        std::printf("bench: %s: peak %.1f MiB\n", cases[i].name.c_str(), peak / MiB);
        if (peak < 0 || peak > *cases[i].peak_bound) {
            broken.push_back(cases[i].name + " peak");
        }
    }
    return broken;
}

int run_all(int runs) {
    platform::ScriptedDialogService dialogs;
    std::vector<std::string> broken;
    try {
        const ScratchFolder folder("quarvelt-bench");
        BenchFolder bench(platform::FolderItem{folder.path()});
        bench.make();
        broken = measure(bench, runs);
    } catch (const std::exception& error) {
        broken.push_back(error.what());
    }
    if (report_alerts(dialogs)) {
        broken.push_back("alerts shown");
    }
    for (const std::string& what : broken) {
        std::printf("bench: bound missed: %s\n", what.c_str());
    }
    return broken.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--case") {
        return run_one_case(std::stoul(argv[2]), argv[3]);
    }
    int runs = argc == 2 ? std::max(5, std::atoi(argv[1])) : 7;
    return run_all(runs);
}
