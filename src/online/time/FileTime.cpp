/*
 * Orders two file times and checks the header's tick arithmetic against the current time. The
 * self-test first compares the durations with plain products, then moves the time by a second and
 * by a month each way and expects Compare to agree. It returns nothing, so a failed check shows
 * only through its assertion.
 */
#include "online/time/FileTime.h"

#include "core/debug/KQAssert.h"

namespace TavrinUtility {

int Compare(const plat::FileTime& ft1, const plat::FileTime& ft2) {
    if (ft1.dwHighDateTime == ft2.dwHighDateTime && ft1.dwLowDateTime == ft2.dwLowDateTime) return 0;
    // The high word holds the upper 32 bits, so the low word counts only on a tie: high 2, low 0
    // is later than high 1, low 0xFFFFFFFF.
    if (ft1.dwHighDateTime > ft2.dwHighDateTime ||
        (ft1.dwHighDateTime == ft2.dwHighDateTime && ft1.dwLowDateTime > ft2.dwLowDateTime))
        return 1;
    KQASSERT(ft1.dwHighDateTime < ft2.dwHighDateTime || ( ft1.dwHighDateTime == ft2.dwHighDateTime && ft1.dwLowDateTime < ft2.dwLowDateTime ));
    return -1;
}

void FileTimeSelfTest() {
    KQASSERT(Second(1) == 1ull * 10000000ull);
    KQASSERT(Minute(1) == 1ull * 60ull * 10000000ull);
    KQASSERT(Hour(1) == 1ull * 60ull * 60ull * 10000000ull);
    KQASSERT(Day(1) == 1ull * 24ull * 60ull * 60ull * 10000000ull);
    KQASSERT(Month(1) == 1ul * 30ull * 24ull * 60ull * 60ull * 10000000ull);
    KQASSERT(Month(1) == Day(30ull));
    KQASSERT(Month(1) == Hour(30ull*24ull));
    KQASSERT(Month(1) == Minute(30ull*24ull*60ull));
    KQASSERT(Month(1) == Second(30ull*24ull*60ull*60ull));

    plat::FileTime now{};
    plat::OnlineGetSystemTimeAsFileTime(&now);
    const plat::FileTime _1SecondLater = now + Second(1);
    KQASSERT(0 == Compare( now, now ));
    KQASSERT(0 < Compare( _1SecondLater, now ));
    KQASSERT(0 > Compare( now, _1SecondLater ));
    KQASSERT(0 == Compare( _1SecondLater, _1SecondLater ));
    const plat::FileTime _1SecondPrevious = now - Second(1);
    KQASSERT(0 > Compare( _1SecondPrevious, now ));
    KQASSERT(0 < Compare( now, _1SecondPrevious ));
    KQASSERT(0 == Compare( _1SecondPrevious, _1SecondPrevious ));
    plat::FileTime nowAgain = _1SecondPrevious + Second(1);
    KQASSERT(0 == Compare( now, nowAgain ));
    nowAgain = _1SecondLater - Second(1);
    KQASSERT(0 == Compare( now, nowAgain ));

    // A month is 25920000000000 ticks, more than the 4294967296 the low word can count, so these
    // steps must change the high word. A one-second step seldom does, which is why both sizes are
    // tried.
    const plat::FileTime _1MonthLater = now + Month(1);
    KQASSERT(0 == Compare( now, now ));
    KQASSERT(0 < Compare( _1MonthLater, now ));
    KQASSERT(0 > Compare( now, _1MonthLater ));
    KQASSERT(0 == Compare( _1MonthLater, _1MonthLater ));
    const plat::FileTime _1MonthPrevious = now - Month(1);
    KQASSERT(0 > Compare( _1MonthPrevious, now ));
    KQASSERT(0 < Compare( now, _1MonthPrevious ));
    KQASSERT(0 == Compare( _1MonthPrevious, _1MonthPrevious ));
    nowAgain = _1MonthPrevious + Month(1);
    KQASSERT(0 == Compare( now, nowAgain ));
    nowAgain = _1MonthLater - Month(1);
    KQASSERT(0 == Compare( now, nowAgain ));

    // The same 30 days in each smaller unit: 30 * 24 = 720 hours, * 60 = 43200 minutes, * 60 =
    // 2592000 seconds.
    plat::FileTime _1MonthLaterAnotherWay = now + Second(2592000);
    KQASSERT(0 == Compare( _1MonthLaterAnotherWay, _1MonthLater ));
    _1MonthLaterAnotherWay = now + Minute(43200);
    KQASSERT(0 == Compare( _1MonthLaterAnotherWay, _1MonthLater ));
    _1MonthLaterAnotherWay = now + Hour(720);
    KQASSERT(0 == Compare( _1MonthLaterAnotherWay, _1MonthLater ));
    _1MonthLaterAnotherWay = now + Day(30);
    KQASSERT(0 == Compare( _1MonthLaterAnotherWay, _1MonthLater ));

    // Splitting and joining the words must lose nothing, as operator+ and operator- both go
    // through this form.
    const std::uint64_t nowULL = FileTimeToULL(now);
    const plat::FileTime fromULL = ULLToFileTime(nowULL);
    KQASSERT(0 == Compare( now, fromULL ));
}

}  // namespace TavrinUtility
