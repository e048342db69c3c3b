#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/Inputs.h"

// One measured operation of ours and the plain file operation it is compared with.
struct BenchCase {
    std::string name;
    std::function<void()> ours;
    std::function<void()> reference;
    // The largest peak resident memory allowed for a process that runs only `ours`, in
    // bytes; none when memory is not bounded for this case.
    std::optional<double> peak_bound;
    double ratio_bound;
    // Whether the files hold what the last run of `ours` should have left.
    std::function<bool()> check;
    // Brings the files back to where `ours` starts, untimed, before each of its runs; none
    // when a run may start where the last one ended.
    std::function<void()> before{};
};

std::vector<BenchCase> make_cases(const BenchFolder& folder);

// Removes what the cases write, so that every run writes new files.
void clear_outputs(const BenchFolder& folder);
