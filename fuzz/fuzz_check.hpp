#pragma once
// A property every fuzz target checks: when it does not hold, the input is a finding.

#include <cstdio>
#include <cstdlib>

namespace hub::fuzz {

inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

}  // namespace hub::fuzz
