// Shared fixture of the string tests: records assertion reports (every failure,
// not once per site) and fatal-error codes instead of stopping.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/files/KQStreamIO.h"

namespace tavrin::test {

class StringTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Conditions reported since the last call, then forgotten.
    std::vector<std::string> TakeAsserts();
    std::vector<int> TakeFatalErrors();

private:
    KQAssertHandler mPreviousAssert = nullptr;
    KQFatalErrorHandler mPreviousFatal = nullptr;
    bool mPreviousOnlyOnce = true;
};

inline std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace tavrin::test
