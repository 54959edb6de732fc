// FootstepManager: the footstep, crawl and clamber sounds of the soldiers by footstep type
// (the surface's) and gait: each set a sound of many steps and the byte offsets where each
// step starts in its ADPCM data, taken from the sound tool's tables at start-up.
#pragma once

#include <cstdint>
#include <memory>

#include "sound/ambience/FootstepTables.h"

class FootstepManager {
public:
    static constexpr std::int32_t kTypes = 15;
    static constexpr std::uint32_t kEntries = 45;

    struct Set {
        std::uint32_t mGaitIndex = 0;
        std::int32_t mSoundID = -1;
        std::int32_t mStepCount = 0;
        std::uint32_t mOffsets[FootstepTables::kMaxSteps + 1] = {};
    };

    FootstepManager() = default;
    ~FootstepManager() = default;
    FootstepManager(const FootstepManager&) = delete;
    FootstepManager& operator=(const FootstepManager&) = delete;

    // The sets of both tables from the tool's tables; a sound without its table stays
    // without a set. Answers the sets made.
    std::uint32_t Build(const FootstepTables& tables);
    // Reads sound/footsteps.txt from the game data and builds; a missing file leaves every
    // set empty (named once).
    std::uint32_t Load();
    bool IsLoaded() const { return mLoaded; }

    // Gaits 1 and 3 walk, 2 runs. The step the counter names (0 past the count), its start
    // and end byte (end 0: the sound's end); the counter moves on, wrapping to 0. -1 for
    // another gait or a type without its set.
    std::int32_t GetStep(std::int32_t type, std::int32_t gait, std::int32_t& counter, std::uint32_t& start,
                         std::uint32_t& end) const;
    // As GetStep on the crawl sets, but the counter wraps to 1: step 0 only starts a crawl.
    std::int32_t GetCrawlStep(std::int32_t type, std::int32_t gait, std::int32_t& counter, std::uint32_t& start,
                              std::uint32_t& end) const;
    // 458 for a clamber of height 1, 457 for 2, -1 otherwise.
    std::int32_t GetClamberSound(std::int32_t type, std::int32_t height) const;

    // The footstep type of a surface, from the surface table's footstep column; 0 (the
    // default ground's) for a surface the table does not know or before it exists.
    static std::int32_t FootstepTypeOfSurface(std::uint32_t surfaceID);

    const Set* GetWalkSet(std::int32_t type, std::uint32_t gaitIndex) const;
    const Set* GetCrawlSet(std::int32_t type, std::uint32_t gaitIndex) const;
    // A sample offset as a byte of mono ADPCM data: down to its 64-sample block, 36 bytes a block.
    static std::uint32_t SampleToByte(std::uint32_t sample) { return static_cast<std::uint32_t>((sample / 64 * 64) * 0.5625); }

    // The sounds of the sets: walk and run, crawl, by type and gait index.
    static std::int32_t WalkSound(std::int32_t type, std::uint32_t gaitIndex);
    static std::int32_t CrawlSound(std::int32_t type, std::uint32_t gaitIndex);

private:
    std::int32_t Step(const std::unique_ptr<Set> (&table)[kEntries], std::int32_t type, std::int32_t gait,
                      std::int32_t& counter, std::uint32_t& start, std::uint32_t& end, bool crawl) const;

    std::unique_ptr<Set> mWalk[kEntries];
    std::unique_ptr<Set> mCrawl[kEntries];
    bool mLoaded = false;
};
