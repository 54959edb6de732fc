/*
 * Gives the motion states their common tools: they read the soldier through his owner interface,
 * sort him into stance, speed and alert classes, and pick motions from those classes. The state
 * objects hold little themselves; the choice of idle variant is kept on the shared HumanMotion,
 * and the console switches are shared by all soldiers and override what the owner reports. Chosen
 * ids go into a MotionSet, which the caller plays. Owner and Motion dereference their pointers
 * unchecked, so a HumanMotion must have both before these methods run.
 */
#include "human/motion/MotionState.h"

#include <cmath>
#include <cstdio>

#include "assets/anim/MotionNames.h"
#include "assets/character/IMotionManager.h"
#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/HumanMotionHandUpdater.h"
#include "human/motion/IHumanMotionOwner.h"
#include "human/state/SimHumanState.h"

namespace {

constexpr float kPi = 3.14159f;
constexpr float kTwoPi = 6.28319f;
// 54 degrees in radians, the limit of the vertical aim both up and down.
constexpr float kMaxAimVert = 0.942478f;
constexpr std::uint16_t kStomachBone = 9;
constexpr std::uint16_t kChestBone = 10;
// Wound bits of the two legs' body locations (1-4 and 5-8).
constexpr std::uint32_t kLegWounds = 0x1FEu;

void ToggleLimping(KQConsoleVariable*, std::int32_t, char**) {
    MotionState::GetSwitches().limping = !MotionState::GetSwitches().limping;
}
void ToggleEnemy(KQConsoleVariable*, std::int32_t, char**) {
    MotionState::GetSwitches().enemy = !MotionState::GetSwitches().enemy;
}
void ToggleGunOnHip(KQConsoleVariable*, std::int32_t, char**) {
    MotionState::GetSwitches().gunOnHip = !MotionState::GetSwitches().gunOnHip;
}
// The forced level replaces the alert class of every soldier, and a later command replaces the
// level in turn.
void ForceAlert(std::int32_t alert) {
    MotionState::GetSwitches().forceAlert = true;
    MotionState::GetSwitches().forcedAlert = alert;
}
void MakeCasual(KQConsoleVariable*, std::int32_t, char**) { ForceAlert(1); }
void MakeReady(KQConsoleVariable*, std::int32_t, char**) { ForceAlert(2); }
void MakeCombat(KQConsoleVariable*, std::int32_t, char**) { ForceAlert(3); }

KQConsoleFunction gMakeLimpingFunction("makelimping", ToggleLimping, 0, false);
KQConsoleFunction gMakeEnemyFunction("makeenemy", ToggleEnemy, 0, false);
KQConsoleFunction gMakeGunOnHipFunction("makegunonhip", ToggleGunOnHip, 0, false);
KQConsoleFunction gMakeCasualFunction("makecasual", MakeCasual, 0, false);
KQConsoleFunction gMakeReadyFunction("makeready", MakeReady, 0, false);
KQConsoleFunction gMakeCombatFunction("makecombat", MakeCombat, 0, false);

// Holster and draw motions: rows pistol, long gun, AT4, unknown motion type, thrown, other
// item; columns upright, crouched, prone. The long gun's upright hip motion is apart.
enum HandRow { kRowPistol, kRowLongGun, kRowAT4, kRowUnknown, kRowThrown, kRowOther };
// The AT4 has no prone motion of its own, so its crouched id fills that column. The unknown row
// repeats the ids of the other-item row.
constexpr std::uint32_t kHolster[6][3] = {
    {312, 322, 332}, {308, 320, 330}, {319, 329, 329}, {316, 326, 334}, {314, 324, 334}, {316, 326, 334},
};
constexpr std::uint32_t kDraw[6][3] = {
    {313, 323, 333}, {309, 321, 331}, {318, 328, 328}, {317, 327, 335}, {315, 325, 335}, {317, 327, 335},
};
// MotionSet plays 308 for 310 and 309 for 311, the ordinary upright long gun motions; the separate
// ids still show in the debug text and in comparisons of sets.
constexpr std::uint32_t kHolsterLongGunHip = 310;
constexpr std::uint32_t kDrawLongGunHip = 311;

const char* TrueFalse(bool on) { return on ? "true" : "false"; }

}  // namespace

// The function-local static is built on first use, so there is one set of switches for the whole
// program and no dependence on initialization order.
MotionState::Switches& MotionState::GetSwitches() {
    static Switches switches;
    return switches;
}

IHumanMotionOwner& MotionState::Owner() const { return *mHumanMotion->GetOwner(); }
IMotionManager& MotionState::Motion() const { return *mHumanMotion->GetMotion(); }
const SimHumanState& MotionState::State() const { return Owner().GetMotionState(); }
float MotionState::Now() const { return Owner().GetMotionTime(); }
// Classifies the item in this state's own slot, mInventorySlot, which need not be the slot in
// hand.
std::int32_t MotionState::ItemClass() const { return mHumanMotion->GetHandItemMotionClass(mInventorySlot); }

bool MotionState::AllowsWeaponUse() const {
    const std::int32_t itemClass = ItemClass();
    return itemClass >= 1 && itemClass <= 4;
}

void MotionState::UpdateHands(KQQuat& left, KQQuat& right) {
    // Nothing moves while the game is paused.
    if (Owner().GetMotionFrameTime() > 0.0f) mHumanMotion->GetHandUpdater()->UpdateHands(left, right);
}

// Bends the upper body toward the aim by turning two bones on top of the played motion. Both
// angles are references: the caller gets back the wrapped horizontal and the clamped vertical
// angle.
void MotionState::UpdateAim(float& horiz, float& vert) {
    // Takes the short way round before the angle is halved: 4.712 becomes about -1.571, so half of
    // it is -0.785 and not 2.356. Angles below -kPi are not wrapped.
    if (horiz > kPi) horiz -= kTwoPi;
    KQVector3 face = State().GetLookDirection();
    face.z = 0.0f;
    // Looking straight up or down leaves nothing after z is dropped, and a zero vector cannot be
    // normalized.
    if (face.LengthSquared() > 0.0f) face.Normalize();
    const KQQuat actorRot = Owner().GetMotionWorldRotation();
    // The conjugate of a unit quaternion is its inverse, so this takes the look direction from
    // world space into the model space in which the bones are turned.
    face = KQQuat(-actorRot.x, -actorRot.y, -actorRot.z, actorRot.w).Rotate(face);
    const KQVector3 up(0.0f, 0.0f, 1.0f);
    // The axis for pitching lies level and at right angles to the look direction: facing (0, 1, 0)
    // gives (1, 0, 0).
    const KQVector3 axis = face.Cross(up);
    if (vert > kMaxAimVert) vert = kMaxAimVert;
    if (vert < -kMaxAimVert) vert = -kMaxAimVert;
    const KQQuat torsoHorizontalRotationHalf(up, horiz * 0.5f);
    // Prone, both bones take the horizontal half and the vertical angle is not applied.
    if (GetStance() == 2) {
        Motion().RotateBoneInModelSpace(kStomachBone, torsoHorizontalRotationHalf);
        Motion().RotateBoneInModelSpace(kChestBone, torsoHorizontalRotationHalf);
        return;
    }
    const KQQuat headArmVerticalRotationHalf(axis, vert * 0.5f);
    // In the product the vertical half turns first, then the horizontal one. The chest adds the
    // other vertical half, so that the bend is spread over two bones.
    Motion().RotateBoneInModelSpace(kStomachBone, torsoHorizontalRotationHalf * headArmVerticalRotationHalf);
    Motion().RotateBoneInModelSpace(kChestBone, headArmVerticalRotationHalf);
}

bool MotionState::AllowsTurning() const { return !(GetMotionSpeedClass() == 2 && GetStance() == 2); }

std::int32_t MotionState::GetStance() const {
    const std::int32_t stance = Owner().GetMotionStance();
    KQASSERT(stance >= 0 && stance <= 3);
    // A stance outside 0 to 3 falls back to 0, upright, where assertions do not stop the program.
    return stance >= 0 && stance <= 3 ? stance : 0;
}

// A forced level wins over everything, before the owner is even asked. After that each test can
// only raise the class to 3; the owner's level is returned when none applies. A soldier at level 1
// who zooms gets 3.
std::int32_t MotionState::GetMotionAlertClass() const {
    const Switches& switches = GetSwitches();
    if (switches.forceAlert) return switches.forcedAlert;
    std::int32_t alert = Owner().GetMotionAlertLevel();
    KQASSERT(alert >= 1 && alert <= 3);
    // An invalid level becomes 3, the same class that the tests below raise to.
    if (alert < 1 || alert > 3) alert = 3;
    if (State().IsActionButton(SimHumanState::kButton_UseItem)) return 3;
    const std::int32_t speed = GetMotionSpeedClass();
    if ((Owner().IsMotionLocalPlayer() || Owner().IsMotionObserved()) && (speed == 1 || speed == 3)) return 3;
    if (ItemClass() == 4) return 3;
    if (Owner().IsMotionZoomed()) return 3;
    return alert;
}

std::int32_t MotionState::GetMotionSpeedClass() const {
    std::int32_t speed = mHumanMotion->GetMotionSpeedClass();
    KQASSERT(speed >= 0 && speed <= 3);
    if (speed < 0 || speed > 3) speed = 0;
    // The stored class can outlast the movement, so a soldier who is not moving gets 0 whatever it
    // says.
    if (!State().IsMoving()) return 0;
    // With the crouch blocked, class 2 is lowered to 1. Callers that test for 2, such as
    // AllowsTurning, see the lowered class.
    if (speed == 2 && mHumanMotion->GetLastCrouchBlocked()) return 1;
    return speed;
}

bool MotionState::IsMovingBackward() const { return State().IsMovingBackward(); }

bool MotionState::UsesEnemyMotions() const { return GetSwitches().enemy || Owner().GetMotionAllegiance() == 2; }

// Wounds count just for soldiers with enemy motions; the console switch makes anyone limp. A wound
// at body location 3 sets bit 3 (0x8), which lies within 0x1FE, while bit 9 does not.
bool MotionState::IsLimping() const {
    return GetSwitches().limping || (UsesEnemyMotions() && (State().GetWounds() & kLegWounds) != 0);
}

bool MotionState::IsEmptyHanded() const { return State().GetSelectedItem() == -1; }

bool MotionState::IsGunOnHip() const {
    return GetSwitches().gunOnHip || (UsesEnemyMotions() && mHumanMotion->GetGunOnHip());
}

bool MotionState::ShouldCarryGunOnHip() const {
    if (!UsesEnemyMotions()) return false;
    const IHumanMotionOwner::HandItem item = Owner().GetHandItem(-1);
    // Doubles the fumble chance of the firearm in hand: a chance of 0.2 puts the gun on the hip
    // when the variation fraction is below 0.4.
    return item.kind == IHumanMotionOwner::HandItem::kFirearm && 2.0f * item.fumbleChance > GetVariationFraction();
}

bool MotionState::IsMovingNotProne() const {
    const std::int32_t stance = GetStance();
    // Stance 3 passes GetStance as valid but is ruled out here along with prone.
    return (stance == 0 || stance == 1) && State().IsMoving();
}

// Keeps the low three bits, 0 to 7: a fidget variant of 13 gives 5. The seed holds still as long
// as the variant does.
std::uint32_t MotionState::GetVariationSeed() const { return State().GetFidgetVariant() & 7u; }

// Keeps one idle motion for a while instead of picking anew at each call. The remembered motion
// belongs to HumanMotion, not to the state, so it is reused just when it is also in the list
// offered now.
void MotionState::ChooseTimedVariant(const std::uint32_t* ids, std::uint32_t count, MotionSet& set) {
    const float now = Now();
    const std::uint32_t current = mHumanMotion->GetIdleVariantMotion();
    if (now < mHumanMotion->GetIdleVariantExpiry()) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (ids[i] == current) {
                set.SetInterruptMotion(current);
                return;
            }
        }
    }
    // With nothing to choose from, the set and the remembered variant stay as they are.
    if (count == 0) return;
    const std::uint32_t chosen = ids[GetVariationIndex(count)];
    // The choice lasts 10 seconds plus up to 15 more by the variation fraction: a fraction of 0.4
    // gives 16 seconds.
    mHumanMotion->SetIdleVariant(chosen, now + 10.0f + 15.0f * GetVariationFraction());
    set.SetInterruptMotion(chosen);
}

namespace {

// The holster and draw row of an item, with an assertion for an unknown motion type.
std::int32_t HandRowOf(const IHumanMotionOwner::HandItem& item) {
    switch (item.kind) {
    case IHumanMotionOwner::HandItem::kFirearm:
        switch (item.type) {
        case 0: return kRowPistol;
        case 1:
        case 2:
        case 3: return kRowLongGun;
        case 4: return kRowAT4;
        default: KQASSERT(0); return kRowUnknown;
        }
    case IHumanMotionOwner::HandItem::kThrown: return kRowThrown;
    // An empty hand would land here too, but both callers return before asking for its row.
    default: return kRowOther;
    }
}

// The array reference fixes the table size at compile time. A long gun, crouched, takes row 1 and
// column 1: 320 to holster, 321 to draw. Stance 3 uses the upright column.
std::uint32_t ChooseHandMotion(const std::uint32_t (&table)[6][3], std::uint32_t hip, std::int32_t row,
                               std::int32_t stance, bool gunOnHip) {
    const std::int32_t column = stance == 1 ? 1 : stance == 2 ? 2 : 0;
    // An AT4 is not expected in prone hands; should it happen, the table's repeated crouched id is
    // returned.
    KQASSERT(!(row == kRowAT4 && column == 2));
    if (row == kRowLongGun && column == 0 && gunOnHip) return hip;
    return table[row][column];
}

}  // namespace

// Works on the item in the current slot, while ChooseDrawMotion is told the slot. Both return
// false for an empty slot and leave the set untouched.
bool MotionState::ChooseHolsterMotion(MotionSet& set) const {
    const IHumanMotionOwner::HandItem item = Owner().GetHandItem(-1);
    if (item.kind == IHumanMotionOwner::HandItem::kNone) return false;
    set.SetInterruptMotion(ChooseHandMotion(kHolster, kHolsterLongGunHip, HandRowOf(item), GetStance(), IsGunOnHip()));
    return true;
}

bool MotionState::ChooseDrawMotion(MotionSet& set, std::int32_t slot) const {
    const IHumanMotionOwner::HandItem item = Owner().GetHandItem(slot);
    if (item.kind == IHumanMotionOwner::HandItem::kNone) return false;
    set.SetInterruptMotion(ChooseHandMotion(kDraw, kDrawLongGunHip, HandRowOf(item), GetStance(), IsGunOnHip()));
    return true;
}

void MotionState::DumpMotionSet(const MotionSet& set) const {
    const auto line = [this](const char* label, std::uint32_t motion) {
        const char* name = GetMotionName(static_cast<MotionNameType>(motion));
        if (MotionSet::Substitute(motion) != motion) {
            char text[96];
            std::snprintf(text, sizeof(text), "(%s)", name);
            mHumanMotion->AddDebugTextLine(label, text);
        } else {
            mHumanMotion->AddDebugTextLine(label, name);
        }
    };
    line("\tMotion 1:", set.GetMotion1());
    if (set.GetMotion2() != 0) line("\tMotion 2:", set.GetMotion2());
}

void MotionState::DumpMovementFlags() const {
    const SimHumanState& s = State();
    mHumanMotion->AddDebugTextLine("Forward: ", TrueFalse(s.IsMovingForward()));
    mHumanMotion->AddDebugTextLine("Back: ", TrueFalse(s.IsMovingBackward()));
    mHumanMotion->AddDebugTextLine("Left: ", TrueFalse(s.IsMovingLeft()));
    mHumanMotion->AddDebugTextLine("Right: ", TrueFalse(s.IsMovingRight()));
    mHumanMotion->AddDebugTextLine("Running: ", TrueFalse(s.IsMovingFast()));
    mHumanMotion->AddDebugTextLine("Shuffling: ", TrueFalse(s.IsMovingSlow()));
    mHumanMotion->AddDebugTextLine("Moving: ", TrueFalse(s.IsMoving()));
    mHumanMotion->AddDebugTextLine("Dropping: ", TrueFalse(s.IsActionFlag(SimHumanState::kAction_LowerStance)));
    mHumanMotion->AddDebugTextLine("Rising: ", TrueFalse(s.IsActionFlag(SimHumanState::kAction_RaiseStance)));
    mHumanMotion->AddDebugTextLine("Peek Left: ", TrueFalse(s.IsPeekingLeft()));
    mHumanMotion->AddDebugTextLine("Peek Right: ", TrueFalse(s.IsPeekingRight()));
}

void MotionState::DumpActionFlags() const {
    static constexpr const char* kLabels[] = {"UseItem: ",         "ChangeMagazine: ",  "NextSelector: ",
                                              "PerformAction: ",   "ChangeInventory: ", "UsingGunCamera: "};
    const std::uint8_t buttons = State().GetActionButtons();
    // The labels stand in the order of the button bits, so bit 0 is UseItem and bit 5
    // UsingGunCamera; a change of the bits needs the same change in kLabels.
    for (std::uint32_t bit = 0; bit < 6; ++bit)
        mHumanMotion->AddDebugTextLine(kLabels[bit], TrueFalse((buttons & (1u << bit)) != 0));
}

void MotionState::DumpFrame(const MotionSet& set) const {
    char text[64];
    // Shows the frame reached on channel 11, then the frame counts of the first and second motion.
    std::snprintf(text, sizeof(text), "%d/%d/%d", static_cast<int>(Motion().GetNextCurrentlyPlayingMotionFrameNumber(11)),
                  static_cast<int>(Motion().GetNumFramesForMotion(static_cast<std::uint16_t>(set.GetMotion1()))),
                  static_cast<int>(Motion().GetNumFramesForMotion(static_cast<std::uint16_t>(set.GetMotion2()))));
    mHumanMotion->AddDebugTextLine("Frame", text);
}

void MotionState::PlayLocomotionUnderlay() {
    MotionSet body;
    MotionSet arms;
    ChooseLocomotionMotions(body, arms);
    body.Play(Motion());
    // The arms are played after the body, and just when their first motion differs; with the same
    // motion the body's call is enough.
    if (arms.GetMotion1() != body.GetMotion1()) arms.Play(Motion());
}

