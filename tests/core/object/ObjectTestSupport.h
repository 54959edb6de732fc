// Shared fixture of the object and registry tests: records every assertion report
// (source file name and condition) and every fatal-error code instead of stopping.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "support/AssertRecorder.h"
#include "support/TestBytes.h"

namespace tavrin::test {

class ObjectTest : public testing::Test {
protected:
    // Reports since the last call, then forgotten.
    std::vector<AssertReport> TakeAsserts() { return mAsserts.TakeReports(); }
    std::vector<int> TakeFatalErrors() { return mFatalErrors.Take(); }

private:
    AssertRecorder mAsserts;
    FatalErrorRecorder mFatalErrors;
};

inline std::string Hex(const std::string& bytes) {
    std::string text;
    char part[4];
    for (unsigned char c : bytes) {
        std::snprintf(part, sizeof part, "%02X ", c);
        text += part;
    }
    return text;
}

}  // namespace tavrin::test
