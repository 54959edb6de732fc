// The owned random streams' part of a saved game: each stream's state under its owner's key,
// so that a loaded game goes on drawing as the saved run would have.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/math/KQRandom.h"

class VokStreamReader;

class VokSavedStreams {
public:
    // The count (u32), then for each stream its key (KQString form), seed, ring index (u32s)
    // and its 55 ring words.
    static void Write(std::ostream& out);

    // Reads the part into this scratch copy; false, with nothing kept, when it does not fit
    // (a count past the streams there can be, a key too long, an index past the ring). A
    // stream of an owner kind the game does not know is skipped with a line.
    bool Read(VokStreamReader& in);
    // Puts the streams read in place of the running ones (an owner made later binds to its
    // own), and forgets them.
    void Apply();
    std::uint32_t Count() const { return static_cast<std::uint32_t>(mSaved.size()); }

private:
    struct Saved {
        std::string key;
        std::uint32_t seed = 0;
        std::uint32_t index = 0;
        std::uint32_t words[KQRandom::kStateSize] = {};
    };
    std::vector<Saved> mSaved;
};
