// CompetitionInfo: a competition as a caller describes one to create and as the service's
// results are read back into; the description checks itself before a create.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "platform/online/OnlineService.h"
#include "state/records/VokGameInfo.h"

class CompetitionDescription {
public:
    CompetitionDescription() : mStartTime{0, 0} {}
    CompetitionDescription(const CompetitionDescription&) = delete;
    CompetitionDescription& operator=(const CompetitionDescription&) = delete;

    // The name is set, the start is before now, the entrant counts are 8, 16, 32, 64 or 128
    // and in order, the round setting is 1-4, some match day of bits 0-6 is set and no other,
    // and the settings are this machine's own.
    bool IsValid() const;

    KQUnicodeString mName;
    std::uint32_t mMatchDays = 0;
    plat::FileTime mStartTime;
    std::uint32_t mRoundSetting = 0;
    std::uint32_t mMinEntrants = 0;
    std::uint32_t mMaxEntrants = 0;
    VokGameInfo mSettings;
};

class CompetitionInfo {
public:
    CompetitionInfo() : mOwnerXUID{0, 0}, mCreatorXUID{0, 0}, mTime{0, 0} {}
    CompetitionInfo(const CompetitionInfo& other) { *this = other; }
    CompetitionInfo& operator=(const CompetitionInfo& other);

    std::uint64_t mCompetitionID = 0;
    KQUnicodeString mName;
    plat::XUID mOwnerXUID;
    KQUnicodeString mOwnerName;
    plat::XUID mCreatorXUID;
    KQUnicodeString mCreatorName;
    plat::FileTime mTime;
    std::uint32_t mSystemValue14 = 0;
    std::uint32_t mSystemValue12 = 0;
    std::uint32_t mSystemValue11 = 0;
    std::uint32_t mSystemValue07 = 0;
    VokGameInfo mSettings;
};
