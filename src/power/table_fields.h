// Reading back the fields of the study's tab-separated tables.
#pragma once

#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "input/number_format.h"

namespace tarvek {

// The fields of one line, split at every tab ("a\t" has two fields, the
// second empty).
inline std::vector<std::string_view> tab_fields(std::string_view line) {
    std::vector<std::string_view> f;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return f;
}

// A whole number that `Int` holds, written as the tables write numbers.
template <typename Int>
bool read_whole(std::string_view text, Int& v) {
    double x = 0;
    const double beyond = std::ldexp(1.0, std::numeric_limits<Int>::digits);
    const double least = std::numeric_limits<Int>::is_signed ? -beyond : 0.0;
    if (!read_general(text, x) || x != std::floor(x) || !(x >= least && x < beyond)) return false;
    v = static_cast<Int>(x);
    return true;
}

}  // namespace tarvek
