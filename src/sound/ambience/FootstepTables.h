// FootstepTables: the step boundaries of the footstep sounds as the sound tool writes them
// beside the wave banks (sound/footsteps.txt): per sound id its length in samples and the
// sample where each step starts, ending with 0 for the sound's end. A line that is not
// such a table (a count, an offset or an order out of bounds) is refused by number.
#pragma once

#include <cstddef>
#include <cstdint>

class FootstepTables {
public:
    static constexpr std::uint32_t kMaxSteps = 64;
    static constexpr std::uint32_t kMaxTables = 128;
    static constexpr std::uint32_t kMaxSamples = 1u << 24;
    static constexpr std::int32_t kSoundIds = 2977;

    struct Table {
        std::int32_t mSoundID = -1;
        std::uint32_t mSamples = 0;
        std::uint32_t mSteps = 0;
        std::uint32_t mOffsets[kMaxSteps + 1] = {};
    };

    // Reads the text; answers the lines refused (each named on channel 0 with `name`).
    std::uint32_t Parse(const char* text, std::size_t length, const char* name);
    void Clear() { mCount = 0; }
    const Table* Find(std::int32_t soundID) const;
    std::uint32_t GetCount() const { return mCount; }

private:
    Table mTables[kMaxTables];
    std::uint32_t mCount = 0;
};
