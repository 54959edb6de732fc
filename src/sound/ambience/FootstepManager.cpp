/*
 * Gives each footstep a sound id and the start and end offsets of one step within that sound. Load
 * finds and parses the table file, and Build turns it into walk and crawl sets by surface type and
 * gait. GetStep and GetCrawlStep both run through Step, which reads a set and moves a counter on.
 * The counter belongs to the caller and the step methods are const, so walkers sharing the manager
 * do not disturb one another. Until the sets are built, steps return -1; the surface lookup and
 * the clamber sounds need no tables.
 */
#include "sound/ambience/FootstepManager.h"

#include <new>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQMMFile.h"
#include "core/files/KQModSystem.h"
#include "core/text/KQString.h"
#include "data/surfaces/IVokSurfacePropertiesMgr.h"
#include "data/surfaces/SurfaceProperty.h"

namespace {

// By footstep type: walk and run (gait index 0 / 1), crawl (0 / 1).
constexpr std::int32_t kWalkSounds[FootstepManager::kTypes][2] = {
    {429, 428}, {433, 432}, {437, 436}, {425, 424}, {453, 452}, {427, 426}, {423, 422}, {435, 434},
    {449, 448}, {439, 438}, {443, 442}, {451, 450}, {441, 440}, {431, 430}, {445, 444}};
// Some types share their crawl sounds, as 0 and 1 do with 361 and 360. Build still makes a
// separate set for each type.
constexpr std::int32_t kCrawlSounds[FootstepManager::kTypes][2] = {
    {361, 360}, {361, 360}, {365, 364}, {375, 374}, {375, 374}, {357, 356}, {357, 356}, {363, 362},
    {367, 366}, {367, 366}, {373, 372}, {373, 372}, {369, 368}, {359, 358}, {371, 370}};
constexpr std::int32_t kClamberLow = 458;
constexpr std::int32_t kClamberHigh = 457;
constexpr const char* kFileName = "footsteps.txt";

// Returns null when the tables have no entry for the sound, which leaves that slot of the manager
// empty.
std::unique_ptr<FootstepManager::Set> MakeSet(const FootstepTables& tables, std::int32_t soundID, std::uint32_t gaitIndex) {
    const FootstepTables::Table* table = tables.Find(soundID);
    if (!table) return nullptr;
    std::unique_ptr<FootstepManager::Set> set(new (std::nothrow) FootstepManager::Set);
    if (!set) {
        KQASSERT(!"a footstep set could not be made");
        return nullptr;
    }
    set->mGaitIndex = gaitIndex;
    set->mSoundID = soundID;
    set->mStepCount = static_cast<std::int32_t>(table->mSteps);
    // The loop runs to mSteps inclusive because each step ends where the next begins: 4 steps need
    // 5 offsets. They are converted to bytes once here, so Step only looks them up.
    for (std::uint32_t i = 0; i <= table->mSteps; ++i) set->mOffsets[i] = FootstepManager::SampleToByte(table->mOffsets[i]);
    return set;
}

}  // namespace

std::int32_t FootstepManager::WalkSound(std::int32_t type, std::uint32_t gaitIndex) {
    return type >= 0 && type < kTypes && gaitIndex < 2 ? kWalkSounds[type][gaitIndex] : -1;
}

std::int32_t FootstepManager::CrawlSound(std::int32_t type, std::uint32_t gaitIndex) {
    return type >= 0 && type < kTypes && gaitIndex < 2 ? kCrawlSounds[type][gaitIndex] : -1;
}

std::uint32_t FootstepManager::Build(const FootstepTables& tables) {
    std::uint32_t made = 0;
    for (std::int32_t type = 0; type < kTypes; ++type) {
        for (std::uint32_t gait = 0; gait < 2; ++gait) {
            // Each type has a row of three slots, of which the first two are filled here: type 4
            // at gait index 1 is slot 13. The same formula is used in the getters and in Step, so
            // they must change together.
            const std::uint32_t at = static_cast<std::uint32_t>(type) * 3 + gait;
            mWalk[at] = MakeSet(tables, kWalkSounds[type][gait], gait);
            mCrawl[at] = MakeSet(tables, kCrawlSounds[type][gait], gait);
            made += (mWalk[at] ? 1 : 0) + (mCrawl[at] ? 1 : 0);
        }
    }
    // Set even if no set was made. From then on Step treats a missing set as an error and asserts.
    mLoaded = true;
    return made;
}

std::uint32_t FootstepManager::Load() {
    KQString path;
    KQModSystem* mods = KQModSystem::Get();
    // A mod's copy of the file comes first, and the fixed path is used only when none is found.
    if (!mods || !mods->FindFile(KQString(kFileName), &path)) path = KQString("d:\\sound\\") + kFileName;
    KQMMFile file(path.CStr());
    const void* bytes = file.GetBaseAddress();
    // Returning before Build leaves mLoaded as it was, so missing tables mean silent steps and not
    // an assert on each one.
    if (!bytes) {
        KQChannelLine(0, "sound: no footstep tables (", path.CStr(), "): the soldiers' steps are silent");
        return 0;
    }
    // The tables are needed only until Build returns, as every set keeps its own converted
    // offsets.
    auto tables = std::make_unique<FootstepTables>();
    tables->Parse(static_cast<const char*>(bytes), file.GetSize(), kFileName);
    const std::uint32_t made = Build(*tables);
    KQChannelLine(0, "sound: ", made, " footstep sets from ", tables->GetCount(), " tables");
    return made;
}

std::int32_t FootstepManager::FootstepTypeOfSurface(std::uint32_t surfaceID) {
    const IVokSurfacePropertiesMgr* surfaces = IVokSurfacePropertiesMgr::Get();
    const SurfaceProperty* property = surfaces ? surfaces->GetProperty(static_cast<std::int32_t>(surfaceID)) : nullptr;
    // A surface the table does not know steps as the default ground does.
    const std::int32_t type = property ? property->mFootstepClass : 0;
    // A known surface with a class out of range gives -1, not the default type 0, and Step asserts
    // on that.
    return type >= 0 && type < kTypes ? type : -1;
}

const FootstepManager::Set* FootstepManager::GetWalkSet(std::int32_t type, std::uint32_t gaitIndex) const {
    if (type < 0 || type >= kTypes || gaitIndex > 2) return nullptr;
    return mWalk[static_cast<std::uint32_t>(type) * 3 + gaitIndex].get();
}

const FootstepManager::Set* FootstepManager::GetCrawlSet(std::int32_t type, std::uint32_t gaitIndex) const {
    if (type < 0 || type >= kTypes || gaitIndex > 2) return nullptr;
    return mCrawl[static_cast<std::uint32_t>(type) * 3 + gaitIndex].get();
}

// Picks the next step of a set. When it returns -1, the counter, start and end are left untouched,
// so the caller must test the id before using the offsets.
std::int32_t FootstepManager::Step(const std::unique_ptr<Set> (&table)[kEntries], std::int32_t type, std::int32_t gait,
                                   std::int32_t& counter, std::uint32_t& start, std::uint32_t& end, bool crawl) const {
    std::uint32_t gaitIndex = 0;
    if (gait == 1 || gait == 3) {
        gaitIndex = 0;
    } else if (gait == 2) {
        gaitIndex = 1;
    } else {
        KQASSERT(!"a footstep of no gait");
        return -1;
    }
    if (type < 0 || type >= kTypes) {
        KQASSERT(!"a footstep of no type");
        return -1;
    }
    const Set* set = table[static_cast<std::uint32_t>(type) * 3 + gaitIndex].get();
    // A set without steps is refused as well, which keeps the remainders below from dividing by
    // zero.
    if (!set || set->mStepCount <= 0) {
        // Without the tool's tables the steps are silent, as the start-up line said.
        KQASSERT(!mLoaded || set);
        return -1;
    }
    std::int32_t i = counter;
    // A counter outside this set, perhaps kept from a longer one, starts afresh. Walking starts at
    // step 0 and crawling at step 1, or at 0 if the set has a single step.
    if (i < 0 || i >= set->mStepCount) i = crawl ? 1 % set->mStepCount : 0;
    start = set->mOffsets[i];
    end = set->mOffsets[i + 1];
    counter = (i + 1) % set->mStepCount;
    // Crawling skips step 0 when it wraps: with 4 steps a counter of -1 plays 1, 2, 3, 1, while
    // walking plays 0, 1, 2, 3, 0. Crawl step 0 is heard only if the caller passes a counter of 0.
    if (crawl && counter == 0 && set->mStepCount > 1) counter = 1;
    return set->mSoundID;
}

std::int32_t FootstepManager::GetStep(std::int32_t type, std::int32_t gait, std::int32_t& counter, std::uint32_t& start,
                                      std::uint32_t& end) const {
    return Step(mWalk, type, gait, counter, start, end, false);
}

std::int32_t FootstepManager::GetCrawlStep(std::int32_t type, std::int32_t gait, std::int32_t& counter,
                                           std::uint32_t& start, std::uint32_t& end) const {
    return Step(mCrawl, type, gait, counter, start, end, true);
}

// The height alone picks the sound; the type is only checked by the assert. Heights other than 1
// and 2 give -1.
std::int32_t FootstepManager::GetClamberSound(std::int32_t type, std::int32_t height) const {
    KQASSERT(type != kTypes);
    if (height == 1) return kClamberLow;
    if (height == 2) return kClamberHigh;
    return -1;
}
