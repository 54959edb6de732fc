/*
 * Routes assertion and fatal-error callbacks into whichever recorder was constructed last. The
 * callbacks are static, so they find their recorder through a global pointer; each constructor
 * saves the former pointer and handler, and its destructor puts them back. Nested recorders of one
 * kind must therefore be destroyed in reverse order of construction. One non-recursive mutex
 * guards the pointers and the recorded lists, so a method holding it must not call another that
 * takes it.
 */
#include "support/AssertRecorder.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tavrin::test {

namespace {
// Assertions can fire on other threads (a fake server, say): the handlers and the
// readers share one lock.
std::mutex gLock;
AssertRecorder* gAssertRecorder = nullptr;
FatalErrorRecorder* gFatalRecorder = nullptr;

const char* WithoutDirectories(const char* file) {
    const char* slash = std::strrchr(file, '/');
    // The result points into the argument: "a/b/C.cpp" gives "C.cpp", and a name without a slash
    // comes back whole.
    return slash ? slash + 1 : file;
}
}  // namespace

AssertRecorder::AssertRecorder() : mOuter(nullptr), mPreviousHandler(nullptr), mPreviousOnlyOnce(gAssertOnlyOnce) {
    std::lock_guard<std::mutex> lock(gLock);
    mOuter = gAssertRecorder;
    gAssertRecorder = this;
    mPreviousHandler = KQSetAssertHandler(&Record);
    gAssertOnlyOnce = false;
}

AssertRecorder::~AssertRecorder() {
    std::lock_guard<std::mutex> lock(gLock);
    KQSetAssertHandler(mPreviousHandler);
    gAssertOnlyOnce = mPreviousOnlyOnce;
    gAssertRecorder = mOuter;
}

void AssertRecorder::Record(const char* file, std::int32_t line, const char* condition) {
    std::lock_guard<std::mutex> lock(gLock);
    // The pointer is null when a callback waited for the lock while the last recorder was
    // destroyed; the report is then dropped. File and condition are copied into strings, so the
    // caller's pointers need not outlive the call.
    if (gAssertRecorder) gAssertRecorder->mReports.push_back({WithoutDirectories(file), line, condition});
}

std::vector<AssertReport> AssertRecorder::Reports() const {
    std::lock_guard<std::mutex> lock(gLock);
    // The copy is made before the lock is released, so later reports don't disturb it.
    return mReports;
}

std::vector<std::string> AssertRecorder::Conditions() const {
    std::lock_guard<std::mutex> lock(gLock);
    std::vector<std::string> conditions;
    conditions.reserve(mReports.size());
    for (const AssertReport& report : mReports) conditions.push_back(report.condition);
    return conditions;
}

bool AssertRecorder::Fired(const std::string& condition) const {
    std::lock_guard<std::mutex> lock(gLock);
    // The whole text must match: "count" does not find "count > 0".
    return std::any_of(mReports.begin(), mReports.end(),
                       [&](const AssertReport& report) { return report.condition == condition; });
}

bool AssertRecorder::None() const { return Count() == 0; }

std::size_t AssertRecorder::Count() const {
    std::lock_guard<std::mutex> lock(gLock);
    return mReports.size();
}

void AssertRecorder::Clear() {
    std::lock_guard<std::mutex> lock(gLock);
    mReports.clear();
}

std::vector<AssertReport> AssertRecorder::TakeReports() {
    std::lock_guard<std::mutex> lock(gLock);
    std::vector<AssertReport> taken;
    // Swapping under a single lock loses no report, as one arriving between separate Reports and
    // Clear calls would be.
    taken.swap(mReports);
    return taken;
}

std::vector<std::string> AssertRecorder::TakeConditions() {
    std::vector<std::string> conditions;
    // No lock is held here, since TakeReports takes it; the strings can be moved out because the
    // taken list is this loop's own.
    for (AssertReport& report : TakeReports()) conditions.push_back(std::move(report.condition));
    return conditions;
}

FatalErrorRecorder::FatalErrorRecorder(int answer) : mAnswer(answer), mOuter(nullptr), mPreviousHandler(nullptr) {
    std::lock_guard<std::mutex> lock(gLock);
    mOuter = gFatalRecorder;
    gFatalRecorder = this;
    mPreviousHandler = KQSetFatalErrorHandler(&Record);
}

FatalErrorRecorder::~FatalErrorRecorder() {
    std::lock_guard<std::mutex> lock(gLock);
    KQSetFatalErrorHandler(mPreviousHandler);
    gFatalRecorder = mOuter;
}

int FatalErrorRecorder::Record(std::int32_t code) {
    std::lock_guard<std::mutex> lock(gLock);
    if (!gFatalRecorder) return 0;
    gFatalRecorder->mCodes.push_back(code);
    // Only the newest recorder gets the code and answers: with one answering 1 inside one
    // answering 0, the caller gets 1.
    return gFatalRecorder->mAnswer;
}

std::vector<int> FatalErrorRecorder::Codes() const {
    std::lock_guard<std::mutex> lock(gLock);
    return mCodes;
}

bool FatalErrorRecorder::None() const { return Count() == 0; }

std::size_t FatalErrorRecorder::Count() const {
    std::lock_guard<std::mutex> lock(gLock);
    return mCodes.size();
}

void FatalErrorRecorder::Clear() {
    std::lock_guard<std::mutex> lock(gLock);
    mCodes.clear();
}

std::vector<int> FatalErrorRecorder::Take() {
    std::lock_guard<std::mutex> lock(gLock);
    std::vector<int> taken;
    // Leaves the list empty for the codes that follow, while the answer stays unchanged.
    taken.swap(mCodes);
    return taken;
}

}  // namespace tavrin::test
