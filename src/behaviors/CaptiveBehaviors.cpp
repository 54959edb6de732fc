/*
 * Runs soldiers who are held prisoner, as two small state machines stepped by ExecuteHuman. A
 * captive waits until someone bumps him and then follows; a hostage is first guarded, then free,
 * then following, and at last walks to an extraction point. Bumps arrive between steps and either
 * change the state or leave an id for the next step to use. The following itself is a
 * MoveInFormationBehavior on the prisoner's own sub-stack, so an empty sub-stack while following
 * is read as the loss of the leader. Neither behaviour reports itself completed.
 */
#include "behaviors/CaptiveBehaviors.h"

#include <cctype>
#include <string>

#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/MoveBehaviors.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"
#include "human/soldier/SimHuman.h"
#include "sim/IVokScriptMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "state/rules/VokRulesMgr.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIInventory.h"
#include "unitai/HumanAIText.h"

namespace {

constexpr std::int32_t kNoItem = 0;
constexpr std::int32_t kFirearm = 1;
constexpr std::int32_t kHostageAnnouncement = 19;
constexpr std::int32_t kCaptiveAnnouncement = 18;

// Gives null for a null AI or one that is not human, and both ExecuteHuman methods return at once
// on that.
HumanAI* HumanOf(AI* ai) { return ai && ai->IsHumanAI() ? dynamic_cast<HumanAI*>(ai) : nullptr; }

// A negative id means nobody and is stopped before the cast, which would turn -1 into 4294967295.
// Without an AI manager the answer is null as well.
HumanAI* HumanByID(std::int32_t id) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    return id >= 0 && mgr ? HumanAI::Of(mgr->GetHumanAIByID(static_cast<std::uint32_t>(id))) : nullptr;
}

// Ids are kept signed in this code so that -1 is free to mean nobody.
std::int32_t IDOf(const HumanAI& human) { return static_cast<std::int32_t>(human.GetControllerID()); }

template <typename... Values>
void Say(const HumanAI& human, const Values&... values) {
    humanai_text::Line(human.GetName().CStr(), human.GetControllerID(), values...);
}
template <typename... Values>
void SayPlain(const HumanAI& human, const Values&... values) {
    humanai_text::Line("", human.GetControllerID(), values...);
}

// The body's actual stance counts; the desired one stands in only while there is no body.
std::int32_t StanceOf(const HumanAI& human) {
    const SimHuman* body = human.GetSimHuman();
    return body ? body->GetStance() : human.GetDesiredStance();
}

// The mark is kept in two places, on the body and on the AI. The AI's copy is set even when there
// is no body.
void SetInvalidTarget(HumanAI& prisoner, bool on) {
    if (SimHuman* body = prisoner.GetSimHuman()) body->SetInvalidTarget(on);
    prisoner.SetMarkedInvalidTarget(on);
}

// These switches belong to the fire team, so they affect everyone in the prisoner's team and not
// him alone.
void StopFighting(HumanAI& prisoner) {
    FireTeamAI* team = prisoner.GetFireTeamAI();
    if (!team) return;
    team->SetEngagementAllowed(false);
    team->SetInvestigateSounds(false);
}

// The prisoner takes up following the leader on his own sub-stack.
void StartFollowing(Behavior& held, HumanAI& prisoner, HumanAI& leader, std::int32_t code, const char* leaderName,
                    std::int32_t& leaderID) {
    Say(prisoner, ": i'm right behind ", leaderName);
    // The announcement is made by the leader's team, not the prisoner's.
    if (const FireTeamAI* team = leader.GetFireTeamAI()) team->Annunciate(code);
    // If the pool gives nothing, the sub-stack gets no follow behaviour, and a sub-stack that is
    // still empty at the next step sends the prisoner back to waiting or free.
    if (MoveInFormationBehavior* follow = MoveInFormationBehavior::Allocate()) {
        follow->SetFollowLeaderRoute(true);
        follow->SetLeaderID(IDOf(leader));
        held.PushFront(follow);
    }
    leaderID = IDOf(leader);
    prisoner.SetFormationSlot(prisoner::kFollowSlot);
    if (IVokScriptMgr* scripts = IVokScriptMgr::Get()) scripts->FireEscortInitiated(prisoner.GetControllerID());
}

// One frame of following: a touching soldier becomes the leader, the stance is copied.
void FollowStep(Behavior& held, HumanAI& prisoner, std::int32_t& touchID, std::int32_t& leaderID) {
    // This check is what makes the cast below valid. A touch that arrives while something else is
    // on top is dropped, so it cannot change the leader later.
    if (!held.IsTopBehavior(kMoveInFormationBehaviorType)) {
        touchID = -1;
        return;
    }
    auto* follow = static_cast<MoveInFormationBehavior*>(held.TopBehavior());
    HumanAI* leader = nullptr;
    // A touch by the present leader changes nothing, and an id that no longer finds a soldier
    // falls through to the present leader.
    HumanAI* toucher = touchID != -1 && touchID != follow->GetLeaderID() ? HumanByID(touchID) : nullptr;
    if (toucher) {
        SayPlain(prisoner, "hostage bumped by ", toucher->GetName().CStr(), ", will follow him");
        follow->SetLeader(static_cast<IHumanAI*>(toucher));
        if (StanceOf(prisoner) == 0)
            if (const SimHuman* body = toucher->GetSimHuman()) prisoner.LookAtPoint(body->GetViewPosition(), false);
        // The owner's copy has to follow the change, since that copy is what WriteFields stores.
        leaderID = IDOf(*toucher);
        leader = toucher;
    } else {
        leader = HumanByID(follow->GetLeaderID());
    }
    // Cleared at each step, so one touch changes the leader at most once.
    touchID = -1;
    // If no leader can be found, the desired stance stays as it was.
    if (leader) prisoner.SetDesiredStance(StanceOf(*leader), prisoner.Random().FloatRange(0.25f, 0.75f));
}

// A soldier without a body counts as AI-controlled, so he cannot take over the lead.
bool IsAIControlled(const HumanAI& human) {
    const SimHuman* body = human.GetSimHuman();
    return !body || body->IsAIControlled();
}

// The type is tested first, and only then is the top behaviour cast and its leader compared.
bool IsFollowing(const Behavior& held, std::int32_t id) {
    return held.IsTopBehavior(kMoveInFormationBehaviorType) &&
           static_cast<const MoveInFormationBehavior*>(held.TopBehavior())->GetLeaderID() == id;
}

}  // namespace

// --- CaptiveBehavior

std::int32_t CaptiveBehavior::AnnouncementCode() {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    if (!rules || !rules->HasGameTypeFile()) return kCaptiveAnnouncement;
    // The game type's file named "SAR" (without its folder and extension).
    std::string name = rules->GetGameTypeFilePath().CStr();
    // The folder goes before the extension, so a dot in a folder name does no harm: "v1.2/sar.x"
    // becomes "sar.x", then "sar", then "SAR", which gives 19. Cutting at the dot first would be
    // wrong for "v1.2/sar", which would shrink to "v1".
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "SAR" ? kHostageAnnouncement : kCaptiveAnnouncement;
}

void CaptiveBehavior::Reset() {
    mState = kStart;
    mLeaderID = -1;
    mBumperID = -1;
    mWaitTime = -1000.0f;
    Behavior::Reset();
}

// The const is cast away because OnBumped may make the toucher the leader, and StartFollowing
// takes a non-const leader.
void CaptiveBehavior::OnTouchedBy(HumanAI& held, const HumanAI& toucher) {
    OnBumped(held, const_cast<HumanAI&>(toucher));
}

// While waiting, anyone who bumps him is followed at once, AI soldiers included. While following,
// only a player-controlled soldier who is not already the leader is noted, and FollowStep acts on
// it in the next step. Before the start step has run, bumps are ignored.
void CaptiveBehavior::OnBumped(HumanAI& captive, HumanAI& other) {
    if (mState == kWaiting) {
        const SimHuman* body = other.GetSimHuman();
        StartFollowing(*this, captive, other, AnnouncementCode(), body ? body->GetActorName().CStr() : other.GetName().CStr(),
                       mLeaderID);
        mState = kFollowing;
        mBumperID = -1;
    } else if (mState == kFollowing) {
        if (IsAIControlled(other) || IsFollowing(*this, IDOf(other))) return;
        mBumperID = IDOf(other);
    }
}

void CaptiveBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* captive = HumanOf(ai);
    if (!captive) return;
    // Asked for at every step and in every state, so a captive is not told to take up a weapon
    // even while he follows.
    captive->GetHumanAIInventory().SetDesiredItemType(kNoItem);
    switch (mState) {
        case kStart: {
            SetInvalidTarget(*captive, true);
            captive->SetUnarmed(true);
            mLeaderID = -1;
            Say(*captive, ": beginning captive behavior");
            FireTeamAI* team = captive->GetFireTeamAI();
            // Without a team the state stays kStart, so the whole setup is tried again at the next
            // step.
            if (!team) return;
            StopFighting(*captive);
            team->Clear();
            mState = kWaiting;
            // The team gives no wait of its own: none is kept.
            mWaitTime = -1000.0f;
            break;
        }
        case kWaiting: break;
        case kFollowing:
            // The follow behaviour is gone from the sub-stack, so he waits again and the next bump
            // can give him a new leader.
            if (IsScriptEmpty()) {
                mState = kWaiting;
                mLeaderID = -1;
                Say(*captive, ": he's dead, i'm free!  i'm free!");
                if (IVokScriptMgr* scripts = IVokScriptMgr::Get()) scripts->FireEscortAborted(captive->GetControllerID());
            } else {
                FollowStep(*this, *captive, mBumperID, mLeaderID);
            }
            break;
        default: break;
    }
    if (!IsScriptEmpty()) KQScript::Execute(ai);
}

// The order and widths here must match ReadFields. A leader of -1 is written as 4294967295 and
// cast back to -1 on reading; a bump not yet acted on is not stored.
void CaptiveBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::int32_t>(out, mState);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mLeaderID));
    VokPut<float>(out, mWaitTime);
}

bool CaptiveBehavior::ReadFields(VokStreamReader& in) {
    const std::int32_t state = in.Get<std::int32_t>();
    const auto leader = static_cast<std::int32_t>(in.Get<std::uint32_t>());
    const float wait = in.Get<float>();
    // Members are assigned only after the stream and the state have passed their checks, so a
    // failed read leaves these fields as they were.
    if (!in.Ok()) return false;
    if (state < kStart || state > kFollowing) {
        in.Fail("captive state", static_cast<std::uint32_t>(state));
        return false;
    }
    mState = state;
    // An id that names nobody reads as none.
    mLeaderID = HumanByID(leader) ? leader : -1;
    mBumperID = -1;
    mWaitTime = wait;
    return true;
}

// --- HostageBehavior

bool HostageBehavior::IsGuarded(const HumanAI& hostage) {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    const SimHuman* body = hostage.GetSimHuman();
    if (!sim || !body) return false;
    const KQVector3& at = hostage.GetLocation();
    for (const VokSimController* soldier : sim->GetSoldiers()) {
        if (!soldier || soldier == body || soldier->IsDead() || soldier->GetTeam() == body->GetTeam()) continue;
        const KQVector3 p = soldier->GetWorldPosition();
        // Height is left out and squares are compared, so no root is needed: offsets of 3 and 4
        // give 25, which must be below kGuardRangeSquared. A soldier exactly at the range does not
        // count.
        const float dx = p.x - at.x, dy = p.y - at.y;
        if (dx * dx + dy * dy < prisoner::kGuardRangeSquared) return true;
    }
    return false;
}

void HostageBehavior::Reset() {
    mState = kStart;
    // mDesiredLeaderID is the soldier who bumped him and is still to be dealt with; mLeaderID is
    // the one he has actually started to follow.
    mDesiredLeaderID = -1;
    mLeaderID = -1;
    Behavior::Reset();
}

void HostageBehavior::OnTouchedBy(HumanAI& held, const HumanAI& toucher) {
    OnBumped(held, const_cast<HumanAI&>(toucher));
}

// A bump frees a guarded hostage even with guards in range, since kFree does not look for them
// again. Following is not started here but in ExecuteHuman, because he may first have to change
// stance. If several soldiers bump him before then, the last one counts.
void HostageBehavior::OnBumped(HumanAI& hostage, HumanAI& other) {
    if (mState == kGuarded || mState == kFree) {
        if (SimHuman* body = hostage.GetSimHuman()) body->RequestMotionWithoutFlag(0);
        SetInvalidTarget(hostage, false);
        mDesiredLeaderID = IDOf(other);
        mState = kFree;
    } else if (mState == kFollowing) {
        // Only a player-controlled soldier takes over the lead.
        if (IsAIControlled(other) || IsFollowing(*this, IDOf(other))) return;
        mDesiredLeaderID = IDOf(other);
    }
}

void HostageBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* hostage = HumanOf(ai);
    if (!hostage) return;
    HumanAIInventory& inventory = hostage->GetHumanAIInventory();
    IVokScriptMgr* scripts = IVokScriptMgr::Get();
    switch (mState) {
        case kStart:
            Say(*hostage, ": beginning hostage behavior");
            inventory.SetDesiredItemType(kNoItem);
            hostage->SetUnarmed(true);
            SetInvalidTarget(*hostage, true);
            if (!hostage->GetFireTeamAI()) return;
            StopFighting(*hostage);
            mState = kGuarded;
            break;
        case kGuarded:
            // Set again at each guarded step, because WriteFields does not store the mark and a
            // hostage read back as guarded skips kStart.
            SetInvalidTarget(*hostage, true);
            if (IsGuarded(*hostage)) break;
            mState = kFree;
            if (SimHuman* body = hostage->GetSimHuman()) body->RequestMotionWithoutFlag(0);
            [[fallthrough]];
        case kFree: {
            SetInvalidTarget(*hostage, false);
            // He must reach stance 0 before anything else happens. The break leaves
            // mDesiredLeaderID alone, so the bump is still there once he has.
            if (StanceOf(*hostage) != 0) {
                hostage->SetDesiredStance(0, -0.01f);
                break;
            }
            if (HumanAI* leader = HumanByID(mDesiredLeaderID)) {
                StartFollowing(*this, *hostage, *leader, kHostageAnnouncement, leader->GetName().CStr(), mLeaderID);
                mState = kFollowing;
            }
            // Cleared whether or not the soldier was found, so an id that names nobody is tried
            // only once.
            mDesiredLeaderID = -1;
            // Free, he takes up a weapon he carries again.
            if (hostage->IsUnarmed() && hostage->HasUsableFirearm()) {
                inventory.SetDesiredItemType(kFirearm);
                hostage->SetUnarmed(false);
            }
            break;
        }
        case kFollowing: {
            SetInvalidTarget(*hostage, false);
            if (hostage->HasUsableFirearm()) inventory.SetDesiredItemType(kFirearm);
            VokSimulationMgr* sim = VokSimulationMgr::Get();
            KQVector3 extraction(0.0f, 0.0f, 0.0f);
            // Tested before the empty sub-stack, so an extraction point that is found counts even
            // if the leader was lost in the same step.
            if (sim && sim->FindRandomExtractionPoint(hostage->GetLocation(), extraction)) {
                mState = kExtracting;
                // Removes the follow behaviour, so the walk to the extraction point is not
                // competing with it on the sub-stack.
                Clear();
                Say(*hostage, ": where's the bloody chopper?!");
                if (LocationBehavior* walk = LocationBehavior::Allocate()) {
                    walk->SetLocation(extraction);
                    PushFront(walk);
                }
                if (scripts) scripts->FireEscortCompleted(hostage->GetControllerID());
            } else if (IsScriptEmpty()) {
                mState = kFree;
                Say(*hostage, ": leader is dead, looking for another");
                if (scripts) scripts->FireEscortAborted(hostage->GetControllerID());
            } else {
                FollowStep(*this, *hostage, mDesiredLeaderID, mLeaderID);
            }
            break;
        }
        // No step or bump leads out of this state; only Reset or ReadFields changes it.
        case kExtracting: SetInvalidTarget(*hostage, false); break;
        default: break;
    }
    // Runs after the switch, so a follow or walk behaviour pushed in this step also starts in this
    // step.
    if (!IsScriptEmpty()) KQScript::Execute(ai);
}

void HostageBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::int32_t>(out, mState);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mLeaderID));
}

bool HostageBehavior::ReadFields(VokStreamReader& in) {
    const std::int32_t state = in.Get<std::int32_t>();
    const auto leader = static_cast<std::int32_t>(in.Get<std::uint32_t>());
    if (!in.Ok()) return false;
    // The range test relies on the states being numbered in order from kStart to kExtracting.
    if (state < kStart || state > kExtracting) {
        in.Fail("hostage state", static_cast<std::uint32_t>(state));
        return false;
    }
    mState = state;
    mLeaderID = HumanByID(leader) ? leader : -1;
    mDesiredLeaderID = -1;
    return true;
}
