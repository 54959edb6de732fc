// MotionNames: the fixed ids of every body motion a soldier plays and the names the motion
// data knows them by, both ways, and the small index of the death motions used in messages.
#pragma once

#include <cstdint>

// Ids of the motion-name table. Only the marker entries are named here: they are not
// motions, and checking their names tells whether the table and the ids still agree.
enum MotionNameType : std::int32_t {
    kMotionNameCheck_0 = 0,
    kMotionTPose = 1,
    // The death motions are the ids strictly between these two markers.
    kBegin_Death_Motion_Check = 396,
    kEnd_Death_Motion_Check = 458,
    kMotionNameCheck_1 = 542,
    kMotionNameCheck_2 = 543,
    kMotionNameCheck_3 = 553,
    kMotionNameCheck_End = 554,
    kNumMotions = 555,
};

// Death-motion indices run from 0 (the begin marker) to 61; 1 to 61 are the motions.
inline constexpr std::int32_t kNumDeathMotionIndices = kEnd_Death_Motion_Check - kBegin_Death_Motion_Check;

// The name of an id; an id outside the table gives the name of entry 0.
const char* GetMotionName(MotionNameType motionNameID);
// The id of a name, compared exactly and case-sensitively; kNumMotions for a null or
// empty name or one not in the table.
std::int32_t GetMotionNameID(const char* name);
// id - kBegin_Death_Motion_Check (asserted to be a death-motion index).
std::int32_t GetDeathMotionIndex(std::int32_t deathMotionID);
// The id of a death-motion index; the first death motion for an index out of range.
std::int32_t GetDeathMotionID(std::uint8_t index);
