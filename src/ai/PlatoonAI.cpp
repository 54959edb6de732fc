/*
 * Runs a platoon and the fire teams it owns. Each update lets the platoon's head behaviour act,
 * then updates the teams and ends an order whose time is up. Casualties build up danger areas, a
 * team's call for help alerts the other teams, and two weakened teams can be merged by exchanging
 * the dead of one for the living of the other. The deadly list holds indices into the danger
 * areas, so the two must change together. Read and Write mirror each other item by item, and a
 * change to one needs the same change in the other.
 */
#include "ai/PlatoonAI.h"

#include <cmath>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"
#include "ai/VokAIMgr.h"
#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/objects/ISimHuman.h"
#include "state/IVokStateMgr.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/druvo/DruvoAccess.h"

// On at start; the commandmode console function flips it.
bool gFixedCommandRange = true;
bool gSuppressMode = false;

namespace {

// The fewest bytes a fire team's stream form takes past its members: the AI part's name
// length and empty script, the indices and member count, and the fixed items after them.
constexpr std::uint32_t kMinFireTeamBytes = 4 + 2 + 8 + 1 + 188;

// Without a clock the time stands at 0, so the time tests below see no time pass.
float Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

// The origin stands for a missing human or body. A caller that must tell this from a real place
// has to test the body itself.
KQVector3 LocationOf(const IHumanAI* human) {
    const VokSimController* body = human ? human->GetBody() : nullptr;
    return body ? body->GetWorldPosition() : KQVector3(0.0f, 0.0f, 0.0f);
}

// A missing human or body counts as dead, so a false result guarantees a body; MergeWeakTeams
// relies on that.
bool IsDead(const IHumanAI* human) {
    const VokSimController* body = human ? human->GetBody() : nullptr;
    return !body || body->IsDead();
}

void PutVector(std::ostream& out, const KQVector3& v) { VokPutVector(out, v); }

void WritePathArea(std::ostream& out, const PathArea& area) {
    PutVector(out, area.mCenter);
    VokPut<float>(out, area.mRadius);
    VokPut<std::uint8_t>(out, area.mKind);
    // Three zero bytes bring the kind byte up to four; ReadPathArea skips the same three.
    for (int i = 0; i < 3; ++i) VokPut<std::uint8_t>(out, 0);
}

PathArea ReadPathArea(VokStreamReader& in) {
    PathArea area;
    area.mCenter = in.Vector();
    area.mRadius = in.Get<float>();
    area.mKind = in.Get<std::uint8_t>();
    in.Skip(3);
    return area;
}

void CommandModeCommand(KQConsoleVariable*, std::int32_t, char**) {
    gFixedCommandRange = !gFixedCommandRange;
    KQChannelLine(0, "Fixed command range = ", gFixedCommandRange ? 1 : 0);
}

void SuppressModeCommand(KQConsoleVariable*, std::int32_t, char**) {
    gSuppressMode = !gSuppressMode;
    KQChannelLine(0, "Toggled suppress mode = ", gSuppressMode ? 1 : 0);
}

// Objects at namespace scope, so the console names are bound to their handlers without a call from
// the platoon code.
KQConsoleFunction gCommandModeFunction("commandmode", CommandModeCommand, 0, false);
KQConsoleFunction gSuppressModeFunction("suppressmode", SuppressModeCommand, 0, false);

}  // namespace

PlatoonAI::~PlatoonAI() {
    // The platoon owns its teams, whether created or read from a stream. The list is emptied
    // afterwards so that no dangling pointers stay in it.
    for (FireTeamAI* team : mFireTeams) delete team;
    mFireTeams.Clear();
}

FireTeamAI* PlatoonAI::CreateFireTeamAI(std::uint32_t platoon, std::uint32_t team, const char* name) {
    std::int32_t owner = -1;
    // A team is accepted only at the next free index, so its place in the list equals its team
    // index: with two teams present only index 2 passes. The company index is tested before the
    // owner id is built, because it is cast to unsigned there.
    if (team != mFireTeams.Size() || team >= kMaxFireTeams || mCompanyIndex < 0 ||
        !MakeFireTeamOwnerID(static_cast<std::uint32_t>(mCompanyIndex), platoon, team, owner)) {
        KQASSERT(false);
        return nullptr;
    }
    auto* made = new FireTeamAI(mCompanyIndex, static_cast<std::int32_t>(platoon), static_cast<std::int32_t>(team));
    made->SetName(name);
    made->SetOwnerID(owner);
    DruvoRecord record = DruvoStatusRecord(owner);
    record.PutU32(12, 2);
    const KQString& text = made->GetName();
    // At most 31 characters go into the record; a name of length 40 is cut to its first 31.
    record.Put(16, text.CStr(), text.Length() < 31 ? text.Length() : 31);
    record.PutU32(72, made->GetSerialNumber());
    DruvoAccess::Get().SendNotification(record);
    mFireTeams.Add(made);
    // The platoon keeps ownership, so the caller must not delete the result.
    return made;
}

// The first team decides for the whole platoon. Without teams the answer is false, and the size
// test keeps the index valid.
bool PlatoonAI::PlayerControlled() const { return mFireTeams.Size() > 0 && !mFireTeams[0]->IsScriptControlled(); }

std::uint32_t PlatoonAI::GetNumActiveSoldiers() const {
    std::uint32_t count = 0;
    for (const FireTeamAI* team : mFireTeams) count += team->GetNumActiveMembers();
    return count;
}

IHumanAI* PlatoonAI::FindHumanAI(std::uint32_t gameObjectID) const {
    for (const FireTeamAI* team : mFireTeams)
        for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i) {
            IHumanAI* member = team->GetHumanAI(i);
            // Slots may be null, so the member is tested before its id is read.
            if (member && member->GetControllerID() == gameObjectID) return member;
        }
    return nullptr;
}

void PlatoonAI::SetBehavior(Behavior* behavior) {
    // Clearing first also drops the order and flank areas, so any new area must be set after this
    // call.
    ClearBehaviors();
    PushFront(behavior);
}

void PlatoonAI::ClearBehaviors() {
    Clear();
    // A radius of 0 is what marks an area as not set. Centre and kind keep their old values, but
    // the getters no longer hand them out.
    mOrderArea.mRadius = 0.0f;
    mFlankArea.mRadius = 0.0f;
}

// Forgets the order's number and timer only; the behaviours in the script are left alone.
void PlatoonAI::ClearCurrentOrder() {
    mCurrentOrder = 0;
    mOrderTimerActive = false;
    mOrderEndTime = 0.0f;
}

bool PlatoonAI::GetOrderArea(PathArea& area) const {
    // A radius within 1e-6 of zero counts as not set, and the caller's area is then left
    // untouched.
    if (std::fabs(mOrderArea.mRadius) <= 1e-6f) return false;
    area = mOrderArea;
    return true;
}

bool PlatoonAI::GetFlankArea(PathArea& area) const {
    if (std::fabs(mFlankArea.mRadius) <= 1e-6f) return false;
    area = mFlankArea;
    return true;
}

void PlatoonAI::AddBattleStation(std::int32_t id, const KQVector3& position, const KQVector3& facing,
                                 float facingDistance, std::int32_t priority, std::uint8_t flag) {
    BattleStation station;
    station.mID = id;
    station.mPosition = position;
    const float length = facing.LengthSquared();
    // The limit is on the squared length, so a facing shorter than 0.1 is replaced by the x axis,
    // as dividing by a length near zero would give no usable direction. A facing of (3, 4, 0) has
    // a squared length of 25 and becomes (0.6, 0.8, 0).
    if (length < 0.01f) {
        KQASSERT(false);
        station.mFacing = KQVector3(1.0f, 0.0f, 0.0f);
    } else {
        station.mFacing = facing * (1.0f / std::sqrt(length));
    }
    station.mFlag = flag;
    station.mPriority = priority;
    station.mFacingDistance = facingDistance;
    // A new station starts with nobody assigned to it.
    station.mAssignedID = -1;
    station.mHalfAngle = AIParam(AIParams::aipStandardCoverHalfAngle);
    mBattleStations.Add(station);
}

// With duplicate ids the first station is found. The pointer leads into the list, so it should not
// be held across a change to it.
const BattleStation* PlatoonAI::FindBattleStation(std::int32_t id) const {
    for (const BattleStation& station : mBattleStations)
        if (station.mID == id) return &station;
    return nullptr;
}

void PlatoonAI::RenumberTeamSerials(const KQVector3&, FireTeamAI* team) {
    std::int32_t least = 99999;
    for (const FireTeamAI* each : mFireTeams)
        if (each->GetTeamSerialNumber() < least) least = each->GetTeamSerialNumber();
    // Shifts the serials so that the least becomes 1 and the gaps stay: 4, 6, 9 become 1, 3, 6.
    for (FireTeamAI* each : mFireTeams) each->SetTeamSerialNumber(each->GetTeamSerialNumber() - least + 1);
    // Done after the shift, when every other serial is at least 1, so the chosen team gets the
    // lowest number of all.
    if (team) team->SetTeamSerialNumber(0);
}

void PlatoonAI::Update() {
    const VokAIMgr* mgr = VokAIMgr::Get();
    // Either switch stops everything, the fire teams' updates and the order timer included. A
    // missing manager does not count as switched off.
    if ((mgr && !mgr->IsAIEnabled()) || !mAIEnabled) return;
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (state && state->InSinglePlayerMode() && PlayerControlled()) SuperviseSquad();
    // The head behaviour runs the platoon's order itself; the platoon neither pops nor
    // advances it.
    if (Behavior* head = TopBehavior()) head->ExecutePlatoon(this);
    // The teams run after the head behaviour, so what it has just set on them is seen in the same
    // update.
    for (FireTeamAI* team : mFireTeams) team->Update();
    // Ends the order's bookkeeping but not the behaviour that carries it out.
    if (mOrderTimerActive && Now() > mOrderEndTime) ClearCurrentOrder();
}

// Casualties and mutual support

void PlatoonAI::RebuildDeadlyList() {
    // Only levels strictly above the threshold count as deadly. The list is emptied first, so
    // running this again never doubles an index.
    const float threshold = AIParam(AIParams::aipDeadlyDangerZoneThreshold);
    mDeadlyDangerAreas.RemoveAll();
    for (std::uint32_t i = 0; i < mDangerAreas.Size(); ++i)
        if (mDangerAreas[i].mLevel > threshold) mDeadlyDangerAreas.Add(i);
}

void PlatoonAI::AddDangerArea(const KQVector3& position, float level) {
    DangerArea area;
    area.mPosition = position;
    area.mLevel = level;
    // Appending leaves the earlier indices valid, so only the new one has to be tested and no
    // rebuild is needed.
    const std::uint32_t index = mDangerAreas.Add(area);
    if (level > AIParam(AIParams::aipDeadlyDangerZoneThreshold)) mDeadlyDangerAreas.Add(index);
}

void PlatoonAI::OnMemberShotAt(IHumanAI* casualty) {
    if (!casualty) return;
    const KQVector3 spot = LocationOf(casualty);
    const float radius = AIParam(AIParams::aipDangerZoneRadius);
    const float r2 = radius * radius;
    DangerArea* nearest = nullptr;
    // Starting at the squared radius makes the search reject areas at or beyond that distance.
    float best = r2;
    for (DangerArea& area : mDangerAreas) {
        const float d = (area.mPosition - spot).LengthSquared();
        if (d < best) best = d, nearest = &area;
    }
    if (nearest) {
        // The level acts as a casualty count and weights the mean position. An area of level 2 at
        // x = 10 hit by a casualty at x = 16 gets level 3 and moves to (16 + 10 * 2) / 3 = 12. The
        // old level must be read before it is raised.
        const float old = nearest->mLevel;
        nearest->mLevel = old + 1.0f;
        nearest->mPosition = (spot + nearest->mPosition * old) * (1.0f / nearest->mLevel);
    } else {
        const IHumanAI* comrade = nullptr;
        // Back to the full radius for the second search, which looks for another dead member
        // instead of an area. One casualty alone makes no area; two near each other make one of
        // level 2 at their midpoint.
        best = r2;
        for (const FireTeamAI* team : mFireTeams)
            for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i) {
                const IHumanAI* other = team->GetHumanAI(i);
                // A comrade without a body also counts as dead but has no position, and would
                // otherwise be placed at the origin.
                if (!other || other == casualty || !IsDead(other) || !other->GetBody()) continue;
                const float d = (LocationOf(other) - spot).LengthSquared();
                if (d < best) best = d, comrade = other;
            }
        if (comrade) AddDangerArea((spot + LocationOf(comrade)) * 0.5f, 2.0f);
    }
    // Needed after a merge too, since the raised level may just have passed the threshold.
    RebuildDeadlyList();
}

void PlatoonAI::RequestHelp(FireTeamAI* screamer, const KQVector3& threat) {
    KQASSERT(screamer);
    // The leader's position is what the threat is measured from below, so a team without one
    // cannot call.
    if (!screamer || !screamer->GetFormationLeader()) return;
    const float now = Now();
    // One delay for the whole platoon: after one team's call, the other teams' calls are dropped
    // as well until it has passed.
    if (now - mLastHelpRequestTime < AIParam(AIParams::aipPlatoonHelpDelay)) return;
    // Set before the distance test, so a call dropped there still starts the delay.
    mLastHelpRequestTime = now;
    KQVector3 offset = threat - LocationOf(screamer->GetFormationLeader());
    // Height is left out, so a threat straight above or below the leader counts as no distance and
    // brings no help.
    offset.z = 0.0f;
    if (offset.LengthSquared() <= 1e-6f) return;
    for (FireTeamAI* team : mFireTeams) {
        if (team == screamer || team->GetNumActiveMembers() == 0 || !team->GetFormationLeader()) continue;
        // Every able team is alerted, even one that its movement ROE or its present behaviour then
        // keeps where it is.
        team->SetMemberAlertLevels(3);
        if (team->GetMovementROE() != kMovementROEAdvance) continue;
        const Behavior* head = team->TopBehavior();
        // Teams that are without a behaviour, on patrol or already investigating are sent to the
        // threat; a team busy with anything else keeps its task.
        if (!head || head->IsPatrolling() || head->Type() == kTeamInvestigationBehaviorType) team->InvestigateThisNow(threat);
    }
}

void PlatoonAI::MergeWeakTeams() {
    if (PlayerControlled() || !mMergeWeakTeams) return;
    FireTeamAI* weak[2] = {};
    std::uint32_t found = 0;
    for (FireTeamAI* team : mFireTeams) {
        const std::uint32_t members = team->GetNumMembers();
        const std::uint32_t active = team->GetNumActiveMembers();
        // Weak means more than two members, at least one active and no more than half of them
        // active. Integer division rounds down, so a team of 5 qualifies with 1 or 2 active, but
        // not with 3.
        if (!team->GetMergeable() || members <= 2 || active == 0 || active > members / 2) continue;
        weak[found++] = team;
        if (found == 2) break;
    }
    if (found < 2) return;
    FireTeamAI* reinforced = weak[0];
    FireTeamAI* disbanded = weak[1];
    // The larger team takes the living in, which gives it enough dead to exchange: with 5 members
    // and 2 active it has 3 such slots, while a disbanded team of 4 brings at most 2. On equal
    // size the first one found is reinforced.
    if (reinforced->GetNumMembers() < disbanded->GetNumMembers()) std::swap(reinforced, disbanded);
    DruvoAccess& link = DruvoAccess::Get();
    link.GetTextStream() << "Merging teams: reinforced = " << static_cast<std::uint32_t>(reinforced->GetOwnerID())
                         << ", disbanded = " << static_cast<std::uint32_t>(disbanded->GetOwnerID());
    link.FlushText(GetOwnerID());
    const auto reinforcedIndex = static_cast<std::uint32_t>(reinforced->GetTeamIndex());
    const auto disbandedIndex = static_cast<std::uint32_t>(disbanded->GetTeamIndex());
    for (std::uint32_t k = 0; k < disbanded->GetNumMembers(); ++k) {
        IHumanAI* living = disbanded->GetHumanAI(k);
        if (IsDead(living)) continue;
        std::uint32_t l = 0;
        while (l < reinforced->GetNumMembers() && !IsDead(reinforced->GetHumanAI(l))) ++l;
        if (l == reinforced->GetNumMembers()) {
            KQASSERT(false);
            continue;
        }
        IHumanAI* dead = reinforced->GetHumanAI(l);
        // A true exchange: both slots stay filled and both teams keep their member count, so the
        // loop bounds hold. The dead man must be fetched before his slot is overwritten.
        reinforced->SetHumanAI(reinforcedIndex, l, living);
        disbanded->SetHumanAI(disbandedIndex, k, dead);
        // The body cannot be null here, because IsDead returns true for a soldier without one.
        const ISimHuman* human = living->GetBody()->GetSimHumanInterfaceConst();
        // The order of these six is the order of the message payload: company, platoon, disbanded
        // team, reinforced team, living soldier, dead soldier. The soldier's own platoon id is
        // preferred, and this platoon's index stands in when it is missing or negative.
        const std::uint32_t values[6] = {static_cast<std::uint32_t>(mCompanyIndex),
                                         static_cast<std::uint32_t>(human && human->GetPlatoonID() >= 0 ? human->GetPlatoonID() : mPlatoon),
                                         disbandedIndex,
                                         reinforcedIndex,
                                         living->GetControllerID(),
                                         dead->GetControllerID()};
        KQSendMessage(kMsgID_SwapTeamMembers, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&values](KQGameMessage* msg) {
            for (std::uint32_t value : values) msg->AddPayload(static_cast<unsigned int>(value));
        });
        // One record for each team, naming the soldier it has just received: the living one for
        // the reinforced team, the dead one for the disbanded.
        DruvoRecord record = DruvoStatusRecord(reinforced->GetOwnerID());
        record.PutU32(12, 12);
        record.PutU32(16, living->GetControllerID());
        link.SendNotification(record);
        record = DruvoStatusRecord(disbanded->GetOwnerID());
        record.PutU32(12, 12);
        record.PutU32(16, dead->GetControllerID());
        link.SendNotification(record);
    }
}

IHumanAI* PlatoonAI::FindNearestLauncher(const IHumanAI* soldier) const {
    const KQVector3 from = LocationOf(soldier);
    IHumanAI* nearest = nullptr;
    // Distances are compared squared, so this start value limits the search to 10,000 units.
    float best = 100000000.0f;
    for (const FireTeamAI* team : mFireTeams)
        for (std::uint32_t i = 0; i < team->GetNumMembers(); ++i) {
            IHumanAI* other = team->GetHumanAI(i);
            KQASSERT_TEXT(other, "testAI");
            // The soldier himself is left out, so the result is always someone else, or null when
            // nobody else fits.
            if (!other || other == soldier || !other->AcceptingOrders() || !other->IsHoldingAT4()) continue;
            const float d = (LocationOf(other) - from).LengthSquared();
            if (d < best) best = d, nearest = other;
        }
    return nearest;
}

void PlatoonAI::MoveToCompany(std::int32_t company) {
    std::int32_t owner = -1;
    // The new owner id is worked out before anything is changed, so a company it cannot be made
    // for leaves the platoon and its teams as they were.
    if (company < 0 || mPlatoon < 0 ||
        !MakePlatoonOwnerID(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(mPlatoon), owner))
        return;
    mCompanyIndex = company;
    SetOwnerID(owner);
    for (FireTeamAI* team : mFireTeams) team->MoveToCompany(company);
}

// The stream form

bool PlatoonAI::Read(VokStreamReader& in) {
    if (!AI::Read(in)) return false;
    // The platoon takes the company it is read into; the saved index is passed over.
    in.Get<std::int32_t>();
    // The count is read against two limits, at least 203 bytes for each team (4 + 2 + 8 + 1 + 188)
    // and kMaxFireTeams, before any team is allocated.
    const std::uint32_t count = in.Count<std::uint32_t>(kMinFireTeamBytes, kMaxFireTeams, "fire team count");
    if (!in.Ok()) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The index is the list's present size, so list place and team index agree here as they do
        // in CreateFireTeamAI.
        auto* team = new FireTeamAI(mCompanyIndex, mPlatoon, static_cast<std::int32_t>(mFireTeams.Size()));
        if (!team->Read(in)) {
            // Not in the list yet, so the destructor would not reach it. Teams read before it stay
            // with the platoon.
            delete team;
            return false;
        }
        mFireTeams.Add(team);
    }
    const std::uint32_t stations = in.Count<std::uint32_t>(kBattleStationBytes, 0xFFFFFFFFu, "battle station count");
    mBattleStations.RemoveAll();
    // Stops at the first failed read instead of running through the rest of a large count.
    for (std::uint32_t i = 0; i < stations && in.Ok(); ++i) {
        BattleStation station;
        station.mPosition = in.Vector();
        station.mFacing = in.Vector();
        station.mFacingDistance = in.Get<float>();
        station.mFlag = in.Get<std::uint8_t>();
        in.Skip(3);
        station.mPriority = in.Get<std::int32_t>();
        station.mAssignedID = in.Get<std::int32_t>();
        station.mID = in.Get<std::int32_t>();
        mBattleStations.Add(station);
    }
    mAIEnabled = in.Get<bool>();
    mMergeWeakTeams = in.Get<bool>();
    mReservedFlag = in.Get<bool>();
    // The four times go into locals first, so a failed read or a bad value leaves the platoon's
    // timers unchanged.
    const auto helpTime = in.Get<float>();
    const auto cooldownEnd = in.Get<float>();
    const auto splitTime0 = in.Get<float>();
    const auto splitTime1 = in.Get<float>();
    if (!in.Ok()) return false;
    // An infinite help time, for one, would keep now minus that time below the delay for good, and
    // RequestHelp would never get past its test.
    if (!std::isfinite(helpTime) || !std::isfinite(cooldownEnd) || !std::isfinite(splitTime0) ||
        !std::isfinite(splitTime1)) {
        in.Fail("platoon timer", 0);
        return false;
    }
    mLastHelpRequestTime = helpTime;
    mCombatCooldownEnd = cooldownEnd;
    mTeamSplitTime[0] = splitTime0;
    mTeamSplitTime[1] = splitTime1;
    const std::uint32_t areas = in.Count<std::uint32_t>(kDangerAreaBytes, 0xFFFFFFFFu, "danger area count");
    mDangerAreas.RemoveAll();
    for (std::uint32_t i = 0; i < areas && in.Ok(); ++i) {
        DangerArea area;
        area.mPosition = in.Vector();
        area.mLevel = in.Get<float>();
        mDangerAreas.Add(area);
    }
    // The deadly list is not in the stream, as it follows from the levels just read and the
    // current threshold.
    RebuildDeadlyList();
    mOrderArea = ReadPathArea(in);
    mFlankArea = ReadPathArea(in);
    // Covers the danger area loop and both path areas, which are not tested one by one.
    return in.Ok();
}

void PlatoonAI::Write(std::ostream& out) const {
    AI::Write(out);
    // Read passes over this value, but it must still be written to keep the items after it in
    // place.
    VokPut<std::int32_t>(out, mCompanyIndex);
    VokPut<std::uint32_t>(out, mFireTeams.Size());
    for (const FireTeamAI* team : mFireTeams) team->Write(out);
    VokPut<std::uint32_t>(out, mBattleStations.Size());
    for (const BattleStation& station : mBattleStations) {
        PutVector(out, station.mPosition);
        PutVector(out, station.mFacing);
        VokPut<float>(out, station.mFacingDistance);
        VokPut<std::uint8_t>(out, station.mFlag);
        // Padding after the flag byte, matching the three bytes that Read skips.
        for (int i = 0; i < 3; ++i) VokPut<std::uint8_t>(out, 0);
        VokPut<std::int32_t>(out, station.mPriority);
        VokPut<std::int32_t>(out, station.mAssignedID);
        VokPut<std::int32_t>(out, station.mID);
    }
    VokPut<std::uint8_t>(out, mAIEnabled ? 1 : 0);
    VokPut<std::uint8_t>(out, mMergeWeakTeams ? 1 : 0);
    VokPut<std::uint8_t>(out, mReservedFlag ? 1 : 0);
    VokPut<float>(out, mLastHelpRequestTime);
    VokPut<float>(out, mCombatCooldownEnd);
    VokPut<float>(out, mTeamSplitTime[0]);
    VokPut<float>(out, mTeamSplitTime[1]);
    // Each list is preceded by its count, which Read needs to know how many entries follow.
    VokPut<std::uint32_t>(out, mDangerAreas.Size());
    for (const DangerArea& area : mDangerAreas) {
        PutVector(out, area.mPosition);
        VokPut<float>(out, area.mLevel);
    }
    WritePathArea(out, mOrderArea);
    WritePathArea(out, mFlankArea);
}
