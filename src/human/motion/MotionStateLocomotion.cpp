// The locomotion choice of MotionState: the body and arm motions for the soldier's alert class,
// stance, direction, speed, item in hand, wounds and allegiance; pivots, peeks, sidestep blend.
#include <cmath>

#include "core/debug/KQAssert.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/IHumanMotionOwner.h"
#include "human/motion/MotionState.h"
#include "human/state/SimHumanState.h"

namespace {

// One cell of a direction table: the first condition that holds wins (0 = no such case):
// limping, gun on the hip, enemy motions, empty-handed; else the default.
struct Cell {
    // Zero marks a missing case, so a motion with id 0 cannot be stored here. The last field has
    // no fallback behind it and must be non-zero.
    std::uint16_t limp = 0;
    std::uint16_t hip = 0;
    std::uint16_t enemy = 0;
    std::uint16_t empty = 0;
    std::uint16_t other = 0;
};
// For cells where limping, hip carry, allegiance and empty hands make no difference.
constexpr Cell Only(std::uint16_t id) { return Cell{0, 0, 0, 0, id}; }

// Speed columns: normal, fast, slow.
struct Row {
    // Indexed by SpeedColumn, not by the speed class itself.
    Cell speed[3];
};
// A sidestep row: while also moving backward, and the plain sidestep.
struct SideRow {
    Cell back[3];
    Cell plain[3];
};
// One alert class and stance together. Prone has its own table, because it depends on direction
// and speed alone.
struct Posture {
    Row forward;
    Row backward;
    SideRow left;
    SideRow right;
};

// Read a cell as limp, hip, enemy, empty, other. Walking forward at normal speed gives 82 when
// limping, else 78 with the gun on the hip, else 77 with enemy motions, else 76. The empty-handed
// entry is 0 throughout the four posture tables; only the casual forward row uses it.
constexpr Posture kCombatUpright = {
    {{{82, 78, 77, 0, 76}, {130, 128, 127, 0, 126}, Only(54)}},
    {{{93, 0, 90, 0, 89}, {139, 137, 0, 0, 136}, Only(58)}},
    {{{505, 502, 532, 0, 487}, {0, 510, 509, 0, 496}, Only(492)},
     {{104, 100, 99, 0, 98}, {148, 146, 145, 0, 144}, Only(61)}},
    {{{0, 528, 531, 0, 488}, {0, 507, 506, 0, 495}, Only(491)},
     {{117, 113, 112, 0, 111}, {158, 156, 155, 0, 154}, Only(67)}},
};
constexpr Posture kCombatCrouched = {
    {{{87, 0, 84, 0, 83}, {134, 0, 132, 0, 131}, Only(56)}},
    {{{96, 0, 0, 0, 94}, {142, 0, 0, 0, 140}, Only(60)}},
    {{{0, 0, 534, 0, 520}, {0, 0, 537, 0, 524}, Only(516)},
     {{109, 0, 106, 0, 105}, {152, 0, 150, 0, 149}, {0, 0, 64, 0, 63}}},
    {{{0, 0, 541, 0, 518}, Only(536), Only(514)},
     {{122, 0, 119, 0, 118}, {162, 0, 160, 0, 159}, {0, 0, 69, 0, 70}}},
};
constexpr Posture kAlertUpright = {
    {{{82, 81, 80, 0, 79}, {130, 0, 0, 0, 129}, Only(55)}},
    {{{93, 0, 92, 0, 91}, {139, 0, 0, 0, 138}, Only(59)}},
    {{{0, 504, 503, 0, 489}, {511, 0, 0, 0, 498}, Only(494)},
     {{104, 103, 102, 0, 101}, {148, 0, 0, 0, 147}, Only(62)}},
    {{{0, 530, 529, 0, 490}, {508, 0, 0, 0, 497}, Only(493)},
     {{117, 116, 115, 0, 114}, {158, 0, 0, 0, 157}, Only(68)}},
};
constexpr Posture kAlertCrouched = {
    {{{87, 0, 86, 0, 85}, {134, 0, 0, 0, 133}, Only(57)}},
    {{{96, 0, 0, 0, 95}, {142, 0, 0, 0, 141}, Only(60)}},
    {{{0, 0, 535, 0, 521}, Only(525), Only(517)},
     {{109, 0, 108, 0, 107}, {152, 0, 0, 0, 151}, {0, 0, 66, 0, 65}}},
    {{{0, 0, 533, 0, 519}, Only(523), Only(515)},
     {{122, 0, 121, 0, 120}, {162, 0, 0, 0, 161}, {0, 0, 72, 0, 71}}},
};
// Casual upright differs from alert upright only walking and running forward.
constexpr Row kCasualUprightForward = {{{0, 0, 0, 75, 74}, {0, 0, 0, 125, 124}, Only(55)}};
// Prone, every alert class: forward, backward, left, right by speed.
constexpr std::uint16_t kProne[4][3] = {{88, 135, 88}, {97, 143, 97}, {110, 153, 110}, {123, 163, 73}};

constexpr std::uint32_t kCombatStandRifle[] = {32, 33, 34};
// Enemies draw from the same variants plus two more.
constexpr std::uint32_t kCombatStandRifleEnemy[] = {32, 33, 34, 35, 36};
constexpr std::uint32_t kAlertStandRifle[] = {10, 11, 12};
constexpr std::uint32_t kAlertStandRifleEnemy[] = {10, 11, 12, 13, 14};
constexpr std::uint32_t kCasualStandRifle[] = {2, 3, 5};
constexpr std::uint32_t kCombatCrouchRifle[] = {42, 43, 44};
constexpr std::uint32_t kAlertCrouchRifle[] = {20, 21, 22};
constexpr std::uint32_t kCasualCrouchRifle[] = {7, 8};

// Handles upright and treats any other stance as crouched, so callers must deal with prone first.
// Casual shares the alert tables; the one exception, casual upright forward, is picked out in
// ChooseForwardMotion.
const Posture* PostureOf(std::int32_t alert, std::int32_t stance) {
    if (stance == 0) return alert == 3 ? &kCombatUpright : &kAlertUpright;
    return alert == 3 ? &kCombatCrouched : &kAlertCrouched;
}

// Class 0, not moving, shares the normal column, so the result is always a valid index.
std::int32_t SpeedColumn(std::int32_t speed) { return speed == 2 ? 1 : speed == 3 ? 2 : 0; }

}  // namespace

namespace {

struct CellTests {
    bool limp;
    bool hip;
    bool enemy;
    bool empty;
};

// The order of the tests is the priority: a limping soldier with the gun on the hip gets the limp
// motion if the cell has one. A condition that holds but has a 0 entry falls through to the next,
// so {93, 0, 90, 0, 89} with only the hip test true gives 89.
std::uint32_t Evaluate(const Cell& cell, const CellTests& t) {
    if (cell.limp && t.limp) return cell.limp;
    if (cell.hip && t.hip) return cell.hip;
    if (cell.enemy && t.enemy) return cell.enemy;
    if (cell.empty && t.empty) return cell.empty;
    return cell.other;
}

}  // namespace

// Gives the absolute cosine of the angle between the horizontal velocity and the facing: 1 for
// straight ahead or straight back, 0 for a pure sidestep. Velocity (3, 4) with facing (1, 0) gives
// 3 / 5 = 0.6.
float MotionState::GetSidestepBlendRatio() const {
    KQVector3 v = State().GetVelocity();
    v.z = 0.0f;
    // Avoids a division by zero for a soldier at rest; the limit applies to the squared speed.
    if (v.Dot(v) <= 1.19209e-07f) return 1.0f;
    const float length = std::sqrt(v.Dot(v));
    const KQVector3 facing = State().GetFacing();
    float ratio = std::fabs((v.x * facing.x + v.y * facing.y) / length);
    // Rounding can push the quotient slightly above 1.
    if (ratio > 1.0f) ratio = 1.0f;
    return ratio;
}

// Turns a forward or backward motion into a diagonal one by blending in the side motion for the
// soldier's current posture. If both side flags are set, left wins.
void MotionState::ChooseSidestepBlend(std::uint32_t motion, MotionSet& set) const {
    const SimHumanState& s = State();
    if (s.IsMovingLeft() || s.IsMovingRight()) {
        // ChooseSideMotion writes to a whole set, so a scratch one receives it and only its motion
        // id is taken; the caller's set keeps its other settings.
        MotionSet scratch;
        ChooseSideMotion(GetMotionAlertClass(), GetStance(), s.IsMovingLeft(), scratch);
        set.SetInterruptBlendedMotion(motion, scratch.GetMotion1(), GetSidestepBlendRatio());
    } else {
        set.SetInterruptMotion(motion);
    }
}

void MotionState::ChooseForwardMotion(std::int32_t alert, std::int32_t stance, MotionSet& set) const {
    const std::int32_t column = SpeedColumn(GetMotionSpeedClass());
    // Prone returns before the sidestep blend, so a prone diagonal plays the plain forward motion.
    // It must also come before PostureOf, which would treat prone as crouched.
    if (stance == 2) {
        set.SetInterruptMotion(kProne[0][column]);
        return;
    }
    const Row& row = alert == 1 && stance == 0 ? kCasualUprightForward : PostureOf(alert, stance)->forward;
    const CellTests tests{IsLimping(), IsGunOnHip(), UsesEnemyMotions(), IsEmptyHanded()};
    ChooseSidestepBlend(Evaluate(row.speed[column], tests), set);
}

void MotionState::ChooseBackwardMotion(std::int32_t alert, std::int32_t stance, MotionSet& set) const {
    const std::int32_t column = SpeedColumn(GetMotionSpeedClass());
    if (stance == 2) {
        set.SetInterruptMotion(kProne[1][column]);
        return;
    }
    const CellTests tests{IsLimping(), IsGunOnHip(), UsesEnemyMotions(), IsEmptyHanded()};
    ChooseSidestepBlend(Evaluate(PostureOf(alert, stance)->backward.speed[column], tests), set);
}

void MotionState::ChooseSideMotion(std::int32_t alert, std::int32_t stance, bool left, MotionSet& set) const {
    const std::int32_t column = SpeedColumn(GetMotionSpeedClass());
    if (stance == 2) {
        set.SetInterruptMotion(kProne[left ? 2 : 3][column]);
        // Callers set looping on beforehand, so the fast prone side motion has to turn it off for
        // itself.
        if (column == 1) set.SetLooping(false);
        return;
    }
    const SideRow& row = left ? PostureOf(alert, stance)->left : PostureOf(alert, stance)->right;
    const CellTests tests{IsLimping(), IsGunOnHip(), UsesEnemyMotions(), IsEmptyHanded()};
    // The backward columns serve a soldier backing up diagonally, when ChooseSidestepBlend asks
    // for the side half of the blend.
    set.SetInterruptMotion(Evaluate(IsMovingBackward() ? row.back[column] : row.plain[column], tests));
    KQASSERT(set.GetMotion1() != 0);
}

// Plays once, unlike the looping motions. Only stances 0 and 1 set a motion, so the caller must
// keep prone away; crouched uses 551 in every alert class.
void MotionState::ChoosePivotLeftMotion(MotionSet& set) const {
    set.SetInterruptChildren(false);
    set.SetLooping(false);
    const std::int32_t stance = GetStance();
    if (stance == 0) set.SetInterruptMotion(GetMotionAlertClass() == 3 ? 540 : 539);
    else if (stance == 1) set.SetInterruptMotion(551);
}

void MotionState::ChoosePivotRightMotion(MotionSet& set) const {
    set.SetInterruptChildren(false);
    set.SetLooping(false);
    const std::int32_t stance = GetStance();
    if (stance == 0) set.SetInterruptMotion(GetMotionAlertClass() == 3 ? 337 : 336);
    else if (stance == 1) set.SetInterruptMotion(552);
}

namespace {

// Peek motions: left then right, by stance, for weapons (classes 1-4) and other items.
constexpr std::uint32_t kPeek[2][3][2] = {
    {{192, 194}, {200, 202}, {208, 210}},
    {{193, 195}, {201, 203}, {209, 211}},
};

}  // namespace

void MotionState::ChoosePeekLeftMotion(MotionSet& set) const {
    const std::int32_t stance = GetStance();
    const std::int32_t itemClass = ItemClass();
    KQASSERT(stance != 3);
    // The table has three stance rows, so stance 3 would read past its end. Prone with item class
    // 4 leaves the set as it was. Otherwise crouched with item class 2 gives 200, and with class 0
    // gives 202.
    if (stance == 3 || (stance == 2 && itemClass == 4)) return;
    set.SetInterruptMotion(kPeek[0][stance][itemClass >= 1 && itemClass <= 4 ? 0 : 1]);
}

void MotionState::ChoosePeekRightMotion(MotionSet& set) const {
    const std::int32_t stance = GetStance();
    const std::int32_t itemClass = ItemClass();
    KQASSERT(stance != 3);
    if (stance != 3 && !(stance == 2 && itemClass == 4))
        set.SetInterruptMotion(kPeek[1][stance][itemClass >= 1 && itemClass <= 4 ? 0 : 1]);
    set.ResetChannels();
}

// Works as a cascade: prone first, then the casual special cases, then the upright and crouched
// switches. A casual soldier whose item class has no special case falls through and gets the alert
// motion, for example 18 for upright class 1 without enemy motions. It also changes shared state
// in mHumanMotion, so it does more than fill the set.
void MotionState::ChooseStandingMotion(std::int32_t alert, std::int32_t stance, MotionSet& set) {
    const std::int32_t itemClass = ItemClass();
    const bool enemy = UsesEnemyMotions();
    const bool player = Owner().IsMotionLocalPlayer();
    // The variation fraction spreads the times so that soldiers do not all share one: a fraction
    // of 0.2 gives Now() + 13.
    const auto hip = [&](std::uint32_t id) {
        mHumanMotion->SetIdleVariant(id, Now() + 10.0f + 15.0f * GetVariationFraction());
        mHumanMotion->SetGunOnHip(true);
        set.SetInterruptMotion(id);
    };
    // Taking the array by reference keeps its length for std::size; a pointer would lose it.
    const auto timed = [&](const auto& ids) {
        ChooseTimedVariant(ids, static_cast<std::uint32_t>(std::size(ids)), set);
    };
    if (stance == 2) {
        static constexpr std::uint32_t kProneStand[10] = {53, 51, 50, 50, 0, 52, 52, 52, 52, 52};
        KQASSERT(itemClass != 4);
        // Item class 4 and classes outside 0 to 9 leave the set without a new motion.
        if (itemClass >= 0 && itemClass < 10 && kProneStand[itemClass]) set.SetInterruptMotion(kProneStand[itemClass]);
        return;
    }
    if (stance == 0 && alert == 1 && itemClass != 1) {
        if (itemClass == 0) {
            set.SetInterruptMotion(6);
            return;
        }
        if (itemClass == 2) {
            if (ShouldCarryGunOnHip()) {
                hip(4);
            } else {
                timed(kCasualStandRifle);
                mHumanMotion->SetGunOnHip(false);
            }
            return;
        }
    }
    if (stance == 1 && alert == 1) {
        if (itemClass == 0) {
            set.SetInterruptMotion(9);
            return;
        }
        if (itemClass == 2) {
            timed(kCasualCrouchRifle);
            return;
        }
    }
    if (stance == 0) {
        // Cleared before the switch, so the flag ends up true only on the paths that go through
        // hip().
        mHumanMotion->SetGunOnHip(false);
        const bool combat = alert == 3;
        switch (itemClass) {
        case 0: set.SetInterruptMotion(41); return;
        case 1: set.SetInterruptMotion(combat ? (enemy ? 40 : 39) : (enemy ? 17 : 18)); return;
        case 2:
        case 3:
            // The local player gets one fixed motion here, with neither timed variants nor hip
            // carry.
            if (player) {
                set.SetInterruptMotion(combat ? 32 : 10);
            } else if (combat) {
                if (!enemy) timed(kCombatStandRifle);
                else if (ShouldCarryGunOnHip()) hip(37);
                else timed(kCombatStandRifleEnemy);
            } else {
                if (enemy && ShouldCarryGunOnHip()) hip(15);
                else if (enemy) timed(kAlertStandRifleEnemy);
                else timed(kAlertStandRifle);
            }
            return;
        case 4: set.SetInterruptMotion(combat ? 38 : 16); return;
        default: set.SetInterruptMotion(19); return;
        }
    }
    // Crouched, combat or alert (casual falls back to alert here).
    const bool combat = alert == 3;
    // Enemy motions matter only for item class 1 here, and the local player's fixed motion applies
    // only to class 2 outside combat.
    switch (itemClass) {
    case 0: set.SetInterruptMotion(31); return;
    case 1: set.SetInterruptMotion(combat ? (enemy ? 48 : 47) : (enemy ? 25 : 26)); return;
    case 2:
        if (combat) timed(kCombatCrouchRifle);
        else if (player) set.SetInterruptMotion(20);
        else timed(kAlertCrouchRifle);
        return;
    case 3: set.SetInterruptMotion(combat ? 46 : 24); return;
    case 4: set.SetInterruptMotion(combat ? 45 : 23); return;
    case 5: set.SetInterruptMotion(27); return;
    case 6: set.SetInterruptMotion(30); return;
    case 7: set.SetInterruptMotion(28); return;
    default: set.SetInterruptMotion(29); return;
    }
}

// Fills the body and arm sets and stores both in mHumanMotion as the current ones. Forward and
// backward are tested before left and right, so a diagonal goes through the forward or backward
// choice, which blends the sidestep in.
void MotionState::ChooseLocomotionMotions(MotionSet& body, MotionSet& arms) {
    if (!mHumanMotion->HasMovementChanged()) {
        body = mHumanMotion->GetCurrentBodyMotion();
        // The angle between velocity and facing can shift while the motion stays the same, so the
        // ratio is worked out afresh even for reused sets.
        body.SetBlendRatio(GetSidestepBlendRatio());
        arms = mHumanMotion->GetCurrentArmMotion();
        return;
    }
    body.Reset();
    arms.Reset();
    // Must precede the choice below, because pivots and the fast prone side motion switch looping
    // off again.
    body.SetLooping(true);
    arms.SetLooping(true);
    const std::int32_t stance = GetStance();
    KQASSERT(stance != 3);
    if (stance != 3) {
        const std::int32_t alert = GetMotionAlertClass();
        const SimHumanState& s = State();
        if (s.IsMovingForward()) ChooseForwardMotion(alert, stance, body);
        else if (s.IsMovingBackward()) ChooseBackwardMotion(alert, stance, body);
        else if (s.IsMovingLeft()) ChooseSideMotion(alert, stance, true, body);
        else if (s.IsMovingRight()) ChooseSideMotion(alert, stance, false, body);
        else if (stance != 2 && Owner().IsMotionTurningLeft()) ChoosePivotLeftMotion(body);
        else if (stance != 2 && Owner().IsMotionTurningRight()) ChoosePivotRightMotion(body);
        else ChooseStandingMotion(alert, stance, body);
        // With item class 2, or prone, the arms follow the body motion. Otherwise they take the
        // standing motion for the item even while the legs move: combat upright class 1 without
        // enemy motions walks with body 76 and arms 39.
        if (ItemClass() == 2 || stance == 2) arms = body;
        else ChooseStandingMotion(alert, stance, arms);
        KQASSERT(body.GetMotion1() != 0);
        KQASSERT(arms.GetMotion1() != 0);
    }
    // Channels are set after the arms may have been copied from the body, so the two sets differ
    // in channels even when they share a motion.
    body.ResetChannels();
    arms.SetChannel(11);
    arms.AddChannel(18);
    const SimHumanState& now = State();
    const SimHumanState& before = Owner().GetPreviousMotionState();
    if ((now.IsMovingForward() && before.IsMovingForward()) || (now.IsMovingBackward() && before.IsMovingBackward()))
        body.SetSameDirection(true);
    // The next call reads these back when the movement has not changed, so they are stored last,
    // with channels and direction already set.
    mHumanMotion->GetCurrentArmMotion() = arms;
    mHumanMotion->GetCurrentBodyMotion() = body;
}
