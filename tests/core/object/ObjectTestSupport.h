// Shared fixture of the object and registry tests: records every assertion report
// (source file name and condition) and every fatal-error code instead of stopping.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/files/KQStreamIO.h"

namespace tavrin::test {

struct AssertReport {
    std::string file;  // the source file's name without directories
    std::string condition;
};

class ObjectTest : public testing::Test {
protected:
    void SetUp() override {
        Reports().clear();
        FatalCodes().clear();
        mPreviousAssert = KQSetAssertHandler(&RecordAssert);
        mPreviousFatal = KQSetFatalErrorHandler(&RecordFatal);
        mPreviousOnlyOnce = gAssertOnlyOnce;
        gAssertOnlyOnce = false;
    }
    void TearDown() override {
        KQSetAssertHandler(mPreviousAssert);
        KQSetFatalErrorHandler(mPreviousFatal);
        gAssertOnlyOnce = mPreviousOnlyOnce;
    }

    // Reports since the last call, then forgotten.
    static std::vector<AssertReport> TakeAsserts() {
        std::vector<AssertReport> reports;
        reports.swap(Reports());
        return reports;
    }
    static std::vector<int> TakeFatalErrors() {
        std::vector<int> codes;
        codes.swap(FatalCodes());
        return codes;
    }

    static std::vector<AssertReport>& Reports() {
        static std::vector<AssertReport> reports;
        return reports;
    }
    static std::vector<int>& FatalCodes() {
        static std::vector<int> codes;
        return codes;
    }

private:
    static void RecordAssert(const char* file, std::int32_t, const char* condition) {
        const char* slash = std::strrchr(file, '/');
        Reports().push_back({slash ? slash + 1 : file, condition});
    }
    static int RecordFatal(std::int32_t code) {
        FatalCodes().push_back(code);
        return 0;
    }

    KQAssertHandler mPreviousAssert = nullptr;
    KQFatalErrorHandler mPreviousFatal = nullptr;
    bool mPreviousOnlyOnce = true;
};

inline std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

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
