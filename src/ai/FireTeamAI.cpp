/*
 * Runs one squad of soldiers as a single AI: it holds the members, picks a leader, places everyone
 * in formation and turns orders into behaviours on the team's script. Update drives it each frame:
 * casualties and leader first, then rules of engagement and going to ground, then the team's
 * script, the formation spots and finally the members. Script-controlled teams apply rules at
 * once, while the others keep an ordered rule beside the current one and adopt it after a delay.
 * Behaviour, alert and voice changes go out as messages or status records. Read and Write mirror
 * each other field by field.
 */
#include "ai/FireTeamAI.h"

#include <cmath>

#include "ai/AIParams.h"
#include "ai/BehaviorClasses.h"
#include "ai/FireTeamMembers.h"
#include "ai/ITeamBehaviors.h"
#include "ai/IHumanAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQDebugger.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/druvo/DruvoAccess.h"

// Each constructed team takes the next number. SetMemberPriorities multiplies it into a band, so
// that two teams with different serials and small slot numbers do not share avoidance priorities.
std::int32_t FireTeamAI::sNextSerial = 0;

using fireteam::Body;
using fireteam::DistanceSquared;
using fireteam::IsAIDriven;
using fireteam::IsAvailable;
using fireteam::IsDead;
using fireteam::IsWounded;
using fireteam::LocationOf;
using fireteam::NewBehavior;
using fireteam::Now;

namespace {

// What GetLocation answers when there is no leader and nobody available. A caller cannot tell it
// from a team really standing at the origin.
const KQVector3 kZero(0.0f, 0.0f, 0.0f);

// The offsets of slots 1-5 in the leader's frame: each adds (x, y) to an earlier slot.
struct SlotOffset {
    // Row k fills spot k + 1, so this must be k or less: a spot can be built only on one already
    // placed in the same pass.
    std::uint8_t mFrom;
    float mX;
    float mY;
};

// Indexed by mFormation 0 to 3; formation 4 has no row because its spots come from where the
// members stand. x runs along the leader's facing, and offsets add up: in row 0 the spots trail at
// -2, -4, -6, -8 and -10. In row 1 spot 1 is (-1.5, 2.6), and spot 3 adds (2.12, 2.12) to it,
// giving about (0.62, 4.72).
constexpr SlotOffset kFormations[4][5] = {
    {{0, -2.0f, 0.0f}, {1, -2.0f, 0.0f}, {2, -2.0f, 0.0f}, {3, -2.0f, 0.0f}, {4, -2.0f, 0.0f}},
    {{0, 3.0f * -0.5f, 3.0f * 0.866f},
     {0, 3.0f * -0.5f, 3.0f * -0.866f},
     {1, 3.0f * 0.7071f, 3.0f * 0.7071f},
     {2, 3.0f * 0.7071f, 3.0f * -0.7071f},
     {3, 3.0f * -0.7071f, 3.0f * 0.7071f}},
    {{0, 3.0f * -0.7071f, 3.0f * 0.7071f},
     {0, 1.5f * -0.7071f, 1.5f * -0.7071f},
     {1, 3.0f * -0.7071f, 3.0f * 0.7071f},
     {2, 3.0f * -0.7071f, 3.0f * -0.7071f},
     {3, 3.0f * -0.7071f, 3.0f * 0.7071f}},
    {{0, 3.5f * -0.5f, 3.5f * 0.866f},
     {0, 3.5f * -0.5f, 3.5f * -0.866f},
     {1, 4.0f * -0.866f, 4.0f * -0.5f},
     {2, 4.0f * -0.866f, 4.0f * 0.5f},
     {3, 3.0f * -0.7071f, 3.0f * 0.7071f}},
};

// The vector turned about +z by the angle.
KQVector3 TurnedAboutZ(const KQVector3& v, float angle) {
    // The angle is in radians and z passes through unchanged. A quarter turn takes (1, 0, 0) to
    // (0, 1, 0), so a positive angle turns from +x towards +y.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return KQVector3(c * v.x - s * v.y, s * v.x + c * v.y, v.z);
}

// Null stands for both no member and an empty script, so callers need one test before they ask for
// a type.
const Behavior* HeadOf(IHumanAI* member) { return member ? member->GetAI().TopBehavior() : nullptr; }

// Clamps instead of failing: slots past the end share the last spot. Every access to
// mFormationSpots by a member's slot has to go through here, since a slot can exceed the array in
// a team of players.
std::uint32_t SpotIndex(std::uint32_t index) {
    return index < FireTeamAI::kNumFormationSpots ? index : FireTeamAI::kNumFormationSpots - 1;
}

}  // namespace

// The spots start one unit apart along x, so that no two coincide before UpdateFormation has run
// for the first time.
FireTeamAI::FireTeamAI(std::int32_t company, std::int32_t platoon, std::int32_t team)
    : mCompanyIndex(company), mPlatoonIndex(platoon), mTeam(team), mSerialNumber(sNextSerial++) {
    for (std::uint32_t i = 0; i < kNumFormationSpots; ++i) mFormationSpots[i] = KQVector3(static_cast<float>(i), 0.0f, 0.0f);
}

// The team owns whoever is in the array at this moment. Members taken out by RemoveHumanAIAt are
// not deleted there, so from then on they belong to the caller.
FireTeamAI::~FireTeamAI() {
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) delete mHumanAIs[i];
    mHumanAICount = 0;
    mEnemies.RemoveAll();
}

// Builds the line in the text stream of DruvoAccess, which other code writes to as well, so the
// pieces must be followed by FlushText before anything else is composed. Null for more or last
// leaves that piece out.
void FireTeamAI::WriteText(const char* text, const char* more, const char* last) const {
    DruvoAccess& link = DruvoAccess::Get();
    std::ostringstream& line = link.GetTextStream();
    line << GetName().CStr() << text;
    if (more) line << more;
    if (last) line << last;
    link.FlushText(GetOwnerID());
}

// The kinds in use here are 0 for the movement rule, 1 for the combat rule and 2 for the alert
// state. The value goes behind the kind, at byte 16 after byte 12.
void FireTeamAI::SendStatus(std::int32_t kind, std::int32_t value) const {
    DruvoRecord record = DruvoStatusRecord(GetOwnerID());
    record.PutS32(12, kind);
    record.PutS32(16, value);
    DruvoAccess::Get().SendNotification(record);
}

// Returns the team's state to its starting values but keeps its members. Clearing mInitialized
// makes the next Update of a team that is not script-controlled choose its leader and slots
// afresh. The ordered rules are set first and then applied directly, which avoids both the delay
// and the assertions on mScriptControlled in the setters.
void FireTeamAI::Reset() {
    Clear();
    mInitialized = false;
    mThreatReactionsLocked = false;
    mMergeable = true;
    mOrderedMovementROE = kMovementROEAdvance;
    mOrderedCombatROE = kCombatROEAssault;
    mROEChangeTimer = 0.0f;
    mFormation = 2;
    mFormationLocked = false;
    mLastEnemyReportTime = 0.0f;
    mLastEnemyLocation = KQVector3();
    mUndetected = true;
    // A negative value means that no all-clear timer is running; SetAlertState tests for exactly
    // that.
    mAllClearTime = -1.0f;
    mHasPendingInvestigation = false;
    mInvestigationSpot = KQVector3();
    mInvestigationTime = -1.0f;
    mInvestigateSounds = false;
    mEngagementAllowed = true;
    mSuppressionLockedOut = mHoldFire = mFragsDisabled = mFragsOften = false;
    mLastFragTime = -30.0f;
    mLastContactSpeechTime = mLastUnderFireReportTime = 0.0f;
    mShotsHeard = 0;
    mContactReportArmed = true;
    mLastPlayerContactTime = -100.0f;
    mOrderInProgress = false;
    ApplyMovementROE();
    ApplyCombatROE();
    // Immediate, because otherwise a drop to 0 would merely start the all-clear timer and leave
    // the old state standing.
    SetAlertState(0, true);
    ClearEnemies();
}

// Membership

IHumanAI* FireTeamAI::CreateHumanAI(std::uint32_t teamIndex, std::uint32_t memberIndex, const char* name,
                                    std::uint32_t id) {
    IHumanAIFactory* factory = IHumanAIFactory::Get();
    // Members can only be appended, so the index asked for must equal the current count: with
    // three members only index 3 is accepted. A wrong index, a full team or an absent factory
    // logs, asserts and gives null.
    if (memberIndex != mHumanAICount || mHumanAICount >= kMaxMembers || !factory) {
        KQChannelLine(0, "FireTeam::CreateHumanAI() Cannot create human ", name ? name : "");
        KQASSERT(false);
        return nullptr;
    }
    IHumanAI* made = factory->CreateHumanAI(id);
    if (!made) return nullptr;
    made->GetAI().SetName(name);
    AddHumanAI(teamIndex, made);
    return made;
}

// A false return means the team did not take ownership, and the caller still has to delete the
// soldier, as Read does. The back pointer to the team is set before the soldier is stored.
bool FireTeamAI::AddHumanAI(std::uint32_t teamIndex, IHumanAI* human) {
    (void)teamIndex;
    KQASSERT(mHumanAICount < kMaxMembers);
    if (!human || mHumanAICount >= kMaxMembers) return false;
    human->SetFireTeam(this);
    mHumanAIs[mHumanAICount++] = human;
    return true;
}

// Replaces an occupied place and cannot extend the team. The soldier who was there is not deleted,
// and the leader pointer and formation slots stay as they are.
bool FireTeamAI::SetHumanAI(std::uint32_t teamIndex, std::uint32_t memberIndex, IHumanAI* human) {
    (void)teamIndex;
    KQASSERT(memberIndex < GetNumMembers());
    if (!human || memberIndex >= mHumanAICount) return false;
    human->SetFireTeam(this);
    mHumanAIs[memberIndex] = human;
    return true;
}

// Matches by controller id and not by pointer, so a different object with the same id also removes
// the member. The search stops at the first match, because the array has shifted by then.
void FireTeamAI::RemoveHumanAI(IHumanAI* human) {
    KQASSERT(human);
    if (!human) return;
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        if (mHumanAIs[i]->GetControllerID() != human->GetControllerID()) continue;
        RemoveHumanAIAt(i);
        return;
    }
}

bool FireTeamAI::RemoveHumanAIAt(std::uint32_t memberIndex) {
    KQASSERT(memberIndex < mHumanAICount);
    if (memberIndex >= mHumanAICount) return false;
    IHumanAI* removed = mHumanAIs[memberIndex];
    // The id has to go along with the pointer. If it stayed, Update would look the leader up
    // through the manager and bring the removed soldier back as leader.
    if (static_cast<std::int32_t>(removed->GetControllerID()) == mFormationLeaderID || removed == mFormationLeader) {
        mFormationLeader = nullptr;
        mFormationLeaderID = -1;
    }
    const auto team = static_cast<std::uint32_t>(mTeam);
    // Closes the gap so that the indices stay dense, and tells every system each moved member's
    // new index. Removing member 1 of four sends two messages: old 2 becomes 1 and old 3 becomes
    // 2. Index and id are captured by value, since the loop variables move on.
    for (std::uint32_t i = memberIndex + 1; i < mHumanAICount; ++i) {
        IHumanAI* moved = mHumanAIs[i];
        mHumanAIs[i - 1] = moved;
        if (!moved) continue;
        const std::uint32_t index = i - 1;
        const std::uint32_t id = moved->GetControllerID();
        KQSendMessage(kMsgID_HumanChangeFireTeamMemberIndex, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                      [team, index, id](KQGameMessage* msg) {
                          msg->AddPayload(static_cast<unsigned int>(team));
                          msg->AddPayload(static_cast<unsigned int>(index));
                          msg->AddPayload(static_cast<unsigned int>(id));
                      });
    }
    --mHumanAICount;
    // The last place still holds a copy of the pointer after the shift; clearing it leaves one
    // reference for each member.
    mHumanAIs[mHumanAICount] = nullptr;
    return true;
}

// Queries

std::uint32_t FireTeamAI::GetNumActiveMembers() const {
    // Counts everyone who is not dead. This is wider than IsAvailable, which the searches below
    // use to choose somebody for a task.
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < mHumanAICount; ++i)
        if (!IsDead(mHumanAIs[i])) ++count;
    return count;
}

// An empty team counts as players only, since no member contradicts it.
bool FireTeamAI::PlayersOnly() const {
    for (std::uint32_t i = 0; i < mHumanAICount; ++i)
        if (IsAIDriven(mHumanAIs[i])) return false;
    return true;
}

// The body test comes first so that a soldier without a body is not mistaken for a player. Unlike
// the search in Update, this one does not exclude a dead player, and it takes the first match
// instead of the last.
IHumanAI* FireTeamAI::GetPlayerAI() const {
    for (std::uint32_t i = 0; i < mHumanAICount; ++i)
        if (Body(mHumanAIs[i]) && !IsAIDriven(mHumanAIs[i])) return mHumanAIs[i];
    return nullptr;
}

std::int32_t FireTeamAI::FindNextAvailableMember(std::int32_t after) const {
    // The index given is excluded: -1 starts at member 0 and 2 starts at member 3. Passing the
    // previous answer back in therefore walks through the available members until -1 comes back.
    for (std::int32_t i = after < 0 ? 0 : after + 1; i < static_cast<std::int32_t>(mHumanAICount); ++i)
        if (IsAvailable(mHumanAIs[i])) return i;
    return -1;
}

KQVector3 FireTeamAI::GetLocation() const {
    if (mFormationLeader) return LocationOf(mFormationLeader);
    const std::int32_t first = FindNextAvailableMember(-1);
    return first >= 0 ? LocationOf(mHumanAIs[first]) : kZero;
}

// Compares squared distances, which order the same way and save the root. On a tie the earlier
// member stays, and null means that nobody is available.
IHumanAI* FireTeamAI::GetClosestMember(const KQVector3& point) const {
    IHumanAI* best = nullptr;
    float bestD = 0.0f;
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        if (!IsAvailable(mHumanAIs[i])) continue;
        const float d = DistanceSquared(LocationOf(mHumanAIs[i]), point);
        if (!best || d < bestD) best = mHumanAIs[i], bestD = d;
    }
    return best;
}

IHumanAI* FireTeamAI::GetFarthestMember(const KQVector3& point) const {
    IHumanAI* best = nullptr;
    // Starts below any squared distance, so a member standing exactly on the point (distance 0)
    // can still be chosen.
    float bestD = -1.0f;
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        if (!IsAvailable(mHumanAIs[i])) continue;
        const float d = DistanceSquared(LocationOf(mHumanAIs[i]), point);
        if (d > bestD) best = mHumanAIs[i], bestD = d;
    }
    return best;
}

bool FireTeamAI::IsAnyMemberPinned() const {
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        IHumanAI* member = mHumanAIs[i];
        // Exactly level 3 counts as pinned. Players are left out, so their suppression cannot send
        // the squad to ground in ChooseGoToGround.
        if (IsAvailable(member) && IsAIDriven(member) && member->GetSuppressionLevel() == 3) return true;
    }
    return false;
}

// Also true when nobody is available, in which case the caller finds no one to give a task to.
bool FireTeamAI::AreMemberScriptsEmpty() const {
    for (std::uint32_t i = 0; i < mHumanAICount; ++i)
        if (IsAvailable(mHumanAIs[i]) && !mHumanAIs[i]->GetAI().IsScriptEmpty()) return false;
    return true;
}

bool FireTeamAI::HasIdleMemberBesides(const IHumanAI* human) const {
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        IHumanAI* member = mHumanAIs[i];
        if (member != human && IsAvailable(member) && member->GetAI().IsScriptEmpty()) return true;
    }
    return false;
}

bool FireTeamAI::AreMembersFree() const {
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        IHumanAI* member = mHumanAIs[i];
        // Players and unavailable members cannot hold the answer back. A member with an empty
        // script has no head and counts as free.
        if (!IsAvailable(member) || !IsAIDriven(member)) continue;
        const Behavior* head = HeadOf(member);
        if (head && head->IsBusy()) return false;
    }
    return true;
}

IHumanAI* FireTeamAI::FindSuppressor() const {
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        IHumanAI* member = mHumanAIs[i];
        const Behavior* head = HeadOf(member);
        // A member already engaging a threat is passed over even with his suppress flag set, so
        // the request goes to someone whose top behaviour is something else.
        if (head && head->Type() == kEngageThreatBehaviorType) continue;
        if (member->GetSuppressFlag() && IsAIDriven(member)) return member;
    }
    return nullptr;
}

IHumanAI* FireTeamAI::FindMemberCarryingItem() const {
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        IHumanAI* member = mHumanAIs[i];
        if (IsAvailable(member) && IsAIDriven(member) && member->CountItemsOfType1() > 0) return member;
    }
    return nullptr;
}

// Two shapes count: an escort on top of the team's own script, or an engagement whose nested
// script has the vehicle defence on top. A defence further down in either script is not seen.
bool FireTeamAI::IsGuardingVehicle() const {
    const Behavior* head = TopBehavior();
    if (!head) return false;
    if (head->Type() == kEscortVehicleBehaviorType) return true;
    const Behavior* inner = head->Type() == kTeamEngagementBehaviorType ? head->TopBehavior() : nullptr;
    return inner && inner->Type() == kDefendVehicleBehaviorType;
}

void FireTeamAI::AppendTeamCover() {
    // A team with a player in it gets no automatic cover.
    if (GetPlayerAI()) return;
    KQASSERT_TEXT(mFormationLeader, "leaderAI");
    if (!mFormationLeader) return;
    Behavior* cover = NewBehavior(kTeamCoverBehaviorType);
    if (!cover) return;
    KQVector3 direction = mFormationLeader->GetWatchPoint() - GetLocation();
    // With the watch point within about a millionth of a unit of the leader the vector has no
    // usable direction, and normalizing it would divide by nearly zero. It is then handed over as
    // it is.
    if (direction.LengthSquared() > 1e-12f) direction.Normalize();
    if (auto* setup = dynamic_cast<ITeamCover*>(cover)) setup->SetThreatDirection(direction);
    // Goes to the back, so behaviours already on the script come before it.
    PushBack(cover);
}

bool FireTeamAI::IsAlerted() const {
    // The soldiers keep no count of their threats yet: the team's own state answers.
    return mAlertState > 0;
}

// An engagement left on the script of a team with no living members does not count.
bool FireTeamAI::IsEngaging() const {
    const Behavior* head = TopBehavior();
    return GetNumActiveMembers() != 0 && head && head->Type() == kTeamEngagementBehaviorType;
}

void FireTeamAI::ClearMemberScripts() {
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) mHumanAIs[i]->GetAI().Clear();
}

// During an engagement only the queue behind it is dropped: entry 1 is removed until entry 0
// stands alone, and the members keep what they are doing. Otherwise the team's script and all
// member scripts are emptied.
void FireTeamAI::ClearOrders() {
    if (IsEngaging()) {
        while (GetNumBehaviors() > 1) RemoveAt(1);
        return;
    }
    Clear();
    ClearMemberScripts();
}

// Formation

void FireTeamAI::SetFormation(std::int32_t type) {
    if (type == mFormation) return;
    mFormation = type;
    // Formation 4 has no table of offsets, so it takes the members' present places as its spots,
    // and UpdateFormation later corrects those that are too far out or too close together.
    if (type != 4) return;
    for (std::uint32_t i = 0; i < mHumanAICount; ++i)
        mFormationSpots[SpotIndex(mHumanAIs[i]->GetFormationSlot())] = LocationOf(mHumanAIs[i]);
}

// Swaps slots, so that no slot is used twice: when the member in slot 2 takes over, the old leader
// gets slot 2 and the new one slot 0. The old leader's slot must be written first, as the new
// leader's number is overwritten afterwards. The id is stored too, because Write saves the id and
// not the pointer.
void FireTeamAI::SetFormationLeader(IHumanAI* human) {
    if (!human || mFormationLeader == human) return;
    if (mFormationLeader) mFormationLeader->SetFormationSlot(human->GetFormationSlot());
    mFormationLeader = human;
    human->SetFormationSlot(0);
    mFormationLeaderID = static_cast<std::int32_t>(human->GetControllerID());
    if (IsAIDriven(human)) WriteText(": setformationleader makes me 0");
    if (mFormation == 4) mFormationSpots[0] = LocationOf(human);
}

const KQVector3& FireTeamAI::GetFormationSpot(std::uint32_t index) const { return mFormationSpots[SpotIndex(index)]; }

void FireTeamAI::AssignFormationIndices() {
    if (mHumanAICount < 2) return;
    // Members keep their order: the soldiers carry no sort key of their own yet, and equal
    // keys keep the order they were collected in.
    IHumanAI* sorted[kMaxMembers];
    std::uint32_t num = 0;
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        IHumanAI* member = mHumanAIs[i];
        // The leader keeps the slot he has and takes no number here. Unavailable members are
        // skipped as well, so the others close up and fill the slots from 1 without gaps.
        if (member == mFormationLeader || !IsAvailable(member)) continue;
        sorted[num++] = member;
    }
    if (num == 0) return;
    const bool playersOnly = PlayersOnly();
    for (std::uint32_t i = 0; i < num; ++i) {
        const std::uint32_t index = i + 1;
        // With at least one AI-driven member the slot is capped at the last spot, and surplus
        // members share it. A team of players keeps its running numbers, which SpotIndex clamps
        // when a spot is read or written.
        sorted[i]->SetFormationSlot(playersOnly || index < kNumFormationSpots ? index : kNumFormationSpots - 1);
    }
    // The spots of formation 4 belong to slot numbers, so after renumbering they have to be taken
    // again from where each member stands.
    if (mFormation != 4) return;
    for (std::uint32_t i = 0; i < mHumanAICount; ++i)
        mFormationSpots[SpotIndex(mHumanAIs[i]->GetFormationSlot())] = LocationOf(mHumanAIs[i]);
}

// Without a leader's body nothing changes, and the spots and facing of the last successful frame
// remain valid for GetFormationSpot and GetCoverDirection.
void FireTeamAI::UpdateFormation() {
    if (!mFormationLeader || !Body(mFormationLeader)) return;
    const VokSimController& leader = *Body(mFormationLeader);
    // Must be placed before the others, since the table's offsets chain back to spot 0.
    mFormationSpots[0] = leader.GetWorldPosition();
    mFormationFacing = leader.GetFacingDirection();
    // Uses only the horizontal part of the facing, so a leader looking up or down does not tilt or
    // shorten the formation.
    const float heading = std::atan2(mFormationFacing.y, mFormationFacing.x);
    const float c = std::cos(heading);
    const float s = std::sin(heading);
    if (mFormation >= 0 && mFormation < 4) {
        for (std::uint32_t k = 0; k < 5; ++k) {
            const SlotOffset& o = kFormations[mFormation][k];
            // Turns the offset into the leader's heading and adds it to a spot placed earlier in
            // this loop. In formation 0, with the leader at (10, 5) facing +y, the offset (-2, 0)
            // becomes (0, -2): spot 1 is (10, 3) and spot 2 is (10, 1). All spots take the
            // leader's height.
            mFormationSpots[k + 1] = mFormationSpots[o.mFrom] + KQVector3(c * o.mX - s * o.mY, s * o.mX + c * o.mY, 0.0f);
        }
        return;
    }
    if (mFormation != 4) return;
    const float maxRange = AIParam(AIParams::aipScatterFormationMaxRange);
    const float minRange = AIParam(AIParams::aipScatterFormationMinRange);
    const float desired = AIParam(AIParams::aipScatterFormationDesiredRange);
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        const std::uint32_t k = SpotIndex(mHumanAIs[i]->GetFormationSlot());
        // Spots within the maximum range stay put even when the leader moves, which keeps the
        // members from shuffling all the time. Slot 0 is the leader himself and is left alone.
        if (k == 0 || DistanceSquared(mFormationSpots[k], mFormationSpots[0]) <= maxRange * maxRange) continue;
        KQChannelLine(0, mHumanAIs[i]->GetAI().GetName().CStr(), ": i'm too far from the leader");
        // A spot left behind is thrown onto a circle around the leader at the desired range, at a
        // random angle. It can land near another one, which is why the crowding test comes after
        // this loop.
        const float angle = Random().FloatRange(0.0f, 6.2831853f);
        mFormationSpots[k] = mFormationSpots[0] + KQVector3(std::cos(angle), std::sin(angle), 0.0f) * desired;
    }
    bool crowded = false;
    for (std::uint32_t i = 1; i < mHumanAICount && !crowded; ++i) {
        const KQVector3& a = mFormationSpots[SpotIndex(mHumanAIs[i]->GetFormationSlot())];
        // Comparing each member with the earlier ones covers every pair once, and a single pair
        // closer than the minimum range is enough to lay out all the spots again.
        for (std::uint32_t j = 0; j < i && !crowded; ++j)
            crowded = DistanceSquared(a, mFormationSpots[SpotIndex(mHumanAIs[j]->GetFormationSlot())]) < minRange * minRange;
    }
    if (!crowded) return;
    const AI& route = mFormationLeader->GetAI();
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        const std::uint32_t k = mHumanAIs[i]->GetFormationSlot();
        if (k == 0) continue;
        // The unclamped slot chooses the point on the leader's route, so slot 2 goes to route
        // point 2. A member whose slot lies past the end of the route stays where he is.
        mFormationSpots[SpotIndex(k)] = k < route.GetNumRoutePoints() ? route.GetRoutePoint(k) : LocationOf(mHumanAIs[i]);
    }
}

// Rules of engagement

void FireTeamAI::SetOrderedMovementROE(std::int32_t roe) {
    // Records the order only; UpdateOrderedMovementROE carries it out later. A different order
    // restarts the wait, while repeating the same one leaves the timer alone and so cannot
    // postpone it.
    KQASSERT(!mScriptControlled);
    if (roe == mOrderedMovementROE) return;
    mOrderedMovementROE = roe;
    mROEChangeTimer = 0.0f;
}

// Shares mROEChangeTimer with the movement order, so a new combat order also restarts the wait of
// a movement order still pending.
void FireTeamAI::SetOrderedCombatROE(std::int32_t roe) {
    KQASSERT(!mScriptControlled);
    if (roe == mOrderedCombatROE) return;
    mOrderedCombatROE = roe;
    mROEChangeTimer = 0.0f;
}

// The path for script-controlled teams, with no delay and no acknowledgement. A head that gives
// way to a hold is popped before the hold is pushed, so that it does not resume underneath when
// the hold ends.
void FireTeamAI::SetMovementROE(std::int32_t roe) {
    KQASSERT(mScriptControlled);
    mOrderedMovementROE = roe;
    ApplyMovementROE();
    const Behavior* head = TopBehavior();
    if ((mMovementROE == kMovementROEAdvanceAtAllCosts || mMovementROE == kMovementROEHold) && head &&
        head->IsInterruptedByHold()) {
        PopFront();
        ClearMemberScripts();
    }
    if (mMovementROE == kMovementROEHold) {
        Behavior* hold = NewBehavior(kTeamHoldBehaviorType);
        if (auto* setup = dynamic_cast<ITeamHold*>(hold)) setup->SetTakeCover(true);
        PushFront(hold);
    } else if (IsTopBehavior(kTeamHoldBehaviorType)) {
        PopFront();
    }
}

void FireTeamAI::SetCombatROE(std::int32_t roe) {
    KQASSERT(mScriptControlled);
    mOrderedCombatROE = roe;
    ApplyCombatROE();
}

// The ordered rule equal to the current one means nothing is pending. The status record is sent
// only on a real change, so repeated calls cost nothing.
void FireTeamAI::ApplyMovementROE() {
    if (mOrderedMovementROE == mMovementROE) return;
    SendStatus(0, mOrderedMovementROE);
    mMovementROE = mOrderedMovementROE;
}

void FireTeamAI::ApplyCombatROE() {
    if (mOrderedCombatROE == mCombatROE) return;
    SendStatus(1, mOrderedCombatROE);
    mCombatROE = mOrderedCombatROE;
}

// Looks at the pending order as well as the current rule, so a team just told to advance at all
// costs does not lie down during the second before that order takes effect.
bool FireTeamAI::MayGoToGround() const {
    return mMovementROE != kMovementROEAdvanceAtAllCosts && mOrderedMovementROE != kMovementROEAdvanceAtAllCosts;
}

// Advances the timer, so it must be called only while an order is waiting. More than one second
// has to pass: at 0.125 seconds a frame the eighth call reaches exactly 1.0 and is refused, and
// the ninth says yes and resets.
bool FireTeamAI::ROEChangeDue(float frameTime) {
    mROEChangeTimer += frameTime;
    if (mROEChangeTimer <= 1.0f) return false;
    mROEChangeTimer = 0.0f;
    return true;
}

void FireTeamAI::UpdateOrderedMovementROE(IHumanAI* player, float frameTime) {
    KQASSERT_TEXT(!mScriptControlled, "!mScriptControlled");
    // The comparison comes first, so that the timer does not run while nothing is pending.
    if (mOrderedMovementROE == mMovementROE || !ROEChangeDue(frameTime)) return;
    // Leaving a hold in the middle of a move: the move's orders go out again, acknowledged.
    bool quiet = false;
    const Behavior* head = TopBehavior();
    Behavior* behind = head ? head->GetNext() : nullptr;
    // This has to be checked before ApplyMovementROE, while mMovementROE still holds the rule
    // being left. The move waits directly behind the head, and quiet keeps the default case below
    // from announcing the rule on top of this voice clip.
    if (mMovementROE == kMovementROEHold && behind && behind->Type() == kTeamLocationBehaviorType) {
        PlayVoiceClip(11, AI::kNoController, Random().FloatRange(0.75f, 1.25f));
        quiet = true;
        if (auto* move = dynamic_cast<ITeamLocation*>(behind)) move->ReissueOrders();
    }
    ApplyMovementROE();
    if (mMovementROE == kMovementROEHold) {
        // A wingman behaviour on top is not kept under the hold: the whole team script is cleared.
        // The pointers head and behind may be stale from here on.
        if (IsTopBehavior(kTeamWingmanBehaviorType)) {
            WriteText(": killing wingman behavior");
            Clear();
        }
        PushSquadHold(player);
    }
    // The rule is already in force at this point; a team without a leader just gives no
    // acknowledgement.
    if (!mFormationLeader) return;
    mFormationLeader->SetFocusPaused(false);
    // The acknowledgement: the hand signal and radio call when others see and hear it, the
    // annunciation of the rule.
    const bool others = GetNumActiveMembers() > 1;
    const float delay = Random().FloatRange(0.4f, 1.0f);
    // The announcement goes out even for a lone survivor, while hand signal and radio call need
    // someone else alive to notice them. The random delay applies to the voice clip alone.
    switch (mMovementROE) {
        case kMovementROEHold:
            if (others) {
                RequestHandSignal(2);
                PlayVoiceClip(11, AI::kNoController, delay);
            }
            Annunciate(0);
            break;
        case kMovementROEAdvance:
            Annunciate(1);
            if (others) {
                RequestHandSignal(6);
                PlayVoiceClip(11, AI::kNoController, delay);
            }
            break;
        default:
            if (!quiet) Annunciate(2);
            if (others) {
                RequestHandSignal(6);
                PlayVoiceClip(11, AI::kNoController, delay);
            }
            break;
    }
}

void FireTeamAI::RequestHandSignal(std::int32_t signal) const {
    const VokSimController* leader = Body(mFormationLeader);
    // The signal is addressed by the leader's game object id and not his controller id, so it
    // cannot be sent while he has no body.
    if (!leader) return;
    const std::uint32_t id = leader->GetGameObjectID();
    KQSendMessage(kMsgID_RequestHandSignal, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [=](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<int>(signal));
        msg->AddPayload(false);
    });
}

void FireTeamAI::PushSquadHold(IHumanAI* player) {
    Behavior* hold = NewBehavior(kTeamHoldBehaviorType);
    if (!hold) return;
    auto* setup = dynamic_cast<ITeamHold*>(hold);
    // With a player in the squad the hold does not send members into cover, and his current place
    // becomes his progress point. A squad without a player takes cover.
    if (player) {
        if (setup) setup->SetTakeCover(false);
        player->SetProgressPoint(LocationOf(player));
    } else if (setup) {
        setup->SetTakeCover(true);
    }
    PushFront(hold);
}

void FireTeamAI::OrderMemberHold() {
    IHumanAI* first = mHumanAICount ? mHumanAIs[0] : nullptr;
    KQASSERT_TEXT(first, "humanAI");
    // Sets order and current rule together, so the one-second wait and the acknowledgement in
    // UpdateOrderedMovementROE are skipped for a hold the squad chose itself.
    mOrderedMovementROE = kMovementROEHold;
    ApplyMovementROE();
    const VokSimController* body = Body(first);
    const ISimHuman* human = body ? body->GetSimHumanInterfaceConst() : nullptr;
    // The identity is that of member 0's soldier where he has one, with the team's own indices as
    // the fallback, so that the message names the same team the simulation does.
    const auto company = static_cast<std::uint32_t>(body ? body->GetTeam() : mCompanyIndex);
    const auto platoon = static_cast<std::uint32_t>(human ? human->GetPlatoonID() : mPlatoonIndex);
    const auto team = static_cast<std::uint32_t>(human ? human->GetFireTeamID() : mTeam);
    // Every system hears it (the rules keep no system mask of a company yet).
    KQSendMessage(kMsgID_SetMovementROE, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [=](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(company));
        msg->AddPayload(static_cast<unsigned int>(platoon));
        msg->AddPayload(static_cast<unsigned int>(team));
        msg->AddPayload(static_cast<int>(kMovementROEHold));
    });
}

// The player's squad goes to ground by itself: the first that fits of a wingman for the
// player, a hold when contact comes while it is unseen under Vale or when a member is pinned,
// and the formation's sectors covered once nobody has anything to do.
void FireTeamAI::ChooseGoToGround(IHumanAI* player) {
    const Behavior* head = TopBehavior();
    // An empty script can always take a hold; otherwise the behaviour on top decides.
    const bool mayHold = !head || head->AllowsHold();
    // Returns at once, so a hold can follow in a later frame at the earliest, and only if the
    // wingman behaviour is no longer on top or allows it.
    if (player && !head) {
        PushFront(NewBehavior(kTeamWingmanBehaviorType));
        return;
    }
    // In practice this means alert state 1, because SetAlertState drops mUndetected on reaching 2.
    const bool unseenContact = mCombatROE == kCombatROEVale && mAlertState > 0 && mUndetected;
    if (MayGoToGround() && mayHold && ((player && unseenContact) || (!player && IsAnyMemberPinned()))) {
        Annunciate(player ? 7 : 12);
        Annunciate(0);
        // Relies on the wingman behaviour answering no to AllowsHold, since a hold must not be
        // pushed on top of it here.
        KQASSERT_TEXT(!IsTopBehavior(kTeamWingmanBehaviorType), "!IsTopBehavior(kTeamWingmanBehaviorType)");
        PushSquadHold(player);
        OrderMemberHold();
        return;
    }
    // Waits until every available member has run out of things to do, because covering sectors
    // clears each member's script.
    if (AreMemberScriptsEmpty() && !IsTopBehavior(kTeamWingmanBehaviorType)) CoverFormationSectors();
}

// The leader watches straight ahead, odd slots one side and even slots the other. With a half
// angle of 45 degrees and a facing of +x, slot 1 looks along (0.71, 0.71) and slot 2 along (0.71,
// -0.71). The facing is the one stored by the last UpdateFormation, which runs after
// ChooseGoToGround in a frame.
KQVector3 FireTeamAI::GetCoverDirection(std::uint32_t formationIndex) const {
    if (formationIndex == 0) return mFormationFacing;
    const float half = AIParam(AIParams::aipHalfAngleToCover);
    return TurnedAboutZ(mFormationFacing, formationIndex % 2 ? half : -half);
}

namespace {

void CoverSector(IHumanAI* member, const KQVector3& direction, float halfAngle, bool checkSix) {
    Behavior* cover = NewBehavior(kCoverAreaBehaviorType);
    // The behaviour is made before the script is cleared, so if that fails the member keeps what
    // he was doing.
    if (!cover) return;
    if (auto* setup = dynamic_cast<ICoverArea*>(cover)) {
        // The area's centre lies ten units from the member along the direction he is to watch.
        setup->SetArea(LocationOf(member) + direction * 10.0f, direction, halfAngle);
        setup->SetAdjustStance(false);
        if (checkSix) setup->SetNoLookAround(false);
    }
    // Clearing first leaves the cover as the member's whole script, so nothing older resumes when
    // it ends.
    member->GetAI().Clear();
    member->GetAI().PushFront(cover);
}

}  // namespace

void FireTeamAI::CoverFormationSectors() {
    const float half = AIParam(AIParams::aipHalfAngleToCover);
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        IHumanAI* member = mHumanAIs[i];
        if (IsAvailable(member)) CoverSector(member, GetCoverDirection(member->GetFormationSlot()), half, false);
    }
}

void FireTeamAI::CoverAroundLeader() {
    if (!mFormationLeader) return;
    // Uses the leader's own facing and not mFormationFacing, so it does not depend on
    // UpdateFormation having run.
    const KQVector3 base = mFormationLeader->GetLeaderFacing();
    const float half = AIParam(AIParams::aipHalfAngleToCoverLeader);
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        IHumanAI* member = mHumanAIs[i];
        if (!IsAvailable(member)) continue;
        const std::uint32_t index = member->GetFormationSlot();
        // Each member gets a random turn between straight ahead and the half angle, so repeated
        // calls spread the squad differently, but odd and even slots still take opposite sides.
        const float r = Random().FloatRange(0.0f, half);
        const KQVector3 direction = index == 0 ? base : TurnedAboutZ(base, index % 2 ? r : -r);
        CoverSector(member, direction, half, true);
    }
}

void FireTeamAI::UpdateOrderedCombatROE(float frameTime) {
    if (mOrderedCombatROE != mCombatROE && ROEChangeDue(frameTime)) ApplyCombatROE();
}

// Alert state

void FireTeamAI::SetAlertState(std::int32_t state, bool immediate) {
    if (state == mAlertState) return;
    // A leader locked against alerts, whose body is below level 3, blocks any change to a nonzero
    // state. Going down to 0 remains possible.
    if (state > 0 && mFormationLeader && mFormationLeader->IsAlertLocked() && Body(mFormationLeader) &&
        Body(mFormationLeader)->GetAlertLevel() < 3)
        return;
    // Changing to another nonzero state cancels a running all-clear timer, so the next request for
    // 0 waits its full delay again.
    if (state != 0) {
        mAllClearTime = -1.0f;
    } else if (!immediate) {
        const float t = Now();
        // A drop to 0 takes at least two calls: the first starts the timer, and later ones are
        // ignored until it has run out. With a start at 100 and a drawn delay of 5, calls before
        // 105 change nothing and the first one from 105 on lowers the state. The caller therefore
        // has to keep asking.
        if (mAllClearTime < 0.0f) {
            mAllClearTime = t + Random().FloatRange(AIParam(AIParams::aipAllClearDelayMin), AIParam(AIParams::aipAllClearDelayMax));
            WriteText(": starting all clear timer");
            return;
        }
        if (mAllClearTime > t) return;
        WriteText(": finished all clear timer");
    }
    mAlertState = state;
    SendStatus(2, state);
    // The flag has hysteresis: going from 0 to 1 leaves it true, 2 makes it false, and falling
    // back to 1 keeps it false until the state reaches 0.
    if (state == 0 && !mUndetected) {
        WriteText(": oh ya, they'll never hear me coming");
        mUndetected = true;
    } else if (state >= 2 && mUndetected) {
        WriteText(": i don't think we'll be able to hide from them so much");
        mUndetected = false;
    }
}

void FireTeamAI::SetMemberAlertLevels(std::int32_t level) {
    // Members who are not accepting orders keep their own alert level.
    for (std::uint32_t i = 0; i < mHumanAICount; ++i)
        if (mHumanAIs[i]->AcceptingOrders()) mHumanAIs[i]->SetAlertLevel(level);
}

// Casualties

void FireTeamAI::CountMembers(std::int32_t& numDead, std::int32_t& numLiving, std::int32_t& numWounded) {
    numDead = numLiving = numWounded = 0;
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        IHumanAI* member = mHumanAIs[i];
        if (IsDead(member)) {
            // Not a pure count: a dead member's script is emptied here on each pass, so his
            // behaviours do not go on.
            member->GetAI().Clear();
            ++numDead;
            continue;
        }
        ++numLiving;
        if (IsWounded(member)) ++numWounded;
    }
    // mNumWounded is a high-water mark and does not come down here. If one of two wounded recovers
    // and another member is hit, the count is 2 again and nothing is announced; a third wounded
    // member is.
    if (numWounded > mNumWounded) {
        if (mScriptControlled) SayClip(13, AI::kNoController, Random().FloatRange(0.75f, 1.25f));
        else Annunciate(13);
        mNumWounded = numWounded;
    }
    // Nobody is left to speak when the last member dies, hence the test for zero.
    if (mScriptControlled && numLiving != 0 && numLiving < mNumLiving)
        SayClip(22, AI::kNoController, Random().FloatRange(0.75f, 1.25f));
    // Runs once for each loss since the last count, so a drop from 5 to 3 calls it twice. It must
    // come before mNumLiving is updated, and if the number has grown the loop does not run.
    for (std::int32_t lost = numLiving; lost < mNumLiving; ++lost) OnMemberLost();
    mNumLiving = numLiving;
}

void FireTeamAI::OnMemberLost() {
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) mHumanAIs[i]->AddFriendDeathSuppression(1);
    // Renumbering after each death lets the survivors close the gap in the formation.
    AssignFormationIndices();
}

namespace {

// "<team>: <member> <what> <escort>" to the debugging tool.
void EscortLine(const FireTeamAI& team, IHumanAI& member, const char* what, IHumanAI* escort) {
    DruvoAccess& link = DruvoAccess::Get();
    std::ostringstream& line = link.GetTextStream();
    line << team.GetName().CStr() << ": " << member.GetAI().GetName().CStr() << what
         << (escort ? escort->GetAI().GetName().CStr() : "nobody");
    link.FlushText(team.GetOwnerID());
}

}  // namespace

void FireTeamAI::OnEscortRequested(IHumanAI* member, IHumanAI* escort) {
    // Tolerates a null escort, who is traced as "nobody", but not a null member, for whom nothing
    // is traced or announced.
    if (!member) return;
    EscortLine(*this, *member, " requests an escort from ", escort);
    Annunciate(18);
}

void FireTeamAI::OnRescueRequested(IHumanAI* member, IHumanAI* escort) {
    if (!member) return;
    EscortLine(*this, *member, " requests a rescue from ", escort);
    Annunciate(19);
}

void FireTeamAI::OnEscortReleased(IHumanAI* member, IHumanAI* escort) {
    if (!member) return;
    EscortLine(*this, *member, " is released by his escort ", escort);
}

// Voice

void FireTeamAI::Annunciate(std::int32_t code) const {
    // Member 0's body supplies the company for the message, so without it the announcement is
    // dropped. Platoon and team fall back to this team's own indices if the body has no human
    // interface.
    if (mHumanAICount == 0 || !Body(mHumanAIs[0])) return;
    const VokSimController& body = *Body(mHumanAIs[0]);
    const ISimHuman* human = body.GetSimHumanInterfaceConst();
    const std::int32_t company = body.GetTeam();
    const std::int32_t platoon = human ? human->GetPlatoonID() : mPlatoonIndex;
    const std::int32_t team = human ? human->GetFireTeamID() : mTeam;
    KQSendMessage(kMsgID_AnnunciatorSpam, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim),
                  [=](KQGameMessage* msg) {
                      msg->AddPayload(company);
                      msg->AddPayload(platoon);
                      msg->AddPayload(team);
                      msg->AddPayload(code);
                  });
}

void FireTeamAI::PlayVoiceClip(std::int32_t clip, std::uint32_t speakerID, float delay) const {
    KQSendMessage(kMsgID_PlayVoiceClip, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim), [=](KQGameMessage* msg) {
        // The leading true is what sets this apart from SayClip, which sends false. The speaker id
        // is passed on as given, so AI::kNoController goes into the message unresolved.
        msg->AddPayload(true);
        msg->AddPayload(static_cast<unsigned int>(speakerID));
        msg->AddPayload(clip);
        msg->AddPayload(delay);
    });
}

void FireTeamAI::SayClip(std::int32_t clip, std::uint32_t speakerID, float delay) const {
    const std::uint32_t active = GetNumActiveMembers();
    if (active == 0) return;
    // Without a given speaker the first living member who is not the leader talks. With a single
    // survivor that search could come up empty, so the leader speaks if there is one.
    if (speakerID == AI::kNoController) {
        if (active == 1 && mFormationLeader) {
            speakerID = mFormationLeader->GetControllerID();
        } else {
            for (std::uint32_t i = 0; i < mHumanAICount && speakerID == AI::kNoController; ++i)
                if (mHumanAIs[i] != mFormationLeader && !IsDead(mHumanAIs[i])) speakerID = mHumanAIs[i]->GetControllerID();
        }
    }
    // No speaker could be found, so nothing is sent.
    if (speakerID == AI::kNoController) return;
    KQSendMessage(kMsgID_PlayVoiceClip, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim), [=](KQGameMessage* msg) {
        msg->AddPayload(false);
        msg->AddPayload(static_cast<unsigned int>(speakerID));
        msg->AddPayload(clip);
        msg->AddPayload(delay);
    });
}

// The frame

void FireTeamAI::SetMemberPriorities(const IHumanAI* player) const {
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        IHumanAI* member = mHumanAIs[i];
        const auto index = static_cast<std::int32_t>(member->GetFormationSlot());
        // Three numbering schemes keep priorities apart. With serial 2 and slot 3, a script team
        // gets 3 * 100 + 3 = 303 and another team without a player 3 * 16 + 3 = 51. In the
        // player's squad he has 0 and the member in slot 3 has 1003.
        if (mScriptControlled) member->SetAvoidancePriority((mSerialNumber + 1) * 100 + index);
        else if (player) member->SetAvoidancePriority(member == player ? 0 : index + 1000);
        else member->SetAvoidancePriority((mSerialNumber + 1) * 16 + index);
    }
}

void FireTeamAI::UpdateContactReport(const IHumanAI* player) {
    // Losing all enemies is what arms the report again, so it is made at most once for each
    // contact.
    if (mEnemies.Size() == 0) {
        mContactReportArmed = true;
        return;
    }
    const float t = Now();
    // A living player keeps pushing the time forward, so the 15-second window begins when he is no
    // longer there.
    if (player) {
        mLastPlayerContactTime = t;
        return;
    }
    if (t - mLastPlayerContactTime <= 15.0f) return;
    // Needs at least 16 shots in the window and more than 2 seconds since the last under-fire
    // report. The count and the window restart below whether or not the report was made.
    if (mContactReportArmed && t - mLastUnderFireReportTime > 2.0f && mShotsHeard > 15) {
        Annunciate(11);
        mContactReportArmed = false;
    }
    mShotsHeard = 0;
    mLastPlayerContactTime = t;
}

// 1 nothing with the AI off or no members; 2 the first update of a player's-squad team;
// 3 the leader found by its id; 4 a hold without its behaviour ends; 5 enemies; 6 the count;
// 7 an all-dead team only steps its members; 8 a new leader when the old one is not
// available; 9 priorities, then a script team's investigation decision, or the player's
// squad's rules, contact report and going to ground; 10 a plan step's movement rule; 11 the
// script; 12 the formation; 13 the members.
void FireTeamAI::Update() {
    const VokAIMgr* mgr = VokAIMgr::Get();
    if ((mgr && !mgr->IsAIEnabled()) || IsAIOff() || mHumanAICount == 0) return;
    if (!mInitialized && !mScriptControlled) {
        mInitialized = true;
        mNumWounded = 0;
        mCompanyFlag = false;
        // Counts those already wounded into mNumWounded, so that CountMembers does not announce
        // them as new casualties a moment later.
        for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
            if (!IsWounded(mHumanAIs[i])) continue;
            KQChannelLine(0, mHumanAIs[i]->GetAI().GetName().CStr(), ": those bastards made me go even though i'm wounded");
            ++mNumWounded;
        }
        mFormation = 2;
        // Cleared first because SetFormationLeader does nothing when the same member already
        // leads, and would otherwise hand the previous leader a slot. AssignFormationIndices must
        // follow, since it numbers everyone except the leader.
        mFormationLeader = nullptr;
        SetFormationLeader(mHumanAIs[0]);
        AssignFormationIndices();
    }
    if (!mFormationLeader && mFormationLeaderID != -1 && mgr)
        mFormationLeader = mgr->GetHumanAIByID(static_cast<std::uint32_t>(mFormationLeaderID));
    const Behavior* head = TopBehavior();
    if (mMovementROE == kMovementROEHold && (!head || head->Type() != kTeamHoldBehaviorType)) {
        // The ordered rule is changed as well; if it stayed at hold, it would count as a pending
        // order and bring the hold back.
        mOrderedMovementROE = kMovementROEAdvance;
        ApplyMovementROE();
    }
    UpdateEnemies();
    std::int32_t numDead = 0, numLiving = 0, numWounded = 0;
    CountMembers(numDead, numLiving, numWounded);
    if (numDead >= static_cast<std::int32_t>(mHumanAICount)) {
        for (std::uint32_t i = 0; i < mHumanAICount; ++i) mHumanAIs[i]->Update();
        if (IsTopBehavior(kTeamEngagementBehaviorType)) {
            // Has to happen before Clear, while the engagement is still on the script and can let
            // go of its vehicle.
            if (auto* engagement = dynamic_cast<ITeamEngagement*>(TopBehavior())) engagement->ReleaseDefendedVehicle();
            Clear();
            mEngagementAllowed = false;
        }
        return;
    }
    // If no replacement is available, a living leader who takes no orders is kept and the frame
    // goes on. A dead one gets his own update and ends the frame for the team.
    if (!mFormationLeader || !mFormationLeader->AcceptingOrders()) {
        const std::int32_t next = FindNextAvailableMember(-1);
        if (next >= 0) {
            mFormationLeader = mHumanAIs[next];
        } else if (!mFormationLeader) {
            return;
        } else if (IsDead(mFormationLeader)) {
            mFormationLeader->Update();
            return;
        }
    }
    if (mScriptControlled) {
        SetMemberPriorities(nullptr);
        // The company flag of member 0's soldier is not kept by the soldiers yet: it stays.
        DecideInvestigation();
    } else {
        // Stays null when the player is dead, which switches the squad to the behaviour without a
        // player. With several living players the last one in the array counts.
        IHumanAI* player = nullptr;
        for (std::uint32_t i = 0; i < mHumanAICount; ++i)
            if (Body(mHumanAIs[i]) && !IsAIDriven(mHumanAIs[i]) && !IsDead(mHumanAIs[i])) player = mHumanAIs[i];
        const KQClockMgr* clock = KQClockMgr::Get();
        // Without a clock no time passes, so pending rule changes wait.
        const float frameTime = clock ? clock->GetFrameTime() : 0.0f;
        UpdateOrderedMovementROE(player, frameTime);
        UpdateOrderedCombatROE(frameTime);
        SetMemberPriorities(player);
        UpdateContactReport(player);
        ChooseGoToGround(player);
    }
    // A plan step that sets the movement rule does so before the script runs.
    auto* change = IsTopBehavior(kTeamStateChangeType) ? dynamic_cast<ITeamStateChange*>(TopBehavior()) : nullptr;
    if (change) {
        std::int32_t roe = 0;
        if (change->GetMoveROE(roe)) {
            // The step is popped before the rule is set, because SetMovementROE may push a hold or
            // pop the head: a later PopFront would take away the wrong behaviour. The rule has
            // been copied out beforehand.
            PopFront();
            if (mScriptControlled) SetMovementROE(roe);
            else SetOrderedMovementROE(roe);
        }
    }
    // The team's own script runs before the formation and the members.
    Execute(this);
    UpdateFormation();
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) mHumanAIs[i]->Update();
}

// The stream form

namespace {

// The fewest bytes a member's stream form takes: its name's length, an empty script, its
// soldier's id.
constexpr std::uint32_t kMinMemberBytes = 4 + 2 + 4;

// Writes one byte with a fixed 0 or 1, whatever size bool has; Read takes these fields back with
// Get<bool>.
void PutBool(std::ostream& out, bool on) { VokPut<std::uint8_t>(out, on ? 1 : 0); }

}  // namespace

// The owner id is worked out before anything is stored, so an index out of range leaves both the
// company and the old owner id untouched.
void FireTeamAI::MoveToCompany(std::int32_t company) {
    std::int32_t owner = -1;
    if (company < 0 || mPlatoonIndex < 0 || mTeam < 0 ||
        !MakeFireTeamOwnerID(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(mPlatoonIndex),
                             static_cast<std::uint32_t>(mTeam), owner))
        return;
    mCompanyIndex = company;
    SetOwnerID(owner);
}

// Appends the members it reads, so it expects a team that has none yet. Any failure is recorded in
// the stream and shows up in the final Ok; the fields may be partly filled by then.
bool FireTeamAI::Read(VokStreamReader& in) {
    const std::int32_t company = mCompanyIndex;
    const std::int32_t platoon = mPlatoonIndex;
    if (!AI::Read(in)) return false;
    // A fire team belongs to the platoon it is read into: the saved indices are passed over.
    in.Get<std::int32_t>();
    in.Get<std::int32_t>();
    mCompanyIndex = company;
    mPlatoonIndex = platoon;
    // The team is the one at its place in the platoon: the owner id follows from the indices.
    std::int32_t owner = -1;
    if (in.Ok() && (company < 0 || platoon < 0 || mTeam < 0 ||
                    !MakeFireTeamOwnerID(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon),
                                         static_cast<std::uint32_t>(mTeam), owner)))
        in.Fail("fire team index", static_cast<std::uint32_t>(mTeam));
    SetOwnerID(owner);
    const std::uint32_t count = in.Count<std::uint8_t>(kMinMemberBytes, kMaxMembers, "fire team member count");
    IHumanAIFactory* factory = IHumanAIFactory::Get();
    if (in.Ok() && count > 0 && !factory) in.Fail("fire team members without a soldier AI", count);
    for (std::uint32_t i = 0; i < count && in.Ok(); ++i) {
        // Made without a controller; the id and script come from the member's own Read below.
        IHumanAI* member = factory->CreateHumanAI(AI::kNoController);
        if (!member) {
            in.Fail("fire team member", i);
            break;
        }
        member->SetFireTeam(this);
        if (!member->GetAI().Read(in) || !AddHumanAI(static_cast<std::uint32_t>(mTeam), member)) {
            // A soldier who could not be read or added is not in the array, so the destructor
            // would not reach him and he has to be deleted here.
            delete member;
            in.Fail("fire team member", i);
            break;
        }
    }
    // From here on the order and width of each field must match Write exactly, as the stream
    // carries no names or tags.
    mNumLiving = in.Get<std::int32_t>();
    mNumWounded = in.Get<std::int32_t>();
    mInitialized = in.Get<bool>();
    mThreatReactionsLocked = in.Get<bool>();
    mScriptControlled = in.Get<bool>();
    mMergeable = in.Get<bool>();
    mCompanyFlag = in.Get<bool>();
    mSerialNumber = in.Get<std::int32_t>();
    mMovementROE = in.Get<std::int32_t>();
    mCombatROE = in.Get<std::int32_t>();
    mOrderedMovementROE = in.Get<std::int32_t>();
    mOrderedCombatROE = in.Get<std::int32_t>();
    mROEChangeTimer = in.Get<float>();
    for (KQVector3& spot : mFormationSpots) spot = in.Vector();
    mFormationFacing = in.Vector();
    mFormation = in.Get<std::int32_t>();
    mFormationLocked = in.Get<bool>();
    mFormationLeaderID = in.Get<std::int32_t>();
    // The saved form holds the leader's id, so the pointer is found again among the members just
    // read. If none matches, it stays as it was, and Update can ask the manager when it is null.
    if (mFormationLeaderID != -1) {
        for (std::uint32_t i = 0; i < mHumanAICount; ++i)
            if (static_cast<std::int32_t>(mHumanAIs[i]->GetControllerID()) == mFormationLeaderID) {
                mFormationLeader = mHumanAIs[i];
                break;
            }
    }
    mAlertState = in.Get<std::int32_t>();
    const std::uint32_t enemies = in.Count<std::uint32_t>(kEnemyRecordBytes, 0xFFFFFFFFu, "fire team enemy count");
    mEnemies.RemoveAll();
    for (std::uint32_t i = 0; i < enemies && in.Ok(); ++i) {
        FireTeamEnemy record;
        record.mID = in.Get<std::int32_t>();
        record.mLocation = in.Vector();
        record.mTime = in.Get<float>();
        record.mCleared = in.Get<bool>();
        record.mConfirmed = in.Get<bool>();
        // Skips the two zero bytes Write puts behind the pair of flags in each record.
        in.Skip(2);
        // A record cut off by the end of the data is not added.
        if (in.Ok()) mEnemies.Add(record);
    }
    mLastEnemyReportTime = in.Get<float>();
    mLastEnemyLocation = in.Vector();
    mUndetected = in.Get<bool>();
    mAllClearTime = in.Get<float>();
    mHasPendingInvestigation = in.Get<bool>();
    // Place and time are in the stream only when the flag is set, so the flag has to be read
    // first.
    if (mHasPendingInvestigation) {
        mInvestigationSpot = in.Vector();
        mInvestigationTime = in.Get<float>();
    }
    mInvestigateSounds = in.Get<bool>();
    mEngagementAllowed = in.Get<bool>();
    mSuppressionLockedOut = in.Get<bool>();
    mHoldFire = in.Get<bool>();
    mFragsDisabled = in.Get<bool>();
    mFragsOften = in.Get<bool>();
    mLastFragTime = in.Get<float>();
    mLastContactSpeechTime = in.Get<float>();
    mLastUnderFireReportTime = in.Get<float>();
    mShotsHeard = in.Get<std::int32_t>();
    mContactReportArmed = in.Get<bool>();
    mLastPlayerContactTime = in.Get<float>();
    mOrderInProgress = in.Get<bool>();
    return in.Ok();
}

void FireTeamAI::Write(std::ostream& out) const {
    AI::Write(out);
    VokPut<std::int32_t>(out, mCompanyIndex);
    VokPut<std::int32_t>(out, mPlatoonIndex);
    // The count takes one byte, matching Count<std::uint8_t> in Read, so kMaxMembers must stay
    // within 255.
    VokPut<std::uint8_t>(out, mHumanAICount);
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) mHumanAIs[i]->GetAI().Write(out);
    VokPut<std::int32_t>(out, mNumLiving);
    VokPut<std::int32_t>(out, mNumWounded);
    PutBool(out, mInitialized);
    PutBool(out, mThreatReactionsLocked);
    PutBool(out, mScriptControlled);
    PutBool(out, mMergeable);
    PutBool(out, mCompanyFlag);
    VokPut<std::int32_t>(out, mSerialNumber);
    VokPut<std::int32_t>(out, mMovementROE);
    VokPut<std::int32_t>(out, mCombatROE);
    VokPut<std::int32_t>(out, mOrderedMovementROE);
    VokPut<std::int32_t>(out, mOrderedCombatROE);
    VokPut<float>(out, mROEChangeTimer);
    // No count precedes the spots: changing kNumFormationSpots changes the stream form and makes
    // earlier data unreadable.
    for (const KQVector3& spot : mFormationSpots) VokPutVector(out, spot);
    VokPutVector(out, mFormationFacing);
    VokPut<std::int32_t>(out, mFormation);
    PutBool(out, mFormationLocked);
    VokPut<std::int32_t>(out, mFormationLeaderID);
    VokPut<std::int32_t>(out, mAlertState);
    VokPut<std::uint32_t>(out, mEnemies.Size());
    for (const FireTeamEnemy& record : mEnemies) {
        VokPut<std::int32_t>(out, record.mID);
        VokPutVector(out, record.mLocation);
        VokPut<float>(out, record.mTime);
        PutBool(out, record.mCleared);
        PutBool(out, record.mConfirmed);
        VokPut<std::uint16_t>(out, 0);
    }
    VokPut<float>(out, mLastEnemyReportTime);
    VokPutVector(out, mLastEnemyLocation);
    PutBool(out, mUndetected);
    VokPut<float>(out, mAllClearTime);
    PutBool(out, mHasPendingInvestigation);
    if (mHasPendingInvestigation) {
        VokPutVector(out, mInvestigationSpot);
        VokPut<float>(out, mInvestigationTime);
    }
    PutBool(out, mInvestigateSounds);
    PutBool(out, mEngagementAllowed);
    PutBool(out, mSuppressionLockedOut);
    PutBool(out, mHoldFire);
    PutBool(out, mFragsDisabled);
    PutBool(out, mFragsOften);
    VokPut<float>(out, mLastFragTime);
    VokPut<float>(out, mLastContactSpeechTime);
    VokPut<float>(out, mLastUnderFireReportTime);
    VokPut<std::int32_t>(out, mShotsHeard);
    PutBool(out, mContactReportArmed);
    VokPut<float>(out, mLastPlayerContactTime);
    PutBool(out, mOrderInProgress);
}

// An alert alone is enough. Otherwise the leader's stance decides, and any stance other than 0
// counts; with no leader, body or human interface the answer is no.
bool FireTeamAI::IsInCombatPosture() const {
    if (mAlertState >= 1) return true;
    const VokSimController* body = mFormationLeader ? mFormationLeader->GetBody() : nullptr;
    const ISimHuman* human = body ? body->GetSimHumanInterfaceConst() : nullptr;
    return human && human->GetStance() != 0;
}
