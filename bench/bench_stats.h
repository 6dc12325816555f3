// What the timed benchmarks print beside their figures: the median of a side's rounds or of
// the pairs' ratios, and the machine's load as /proc/loadavg gives it.
#pragma once

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace kvbench {

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline std::string Load() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace kvbench
