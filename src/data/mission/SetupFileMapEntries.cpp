/*
 * Reads and writes a sound's position and level through the first of its points; on an empty list
 * the setters return without writing, while the getters only assert before they index element 0.
 */
#include "data/mission/SetupFileMapEntries.h"

#include "core/debug/KQAssertText.h"

const KQVector3& SetupFileSoundEntry::GetPosition() const {
    KQASSERT_TEXT(mPoints.Size() != 0, "!mPoints.IsEmpty()");
    return mPoints.Get(0).mPosition;
}

void SetupFileSoundEntry::SetPosition(const KQVector3& position) {
    if (!KQVERIFY_TEXT(mPoints.Size() != 0, "!mPoints.IsEmpty()")) return;
    mPoints[0].mPosition = position;
}

std::int32_t SetupFileSoundEntry::GetLevel() const {
    KQASSERT_TEXT(mPoints.Size() != 0, "!mPoints.IsEmpty()");
    return mPoints.Get(0).mLevel;
}

void SetupFileSoundEntry::SetLevel(std::int32_t level) {
    if (!KQVERIFY_TEXT(mPoints.Size() != 0, "!mPoints.IsEmpty()")) return;
    mPoints[0].mLevel = level;
}
