// Records the assertions that fire while it lives, instead of the default report, and
// reports every failure (not only a site's first) so each test sees its own.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/debug/KQAssert.h"

namespace tavrin::test {

class AssertRecorder {
public:
    AssertRecorder() : mPrevious(KQSetAssertHandler(&Record)), mPreviousOnce(gAssertOnlyOnce) {
        Conditions().clear();
        gAssertOnlyOnce = false;
    }
    ~AssertRecorder() {
        KQSetAssertHandler(mPrevious);
        gAssertOnlyOnce = mPreviousOnce;
        Conditions().clear();
    }
    AssertRecorder(const AssertRecorder&) = delete;
    AssertRecorder& operator=(const AssertRecorder&) = delete;

    static std::vector<std::string>& Conditions() {
        static std::vector<std::string> conditions;
        return conditions;
    }
    bool Fired(const std::string& condition) const {
        return std::find(Conditions().begin(), Conditions().end(), condition) != Conditions().end();
    }
    bool None() const { return Conditions().empty(); }
    void Clear() { Conditions().clear(); }

private:
    static void Record(const char*, std::int32_t, const char* condition) { Conditions().push_back(condition); }

    KQAssertHandler mPrevious;
    bool mPreviousOnce;
};

}  // namespace tavrin::test
