#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// What both benchmark programs share: timing one run, the median of several, and the
// line that reports a case.
namespace bench_timing {

inline double seconds(const std::function<void()>& operation) {
    auto start = std::chrono::steady_clock::now();
    operation();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Prints "bench: <case>: ours X s, reference Y s, ratio R" and returns the ratio.
inline double report(const std::string& name, const std::vector<double>& ours,
                     const std::vector<double>& reference) {
    double ratio = median(ours) / median(reference);
    std::printf("bench: %s: ours %.3f s, reference %.3f s, ratio %.2f\n", name.c_str(),
                median(ours), median(reference), ratio);
    std::fflush(stdout);
    return ratio;
}

}  // namespace bench_timing
