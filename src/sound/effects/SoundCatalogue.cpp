/*
 * Holds the distance records of the sounds and translates between wave file names and ids. The
 * constructor expands the constant series into AddSound calls, which put each record into the
 * plain or the streamed table and its upper-cased name into the matching map. FindSoundDistances
 * first sorts an id into a category by an ordered list of ranges, and only some of those lead to
 * the id's own row; the others share one record per category. An id whose row is empty falls back
 * to the default record.
 */
#include "sound/effects/SoundCatalogue.h"

#include <cstdio>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"

namespace {

// One line stands for several sounds with consecutive numbers and ids. A_GENERATOR_ starts at
// number 2 with id 100 and a count of 2, so it gives A_GENERATOR_02.WAV as 100 and
// A_GENERATOR_03.WAV as 101, both with the same distances.
struct Series {
    const char* format;  // a printf format with one number, or a plain name (first = 0)
    std::int32_t first;  // the first number of the series
    std::int32_t id;     // the id of the first name
    std::int32_t count;
    float minDistance, maxDistance, range;
};

// The rows, in the order they are added.
constexpr Series kSeries[] = {
    {"A_FILTERED_METAL_GROAN_%02d.WAV", 1, 93, 7, 12.0f, 2000.0f, 400.0f},
    {"A_GENERATOR_%02d.WAV", 2, 100, 2, 2.5f, 2000.0f, 100.0f},
    {"A_METAL_CREAK_%02d.WAV", 1, 108, 10, 8.0f, 2000.0f, 200.0f},
    {"A_ROCKS_SM_%02d.WAV", 1, 118, 6, 4.0f, 2000.0f, 200.0f},
    {"A_STEAM_RELEASE_%02d.WAV", 1, 124, 3, 3.0f, 2000.0f, 100.0f},
    {"FIRE_LARGE_%02d.WAV", 1, 416, 3, 4.0f, 2000.0f, 120.0f},
    {"FIRE_SMALL_%02d.WAV", 1, 419, 3, 1.0f, 2000.0f, 40.0f},
    {"HELICOPTER_DEFAULT_ENGINE.WAV", 0, 454, 1, 25.0f, 2000.0f, 2000.0f},
    {"HELICOPTER_DEFAULT_LFE.WAV", 0, 455, 1, 25.0f, 2000.0f, 2000.0f},
    {"HELICOPTER_DEFAULT_ROTOR.WAV", 0, 456, 1, 30.0f, 2000.0f, 2000.0f},
    {"JET_FLYBY_01_LFE.WAV", 0, 476, 1, 250.0f, 2000.0f, 2000.0f},
    {"JET_FLYBY_02_LFE.WAV", 0, 477, 1, 250.0f, 2000.0f, 2000.0f},
    {"PRESENCE_URBAN.WAV", 0, 479, 1, 1.0f, 2000.0f, 2000.0f},
    {"PRESENCE_RURAL.WAV", 0, 478, 1, 1.0f, 2000.0f, 2000.0f},
    {"TAG_RAIN_CERAMIC.WAV", 0, 62, 1, 1.0f, 2000.0f, 2000.0f},
    {"TAG_RAIN_METAL.WAV", 0, 63, 1, 1.0f, 2000.0f, 2000.0f},
    {"TAG_RAIN_WOOD.WAV", 0, 65, 1, 1.0f, 2000.0f, 2000.0f},
    {"TAG_RAIN_STONE.WAV", 0, 64, 1, 1.0f, 2000.0f, 2000.0f},
    {"TIRE_BLOWOUT.WAV", 0, 498, 1, 2.0f, 2000.0f, 2000.0f},
    {"VEHICLE_ABRAMS_ENGINE.WAV", 0, 506, 1, 8.0f, 2000.0f, 160.0f},
    {"VEHICLE_ABRAMS_MOVE_CONCRETE.WAV", 0, 507, 1, 8.0f, 2000.0f, 160.0f},
    {"VEHICLE_ABRAMS_MOVE_GRAVEL.WAV", 0, 508, 1, 8.0f, 2000.0f, 160.0f},
    {"VEHICLE_APC_MOVE_GRAVEL.WAV", 0, 509, 1, 8.0f, 2000.0f, 160.0f},
    {"VEHICLE_BMP_ENGINE.WAV", 0, 510, 1, 8.0f, 2000.0f, 160.0f},
    {"VEHICLE_BMP_MOVE_GRAVEL.WAV", 0, 511, 1, 8.0f, 2000.0f, 160.0f},
    {"VEHICLE_BRADLEY_ENGINE.WAV", 0, 512, 1, 6.0f, 2000.0f, 160.0f},
    {"VEHICLE_DIESEL_TRUCK1_ENGINE.WAV", 0, 513, 1, 5.0f, 2000.0f, 160.0f},
    {"VEHICLE_DIESEL_TRUCK2__ENGINE2.WAV", 0, 514, 1, 5.0f, 2000.0f, 160.0f},
    {"VEHICLE_FIRE_20MM_BRADLEY.WAV", 0, 515, 1, 15.0f, 200.0f, 400.0f},
    {"VEHICLE_FIRE_CANNON_ABRAMS.WAV", 0, 516, 1, 15.0f, 200.0f, 400.0f},
    {"VEHICLE_FIRE_CANNON_T72_TANK.WAV", 0, 517, 1, 15.0f, 200.0f, 400.0f},
    {"VEHICLE_HUMVEE_ENGINE.WAV", 0, 518, 1, 6.0f, 2000.0f, 160.0f},
    {"VEHICLE_HUMVEE_MOVE_CONCRETE.WAV", 0, 519, 1, 8.0f, 2000.0f, 160.0f},
    {"VEHICLE_HUMVEE_MOVE_GRAVEL.WAV", 0, 520, 1, 8.0f, 2000.0f, 160.0f},
    {"VEHICLE_T72_TANK_MOVE_CONCRETE.WAV", 0, 522, 1, 8.0f, 2000.0f, 1.0f},
    {"VEHICLE_T72_TANK_MOVE_GRAVEL.WAV", 0, 523, 1, 8.0f, 2000.0f, 160.0f},
    {"VEHICLE_T72_TANK_ENGINE.WAV", 0, 521, 1, 6.0f, 2000.0f, 160.0f},
    {"W_CSHELLS.WAV", 0, 524, 1, 2.0f, 2000.0f, 15.0f},
    {"W_HMSHELLS.WAV", 0, 525, 1, 2.0f, 2000.0f, 15.0f},
    {"W_LMSHELLS.WAV", 0, 526, 1, 2.0f, 2000.0f, 15.0f},
    {"W_WSHELLS.WAV", 0, 527, 1, 2.0f, 2000.0f, 15.0f},
    {"A_CRICKETS_SWAMP_01.WAV", 0, 666, 1, 4.0f, 2000.0f, 200.0f},
    {"A_TRAIN_DIESEL_HORN.WAV", 0, 674, 1, 10.0f, 2000.0f, 800.0f},
    {"A_WATER_DITCH.WAV", 0, 675, 1, 1.5f, 2000.0f, 40.0f},
    {"A_WATER_LAP_BOAT.WAV", 0, 676, 1, 1.5f, 2000.0f, 40.0f},
    {"A_WATER_LAP_SHORE.WAV", 0, 677, 1, 2.5f, 2000.0f, 80.0f},
    {"A_WATER_SLOW.WAV", 0, 678, 1, 1.5f, 2000.0f, 40.0f},
    {"JET_FLYBY_01.WAV", 0, 686, 1, 250.0f, 2000.0f, 2000.0f},
    {"JET_FLYBY_02.WAV", 0, 687, 1, 250.0f, 2000.0f, 2000.0f},
};

// Names with an id and nothing else: the mission sounds' special kinds.
struct ExtraName {
    // Must be written in upper case: these names are inserted as they stand, while FindSoundID
    // raises the name it looks for.
    const char* name;
    std::int32_t id;
};
constexpr ExtraName kExtraNames[] = {
    {"TAG_MULTITRACK_GROANING_METAL.WAV", 58},
    {"TAG_PERIODIC_COMBAT.WAV", 59},
    {"TAG_LIGHT_THUNDER.WAV", 60},
    {"TAG_MEDIUM_THUNDER.WAV", 61},
};

}  // namespace

// Both arrays start with every pointer null, which the lookups read as an id without a row. The
// maps are members and are built before this body runs, so AddSound can fill them here.
SoundCatalogue::SoundCatalogue()
    : mRows(new std::unique_ptr<SoundDistances>[kSoundCount]),
      mStreamedRows(new std::unique_ptr<SoundDistances>[kStreamedCount]) {
    // snprintf cuts a name that does not fit in 63 characters, and a cut name would no longer be
    // found by its file name, so a longer entry needs a larger buffer.
    char name[64];
    for (const Series& series : kSeries) {
        for (std::int32_t i = 0; i < series.count; ++i) {
            if (series.first == 0) {
                std::snprintf(name, sizeof(name), "%s", series.format);
            } else {
                std::snprintf(name, sizeof(name), series.format, series.first + i);
            }
            AddSound(KQString(name), series.id + i, series.minDistance, series.maxDistance, series.range, false);
        }
    }
    // These go past AddSound, so ids 58 to 61 get no row and no entry in mIdNames: FindSoundID
    // knows their names, but GetSoundName answers null for them.
    for (const ExtraName& extra : kExtraNames) mExtraNames.Insert(KQString(extra.name), extra.id);
}

SoundCatalogue::~SoundCatalogue() {
    // Deleting an array of unique_ptr also frees each record, so pointers handed out by
    // FindSoundDistances end with the catalogue.
    delete[] mRows;
    delete[] mStreamedRows;
}

void SoundCatalogue::AddSound(const KQString& name, std::int32_t id, float minDistance, float maxDistance, float range,
                              bool flag) {
    // The bound keeps both table indexes below valid, since the streamed ids 666 to 749 lie inside
    // it.
    if (id < 0 || id >= kSoundCount) {
        KQASSERT(false);
        return;
    }
    auto record = std::unique_ptr<SoundDistances>(new (std::nothrow) SoundDistances{
        minDistance, maxDistance, range, static_cast<std::uint8_t>(flag ? 1 : 0)});
    if (!record) {
        KQASSERT(false);
        return;
    }
    KQString upper = name;
    upper.ToUpper();
    KQMap<KQString, std::int32_t>& names = IsStreamed(id) ? mStreamedNames : mNames;
    // The streamed table starts at id 666, so id 674 lands in entry 8. Adding an id again frees
    // its former record, and a pointer to that record must not be used afterwards.
    if (IsStreamed(id)) {
        mStreamedRows[id - kFirstStreamedID] = std::move(record);
    } else {
        mRows[id] = std::move(record);
    }
    std::int32_t existing = -1;
    // The two directions treat repeats differently: a name keeps the first id it was given, while
    // an id takes the last name added for it.
    if (!names.Lookup(upper, existing)) names.Insert(upper, id);
    mIdNames.Remove(id);
    mIdNames.Insert(id, upper);
}

std::int32_t SoundCatalogue::FindSoundID(const char* name) const {
    if (!name) return -1;
    KQString upper(name);
    upper.ToUpper();
    // The maps are asked in this order, so a name present in two of them answers with its plain id
    // before a streamed or an extra one.
    for (const KQMap<KQString, std::int32_t>* names : {&mNames, &mStreamedNames, &mExtraNames}) {
        std::int32_t id = -1;
        if (names->Lookup(upper, id)) return id;
    }
    KQChannelLine(0, "***CANNOT FIND SOUND: ", name);
    return -1;
}

const char* SoundCatalogue::GetSoundName(std::int32_t id) const {
    static char sName[128];
    if (id < 0 || id >= kSoundCount) return nullptr;
    KQString name;
    if (!mIdNames.Lookup(id, name)) return nullptr;
    // The looked-up string ends with this call, so its text is copied into the static buffer; a
    // name beyond 127 characters is cut.
    std::snprintf(sName, sizeof(sName), "%s", name.CStr());
    return sName;
}

// The id is not checked here; FindSoundDistances has already bounded it.
const SoundDistances& SoundCatalogue::Row(std::int32_t id) const {
    const std::unique_ptr<SoundDistances>& row = mRows[id];
    return row ? *row : mDefault;
}

// Valid only for ids 666 to 749, which the streamed ranges in FindSoundDistances keep to. Unlike
// Row, it reports an id without data before falling back to the default.
const SoundDistances& SoundCatalogue::StreamedRow(std::int32_t id) const {
    const std::unique_ptr<SoundDistances>& row = mStreamedRows[id - kFirstStreamedID];
    if (row) return *row;
    KQChannelLine(0, "^^^APPEFFECTS: NO DATA FOR WAVEBANKID:  ", id);
    return mDefault;
}

// The lists hold weapons together with their companions: 593 goes with 665, and 555 with 629. They
// follow the numbering of CompanionID in AppAudioEffectsData.cpp, so a gun that changes category
// needs both of its ids moved.
const SoundDistances* SoundCatalogue::GunDistances(std::int32_t id) const {
    switch (id) {
        case 530: case 531: case 593: case 604: case 605: case 665: return &mHeavy;
        case 555: case 561: case 568: case 583: case 585: case 629: case 635: case 642: case 657: return &mQuiet;
        default: return &mGun;
    }
}

const SoundDistances* SoundCatalogue::FindSoundDistances(std::int32_t id) const {
    // Only -1 means no sound and gives null. Any other id outside the tables, the menu stream's
    // 2977 among them, gets the default record.
    if (id == -1) return nullptr;
    if (id < 0 || id >= kSoundCount) return &mDefault;
    // The id categories in id order: the first range that holds the id decides.
    struct Rule {
        std::int32_t last;
        const SoundDistances* record;  // null: the id's row
        int kind;                      // 0 record or row, 1 streamed row, 2 gun
    };
    // Each rule starts just after the one before it ends, so the rows must stay in ascending
    // order. Id 604 passes over 603 and stops at 665, a gun range, which gives mHeavy; id 600
    // stops at 603 and, having no row, gets the default. The array is built on each call because
    // it holds addresses of this object's members.
    const Rule rules[] = {
        {65, &mDefault, 0},   {92, &mFar, 0},      {101, nullptr, 0},    {107, &mDefault, 0},
        {126, nullptr, 0},    {138, &mTag, 0},     {169, &mSmall, 0},    {192, &mWhiz, 0},
        {202, &mCrack, 0},    {205, &mBody, 0},    {211, nullptr, 0},    {324, &mImpact, 0},
        {348, &mRicochet, 0}, {355, &mWhiz, 0},    {375, &mDefault, 0},  {381, &mBoom, 0},
        {415, &mBigBoom, 0},  {421, nullptr, 0},   {453, &mDefault, 0},  {456, nullptr, 0},
        {475, &mBody, 0},     {479, nullptr, 0},   {482, &mNear, 0},     {497, &mBlast, 0},
        {527, nullptr, 0},    {529, &mBlast, 0},   {593, nullptr, 2},    {603, nullptr, 0},
        {665, nullptr, 2},    {666, nullptr, 1},   {673, &mAmbient, 0},  {687, nullptr, 1},
        {695, &mFar, 0},      {722, &mVast, 0},    {749, nullptr, 1},    {kSoundCount - 1, nullptr, 0},
    };
    for (const Rule& rule : rules) {
        if (id > rule.last) continue;
        // The kind is tested before the record, because streamed and gun rules have a null record
        // too and would otherwise be read from the plain rows.
        if (rule.kind == 1) return &StreamedRow(id);
        if (rule.kind == 2) return GunDistances(id);
        return rule.record ? rule.record : &Row(id);
    }
    return &mDefault;
}
