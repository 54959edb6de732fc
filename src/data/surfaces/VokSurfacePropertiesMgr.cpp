/*
 * Expands a compact table of runs into one record per surface id, owns those records and answers
 * lookups by id. The constructor fills the table once; after that the only change is to the mixed
 * rubble record, whose impact class UpdateMixedRubble copies from another record. The three class
 * getters go through GetProperty and fall back to fixed values when there is no record, while
 * names come from a static array that shares the same ids. Destroy ends the life of every record
 * pointer handed out.
 */
#include "data/surfaces/VokSurfacePropertiesMgr.h"

#include <iterator>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"

namespace {

// The position of a name is its id, so a name inserted in the middle would shift the rest against
// kRuns, kRubblePicks and the ids tested in FourthValue.
const char* const kNames[VokSurfacePropertiesMgr::kNumProperties] = {
    "Default",
    "Metal_Bars", "Metal_Walkway", "Metal_Floor", "Metal_Steps", "Small_Machinery", "Large_Machinery",
    "Small_Metal_Pipe", "Large_Metal_Pipe", "Small_Metal_Structure", "Large_Metal_Structure", "Small_Electronics",
    "Large_Electronics", "Small_Metal_Box", "Large_Metal_Box", "Tin_Roof", "Metal_Sheet", "Scrap_Metal", "Metal_Drum",
    "Chain", "Metal_Screen", "Barbed_Wire", "Metal_Furniture", "Light_Metal_Door", "Normal_Metal_Door",
    "Heavy_Metal_Door", "Metal_Misc",
    "Lawn", "Pasture", "Waist_High_Grass", "Head_High_Grass", "Thatch_Hut", "Mountain_Side",
    "Foliage",
    "Small_Rock", "Boulder", "Cliff_Side", "Cave_Wall", "Cave_Floor", "Stone_Floor", "Stone_Steps",
    "Tree_Trunk", "Bush_Leafy", "Bush_Thorny", "Wood_Steps", "Wood_Steps_Creak", "Wood_Floor", "Wood_Floor_Creaky",
    "Wood_Roof", "Wood_Wall", "Lumber", "Wood_Furniture", "Bamboo", "Small_Wood_Structure", "Large_Wood_Structure",
    "Wood_Crate", "Light_Wood_Door", "Heavy_Wood_Door",
    "Dry_Beach", "Wet_Beach", "Sandy_Desert", "Rocky_Desert", "Loose_Dirt", "Packed_Dirt", "Mud", "Baked_Clay",
    "Plowed_Field",
    "Crunchy_Snow", "Deep_Snow", "Ice_Glaze_Metal", "Ice_Glaze_Concrete", "Snowy_Steps",
    "Concrete_Steps", "Concrete_Floor", "Small_Concrete_Structure", "Large_Concrete_Structure", "Concrete_Pipe",
    "Asphalt", "Gravel", "Brick_Wall",
    "Small_Window", "Medium_Window", "Large_Window", "Bullet_Proof_Window", "Glass_Door", "Lightbulb",
    "Carpet", "Carpeted_Stairs",
    "Puddle", "Shallow_Water", "Waist_High_Water", "Deep_Water",
    "Tire", "Vehicle_Light_Metal", "Vehicle_Heavy_Metal", "Vehicle_Cloth", "Vehicle_Wood", "Vehicle_Glass", "Ship",
    "Wooden_Boat", "Inflatable_Boat", "Plane", "Headlight", "Tent", "Cloth",
    "Mixed_Rubble", "Ruined_Facade", "Forest_Floor",
};

// The records in runs of equal classes: the first id of a run and its impact, footstep and
// soldier sound classes; a run lasts to the next one's first id.
struct Run {
    // A signed byte reaches 127, enough for the highest id, 107.
    std::int8_t first, impact, footstep, soldierSound;
};
// The constructor walks this list once beside the ids, so the first ids must start at 0 and rise
// from entry to entry. Id 63 has no entry of its own: it falls in the run starting at 61 and gets
// impact 0, footstep 0 and soldier sound 1.
constexpr Run kRuns[] = {
    {0, 0, 0, 1},    {1, 3, 2, 2},    {27, 1, 1, 1},   {33, 2, 1, 1},   {34, 5, 5, 0},   {41, 4, 4, 5},
    {58, 0, 10, 1},  {59, 0, 0, 1},   {60, 0, 10, 1},  {61, 0, 0, 1},   {64, 0, 9, 1},   {65, 0, 0, 1},
    {67, 9, 10, 1},  {72, 5, 5, 0},   {77, 5, 6, 0},   {78, 5, 7, 0},   {79, 5, 5, 0},   {80, 6, 4, 1},
    {86, 4, 3, 5},   {88, 8, 9, 4},   {90, 8, 8, 4},   {91, 8, 9, 4},   {92, 7, 0, 1},   {93, 3, 2, 2},
    {95, 7, 3, 1},   {96, 4, 4, 5},   {97, 6, 4, 1},   {98, 3, 2, 2},   {99, 4, 4, 5},   {100, 7, 3, 2},
    {101, 3, 2, 2},  {102, 6, 4, 2},  {103, 7, 3, 1},  {105, 5, 12, 3}, {106, 10, 3, 3}, {107, 1, 13, 1},
};

std::int32_t FourthValue(std::int32_t id) {
    if (id == 88) return 16;
    return id >= 89 && id <= 91 ? 23 : 0;
}

// "Scrap_Metal", "Small_Rock", "Metal_Bars", "Lumber", "Loose_Dirt", "Gravel", "Concrete_Floor",
// "Asphalt", "Tin_Roof", "Glass_Door", "Brick_Wall", "Concrete_Floor", "Lumber".
constexpr std::int32_t kRubblePicks[13] = {17, 34, 1, 50, 62, 78, 73, 77, 15, 84, 79, 73, 50};

// Rejects -1 as well, so a caller that gives -1 a meaning has to test for it first.
bool IsValid(std::int32_t id) { return id >= 0 && id < VokSurfacePropertiesMgr::kNumProperties; }

}  // namespace

VokSurfacePropertiesMgr* VokSurfacePropertiesMgr::Create() {
    // The constructor is private; the lambda may call it because it is written inside a member
    // function.
    return IVokSurfacePropertiesMgr::Fill<VokSurfacePropertiesMgr>([] { return new VokSurfacePropertiesMgr(); });
}

// Deleting is enough to remove the service, because the destructor vacates the slot itself.
void VokSurfacePropertiesMgr::Destroy() { delete Get(); }

VokSurfacePropertiesMgr::VokSurfacePropertiesMgr() {
    std::size_t run = 0;
    for (std::int32_t id = 0; id < kNumProperties; ++id) {
        while (run + 1 < std::size(kRuns) && kRuns[run + 1].first <= id) ++run;
        SurfaceProperty* property = new (std::nothrow) SurfaceProperty;
        KQASSERT(property);
        // A failed allocation leaves the slot null from its member initializer; the class getters
        // then give their fallbacks for that id.
        if (!property) continue;
        property->mImpactClass = kRuns[run].impact;
        property->mID = id;
        property->mFootstepClass = kRuns[run].footstep;
        property->mSoldierSoundClass = kRuns[run].soldierSound;
        property->mFourthValue = FourthValue(id);
        mProperties[id] = property;
    }
}

VokSurfacePropertiesMgr::~VokSurfacePropertiesMgr() {
    for (SurfaceProperty*& property : mProperties) {
        delete property;
        property = nullptr;
    }
    IVokSurfacePropertiesMgr::Vacate(this);
}

const SurfaceProperty* VokSurfacePropertiesMgr::GetProperty(std::int32_t id) const {
    // Has to come before the range check, which would reject -1 and log it.
    if (id == -1) return mProperties[0];
    if (!IsValid(id)) {
        KQChannelLine(2, "ARTIST_OUT: ", "VokSurfacePropertiesMgr: no property with ID ", id);
        return nullptr;
    }
    return mProperties[id];
}

// Here -1 skips the lookup, yet the result matches the "Default" record, which holds the same 0, 0
// and 1 that the three getters fall back to. Other invalid ids still pass through GetProperty and
// are logged. For id 105 the answer can change with each UpdateMixedRubble.
std::int32_t VokSurfacePropertiesMgr::GetPropertyValue(std::int32_t id) const {
    const SurfaceProperty* property = id == -1 ? nullptr : GetProperty(id);
    return property ? property->mImpactClass : 0;
}

std::int32_t VokSurfacePropertiesMgr::GetFootstepClass(std::int32_t id) const {
    const SurfaceProperty* property = id == -1 ? nullptr : GetProperty(id);
    return property ? property->mFootstepClass : 0;
}

std::int32_t VokSurfacePropertiesMgr::GetSoldierSoundClass(std::int32_t id) const {
    const SurfaceProperty* property = id == -1 ? nullptr : GetProperty(id);
    return property ? property->mSoldierSoundClass : 1;
}

// Needs no table to exist, and an invalid id is not logged here.
const char* VokSurfacePropertiesMgr::GetPropertyName(std::int32_t id) {
    return IsValid(id) ? kNames[id] : "Invalid Property";
}

// Writes into the shared record, so a holder of the pointer for id 105 sees the new class at once.
// Footstep class 12 and soldier sound class 3 stay as built. A pick of 50 makes the impact class
// 4, a pick of 84 makes it 6.
void VokSurfacePropertiesMgr::UpdateMixedRubble(KQRandom& random) {
    // The bounds are the first and last index of kRubblePicks and must follow its length.
    mMixedRubblePick = kRubblePicks[random.IntRange(0, 12)];
    SurfaceProperty* rubble = mProperties[kMixedRubble];
    const SurfaceProperty* pick = mProperties[mMixedRubblePick];
    if (rubble && pick) rubble->mImpactClass = pick->mImpactClass;
}

void VokSurfacePropertiesMgr::UpdateMixedRubble() { UpdateMixedRubble(gEffectsRandom); }
