// The awareness manager's images, its per-frame passes of sight, team-mates and sound expiry,
// and the sound entries the simulation and the sound propagation feed in.
#include "world/awareness/AwarenessMgr.h"

#include <algorithm>
#include <cmath>

#include "core/containers/KQMemoryPool.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "world/awareness/IAwarenessUnit.h"
#include "world/awareness/IAwarenessWorld.h"

namespace {

// The entries of every image, from one pool of fixed blocks.
KQMemoryPool<AwarenessEntry>& EntryPool() {
    // Being a function-local static, the pool is constructed at the first call, so no other static
    // object can reach it before it exists.
    static KQMemoryPool<AwarenessEntry> pool(KQMemoryPool<AwarenessEntry>::BuildOnFirstUse{}, 5, 372, 5, "Awareness");
    return pool;
}


// Noise ranges of a soldier by movement, the prone factors, and the hearing factor by alert level.
constexpr float kNoiseStill = 4.0f;
constexpr float kNoiseSlow = 8.0f;
constexpr float kNoiseNormal = 12.0f;
constexpr float kNoiseFast = 20.0f;
// A prone soldier who moves is heard farther than an upright one, a still one less far: fast
// movement gives 20 * 1.4 = 28, lying still gives 4 * 0.5 = 2.
constexpr float kProneMovingFactor = 1.4f;
constexpr float kProneStillFactor = 0.5f;
// Indexed by the listener's alert level, 0 to 4; CanHear uses 1.0 for a level outside the table.
constexpr float kHearingFactors[5] = {0.5f, 0.9f, 1.0f, 1.1f, 1.2f};
// Twice the navigation mesh's probe radius comes off the horizontal distance.
constexpr float kProbeRadius = 0.35f;
// Floor for the horizontal distance once 0.7 has been taken off it: units 0.6 apart would
// otherwise come out at -0.1, and squaring would hide the sign.
constexpr float kMinHorizontal = 0.5f;

// An object's game-object id as the key of its entries (sound entries take negative keys).
std::int32_t KeyOf(const IAwarenessUnit* unit) { return static_cast<std::int32_t>(unit->GetGameObjectID()); }

}  // namespace

AwarenessMgr* AwarenessMgr::sActive = nullptr;

// Null when the pool gives no block, which callers must test for. A block may hold an earlier
// entry's data, so it is reset here: no links, level 0, and level 0 matters because Set can only
// raise the level.
AwarenessEntry* AwarenessMgr::NewPoolEntry() {
    AwarenessEntry* entry = EntryPool().Allocate();
    if (entry) entry->MakeFresh();
    return entry;
}

// The old active manager is saved in the initialiser, before the body overwrites sActive. As the
// destructor puts that pointer back, nested managers have to be destroyed in the reverse order of
// their creation.
AwarenessMgr::AwarenessMgr() : mPreviousActive(sActive) {
    mSoundPropagation.SetOwner(this);
    sActive = this;
}

AwarenessMgr::~AwarenessMgr() {
    Reset();
    UnregisterMessageHandlers();
    // A manager made for a while beside the simulation's (the check of a saved game's
    // awareness) hands the part back to the one that had it.
    if (sActive == this) sActive = mPreviousActive;
}

void AwarenessMgr::SetWorld(IAwarenessWorld* world) {
    mWorld = world;
    mSoundPropagation.SetWorld(world);
}

// Without a world the clock stands at 0, so entries made then carry time 0.
float AwarenessMgr::Now() const { return mWorld ? mWorld->GetTime() : 0.0f; }

void AwarenessMgr::Start() {
    RegisterMessageHandlers();
    mSoundPropagation.Reset();
    // One period below zero makes the first Update run a sight pass even at clock 0, since 0 -
    // (-kSightPeriod) reaches the period. The team-mate time starts at 0 instead, so at clock 0
    // that pass still waits a full period.
    mLastSightTime = -kSightPeriod;
    mLastTeammateTime = 0.0f;
    mTeammateCursor = nullptr;
}

// Brings the manager back to the state before its first running Update. Clearing mInited makes the
// next one number the units again, and InitializeBrains asserts that no images are left by then,
// so the images have to go in the same step.
void AwarenessMgr::Reset() {
    ++mResetCount;
    ForgetNotices();
    ReleaseImages();
    mSoundPropagation.Reset();
    mInited = false;
    mLastSightTime = -kSightPeriod;
    mLastTeammateTime = 0.0f;
    mSightPassReversed = false;
    mLookPointCycle = 0;
    mTeammateCursor = nullptr;
}

void AwarenessMgr::ReleaseImage(AwarenessImage* image) {
    if (!image) return;
    // Whatever creates an entry puts it on the kALTAll list, while the other three lists link the
    // same entries again. Walking this one list therefore frees each entry once; freeing through a
    // second list would free blocks twice. The next link is read before Free, as the block is gone
    // afterwards. The image object itself survives, emptied.
    AwarenessEntry* e = image->mHeads[kALTAll];
    while (e) {
        AwarenessEntry* next = e->GetNext(kALTAll);
        EntryPool().Free(e);
        e = next;
    }
    *image = AwarenessImage();
}

void AwarenessMgr::ReleaseImages() {
    for (std::uint32_t i = 0; i < mImages.Size(); ++i) {
        ReleaseImage(mImages[i]);
        delete mImages[i];
    }
    mImages.Clear();
    // Units still hold their old index after this; with the size at 0, GetImage answers null for
    // it instead of reaching into the cleared array.
    mBrainArraySize = 0;
}

void AwarenessMgr::Update() {
    ++mUpdateCount;
    // Stands before the running test, so it also happens in frames where the action is halted or
    // there is no world.
    ForgetNotices();
    if (!mWorld || !mWorld->IsActionRunning()) return;
    mSoundPropagation.Update();
    EnsureInitialized();
    const float now = Now();
    // A pass time ahead of the clock (a saved game's, read into a clock that does not have it)
    // gives a pass at once rather than none until the clock comes to it.
    if (now - mLastSightTime >= kSightPeriod || now < mLastSightTime) {
        // The look point moves on only before a forward pass, so the backward pass that follows
        // tests the same point. One forward and one backward pass together cover both directions
        // of a pair, and going through all six points takes twelve sight passes.
        if (!mSightPassReversed) ++mLookPointCycle;
        // The look points must be set before UpdateSight: the grid's cell width and the sight
        // tests both read them.
        UpdateLookPoints();
        mLastSightTime = now;
        UpdateSight();
        mSightPassReversed = !mSightPassReversed;
    }
    if (now - mLastTeammateTime >= kTeammatePeriod || now < mLastTeammateTime) {
        mLastTeammateTime = now;
        UpdateTeammates();
    }
    ExpireSounds();
}

void AwarenessMgr::EnsureInitialized() {
    if (mInited) return;
    InitializeBrains();
    mInited = true;
}

// Humans and vehicles are numbered 0, 1, 2 in list order, then as many images are made, so a
// unit's index is the position of its image. A human, a projectile and a vehicle give 0, no number
// and 1, with two images. Sensors get theirs through OnSensorCreated.
void AwarenessMgr::InitializeBrains() {
    KQASSERT(!mBrainArraySize);
    std::int32_t count = 0;
    if (mWorld) {
        for (IAwarenessUnit* u = mWorld->GetFirstAwarenessUnit(); u; u = u->GetNextAwarenessUnit()) {
            if (u->IsSimHuman() || u->IsSimVehicle()) u->SetAwarenessIndex(count++);
        }
    }
    for (std::int32_t i = 0; i < count; ++i) AddBrain();
}

std::int32_t AwarenessMgr::AddBrain() {
    mImages.Add(new AwarenessImage());
    mBrainArraySize = static_cast<std::int32_t>(mImages.Size());
    return mBrainArraySize - 1;
}

// Null for a negative index or one past the images. Much of the class relies on this to pass over
// objects that were given no image.
AwarenessImage* AwarenessMgr::GetImage(std::int32_t index) const {
    if (index < 0 || index >= mBrainArraySize) return nullptr;
    return mImages[static_cast<std::uint32_t>(index)];
}

AwarenessImage* AwarenessMgr::GetImage(const IAwarenessUnit* unit) const {
    return unit ? GetImage(unit->GetAwarenessIndex()) : nullptr;
}

AwarenessEntry* AwarenessMgr::GetFirst(const IAwarenessUnit* unit, std::int32_t list) const {
    AwarenessImage* im = GetImage(unit);
    if (!KQVERIFY(im) || list < 0 || list >= kALTCount) return nullptr;
    return im->mHeads[list];
}

AwarenessEntry* AwarenessMgr::FindEntry(const IAwarenessUnit* observer, std::int32_t key) const {
    KQASSERT(mInited);
    AwarenessImage* im = GetImage(observer);
    return im ? im->Find(kALTAll, key) : nullptr;
}

std::int32_t AwarenessMgr::GetTargetKind(const IAwarenessUnit* unit) {
    if (!KQVERIFY(unit)) return kAwareKind_Other;
    if (unit->IsSimHuman()) return kAwareKind_Soldier;
    if (unit->IsSimVehicle()) return kAwareKind_Vehicle;
    if (unit->IsSimProjectile()) return kAwareKind_Projectile;
    if (unit->IsSimExplosive()) return unit->IsSensor() ? kAwareKind_Sensor : kAwareKind_Explosive;
    return kAwareKind_Other;
}

// A projectile is on nobody's side, even its own company's, so the sight pass tests it as an enemy
// and its entry is marked hostile.
bool AwarenessMgr::IsSameSide(const IAwarenessUnit* a, const IAwarenessUnit* b) {
    return a->GetCompanyID() == b->GetCompanyID() && !a->IsSimProjectile() && !b->IsSimProjectile();
}

// A human's look point goes round six bones with the cycle (cycle 7 gives bone 7 % 6 = 1), so a
// partly covered soldier is tried at different points over successive passes. Other units use
// their view position.
void AwarenessMgr::UpdateLookPoints() {
    for (IAwarenessUnit* u = mWorld->GetFirstAwarenessUnit(); u; u = u->GetNextAwarenessUnit()) {
        if (u->IsSimHuman())
            u->SetLookPoint(u->GetAwarenessBonePosition(kLookPointBones[mLookPointCycle % AwarenessEntry::kLookPointCount]));
        else
            u->SetLookPoint(u->GetViewPosition());
    }
}

// The units of this pass in list order, each with its grid cell. A cell is as wide as the
// farthest any unit sees, notices or hears, plus what separates the points a test measures
// from (eye and look point) from the units' places; a pair farther apart than a cell's width
// (as all pairs beyond each other's neighbouring cells are) can only lose sight of each
// other, which needs no test of the pair.
void AwarenessMgr::BuildSightGrid() {
    mSightUnits.clear();
    float offset = 0.0f;
    for (IAwarenessUnit* u = mWorld->GetFirstAwarenessUnit(); u; u = u->GetNextAwarenessUnit()) {
        const KQVector3 at = u->GetWorldPosition();
        const KQVector3 eye = u->GetViewPosition() - at;
        const KQVector3 look = u->GetLookPoint() - at;
        const float reach = std::fmax(std::sqrt(eye.x * eye.x + eye.y * eye.y), std::sqrt(look.x * look.x + look.y * look.y));
        // A place or a point that is not a number is every unit's neighbour, as it would be tested.
        const bool wild = !std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(reach);
        // Wild units are left out of the offset: a single infinite reach would make the cell
        // infinite and put all units into one.
        if (!wild) offset = std::fmax(offset, reach);
        mSightUnits.push_back({u, at.x, at.y, 0, 0, wild, u->GetCompanyID(), u->IsSimExplosive(), u->IsSimProjectile()});
    }
    const float range = std::fmax(std::fmax(mWorld->GetSpottingDistance(false), mWorld->GetSpottingDistance(true)),
                                  std::fmax(kNoticeRange, kProjectileNoticeRadius));
    // With a range of 100 and an offset of 2 the cell is 105. Two places farther apart than that
    // have eye and look point more than 101 apart, and CheckSight, which takes 0.7 off the
    // horizontal distance, still gets over 100. The added 1 must stay above that 0.7, or pairs
    // barely in range would be skipped.
    const float cell = range + 2.0f * offset + 1.0f;
    constexpr float kMaxCell = 1.0e6f;  // cells past a million each way hold every unit in one
    // Written as a negation so that a cell width that is not a number also counts as one cell. The
    // reach of -1 then tells WithinSightReach to accept every pair, and all units stay in cell 0,
    // 0.
    const bool oneCell = !(cell > 0.0f) || !std::isfinite(cell);
    mSightReachSq = oneCell ? -1.0f : cell * cell;
    mSightCells.clear();
    mSightWild.clear();
    mSightKeys.clear();
    for (std::uint32_t i = 0; i < mSightUnits.size(); ++i) {
        SightUnit& s = mSightUnits[i];
        if (!oneCell && !s.wild) {
            // The clamp comes before the cast because converting a float outside the integer's
            // range is undefined behaviour.
            s.cx = static_cast<std::int32_t>(std::fmax(-kMaxCell, std::fmin(kMaxCell, std::floor(s.x / cell))));
            s.cy = static_cast<std::int32_t>(std::fmax(-kMaxCell, std::fmin(kMaxCell, std::floor(s.y / cell))));
        }
        if (s.wild) mSightWild.push_back(i);
        else mSightCells.push_back(i);
        mSightKeys.push_back({KeyOf(s.unit), i});
    }
    // Sorted by key, then list index, so that LoseFarSight can go from an entry's key to its units
    // by binary search.
    std::sort(mSightKeys.begin(), mSightKeys.end());
    mSightCellKeys.clear();
    mSightColumns.clear();
    if (mSightCells.empty()) return;
    // When the units span few cells for their number, the cells are laid out whole, column by
    // column, and sorted by counting; otherwise the units are sorted by cell and found by
    // search. Either way the units stand by column, then row, then list order.
    std::int64_t minX = mSightUnits[mSightCells[0]].cx, maxX = minX;
    std::int64_t minY = mSightUnits[mSightCells[0]].cy, maxY = minY;
    for (std::uint32_t i : mSightCells) {
        minX = std::min<std::int64_t>(minX, mSightUnits[i].cx);
        maxX = std::max<std::int64_t>(maxX, mSightUnits[i].cx);
        minY = std::min<std::int64_t>(minY, mSightUnits[i].cy);
        maxY = std::max<std::int64_t>(maxY, mSightUnits[i].cy);
    }
    const std::int64_t across = maxX - minX + 1, down = maxY - minY + 1;
    // Ten units allow 4 * 10 + 64 = 104 cells: a span of 10 by 10 is laid out whole, one of 11 by
    // 10 is sorted instead. The product needs 64 bits, as each side can reach about two million
    // cells.
    if (across * down <= 4 * static_cast<std::int64_t>(mSightCells.size()) + 64) {
        mSightColumnsMinX = minX;
        mSightColumnsMinY = minY;
        mSightColumnsAcross = across;
        mSightColumnsDown = down;
        mSightColumns.assign(static_cast<std::size_t>(across * down + 1), 0);
        const auto slot = [&](const SightUnit& u) {
            return static_cast<std::size_t>((u.cx - minX) * down + (u.cy - minY));
        };
        // Each count goes one slot ahead of its cell, so the running sums turn slot c into the
        // start of cell c and slot c + 1 into its end. Counts of 2, 0 and 3 are stored as 0, 2, 0,
        // 3 and become 0, 2, 2, 5: cell 1 is empty and cell 2 holds places 2 to 4. The extra slot
        // at the end closes the last cell.
        for (std::uint32_t i : mSightCells) ++mSightColumns[slot(mSightUnits[i]) + 1];
        for (std::size_t c = 1; c < mSightColumns.size(); ++c) mSightColumns[c] += mSightColumns[c - 1];
        // Each cell's next free place, then the units placed in list order.
        mSightPlaces.assign(mSightColumns.begin(), mSightColumns.end() - 1);
        mSightPlaced.resize(mSightCells.size());
        // mSightCells is still in list order here, so units sharing a cell keep that order. The
        // places are a copy because this loop advances them, while GatherSightNeighbours needs the
        // original starts.
        for (std::uint32_t i : mSightCells) mSightPlaced[mSightPlaces[slot(mSightUnits[i])]++] = i;
        mSightCells.swap(mSightPlaced);
        return;
    }
    std::sort(mSightCells.begin(), mSightCells.end(), [this](std::uint32_t a, std::uint32_t b) {
        const SightUnit& x = mSightUnits[a];
        const SightUnit& y = mSightUnits[b];
        if (x.cx != y.cx) return x.cx < y.cx;
        if (x.cy != y.cy) return x.cy < y.cy;
        // std::sort does not keep equal elements in order; comparing the indices last keeps the
        // units of a cell in list order.
        return a < b;
    });
    // Runs parallel to mSightCells, one key per unit. The binary search needs these keys
    // ascending, so SightCellKey has to grow by column first and row second, as the sort above
    // does.
    for (std::uint32_t i : mSightCells) mSightCellKeys.push_back(SightCellKey(mSightUnits[i].cx, mSightUnits[i].cy));
}

// Has to agree with GatherSightNeighbours: the pairs accepted here are left to the tests of
// UpdateSight, the rest to LoseFarSight. If the two differed, a pair could be missed by both, and
// an old sighting would stay on the seen list.
bool AwarenessMgr::AreSightNeighbours(std::uint32_t a, std::uint32_t b) const {
    const SightUnit& x = mSightUnits[a];
    const SightUnit& y = mSightUnits[b];
    if (x.wild || y.wild) return true;
    const std::int64_t dx = static_cast<std::int64_t>(x.cx) - y.cx;
    const std::int64_t dy = static_cast<std::int64_t>(x.cy) - y.cy;
    return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 && WithinSightReach(x, y);
}

bool AwarenessMgr::WithinSightReach(const SightUnit& a, const SightUnit& b) const {
    if (mSightReachSq < 0.0f) return true;
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy <= mSightReachSq;
}

// CheckSight returns at once for two units of one side when friends is false, so such pairs need
// no visit. Sensors are excepted because they measure whoever is near, and projectiles because
// they count as nobody's side and also go through CheckProjectile.
bool AwarenessMgr::IsIdleSightPair(std::uint32_t observer, std::uint32_t target) const {
    const SightUnit& o = mSightUnits[observer];
    const SightUnit& t = mSightUnits[target];
    return !o.explosive && !o.projectile && !t.projectile && o.company == t.company;
}

// The units after `first` in list order that are neighbours of unit `of`, in list order,
// leaving out those whose pair with it the pass would not test.
void AwarenessMgr::GatherSightNeighbours(std::uint32_t of, std::uint32_t first) {
    mSightNear.clear();
    const SightUnit& s = mSightUnits[of];
    // Unit `of` is the observer in a forward pass and the target in a backward one, hence the
    // swapped arguments.
    const auto tested = [&](std::uint32_t i) {
        return !(mSightPassReversed ? IsIdleSightPair(i, of) : IsIdleSightPair(of, i));
    };
    if (s.wild) {
        for (std::uint32_t i = first; i < mSightUnits.size(); ++i) {
            if (tested(i)) mSightNear.push_back(i);
        }
        return;
    }
    // The three cells of a neighbouring column lie side by side in the cells' order.
    if (!mSightColumns.empty()) {
        const std::int64_t x0 = std::max<std::int64_t>(s.cx - 1LL, mSightColumnsMinX);
        const std::int64_t x1 = std::min<std::int64_t>(s.cx + 1LL, mSightColumnsMinX + mSightColumnsAcross - 1);
        const std::int64_t y0 = std::max<std::int64_t>(s.cy - 1LL, mSightColumnsMinY) - mSightColumnsMinY;
        const std::int64_t y1 = std::min<std::int64_t>(s.cy + 1LL, mSightColumnsMinY + mSightColumnsDown - 1) -
                                mSightColumnsMinY;
        for (std::int64_t cx = x0; cx <= x1; ++cx) {
            const std::int64_t column = (cx - mSightColumnsMinX) * mSightColumnsDown;
            // Cells of one column are consecutive, so a single run from the start of row y0 to the
            // start of the slot after y1 covers up to three cells. For y1 in the bottom row that
            // slot is the next column's first, or the closing one.
            const std::uint32_t end = mSightColumns[static_cast<std::size_t>(column + y1 + 1)];
            for (std::uint32_t k = mSightColumns[static_cast<std::size_t>(column + y0)]; k < end; ++k) {
                const std::uint32_t i = mSightCells[k];
                if (i >= first && WithinSightReach(s, mSightUnits[i]) && tested(i)) mSightNear.push_back(i);
            }
        }
    }
    for (std::int64_t cx = static_cast<std::int64_t>(s.cx) - 1;
         mSightColumns.empty() && cx <= static_cast<std::int64_t>(s.cx) + 1; ++cx) {
        const std::int64_t last = SightCellKey(cx, static_cast<std::int64_t>(s.cy) + 1);
        // The search finds the first unit at or after the lowest of the three rows, and the walk
        // stops once past the highest. The loop's condition on mSightColumns keeps it from running
        // when the cells were laid out whole, as mSightCellKeys is empty then.
        auto at = std::lower_bound(mSightCellKeys.begin(), mSightCellKeys.end(),
                                   SightCellKey(cx, static_cast<std::int64_t>(s.cy) - 1));
        for (; at != mSightCellKeys.end() && *at <= last; ++at) {
            const std::uint32_t i = mSightCells[static_cast<std::size_t>(at - mSightCellKeys.begin())];
            if (i >= first && WithinSightReach(s, mSightUnits[i]) && tested(i)) mSightNear.push_back(i);
        }
    }
    for (std::uint32_t i : mSightWild) {
        if (i >= first && tested(i)) mSightNear.push_back(i);
    }
    // The units were collected cell by cell, with the wild ones last. Sorting the indices restores
    // list order, which decides the order in which new entries are pushed onto an observer's
    // lists.
    std::sort(mSightNear.begin(), mSightNear.end());
}

// Projectiles and explosives count as targets without being active; other units must be active
// too.
bool AwarenessMgr::IsSightTarget(const IAwarenessUnit* t) {
    return !t->IsOutOfAction() && t->IsDetectable() && (t->IsActive() || t->IsSimProjectile() || t->IsSimExplosive());
}

// What the tests of the pairs too far apart would do: every observer that knows of such a
// target, in this pass's direction, loses sight of it. The entries are an observer's own, so
// the order in which pairs lose sight changes nothing.
void AwarenessMgr::LoseFarSight() {
    for (std::uint32_t oi = 0; oi < mSightUnits.size(); ++oi) {
        IAwarenessUnit* o = mSightUnits[oi].unit;
        AwarenessImage* image = GetImage(o);
        if (!image) continue;
        // These conditions repeat those under which UpdateSight lets a unit observe in each
        // direction. They must change together, or far pairs would follow other rules than near
        // ones.
        const bool observes = !mSightPassReversed ? (o->IsSimExplosive() || o->IsAware()) && !o->IsOutOfAction()
                                                  : o->IsSimExplosive() || (o->IsActive() && !o->IsOutOfAction());
        if (!observes) continue;
        mSightFar.clear();
        for (AwarenessEntry* e = image->mHeads[kALTAll]; e; e = e->GetNext(kALTAll)) {
            if (e->GetState() <= kAwareState_Remembered) continue;
            // Zero is the lowest list index, so the search lands on the first unit with this key.
            const std::pair<std::int32_t, std::uint32_t> key(e->GetKey(), 0);
            for (auto at = std::lower_bound(mSightKeys.begin(), mSightKeys.end(), key);
                 at != mSightKeys.end() && at->first == key.first; ++at) {
                const std::uint32_t ti = at->second;
                // Forward, an observer tests the units after it; backward, those before it.
                if (ti == oi || (ti > oi) == mSightPassReversed || AreSightNeighbours(oi, ti)) continue;
                IAwarenessUnit* t = mSightUnits[ti].unit;
                // Backward, a target that is not one is not tested at all; forward, only by
                // the observers that are not sensors. A sensor loses whatever is out of its
                // range, an observer only his enemies.
                if (mSightPassReversed && !IsSightTarget(t)) continue;
                if (o->IsSimExplosive() || ((mSightPassReversed || IsSightTarget(t)) && !IsSameSide(o, t)))
                    mSightFar.push_back(t);
            }
        }
        for (IAwarenessUnit* t : mSightFar) LoseSight(o, t);
    }
}

// The grid must be built first, as the other two steps read it. Each pair is met once per pass,
// the earlier unit observing in a forward pass and the later one in a backward pass: for a list of
// A then B, A looks at B first and B at A one sight period later.
void AwarenessMgr::UpdateSight() {
    BuildSightGrid();
    LoseFarSight();
    for (std::uint32_t i = 0; i < mSightUnits.size(); ++i) {
        IAwarenessUnit* outer = mSightUnits[i].unit;
        if (!mSightPassReversed) {
            IAwarenessUnit* o = outer;
            if (!(o->IsSimExplosive() || o->IsAware()) || o->IsOutOfAction()) continue;
            GatherSightNeighbours(i, i + 1);
            for (std::uint32_t j : mSightNear) {
                IAwarenessUnit* t = mSightUnits[j].unit;
                if (o->IsSimExplosive()) {
                    CheckSensor(o, t);
                } else if (IsSightTarget(t)) {
                    CheckSight(o, t, false, true);
                }
                // Stands outside the target test, so a projectile that is no sight target still
                // gets its own check.
                if (t->IsSimProjectile()) CheckProjectile(o, t);
            }
        } else {
            IAwarenessUnit* t = outer;
            if (!IsSightTarget(t)) continue;
            GatherSightNeighbours(i, i + 1);
            for (std::uint32_t j : mSightNear) {
                IAwarenessUnit* o = mSightUnits[j].unit;
                if (o->IsSimExplosive()) {
                    CheckSensor(o, t);
                } else if (o->IsActive() && !o->IsOutOfAction()) {
                    CheckSight(o, t, false, true);
                }
                // The roles are swapped here: the outer unit, a target in this pass, is the one
                // who may notice the projectile.
                if (o->IsSimProjectile()) CheckProjectile(t, o);
            }
        }
    }
}

// A sensor goes by distance alone: no ray is cast, no side is asked for, and what is not strictly
// inside the notice range is lost.
void AwarenessMgr::CheckSensor(IAwarenessUnit* sensor, IAwarenessUnit* target) {
    if (!GetImage(sensor)) return;
    const KQVector3 d = target->GetLookPoint() - sensor->GetViewPosition();
    if (std::sqrt(d.LengthSquared()) < kNoticeRange) Notice(sensor, target);
    else LoseSight(sensor, target);
}

void AwarenessMgr::CheckProjectile(IAwarenessUnit* observer, IAwarenessUnit* projectile) {
    if (!observer->IsSimHuman() || !observer->IsPlayerAlly() || !projectile->HasCollided()) return;
    const KQVector3 d = projectile->GetLookPoint() - observer->GetViewPosition();
    if (d.LengthSquared() < kProjectileNoticeRadius * kProjectileNoticeRadius) CheckSight(observer, projectile, true, true);
}

void AwarenessMgr::CheckSight(IAwarenessUnit* o, IAwarenessUnit* t, bool friends, bool enemies) {
    if (!KQVERIFY(o) || !KQVERIFY(t)) return;
    // An object without an image (its number was refused) learns nothing and casts no ray.
    if (!GetImage(o)) return;
    const bool same = IsSameSide(o, t);
    // The sight pass asks for enemies only and the team-mate pass for friends only;
    // CheckProjectile asks for both.
    if ((same && !friends) || (!same && !enemies)) return;
    const KQVector3 eye = o->GetViewPosition();
    const KQVector3 lp = t->GetLookPoint();
    const KQVector3 d = lp - eye;
    const float dist3 = std::sqrt(d.LengthSquared());
    const float flatSq = d.x * d.x + d.y * d.y;
    const float flatLength = std::sqrt(flatSq);
    // Two distances are kept. dist3 runs straight from eye to look point and serves the enemy
    // range and the ray; dist serves hearing, the close range and a team-mate's range. For points
    // 10 apart on the ground and places 2 apart in height, h is 9.3 and dist about 9.5.
    float h = flatLength - 2.0f * kProbeRadius;
    if (h < kMinHorizontal) h = kMinHorizontal;
    const float dz = t->GetWorldPosition().z - o->GetWorldPosition().z;
    const float dist = std::sqrt(h * h + dz * dz);

    // Not in sight: noticed by noise within the notice range, else lost.
    auto hearOrLose = [&]() {
        if (dist < kNoticeRange && CanHear(o, t, dist)) Notice(o, t);
        else LoseSight(o, t);
    };

    KQVector3 flat(d.x, d.y, 0.0f);
    // Almost straight above or below, within 0.01 on the ground, there is no usable horizontal
    // direction to divide out, so the view test is skipped and hearing alone decides.
    if (flatSq <= 0.0001f) {
        if (!same && CanHear(o, t, dist)) Notice(o, t);
        else LoseSight(o, t);
        return;
    }
    flat /= flatLength;

    const float spotting = mWorld->GetSpottingDistance(o->IsSimHuman() && o->IsUsingNightVision());
    // An enemy beyond the farthest the observer sees is out of sight whichever way he looks.
    if (!same && dist3 > spotting) {
        hearOrLose();
        return;
    }
    bool inRange = false;
    bool allySight = false;
    if (same) {
        float range = spotting;
        if (t->IsOutOfAction() && range > kDeadSightCap) range = kDeadSightCap;
        inRange = dist <= range;
    } else {
        KQVector3 look = o->GetAwarenessLookDirection();
        look.z = 0.0f;
        const float lookLength = std::sqrt(look.LengthSquared());
        if (lookLength > 0.0f) look /= lookLength;
        KQASSERT(std::fabs(1.0f - look.LengthSquared()) < 0.002f);  // a unit length within a thousandth
        allySight = o->IsPlayerAlly();
        float cosine = 1.0f;
        bool inView = true;
        // Within the close range, and for a vehicle at any distance, the direction of looking does
        // not matter: the cosine stays 1 and the target counts as in view.
        if (!(dist < kCloseRange || o->IsSimVehicle())) {
            cosine = flat.Dot(look);
            float fov = o->GetFieldOfViewCosine();
            if (allySight) {
                // A player's ally sees the whole half plane ahead of him, and the angle does not
                // shorten his range. A target exactly to the side keeps cosine 0, so its range
                // below comes out as 0.
                fov = 0.0f;
                if (cosine > 0.0f) cosine = 1.0f;
            }
            inView = cosine >= fov;
        }
        if (!inView) {
            hearOrLose();
            return;
        }
        float range = spotting;
        if (t->IsOutOfAction() && range > kDeadSightCap) range = kDeadSightCap;
        if (dist3 > range) {
            // The current target is held out to the full range, without the visibility, sight and
            // angle factors, so it is not dropped for being hard to see.
            inRange = false;
        } else if (t == o->GetCurrentTarget()) {
            inRange = true;
        } else {
            // With a range of 100, visibility 0.5, sight factor 1 and cosine 0.8, the target is
            // seen up to 40; at 50 it can still be noticed by noise.
            range = t->GetVisibilityFactor() * o->GetSightFactor() * cosine * range;
            inRange = range >= dist3;
        }
        if (!inRange) {
            hearOrLose();
            return;
        }
    }

    ++mSightRays;
    const bool blocked = dist3 > 0.0f &&
                         mWorld->CastAwarenessRay(eye, d / dist3, dist3, o, t->IsSimVehicle() ? t : nullptr, kSightMask);
    if (blocked) {
        // A blocked ray speaks for one look point only. If the entry has points marked, just the
        // current one is cleared; otherwise an enemy may still be heard. When neither applies the
        // entry stays as it is, so a report from a team-mate is not wiped out by a wall.
        AwarenessEntry* entry = FindEntry(o, KeyOf(t));
        if (entry && entry->HasLookPts()) LookPointBlocked(o, t);
        else if (!same && dist < kNoticeRange && CanHear(o, t, dist)) Notice(o, t);
        return;
    }
    if (inRange) {
        // A recognition factor of 0.3 at a spotting distance of 100 identifies a target up to 30;
        // at 40 it is seen but not identified. A player's ally identifies whatever enemy he sees.
        const bool identified = t->GetRecognitionFactor() * spotting >= dist3 || allySight;
        See(o, t, lp, identified, same);
    } else if (!same) {
        hearOrLose();
    } else {
        LoseSight(o, t);
    }
}

bool AwarenessMgr::ShadowApplies(const IAwarenessUnit* target) const {
    if (mWorld->IsTeamShadowOn()) return true;
    return target->IsLocalPlayerControlled() && mWorld->IsShadowOn();
}

// The order of the tests settles mixed pairs: anyone hears a vehicle, but a vehicle hears nothing
// else. Vehicles and projectiles are heard whatever the distance passed in, so the caller sets
// that limit.
bool AwarenessMgr::CanHear(const IAwarenessUnit* o, const IAwarenessUnit* t, float distance) const {
    if (ShadowApplies(t)) return false;
    if (t->IsSimVehicle()) return true;
    if (o->IsSimVehicle()) return false;
    if (t->IsSimProjectile()) return true;
    if (o->IsSimProjectile()) return false;
    if (!t->IsSimHuman()) return false;
    float range = kNoiseStill;
    float proneFactor = kProneStillFactor;
    switch (t->GetNoiseMovement()) {
        case IAwarenessUnit::kNoise_Fast: range = kNoiseFast; proneFactor = kProneMovingFactor; break;
        case IAwarenessUnit::kNoise_Slow: range = kNoiseSlow; proneFactor = kProneMovingFactor; break;
        case IAwarenessUnit::kNoise_Normal: range = kNoiseNormal; proneFactor = kProneMovingFactor; break;
        default: break;
    }
    // A soldier moving fast while prone, heard at alert 3 from the same room, carries 20 * 1.4 *
    // 1.1 = 30.8. The sound propagation reduces this only when the two are in different rooms.
    if (t->IsProne()) range *= proneFactor;
    if (t->GetAwarenessRoom() != o->GetAwarenessRoom())
        range *= mSoundPropagation.GetAttenuation(t->GetWorldPosition(), o->GetWorldPosition());
    KQASSERT(o->IsSimHuman());
    const std::int32_t alert = o->GetAlertLevel();
    range *= (alert >= 0 && alert < 5) ? kHearingFactors[alert] : 1.0f;
    return distance < range;
}

// `made` tells the caller that the entry is on kALTAll and no other list yet. Null means the pool
// gave no entry, and nothing has changed.
AwarenessEntry* AwarenessMgr::FindOrMake(AwarenessImage* image, std::int32_t key, bool& made) {
    made = false;
    AwarenessEntry* entry = image->Find(kALTAll, key);
    if (entry) return entry;
    entry = NewPoolEntry();
    if (!entry) return nullptr;
    entry->SetFirstTime(Now());
    image->PushFront(kALTAll, entry);
    made = true;
    return entry;
}

void AwarenessMgr::Notice(IAwarenessUnit* o, IAwarenessUnit* t) {
    if (!(o->IsActive() || (o->IsSimExplosive() && o->IsSensor()))) return;
    if (o->IsOutOfAction() || ShadowApplies(t)) return;
    AwarenessImage* image = GetImage(o);
    if (!KQVERIFY(image)) return;
    bool made = false;
    AwarenessEntry* entry = FindOrMake(image, KeyOf(t), made);
    if (!entry) return;
    // Level 1 does not lower an entry already identified at level 2, since Set only raises the
    // level. The state, however, does fall from seen to noticed.
    entry->Set(t->GetWorldPosition(), Now(), kAwareState_Noticed, static_cast<std::uint32_t>(GetTargetKind(t)), 1,
               KeyOf(t));
    // Marks point 0 so that the entry has a look point. A blocked ray then goes to
    // LookPointBlocked, which drops the entry once the cycle comes to point 0, if no other point
    // is marked.
    entry->SetLookPt(0, true);
    // An entry has one link per list, so pushing it twice would make it point back into the list
    // and the walk would not end. A new entry cannot be on the list, which spares the search.
    if (made || !image->Contains(kALTSeen, entry)) image->PushFront(kALTSeen, entry);
    entry->SetHostility(1);
}

void AwarenessMgr::See(IAwarenessUnit* o, IAwarenessUnit* t, const KQVector3& where, bool identified, bool same) {
    if (!o->IsActive() || o->IsOutOfAction() || ShadowApplies(t)) return;
    AwarenessImage* image = GetImage(o);
    if (!KQVERIFY(image)) return;
    bool made = false;
    AwarenessEntry* entry = FindOrMake(image, KeyOf(t), made);
    if (!entry) return;
    entry->Set(where, Now(), kAwareState_Seen, static_cast<std::uint32_t>(GetTargetKind(t)), identified ? 2 : 1,
               KeyOf(t));
    entry->SetLookPt(static_cast<std::int32_t>(mLookPointCycle % AwarenessEntry::kLookPointCount), true);
    if (made || !image->Contains(kALTSeen, entry)) image->PushFront(kALTSeen, entry);
    if (same) {
        entry->SetHostility(0);
        if (made) image->PushFront(kALTFriendly, entry);
    } else {
        entry->SetHostility(1);
    }
}

void AwarenessMgr::LoseSight(IAwarenessUnit* o, IAwarenessUnit* t) {
    if (!o->IsActive()) return;
    AwarenessImage* image = GetImage(o);
    if (!image) return;
    AwarenessEntry* entry = image->Find(kALTAll, KeyOf(t));
    if (!entry || entry->GetState() <= kAwareState_Remembered) return;
    // The entry's own place, time and level are passed back in, so the last known position
    // survives and the state drops to remembered. It leaves the seen list but stays on kALTAll.
    entry->Set(entry->GetLocation(), entry->GetTimeStamp(), kAwareState_Remembered, entry->GetKind(), entry->GetLevel(),
               KeyOf(t));
    entry->ClearLookPts();
    image->Unlink(kALTSeen, entry);
}

void AwarenessMgr::LookPointBlocked(IAwarenessUnit* o, IAwarenessUnit* t) {
    if (!o->IsActive()) return;
    AwarenessImage* image = GetImage(o);
    if (!KQVERIFY(image)) return;
    AwarenessEntry* entry = image->Find(kALTAll, KeyOf(t));
    if (!entry || entry->GetState() < kAwareState_Reported) return;
    const std::int32_t loc = static_cast<std::int32_t>(mLookPointCycle % AwarenessEntry::kLookPointCount);
    // Sight is lost only when the last marked point goes. With points 2 and 4 marked, a block at 2
    // leaves the target seen; a later block at 4 turns it into a memory.
    entry->SetLookPt(loc, false);
    if (entry->HasLookPts()) return;
    entry->Set(entry->GetLocation(), entry->GetTimeStamp(), kAwareState_Remembered, entry->GetKind(), entry->GetLevel(),
               entry->GetKey());
    image->Unlink(kALTSeen, entry);
}

// Handles one unit per call, paired with those after it in the list, so a sweep over n units takes
// n calls. A null cursor, reached at the end of the list, starts the next sweep.
void AwarenessMgr::UpdateTeammates() {
    IAwarenessUnit* first = mWorld->GetFirstAwarenessUnit();
    if (!mTeammateCursor) {
        // Only the heads are cleared. Old links left in the entries do no harm, because lists are
        // walked from the head and PushFront overwrites the link.
        for (std::uint32_t i = 0; i < mImages.Size(); ++i) mImages[i]->mHeads[kALTFriendly] = nullptr;
        mTeammateCursor = first;
    }
    IAwarenessUnit* c = mTeammateCursor;
    if (!c) return;
    if (c->IsSimHuman()) {
        for (IAwarenessUnit* x = c->GetNextAwarenessUnit(); x; x = x->GetNextAwarenessUnit()) {
            if (!x->IsSimHuman() || !IsSameSide(c, x)) continue;
            // Both directions are tried at once, as the pair does not come up again in this sweep.
            // A test is made only towards a comrade out of action, which is how soldiers find
            // their fallen.
            if (!c->IsOutOfAction() && c->IsActive() && x->IsOutOfAction() && x->IsDetectable()) CheckSight(c, x, true, false);
            if (!x->IsOutOfAction() && x->IsActive() && c->IsOutOfAction() && c->IsDetectable()) CheckSight(x, c, true, false);
        }
    }
    mTeammateCursor = c->GetNextAwarenessUnit();
}

void AwarenessMgr::ExpireSounds() {
    const float now = Now();
    for (std::uint32_t i = 0; i < mImages.Size(); ++i) {
        AwarenessImage* im = mImages[i];
        while (AwarenessEntry* head = im->mHeads[kALTHeard]) {
            // The heard list runs oldest first, so the first entry still young enough ends the
            // work for this image.
            if (now - head->GetTimeStamp() < kSoundLifetime) break;
            im->Unlink(kALTHeard, head);
            im->Unlink(kALTAll, head);
            // The entry may still be on the other lists when a team-mate shared over it.
            im->Unlink(kALTSeen, head);
            im->Unlink(kALTFriendly, head);
            EntryPool().Free(head);
        }
        if (!im->mHeads[kALTHeard]) im->mLastSound = nullptr;
    }
}

void AwarenessMgr::AddSoundEntry(IAwarenessUnit* listener, std::int32_t source, const KQVector3& where,
                                 std::uint32_t kind, float value) {
    KQASSERT(mInited);
    AwarenessImage* im = GetImage(listener);
    if (!KQVERIFY(im)) return;
    AwarenessEntry* entry = NewPoolEntry();
    if (!entry) return;
    const float now = Now();
    entry->SetFirstTime(now);
    // The falling sound number gives each sound a key of its own, so two shots by one soldier make
    // two entries and neither overwrites what was seen of him. The maker's id goes into the source
    // field instead.
    entry->SetSound(where, now, kAwareState_Noticed, kind, 1, mNextSoundID, source, value);
    --mNextSoundID;
    im->PushFront(kALTAll, entry);
    if (im->mHeads[kALTHeard]) {
        KQASSERT(im->mLastSound);
        // Appending at the tail keeps the list oldest first, which ExpireSounds depends on;
        // mLastSound saves walking to the end.
        if (im->mLastSound) im->mLastSound->SetNext(kALTHeard, entry);
    } else {
        im->mHeads[kALTHeard] = entry;
    }
    im->mLastSound = entry;
}

void AwarenessMgr::AddSound(IAwarenessUnit* listener, IAwarenessUnit* maker, const KQVector3& where, std::int32_t kind,
                            float loudness) {
    if (!listener || !maker) return;
    if (listener->GetCompanyID() == maker->GetCompanyID() || !maker->IsDetectable()) return;
    // ShadowApplies reads the world without a test of its own, so it is asked only when there is
    // one.
    if (mWorld && ShadowApplies(maker)) return;
    AddSoundEntry(listener, KeyOf(maker), where, static_cast<std::uint32_t>(kind), loudness);
}

// Unlike AddSound, an explosion is entered whichever side caused it, at a fixed loudness of 100,
// and with source 0 when its cause is not known.
void AwarenessMgr::AddExplosion(IAwarenessUnit* listener, IAwarenessUnit* source, const KQVector3& where,
                                bool ofExplosive) {
    if (!listener) return;
    AddSoundEntry(listener, source ? KeyOf(source) : 0, where,
                  ofExplosive ? kAwareKind_Explosive : kAwareKind_ProjectileExplosion, 100.0f);
}

void AwarenessMgr::AddBulletPass(IAwarenessUnit* listener, IAwarenessUnit* shooter, const KQVector3& where) {
    if (!listener) return;
    AddSoundEntry(listener, shooter ? KeyOf(shooter) : 0, where, kAwareKind_BulletPass, 100.0f);
}

void AwarenessMgr::OnControllerFiredWeapon(std::int32_t noiseClass, IAwarenessUnit* shooter) {
    if (!KQVERIFY(shooter)) return;
    // No entry is made here; the shot is handed to the sound propagation, starting from the
    // shooter's view position.
    mSoundPropagation.EmitSound(shooter->GetViewPosition(), noiseClass, shooter, kAwareKind_WeaponFire);
}

void AwarenessMgr::ShareEntry(IAwarenessUnit* receiver, const AwarenessEntry& shared) {
    KQASSERT(mInited);
    AwarenessImage* im = GetImage(receiver);
    if (!KQVERIFY(im)) return;
    // Looked up by the target's id rather than the shared key, so a reported sound meets what the
    // receiver already knows of its maker. A target he sees himself is left alone, as is any newer
    // knowledge; a report of the same time is taken.
    AwarenessEntry* entry = im->Find(kALTAll, shared.GetTargetID());
    if (entry) {
        const std::uint32_t state = entry->GetState();
        if (state == kAwareState_Seen || state == kAwareState_StoredSeen) return;
        if (shared.GetTimeStamp() < entry->GetTimeStamp()) return;
    } else {
        entry = NewPoolEntry();
        if (!entry) return;
        entry->SetFirstTime(Now());
        im->PushFront(kALTAll, entry);
    }
    entry->SetSound(shared.GetLocation(), shared.GetTimeStamp(), kAwareState_Reported, shared.GetKind(),
                    shared.GetLevel(), shared.GetKey(), shared.GetTargetID(), shared.GetValue());
}

void AwarenessMgr::OnGlassBroken(SimGlass*) { KQASSERT(mInited); }

void AwarenessMgr::ForgetTarget(std::int32_t id) {
    for (std::uint32_t i = 0; i < mImages.Size(); ++i) {
        AwarenessImage* im = mImages[i];
        AwarenessEntry* entry = im->Find(kALTAll, id);
        if (!entry) continue;
        // The entry must be off all four lists before its block goes back to the pool, or a list
        // would lead into freed memory.
        for (std::int32_t list : {kALTSeen, kALTAll, kALTHeard, kALTFriendly}) im->Unlink(list, entry);
        EntryPool().Free(entry);
    }
    // The cursor's id is read through its pointer, so this must run while the unit still exists.
    // Clearing the cursor makes the next team-mate pass begin a new sweep.
    if (mTeammateCursor && KeyOf(mTeammateCursor) == id) mTeammateCursor = nullptr;
}

void AwarenessMgr::ForgetController(std::int32_t id) {
    if (!mInited || !mWorld) return;
    IAwarenessUnit* unit = mWorld->FindAwarenessUnit(id);
    if (!unit) return;
    // The unit's own knowledge is freed, but its emptied image keeps its place in the array, so
    // the indices of the other units stay right.
    if (AwarenessImage* im = GetImage(unit)) ReleaseImage(im);
    ForgetTarget(id);
    if (mTeammateCursor == unit) mTeammateCursor = nullptr;
}

void AwarenessMgr::OnSensorCreated(IAwarenessUnit* unit) {
    if (!unit || !unit->IsSimExplosive() || !unit->IsSensor()) return;
    // At the limit a sensor gets no image, and CheckSensor passes over a sensor without one.
    if (mBrainArraySize >= kMaxBrains) return;
    unit->SetAwarenessIndex(AddBrain());
}

void AwarenessMgr::AddNewAwarenessIndex(std::int32_t index) {
    std::int32_t objects = 0;
    if (mWorld)
        for (IAwarenessUnit* u = mWorld->GetFirstAwarenessUnit(); u; u = u->GetNextAwarenessUnit()) ++objects;
    // An index must lie below both the number of simulated objects and kMaxBrains, which bounds
    // how many images the loop below can make. With 5 images and index 7 it adds three, numbered
    // 5, 6 and 7; an index that already has an image adds none.
    if (index < 0 || index >= objects || index >= kMaxBrains) {
        KQChannelLine(0, "AwarenessMgr - awareness index ", index, " beyond the ", objects,
                      " simulated objects, ignored");
        return;
    }
    while (mBrainArraySize <= index) AddBrain();
}
