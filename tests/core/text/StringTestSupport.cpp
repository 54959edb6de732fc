/*
 * Points the assertion and fatal-error handlers at functions that append to two file-wide lists
 * for the length of a test, then restores the previous ones. SetUp empties the lists first, and
 * each Take call hands over what was recorded and leaves its list empty.
 */
#include "StringTestSupport.h"

namespace tavrin::test {

namespace {
std::vector<std::string> gAsserts;
std::vector<int> gFatalErrors;

void RecordAssert(const char*, std::int32_t, const char* condition) { gAsserts.push_back(condition); }
int RecordFatal(std::int32_t code) {
    gFatalErrors.push_back(code);
    return 0;
}
}  // namespace

void StringTest::SetUp() {
    gAsserts.clear();
    gFatalErrors.clear();
    mPreviousAssert = KQSetAssertHandler(&RecordAssert);
    mPreviousFatal = KQSetFatalErrorHandler(&RecordFatal);
    mPreviousOnlyOnce = gAssertOnlyOnce;
    // With this set, a repeated failure at one site could be reported only once.
    gAssertOnlyOnce = false;
}

void StringTest::TearDown() {
    KQSetAssertHandler(mPreviousAssert);
    KQSetFatalErrorHandler(mPreviousFatal);
    gAssertOnlyOnce = mPreviousOnlyOnce;
}

std::vector<std::string> StringTest::TakeAsserts() {
    std::vector<std::string> taken;
    taken.swap(gAsserts);
    return taken;
}

std::vector<int> StringTest::TakeFatalErrors() {
    std::vector<int> taken;
    taken.swap(gFatalErrors);
    return taken;
}

}  // namespace tavrin::test
