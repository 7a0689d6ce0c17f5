#pragma once
// Checks shared by the fuzz targets. A failed check aborts, which libFuzzer
// reports as a crash together with the input that caused it.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/strict_utf8.h"

#define FUZZ_CHECK(cond)                                                                  \
    do                                                                                    \
    {                                                                                     \
        if (!(cond))                                                                      \
        {                                                                                 \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)
