// The game's owned random streams: one KQRandom for each owner that draws during play (a
// soldier, a fire team, the mission script, a barrage), seeded once from the run's seed and the
// owner's stable name, so that what one owner draws never moves what another draws.
#pragma once

#include <cstdint>

#include "core/math/KQRandom.h"

class KQRandomStreams {
public:
    // The owners' kinds. A stream's key is "<kind>/<name>"; a saved stream of another kind is
    // no owner's.
    static constexpr const char* kKinds[] = {"soldier", "soldierai", "team",      "platoon",   "company",
                                             "vehicle", "vehicleai", "script",    "placement", "respawn",
                                             "generated", "barrage", "debris",    "casings",   "gun",
                                             "kit"};
    static constexpr std::uint32_t kMaxStreams = 4096;
    static constexpr std::uint32_t kMaxKeyLength = 255;

    // The run's seed (--seed, or the clock's when none was given); the streams made after
    // this are seeded from it.
    static void SetRunSeed(std::uint32_t seed);
    static std::uint32_t GetRunSeed();

    // The seed of an owner's stream: a hash of the run's seed, the kind and the name.
    static std::uint32_t OwnerSeed(std::uint32_t runSeed, const char* kind, const char* name);

    // The stream of that owner, made and seeded on the first ask; the same stream, at the same
    // address, for the rest of the run. Past kMaxStreams owners, or for a kind not listed, the
    // shared gRandom.
    static KQRandom& ForOwner(const char* kind, const char* name);

    static bool IsKnownKind(const char* kind, std::uint32_t length);

    // The streams made so far, in the order they were made, for a saved game.
    static std::uint32_t Count();
    static const char* KeyAt(std::uint32_t index);
    static const KQRandom& StreamAt(std::uint32_t index);
    // The stream of a key ("<kind>/<name>") of a known kind, made when there is none yet (an
    // owner made later binds to it); null for an unknown kind or a full table.
    static KQRandom* ForKey(const char* key, std::uint32_t length);

    // Every stream made so far is forgotten (tests; the owners must be gone).
    static void ForgetAll();
};

// While it lives, the shared gRandom draws as an owner's stream, for what draws from the
// shared one by its nature (the kit and look tables): the owner's stream then goes on from
// where those draws left it, and the shared one as if nothing had been drawn.
class KQOwnedDraws {
public:
    KQOwnedDraws(const char* kind, const char* name)
        : mOwner(KQRandomStreams::ForOwner(kind, name)), mShared(gRandom) {
        if (&mOwner != &gRandom) gRandom = mOwner;
    }
    ~KQOwnedDraws() {
        if (&mOwner == &gRandom) return;
        mOwner = gRandom;
        gRandom = mShared;
    }
    KQOwnedDraws(const KQOwnedDraws&) = delete;
    KQOwnedDraws& operator=(const KQOwnedDraws&) = delete;

private:
    KQRandom& mOwner;
    KQRandom mShared;
};
