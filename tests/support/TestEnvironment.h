// Test helpers: what the test run was given by its environment: the source tree (for the
// data and reference pictures a test reads) and whether it runs under CI, where a GL test
// that cannot get a headless context fails instead of skipping.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tavrin::test {

// The source tree's directory (TAVRIN_SOURCE_DIR, which CTest sets), or "" when unset.
inline std::string SourceDir() {
    const char* dir = std::getenv("TAVRIN_SOURCE_DIR");
    return dir ? dir : "";
}

// True when the CI variable is set (to anything but "" or "0").
inline bool RunningUnderCI() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::string(ci) != "0";
}

}  // namespace tavrin::test

// Ends a test that found no headless GL context: a skip on a developer's machine, a failure
// under CI, so that the image tests never pass there without having drawn.
#define TAVRIN_SKIP_WITHOUT_GL(what)                                                   \
    do {                                                                               \
        if (::tavrin::test::RunningUnderCI()) {                                        \
            FAIL() << what << " (CI is set: a GL test may not skip)";                  \
        } else {                                                                       \
            GTEST_SKIP() << what;                                                      \
        }                                                                              \
    } while (0)
