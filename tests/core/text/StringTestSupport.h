// Shared fixture of the string tests: records assertion reports (every failure,
// not once per site) and fatal-error codes instead of stopping.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/AssertRecorder.h"
#include "support/TestBytes.h"

namespace tavrin::test {

class StringTest : public testing::Test {
protected:
    // Conditions reported since the last call, then forgotten.
    std::vector<std::string> TakeAsserts() { return mAsserts.TakeConditions(); }
    std::vector<int> TakeFatalErrors() { return mFatalErrors.Take(); }

private:
    AssertRecorder mAsserts;
    FatalErrorRecorder mFatalErrors;
};

}  // namespace tavrin::test
