/*
 * Walks one soldier through the states kChoose, kRunning, kDown, kReturn and kFinish, with at most
 * one change of state per step. Choose picks the destination and pushes the run on this
 * behaviour's own script, so kRunning lasts until that script is empty. The walk back is pushed on
 * the soldier himself instead, and the behaviour completes in kFinish, where an explosion out of
 * range or a failed choice also leads directly.
 */
#include "behaviors/RunFromExplosionBehavior.h"

#include <cmath>

#include "behaviors/CoverStandIns.h"
#include "behaviors/MoveBehaviors.h"
#include "core/debug/KQAssertText.h"
#include "frame/messages/VokStreamReader.h"
#include "unitai/TerrainAnalysis.h"
#include "world/cover/CoverPoint.h"
#include "world/cover/CoverPointMgr.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

using namespace cover_behaviors;

void RunFromExplosionBehavior::Reset() {
    mExplosionLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mReturnLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mBlastRadius = kDefaultBlastRadius;
    mMinCoverDistance = kDefaultMinCoverDistance;
    mState = kChoose;
    mCoverPoint = nullptr;
    mWaitUntil = 0.0f;
    mHasReturnLocation = false;
    Behavior::Reset();
}

void RunFromExplosionBehavior::Choose(HumanAI& human) {
    const KQVector3 at = human.GetLocation();
    if (mExplosionLocation.IsEqual(KQVector3(0.0f, 0.0f, 0.0f))) {
        SoldierLine(human, ": RunFromExplosionBehavior does not have a valid location");
        mState = kFinish;
        return;
    }
    // With the default radius this is 10 + 5 = 15, compared as squares (225) and in the XY plane,
    // so a difference in height does not bring him out of reach.
    const float reach = mBlastRadius + kRangeMargin;
    if (DistanceSquaredXY(at, mExplosionLocation) > reach * reach) {
        SoldierLine(human, ": No worries mate, it's way out of range");
        mState = kFinish;
        return;
    }
    // Comes after the range test: a soldier who is far enough away is left as he was.
    UnmanGun(human);
    CoverPointMgr* covers = Covers();
    // Cleared first, because a point left here by the search is what selects the branch below;
    // with no manager it stays null and he runs straight away from the blast.
    mCoverPoint = nullptr;
    if (covers) covers->FindCoverPointBeyond(at, &mExplosionLocation, reach, mMinCoverDistance, &mCoverPoint, false);
    KQVector3 destination;
    if (mCoverPoint) {
        if (!covers->GetCoverPosition(mCoverPoint, mExplosionLocation, destination)) {
            SoldierLine(human, ": Cover point not giving a valid location");
            mCoverPoint = nullptr;
            mState = kFinish;
            return;
        }
        human.SetCoverPoint(mCoverPoint, destination);
    } else {
        // Example: explosion at (10, 0), soldier at (13, 4), radius 10. The offset (3, 4) has
        // length 5 and becomes (0.6, 0.8), and 12 units along it give (17.2, 9.6).
        KQVector3 away(at.x - mExplosionLocation.x, at.y - mExplosionLocation.y, 0.0f);
        const float length = std::sqrt(away.x * away.x + away.y * away.y);
        // On top of the explosion there is no direction to scale, and +X is used in place of a
        // division by zero.
        away = length > 1e-4f ? away * (1.0f / length) : KQVector3(1.0f, 0.0f, 0.0f);
        destination = mExplosionLocation + away * (mBlastRadius + kEscapeMargin);
        const SimScene* scene = SimScene::Get();
        const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
        const std::uint8_t room = mesh ? mesh->GetRoomIndex(at) : 255;
        if (!TerrainAnalysis::FindStandingPoint(destination, room)) {
            const FireTeamAI* team = human.GetFireTeamAI();
            Line(team ? team->GetOwnerID() : GetOwnerID(),
                 "RunFromExplosion::CHoosing pos: No nav point found to run to. Giving up.");
            mState = kFinish;
            return;
        }
    }
    // Stored only once there is somewhere to run; the early exits above go to kFinish and need no
    // way back.
    mReturnLocation = at;
    mHasReturnLocation = true;
    if (LocationBehavior* run = LocationBehavior::Allocate()) {
        run->SetMoveMode(2);
        run->SetLocation(destination);
        PushFront(run);
    }
    // Set even if no run could be allocated: the script is then empty and he goes down where he
    // is.
    mState = kRunning;
}

void RunFromExplosionBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    switch (mState) {
    case kChoose: Choose(*human); break;
    case kRunning:
        if (!IsScriptEmpty()) {
            KQScript::Execute(ai);
            break;
        }
        // The cover point decides the stance here, which is why ReadFields looks it up again.
        human->SetDesiredStance(mCoverPoint ? 1 : 2, kStanceDelay);
        mWaitUntil = Now() + kTimeDown;
        mState = kDown;
        break;
    case kDown:
        if (Now() > mWaitUntil) {
            human->SetDesiredStance(0, kStanceDelay);
            mState = kReturn;
        }
        break;
    case kReturn:
        if (mHasReturnLocation) {
            if (LocationBehavior* back = LocationBehavior::Allocate()) {
                back->SetLocation(mReturnLocation);
                back->SetMoveMode(1);
                human->PushFront(back);
            }
        }
        // Moves on in the same step as the push, so the walk back is pushed once.
        mState = kFinish;
        break;
    case kFinish:
        SoldierLine(*human, ": Whew! That was close!");
        completed = true;
        break;
    default:
        KQASSERT_TEXT(false, "false");
        completed = true;
        break;
    }
    // Done in every state, so the base class location is the explosion and not a place he runs to.
    Behavior::SetLocation(mExplosionLocation);
}

void RunFromExplosionBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mExplosionLocation);
    VokPut<float>(out, mBlastRadius);
    VokPut<std::int32_t>(out, mState);
    VokPutVector(out, mCoverPoint ? mCoverPoint->GetLocation() : KQVector3(0.0f, 0.0f, 0.0f));
    VokPut<float>(out, mWaitUntil);
}

bool RunFromExplosionBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 explosion = in.Vector();
    const float radius = in.Get<float>();
    const std::int32_t state = in.Get<std::int32_t>();
    const KQVector3 cover = in.Vector();
    const float wait = in.Get<float>();
    // Everything is read into locals first: a short stream or a bad state leaves the object as it
    // was.
    if (!in.Ok()) return false;
    if (state < kChoose || state > kFinish) {
        // The cast through 32 bits makes a state of -1 show as 4294967295.
        in.Fail("run-from-explosion state", static_cast<std::uint64_t>(static_cast<std::uint32_t>(state)));
        return false;
    }
    mExplosionLocation = explosion;
    mBlastRadius = radius;
    mState = state;
    mWaitUntil = wait;
    mCoverPoint = nullptr;
    if (!cover.IsEqual(KQVector3(0.0f, 0.0f, 0.0f))) {
        if (CoverPointMgr* covers = Covers()) covers->FindCoverPointAt(cover, &mCoverPoint);
    }
    mHasReturnLocation = false;
    return true;
}
