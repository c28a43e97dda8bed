#pragma once

#include <cstdio>
#include <cstdlib>

// A property that every input must keep; a breach is a finding, like a crash.
inline void Require(bool holds, const char* property)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}
