// Records the assertions that fire and the fatal errors raised while a recorder lives,
// in place of the default reports. An assertion recorder also reports every failure,
// not only a site's first; recorders nest, the newest one records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/debug/KQFatalError.h"

namespace tavrin::test {

struct AssertReport {
    std::string file;  // the source file's name without directories
    std::int32_t line;
    std::string condition;
};

// Installs its handler and the report-every-time policy; both are restored on destruction.
class AssertRecorder {
public:
    AssertRecorder();
    ~AssertRecorder();
    AssertRecorder(const AssertRecorder&) = delete;
    AssertRecorder& operator=(const AssertRecorder&) = delete;

    // The reports and their conditions since the start or the last Clear, in order.
    std::vector<AssertReport> Reports() const;
    std::vector<std::string> Conditions() const;
    bool Fired(const std::string& condition) const;
    bool None() const;
    std::size_t Count() const;
    void Clear();

    // What has been recorded so far, then forgotten.
    std::vector<AssertReport> TakeReports();
    std::vector<std::string> TakeConditions();

private:
    static void Record(const char* file, std::int32_t line, const char* condition);

    std::vector<AssertReport> mReports;
    AssertRecorder* mOuter;
    KQAssertHandler mPreviousHandler;
    bool mPreviousOnlyOnce;
};

// Installs a fatal-error handler that records each code and answers `answer` (0 by
// default: the caller goes on); the previous handler is restored on destruction.
class FatalErrorRecorder {
public:
    explicit FatalErrorRecorder(int answer = 0);
    ~FatalErrorRecorder();
    FatalErrorRecorder(const FatalErrorRecorder&) = delete;
    FatalErrorRecorder& operator=(const FatalErrorRecorder&) = delete;

    std::vector<int> Codes() const;
    bool None() const;
    std::size_t Count() const;
    void Clear();
    std::vector<int> Take();  // the codes so far, then forgotten

private:
    static int Record(std::int32_t code);

    std::vector<int> mCodes;
    int mAnswer;
    FatalErrorRecorder* mOuter;
    KQFatalErrorHandler mPreviousHandler;
};

}  // namespace tavrin::test
