// DecorationRecord: how many of each decoration a soldier with a persistent record holds across
// missions; the script's award step gives such decorations once per soldier.
#pragma once

#include <cstdint>

class DecorationRecord {
public:
    static constexpr std::int32_t kDecorationCount = 32;

    // The count of the decoration; 0 for a number outside the record.
    std::int32_t GetCount(std::int32_t decoration) const {
        return InRange(decoration) ? mCounts[decoration] : 0;
    }
    void SetCount(std::int32_t decoration, std::int32_t count) {
        if (InRange(decoration)) mCounts[decoration] = count;
    }

private:
    static bool InRange(std::int32_t decoration) { return decoration >= 0 && decoration < kDecorationCount; }
    std::int32_t mCounts[kDecorationCount] = {};
};
