/*
 * Runs the soldier's hand actions (reloading, changing the item in hand, throwing, placing,
 * holding the weapon lowered, swapping weapons) as states driven once per frame. For the timed
 * actions Enter picks a motion and takes its duration, then Update advances the clock and returns
 * true when the action is over. Tags named in the motion, read from the last motion update, mark
 * the moment an effect happens, and the effect goes through the hands owner, which can be null.
 * Flags keep an effect from happening twice, and several states apply it at the end when no tag
 * came. Each ReadState must read the fields in the order its WriteState wrote them.
 */
#include "human/motion/MotionStatesWeapon.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "assets/character/IMotionManager.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/streams/KQStreamIO.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/IHumanHandsOwner.h"
#include "human/motion/IHumanMotionOwner.h"
#include "human/motion/MotionStreamFlag.h"
#include "human/state/SimHumanState.h"

namespace {

using HandItem = IHumanMotionOwner::HandItem;

// The channels of the whole body and of the two arms.
constexpr std::uint16_t kRootChannel = 0;
constexpr std::uint16_t kLeftArmChannel = 11;
constexpr std::uint16_t kRightArmChannel = 18;
// These two bones give the hands' midpoint from which an item is placed.
constexpr std::uint16_t kLeftHandBone = 15;
constexpr std::uint16_t kRightHandBone = 22;
// The placing point is raised by the high clamber height above the hands' midpoint, and the
// placed item sits this much above the floor found below it.
constexpr float kPlaceRaise = 1.1f;
constexpr float kPlaceAboveFloor = 0.2f;
constexpr float kThrowSpeed = 25.0f;
constexpr float kSatchelThrowSpeed = 15.0f;
constexpr float kLobSpeed = 10.0f;

// Puts a motion on the root and both arm channels, so that it drives the whole body and not the
// arms alone. The throw sets its own channels when the legs have to go on walking.
void SetBodyAndArms(MotionSet& set) {
    set.SetChannel(kRootChannel);
    set.AddChannel(kLeftArmChannel);
    set.AddChannel(kRightArmChannel);
}

void WriteInt(std::ostream& out, std::int32_t value) { KQWriteInt32(out, &value); }
// Starts from 0, so that a read which stores nothing gives 0 and not an indeterminate value.
std::int32_t ReadInt(std::istream& in) {
    std::int32_t value = 0;
    KQReadInt32(in, &value);
    return value;
}
void WriteFloat(std::ostream& out, float value) { KQWriteFloat(out, &value); }
float ReadFloat(std::istream& in) {
    float value = 0.0f;
    KQReadFloat(in, &value);
    return value;
}

const char* TrueFalse(bool on) { return on ? "true" : "false"; }

// Reload motions by stance row (upright, crouched, prone).
struct ReloadChoice {
    // Filled in ChooseReloadMotion: slow from alert class 2, fumble from the result Enter stored,
    // hip from where the gun is carried.
    bool slow;
    bool fumble;
    bool hip;
};

// Rifle rows: first match of slow (alert class 2), then the listed conditions, else plain.
std::uint32_t ChooseUprightRifleReload(std::int32_t type, const ReloadChoice& c) {
    // The order of the tests decides when several conditions hold. Slow hides the other two. With
    // fumble and hip both set, type 1 gives 232, type 3 gives 235 because fumble is tested first,
    // and the default gives 228. Hip alone has no motion of its own for type 1 and falls through
    // to 229.
    switch (type) {
    case 1:
        if (c.slow) return 230;
        if (c.fumble && c.hip) return 232;
        if (c.fumble) return 231;
        return 229;
    case 3:
        if (c.slow) return 234;
        if (c.fumble) return 235;
        if (c.hip) return 236;
        return 233;
    default:
        if (c.slow) return 225;
        if (c.hip && c.fumble) return 228;
        if (c.hip) return 227;
        if (c.fumble) return 226;
        return 224;
    }
}

std::uint32_t ChooseCrouchedRifleReload(std::int32_t type, const ReloadChoice& c) {
    switch (type) {
    // Crouched, the hip flag plays no part, and slow wins over fumble: type 1 with both set gives
    // 241.
    case 1: return c.slow ? 241 : c.fumble ? 242 : 240;
    case 3: return c.slow ? 246 : c.fumble ? 247 : 245;
    default: return c.slow ? 238 : c.fumble ? 239 : 237;
    }
}

std::uint32_t ChooseProneRifleReload(std::int32_t type) {
    switch (type) {
    case 1: return 249;
    case 3: return 251;
    default: return 248;
    }
}

}  // namespace

// --- Shared

IHumanHandsOwner* MotionStateHandling::Hands() const { return Owner().GetHandsOwner(); }

// Not a pure query: when the answer is yes the progress bar is hidden as well, since the state
// gets no further Update in which to do it.
bool MotionStateHandling::CanExitTo(std::int32_t next) {
    if (next != HumanMotion::kState_Death && next != HumanMotion::kState_Incapacitated) return false;
    HideProgress();
    return true;
}

// With contains set, a tag matches when the name occurs anywhere in it, so "hold" would match
// "hold_arm"; otherwise the whole text must be equal. The list covers the last motion update
// alone, so callers ask every frame and must remember a hit themselves.
bool MotionStateHandling::IsTagListed(const char* name, bool contains) const {
    const IMotionManager& motion = Motion();
    const std::uint32_t count = motion.GetNumTagsFromLastUpdate();
    for (std::uint32_t i = 0; i < count; ++i) {
        const KQString* tag = motion.GetTagFromLastUpdate(i);
        if (!tag) continue;
        if (contains ? std::strstr(tag->CStr(), name) != nullptr : std::strcmp(tag->CStr(), name) == 0) return true;
    }
    return false;
}

// The bar is for the local player or an observed soldier; for others the call does nothing. An
// elapsed time of 0.5 out of 2.0 shows 0.25, and time past the end stays at 1.
void MotionStateHandling::ShowProgress(float elapsed, float total, std::int32_t kind) {
    if (!Owner().IsMotionLocalPlayer() && !Owner().IsMotionObserved()) return;
    IHumanHandsOwner* hands = Hands();
    if (!hands) return;
    // A state without a duration shows a full bar, never a division by zero.
    const float fraction = total > 0.0f ? std::clamp(elapsed / total, 0.0f, 1.0f) : 1.0f;
    // The entry is kept because HideProgress has to name the same one.
    mPanelEntry = hands->UpdateActionPanel(fraction, kind);
    hands->ShowActionPanel(true, mPanelEntry);
}

// Has no test for the local player, so mPanelEntry can still be kNoPanelEntry here when no bar was
// shown.
void MotionStateHandling::HideProgress() {
    if (IHumanHandsOwner* hands = Hands()) hands->ShowActionPanel(false, mPanelEntry);
}

// Plays the locomotion motion under an action running on the arms. The chooser fills both sets,
// but the arms set is dropped, and the body must not interrupt its child channels, because the
// arms belong to the action.
void MotionStateHandling::PlayBodyUnderlay() {
    MotionSet body;
    MotionSet arms;
    ChooseLocomotionMotions(body, arms);
    body.SetInterruptChildren(false);
    body.Play(Motion());
}

// --- Reload (1)

void MotionStateReload::Reset() {
    mFumble = mMagazineChanged = mUnderlay = false;
    mElapsedTime = mTotalTime = 0.0f;
    mReloadMotion.Reset();
    mPanelEntry = kNoPanelEntry;
}

bool MotionStateReload::ShouldFumbleReload() const {
    if (!UsesEnemyMotions()) return false;
    const HandItem item = Owner().GetHandItem(-1);
    // The comparison is strict: a chance of 0.3 fumbles at a fraction of 0.2 but not at 0.3, and a
    // chance of 0 does not fumble at a fraction of 0.
    return item.kind == HandItem::kFirearm && item.fumbleChance > GetVariationFraction();
}

// Folds the item's reload types into the three rows of the rifle tables: 2 and 3 share row 3, and
// anything unlisted uses row 0.
std::int32_t MotionStateReload::GetReloadMotionType() const {
    const HandItem item = Owner().GetHandItem(-1);
    KQASSERT_TEXT(item.kind == HandItem::kFirearm, "item->IsFirearm()");
    switch (item.reloadType) {
    case 1: return 1;
    case 2:
    case 3: return 3;
    default: return 0;
    }
}

// Returns false and leaves the set untouched for a class without a reload. Enter then keeps a
// total time of 0, and the first Update ends the state with the magazine changed. Fumble, hip and
// reload type matter for class 2 alone; class 1 crouched and not slow gives 259.
bool MotionStateReload::ChooseReloadMotion(MotionSet& set) const {
    const std::int32_t itemClass = mHumanMotion->GetHandItemMotionClass(-1);
    const ReloadChoice c{GetMotionAlertClass() == 2, mFumble, IsGunOnHip()};
    const std::int32_t stance = GetStance();
    std::uint32_t motion = 0;
    switch (itemClass) {
    case 1:
        motion = stance == 2 ? 261 : stance == 1 ? (c.slow ? 260 : 259) : (c.slow ? 258 : 257);
        break;
    case 2: {
        const std::int32_t type = GetReloadMotionType();
        motion = stance == 2   ? ChooseProneRifleReload(type)
                 : stance == 1 ? ChooseCrouchedRifleReload(type, c)
                               : ChooseUprightRifleReload(type, c);
        break;
    }
    case 3:
        motion = stance == 2 ? 256 : stance == 1 ? (c.slow ? 255 : 254) : (c.slow ? 253 : 252);
        break;
    case 4:
        // A launcher is not reloaded lying down: the upright motion stands in.
        KQASSERT_TEXT(stance != 2, "no prone launcher reload");
        motion = stance == 1 ? 263 : 262;
        break;
    default:
        KQASSERT_TEXT(0, "ChooseReloadMotion: no reload for the item in hand");
        return false;
    }
    set.SetInterruptMotion(motion);
    return true;
}

void MotionStateReload::Enter(std::int32_t) {
    Reset();
    // Must come after Reset, which clears the flag, and before the motion is chosen, which reads
    // it.
    mFumble = ShouldFumbleReload();
    if (ChooseReloadMotion(mReloadMotion)) mTotalTime = mReloadMotion.GetDuration(&Motion());
    mReloadMotion.SetBlendIn(false);
    // Uses up the request, so that the button state does not still ask for a reload once this one
    // is over.
    Owner().GetMotionState().SetActionButton(SimHumanState::kButton_Reload, false);
    SetBodyAndArms(mReloadMotion);
    mReloadMotion.Play(Motion());
    if (ItemClass() != 2) {
        // The arms go back to the locomotion motion when the reload ends.
        MotionSet body;
        MotionSet arms;
        ChooseLocomotionMotions(body, arms);
        // Queued and not interrupting, so it waits behind the reload on the arm channels instead
        // of cutting it off.
        arms.SetQueued(true);
        arms.SetInterrupt(false);
        arms.Play(Motion());
    }
}

// Shared by the tag and by the end of the motion. The flag is set first, and even without a hands
// owner, so one reload changes the magazine at most once.
void MotionStateReload::ChangeMagazineOnce() {
    if (mMagazineChanged) return;
    mMagazineChanged = true;
    if (IHumanHandsOwner* hands = Hands()) hands->ChangeHandsMagazine();
}

bool MotionStateReload::Update() {
    mElapsedTime += Owner().GetMotionFrameTime();
    if (!mMagazineChanged && IsTagListed("reload")) ChangeMagazineOnce();
    // Written as a negated test so that a duration of 0, left when no motion was chosen, and a NaN
    // both end the state at once.
    if (!(mTotalTime > 0.0f) || mReloadMotion.IsFinished(Motion())) {
        HideProgress();
        // A motion without its tag still changes the magazine.
        ChangeMagazineOnce();
        return true;
    }
    // The flag latches: after the first step the underlay goes on even when he stops, and the body
    // does not return to the reload's own pose halfway through.
    if (IsMovingNotProne() || mUnderlay) {
        PlayBodyUnderlay();
        mUnderlay = true;
    }
    mReloadMotion.SetBlendIn(true);
    ShowProgress(mElapsedTime, mTotalTime, kPanelKind);
    return false;
}

// The fumble flag is not written, because the motion set stored here already reflects it.
void MotionStateReload::WriteState(std::ostream& out) const {
    WriteMotionFlag(out, mMagazineChanged);
    WriteFloat(out, mElapsedTime);
    WriteFloat(out, mTotalTime);
    WriteInt(out, mPanelEntry);
    WriteMotionFlag(out, mUnderlay);
    mReloadMotion.Write(out);
}

void MotionStateReload::ReadState(std::istream& in) {
    mMagazineChanged = ReadMotionFlag(in);
    mElapsedTime = ReadFloat(in);
    mTotalTime = ReadFloat(in);
    mPanelEntry = ReadInt(in);
    mUnderlay = ReadMotionFlag(in);
    mReloadMotion.Read(in);
}

void MotionStateReload::Dump() {
    mHumanMotion->AddDebugTextLine("State", "Reload");
    DumpMotionSet(mReloadMotion);
}

// --- ChangeInventory (2)

void MotionStateChangeInventory::Reset() {
    mDrawMotion.Reset();
    mHolsterMotion.Reset();
    mPanelEntry = kNoPanelEntry;
    mTotalTime = mElapsedTime = 0.0f;
    mUnderlay = mItemPutAway = mUnderbarrelSwitch = mItemSelected = false;
    mNextSlot = -1;
}

void MotionStateChangeInventory::Enter(std::int32_t) {
    Reset();
    IHumanHandsOwner* hands = Hands();
    const std::int32_t pending = hands ? hands->GetHandsPendingSlot() : -1;
    // The slot is kept in a signed byte, so one that does not fit becomes -1 before the cast can
    // wrap it: 127 stays 127, 200 becomes -1.
    mNextSlot = static_cast<std::int8_t>(pending >= -1 && pending < 128 ? pending : -1);
    if (hands) hands->ResetHandsItemZoom();
    const std::int32_t current = State().GetSelectedItem();
    const HandItem next = Owner().GetHandItem(mNextSlot);

    // The owner is asked only about two valid and different slots.
    if (hands && current >= 0 && mNextSlot >= 0 && current != mNextSlot &&
        hands->IsUnderbarrelSwitch(current, mNextSlot)) {
        // The weapon stays in the hands for this switch, so the putting away counts as done and
        // the holster motion is left out.
        mItemPutAway = true;
        mTotalTime = kUnderbarrelTime;
        mDrawMotion.SetInterruptMotion(kUnderbarrelMotion);
        mUnderbarrelSwitch = true;
    } else {
        // Nothing in the hand (a new soldier's first draw) is nothing to put away: the draw
        // starts at once instead of waiting behind whatever the arms play.
        const bool holster = ChooseHolsterMotion(mHolsterMotion);
        mItemPutAway = (hands && hands->IsHandEmpty()) || !holster;
        ChooseDrawMotion(mDrawMotion, mNextSlot);
        // The 15 frames take effect only when the draw starts at once. Behind a holster motion the
        // value is replaced by 5 further down, whatever the item.
        mDrawMotion.SetBlendFrames(next.kind == HandItem::kFirearm && next.type == 4 ? 5.0f : 15.0f);
        // The bar spans both motions: a holster of 0.8 and a draw of 1.2 give 2.0, while with
        // nothing to put away the total is 1.2.
        mTotalTime = (mItemPutAway ? 0.0f : mHolsterMotion.GetDuration(&Motion())) + mDrawMotion.GetDuration(&Motion());
        // No holster motion will carry a tag in this case, so the item is put away here, before
        // the draw begins.
        if (mItemPutAway && hands) hands->HolsterHandsItem();
    }

    // Either the draw cuts in at once, or the holster plays and the draw queues behind it. The
    // holster must be played first, or the queued draw would have nothing of this change to wait
    // for.
    if (mItemPutAway) {
        mDrawMotion.SetInterrupt(true);
    } else {
        SetBodyAndArms(mHolsterMotion);
        mHolsterMotion.SetInterruptBlendFrames(5.0f);
        mHolsterMotion.Play(Motion());
        mDrawMotion.SetBlendFrames(5.0f);
        mDrawMotion.SetQueued(true);
    }
    SetBodyAndArms(mDrawMotion);
    mDrawMotion.Play(Motion());

    if (mHumanMotion->GetHandItemMotionClass(mNextSlot) != 2) {
        // The arms go on with the locomotion motion of the new item.
        mInventorySlot = mNextSlot;
        MotionSet body;
        MotionSet arms;
        ChooseLocomotionMotions(body, arms);
        arms.SetQueued(true);
        arms.Play(Motion());
        // The slot override serves the choice just made, so that the arms suit the new item while
        // the old one is still selected. Left set, it would go on steering later locomotion
        // choices.
        mInventorySlot = -1;
    }
}

// Reached from the draw's tag and from Finish; the flag lets the first of them make the selection.
void MotionStateChangeInventory::SelectNextItem() {
    if (mItemSelected) return;
    mItemSelected = true;
    IHumanHandsOwner* hands = Hands();
    if (!hands) return;
    hands->SetHandsInventorySlot(mNextSlot);
    const HandItem item = Owner().GetHandItem(mNextSlot);
    // A firearm counts as something in the hand whatever its count. Hand-held and thrown items
    // need at least one left, and any other kind leaves the hand marked empty.
    const bool itemLeft = item.kind == HandItem::kFirearm ||
                          ((item.kind == HandItem::kHandHeld || item.kind == HandItem::kThrown) && item.count > 0);
    hands->SetHandEmpty(!itemLeft);
    if (mHumanMotion->GetHandItemMotionClass(mNextSlot) == 4) {
        mHumanMotion->ClearGlance();
        mHumanMotion->ClearHandSignal();
    }
}

// The first "swap" tag puts the old item away and a later one selects the new item. The second
// step also needs the draw to be playing on the right arm, so a further tag from the holster
// motion cannot bring the new item out early. The tag text needs only to contain the word.
void MotionStateChangeInventory::ProcessSwapTags() {
    const IMotionManager& motion = Motion();
    const std::uint32_t count = motion.GetNumTagsFromLastUpdate();
    for (std::uint32_t i = 0; i < count; ++i) {
        const KQString* tag = motion.GetTagFromLastUpdate(i);
        if (!tag || !std::strstr(tag->CStr(), "swap")) continue;
        if (!mItemPutAway) {
            if (IHumanHandsOwner* hands = Hands()) hands->HolsterHandsItem();
            // Set inside the loop, so a second tag in the same update can already count for the
            // draw.
            mItemPutAway = true;
        } else if (motion.IsPlayingMotion(static_cast<std::uint16_t>(MotionSet::Substitute(mDrawMotion.GetMotion1())),
                                          kRightArmChannel)) {
            SelectNextItem();
        }
    }
}

// Applies whatever the tags left undone, in the same order: put away first, then select. Steps
// already made are skipped by their flags.
bool MotionStateChangeInventory::Finish() {
    HideProgress();
    // Motions that lack their "swap" tags still make the change by their end.
    if (!mItemPutAway) {
        if (IHumanHandsOwner* hands = Hands()) hands->HolsterHandsItem();
        mItemPutAway = true;
    }
    SelectNextItem();
    return true;
}

bool MotionStateChangeInventory::Update() {
    mElapsedTime += Owner().GetMotionFrameTime();
    if (!mUnderbarrelSwitch) {
        // A set counts as substituted when its motion is replaced by a different one. Motion 0
        // means that nothing was chosen, as for the holster set when the hand was empty, and must
        // not count.
        const auto substituted = [](const MotionSet& set) {
            return set.GetMotion1() != 0 && MotionSet::Substitute(set.GetMotion1()) != set.GetMotion1();
        };
        if (substituted(mHolsterMotion) || substituted(mDrawMotion)) {
            // A gun carried on the hip changes without the holster and draw motions.
            if (IHumanHandsOwner* hands = Hands()) {
                hands->HolsterHandsItem();
                hands->SetHandsInventorySlot(mNextSlot);
            }
            // Both flags are set because the two steps were made directly above, without going
            // through the tags.
            mItemPutAway = mItemSelected = true;
            HideProgress();
            return true;
        }
    }
    ProcessSwapTags();
    if (mDrawMotion.IsFinished(Motion())) {
        // Finished is not enough by itself: a draw still queued behind the holster may not have
        // played yet. It counts once the old item is away or the draw has started.
        if (mItemPutAway || mDrawMotion.IsStarted()) return Finish();
    }
    // A draw that never starts (a motion the bank lacks) still makes the change, once the
    // holster and the draw would both have played out.
    if (!mDrawMotion.IsStarted() && mElapsedTime > mTotalTime + kUnstartedDrawGrace) return Finish();
    if (IsMovingNotProne() || mUnderlay) {
        PlayBodyUnderlay();
        mUnderlay = true;
    }
    ShowProgress(mElapsedTime, mTotalTime, kPanelKind);
    return false;
}

void MotionStateChangeInventory::WriteState(std::ostream& out) const {
    WriteInt(out, mPanelEntry);
    WriteFloat(out, mTotalTime);
    WriteFloat(out, mElapsedTime);
    WriteMotionFlag(out, mUnderlay);
    // Slot -1 travels as 0xFF and comes back as -1 through the signed cast in ReadState.
    const auto slot = static_cast<std::uint8_t>(mNextSlot);
    KQWriteByte(out, &slot);
    WriteMotionFlag(out, mItemPutAway);
    mHolsterMotion.Write(out);
    mDrawMotion.Write(out);
}

void MotionStateChangeInventory::ReadState(std::istream& in) {
    mPanelEntry = ReadInt(in);
    mTotalTime = ReadFloat(in);
    mElapsedTime = ReadFloat(in);
    mUnderlay = ReadMotionFlag(in);
    std::uint8_t slot = 0xFF;
    KQReadByte(in, &slot);
    mNextSlot = static_cast<std::int8_t>(slot);
    mItemPutAway = ReadMotionFlag(in);
    mHolsterMotion.Read(in);
    mDrawMotion.Read(in);
    // This flag is not in the stream, so after a read the selection is made again, by the tag or
    // by Finish.
    mItemSelected = false;
}

void MotionStateChangeInventory::Dump() {
    mHumanMotion->AddDebugTextLine("State", "Change Inventory");
    DumpMotionSet(mHolsterMotion);
    DumpMotionSet(mDrawMotion);
    DumpFrame(mDrawMotion);
}

// --- ThrowItem (4)

void MotionStateThrowItem::Reset() {
    mThrowMotion.Reset();
    mPanelEntry = kNoPanelEntry;
    mPhase = kReadying;
    mThrowStrength = 0;
    mTotalTime = mElapsedTime = 0.0f;
    mReleased = mArmsOnly = false;
}

// The base decides first, and a refusal changes nothing. When leaving, the empty mark that
// ReleaseItem may have set is taken back, since the recovery phase that normally clears it will
// not run.
bool MotionStateThrowItem::CanExitTo(std::int32_t next) {
    if (!MotionStateHandling::CanExitTo(next)) return false;
    if (IHumanHandsOwner* hands = Hands()) hands->SetHandEmpty(false);
    return true;
}

bool MotionStateThrowItem::ChooseThrowMotion(MotionSet& set) const {
    // Rows upright, crouched, prone; columns peek left, peek right, class 7, full, lob.
    static constexpr std::uint32_t kThrows[3][5] = {
        {196, 197, 222, 217, 218},
        {204, 205, 223, 219, 220},
        {212, 213, 221, 221, 221},
    };
    const std::int32_t stance = GetStance();
    // Checked before the table is indexed; the set stays as it was when this fails.
    if (stance < 0 || stance > 2) {
        KQASSERT_TEXT(0, "ChooseThrowMotion: no throw for this stance");
        return false;
    }
    // Peeking comes before the item class, and the class before the strength. Crouched and peeking
    // right gives 205 for any item; upright with strength 1 and an ordinary item gives 217. Prone
    // without peeking gives 221 for every strength.
    std::int32_t column = 4;
    if (State().IsPeekingLeft()) column = 0;
    else if (State().IsPeekingRight()) column = 1;
    else if (mHumanMotion->GetHandItemMotionClass(-1) == 7) column = 2;
    else if (mThrowStrength == 1) column = 3;
    set.SetInterruptMotion(kThrows[stance][column]);
    return true;
}

// Strength 1 is the full throw, at 15 for class 7 and 25 for the rest. Any other strength lobs at
// 10, class 7 included.
float MotionStateThrowItem::GetThrowSpeed() const {
    if (mThrowStrength != 1) return kLobSpeed;
    return mHumanMotion->GetHandItemMotionClass(-1) == 7 ? kSatchelThrowSpeed : kThrowSpeed;
}

// Only prepares the motion; the first Update plays it. The strength has just been reset to 0, so
// this choice is provisional and BeginThrow chooses again.
void MotionStateThrowItem::Enter(std::int32_t) {
    Reset();
    ChooseThrowMotion(mThrowMotion);
    mThrowMotion.SetChannel(kLeftArmChannel);
    mThrowMotion.AddChannel(kRightArmChannel);
    mThrowMotion.SetBlendIn(false);
    mTotalTime = mThrowMotion.GetDuration(&Motion());
}

void MotionStateThrowItem::PlayThrowArms() {
    if (IsMovingNotProne() || mArmsOnly) {
        // Once he moves the throw stays on the arms over the locomotion underlay.
        mArmsOnly = true;
        PlayBodyUnderlay();
        mThrowMotion.SetChannel(kLeftArmChannel);
    } else {
        // While he has not moved, the root belongs to the throw as well, so the body takes its
        // part in the motion.
        mThrowMotion.SetChannel(kRootChannel);
        mThrowMotion.AddChannel(kLeftArmChannel);
    }
    mThrowMotion.AddChannel(kRightArmChannel);
    mThrowMotion.Play(Motion());
    // Blending in is off for the first play alone; the plays that follow have it on.
    mThrowMotion.SetBlendIn(true);
}

void MotionStateThrowItem::PauseArms() {
    Motion().SetBoneFrozen(true, kLeftArmChannel);
    Motion().SetBoneFrozen(true, kRightArmChannel);
    // The root is frozen only while it carries the throw. Once he walks it carries the locomotion,
    // and freezing it would stop his legs.
    if (!IsMovingNotProne() && !mArmsOnly) Motion().SetBoneFrozen(true, kRootChannel);
}

void MotionStateThrowItem::BeginThrow() {
    mPhase = kThrowing;
    // Chosen again so that stance, peeking and strength count as they are at the moment of
    // release.
    ChooseThrowMotion(mThrowMotion);
    // The motion manager reports the motion that really plays, so the comparison needs the
    // substituted number.
    const auto played = static_cast<std::int16_t>(MotionSet::Substitute(mThrowMotion.GetMotion1()));
    // When the wind-up and the throw are the same motion, the throw goes on from the frame
    // reached: held at frame 20, it continues from 20 instead of winding up again. A different
    // motion starts from its beginning.
    if (Motion().GetNextMotionID(kRootChannel, 0) == played)
        mThrowMotion.SetStartFrame(Motion().GetNextCurrentlyPlayingMotionFrameNumber(kRootChannel));
    SetBodyAndArms(mThrowMotion);
    mThrowMotion.Play(Motion());
    // Put back to 0 because Update plays this set again every frame and the offset is meant for
    // the one play above.
    mThrowMotion.SetStartFrame(0.0f);
}

// The hand is marked empty only if the owner reports that an item really left it.
void MotionStateThrowItem::ReleaseItem() {
    IHumanHandsOwner* hands = Hands();
    if (hands && hands->ReleaseThrownItem(GetThrowSpeed())) hands->SetHandEmpty(true);
}

// The phases run from readying through cocked and throwing to recovering, and an early release
// skips cocked. mReleased is looked at in the first two phases; from there on the motion's tag and
// its end drive the change.
bool MotionStateThrowItem::Update() {
    ShowProgress(mElapsedTime, mTotalTime, kPanelKind);
    const float dt = Owner().GetMotionFrameTime();
    switch (mPhase) {
    case kReadying:
        mElapsedTime += dt;
        PlayThrowArms();
        if (mReleased) {
            // Let go before the arm was cocked: straight into the throw.
            BeginThrow();
        } else if (IsTagListed("hold")) {
            // The arms stop in the raised pose until the release.
            PauseArms();
            mPhase = kCocked;
        }
        return false;
    // The clock stands still in this phase, so the bar waits however long he holds the throw.
    case kCocked:
        if (mReleased) {
            BeginThrow();
        } else {
            PauseArms();
            PlayThrowArms();
        }
        return false;
    case kThrowing:
        mElapsedTime += dt;
        SetBodyAndArms(mThrowMotion);
        mThrowMotion.Play(Motion());
        // The item leaves the hand at this tag, not at the moment of release, so that it matches
        // the arm's swing.
        if (IsTagListed("throw")) {
            ReleaseItem();
            mPhase = kRecovering;
        }
        return false;
    case kRecovering:
        mElapsedTime += dt;
        SetBodyAndArms(mThrowMotion);
        mThrowMotion.Play(Motion());
        if (mThrowMotion.IsFinished(Motion())) {
            // Must come before Reset, which overwrites the panel entry that the hiding needs.
            HideProgress();
            Reset();
            if (IHumanHandsOwner* hands = Hands()) hands->SetHandEmpty(false);
            return true;
        }
        ShowProgress(mElapsedTime, mTotalTime, kPanelKind);
        return false;
    default:
        KQASSERT_TEXT(0, "MotionStateThrowItem: unknown phase");
        return true;
    }
}

void MotionStateThrowItem::WriteState(std::ostream& out) const {
    WriteInt(out, mPanelEntry);
    WriteInt(out, mPhase);
    WriteInt(out, mThrowStrength);
    WriteFloat(out, mTotalTime);
    WriteFloat(out, mElapsedTime);
    WriteMotionFlag(out, mReleased);
    WriteMotionFlag(out, mArmsOnly);
    mThrowMotion.Write(out);
}

void MotionStateThrowItem::ReadState(std::istream& in) {
    mPanelEntry = ReadInt(in);
    // Read as a plain integer, so it is checked against the known phases once the fields are in.
    mPhase = ReadInt(in);
    mThrowStrength = ReadInt(in);
    mTotalTime = ReadFloat(in);
    mElapsedTime = ReadFloat(in);
    mReleased = ReadMotionFlag(in);
    mArmsOnly = ReadMotionFlag(in);
    mThrowMotion.Read(in);
    // A stored phase outside the four starts the throw again rather than stalling it.
    if (mPhase < kReadying || mPhase > kRecovering) mPhase = kReadying;
}

void MotionStateThrowItem::Dump() {
    static constexpr const char* kPhases[] = {"Readying", "Cocked", "Throwing", "Recovering"};
    mHumanMotion->AddDebugTextLine("State", "Throw Item");
    mHumanMotion->AddDebugTextLine("Substate", mPhase >= 0 && mPhase <= 3 ? kPhases[mPhase] : "Unknown");
    mHumanMotion->AddDebugTextLine("Root Paused: ", TrueFalse(Motion().IsBoneFrozen(kRootChannel)));
    mHumanMotion->AddDebugTextLine("LArm Paused: ", TrueFalse(Motion().IsBoneFrozen(kLeftArmChannel)));
    mHumanMotion->AddDebugTextLine("RArm Paused: ", TrueFalse(Motion().IsBoneFrozen(kRightArmChannel)));
    DumpMotionSet(mThrowMotion);
}

// --- PlaceItem (9)

void MotionStatePlaceItem::Reset() {
    mPlaceMotion.Reset();
    mPlaced = mFailed = false;
    mElapsedTime = mTotalTime = 0.0f;
    mPanelEntry = kNoPanelEntry;
    mPanelKind = 0;
}

// Fails for an item that is not hand-held, has none left, or has an unknown type or stance. Type 1
// while crouched gives panel kind 2 and motion 306.
bool MotionStatePlaceItem::ChoosePlaceMotion() {
    const HandItem item = Owner().GetHandItem(-1);
    if (item.kind != HandItem::kHandHeld || item.count == 0) return false;
    switch (item.type) {
    case 0: mPanelKind = 6; break;
    case 1: mPanelKind = 2; break;
    case 2: mPanelKind = 5; break;
    default: return false;
    }
    switch (GetStance()) {
    case 0: mPlaceMotion.SetInterruptMotion(305); return true;
    case 1: mPlaceMotion.SetInterruptMotion(306); return true;
    case 2: mPlaceMotion.SetInterruptMotion(307); return true;
    default: return false;
    }
}

void MotionStatePlaceItem::Enter(std::int32_t) {
    Reset();
    // The failure is only noted here; the next Update hides the bar, settles the hand mark and
    // ends the state.
    if (!ChoosePlaceMotion()) mFailed = true;
    mPlaceMotion.SetBlendIn(false);
    mTotalTime = mPlaceMotion.GetDuration(&Motion());
}

// Settles the mark from what is left. PlaceItemNow marks the hand empty whatever the count, and
// this call at the end of the state takes that back if there are more to place.
void MotionStatePlaceItem::SetHandEmptyFromCount() {
    IHumanHandsOwner* hands = Hands();
    if (!hands) return;
    const HandItem item = Owner().GetHandItem(-1);
    hands->SetHandEmpty(item.kind == HandItem::kHandHeld && item.count == 0);
}

void MotionStatePlaceItem::PlaceItemNow() {
    // Set before anything can fail, so there is one attempt, even without a hands owner or a
    // floor.
    mPlaced = true;
    IHumanHandsOwner* hands = Hands();
    if (!hands) return;
    const KQVector3 right = Motion().GetBonePosition(kRightHandBone);
    const KQVector3 left = Motion().GetBonePosition(kLeftHandBone);
    // The bone positions are relative to the soldier, so his location is added. A midpoint 0.4 up
    // on a soldier at height 10 gives 10.4, raised to 11.5 for the search; a floor found at 10.1
    // puts the item at 10.3.
    KQVector3 point = (right + left) * 0.5f + State().GetLocation();
    point.z += kPlaceRaise;
    float floor = 0.0f;
    KQVector3 normal(0.0f, 0.0f, 1.0f);
    // Without a floor nothing is placed, but the hand is still marked empty until the count
    // settles it at the end.
    if (hands->FindHandsFloor(point, floor, normal)) {
        point.z = floor + kPlaceAboveFloor;
        KQQuat toFloor;
        toFloor.FromTwoVectors(KQVector3(0.0f, 0.0f, 1.0f), normal);
        KQVector3 facing = State().GetFacing();
        // Flattened so that looking up or down does not tilt the item; its tilt comes from the
        // floor's normal.
        facing.z = 0.0f;
        KQQuat toFacing;
        // A facing straight up or down has no length left once flattened and cannot be normalized,
        // so the turn is skipped.
        if (facing.LengthSquared() > 0.0f) toFacing.FromTwoVectors(KQVector3(1.0f, 0.0f, 0.0f), facing.Normalized());
        hands->PlaceHandHeldItem(point, toFloor * toFacing);
    }
    hands->SetHandEmpty(true);
}

bool MotionStatePlaceItem::Update() {
    if (mFailed) {
        HideProgress();
        SetHandEmptyFromCount();
        return true;
    }
    mElapsedTime += Owner().GetMotionFrameTime();
    if (!mPlaced && IsTagListed("place")) PlaceItemNow();
    mPlaceMotion.Play(Motion());
    mPlaceMotion.SetBlendIn(true);
    if (!mPlaceMotion.IsFinished(Motion())) {
        ShowProgress(mElapsedTime, mTotalTime, mPanelKind);
        return false;
    }
    // A motion without its tag still places the item by its end.
    if (!mPlaced) PlaceItemNow();
    HideProgress();
    SetHandEmptyFromCount();
    return true;
}

void MotionStatePlaceItem::WriteState(std::ostream& out) const {
    mPlaceMotion.Write(out);
    WriteMotionFlag(out, mPlaced);
    WriteMotionFlag(out, mFailed);
    WriteFloat(out, mElapsedTime);
    WriteFloat(out, mTotalTime);
    WriteInt(out, mPanelEntry);
    WriteInt(out, mPanelKind);
}

void MotionStatePlaceItem::ReadState(std::istream& in) {
    mPlaceMotion.Read(in);
    mPlaced = ReadMotionFlag(in);
    mFailed = ReadMotionFlag(in);
    mElapsedTime = ReadFloat(in);
    mTotalTime = ReadFloat(in);
    mPanelEntry = ReadInt(in);
    mPanelKind = ReadInt(in);
}

void MotionStatePlaceItem::Dump() {
    mHumanMotion->AddDebugTextLine("State", "Place Item");
    DumpMotionSet(mPlaceMotion);
}

// --- RaisingWeapon (19)

void MotionStateRaisingWeapon::Reset() {
    mLowerMotion.Reset();
    mHolding = false;
}

// Unlike the timed actions, this state gives way to any other state but Idle, and it has no
// progress bar to hide.
bool MotionStateRaisingWeapon::CanExitTo(std::int32_t next) { return next != HumanMotion::kState_Idle; }

bool MotionStateRaisingWeapon::Update() {
    MotionSet body;
    MotionSet arms;
    // The arms set is not played: the arms belong to the lowering motion, while the body goes on
    // with its locomotion.
    ChooseLocomotionMotions(body, arms);
    body.SetInterruptChildren(false);
    body.Play(Motion());
    // The weapon comes back up through Idle's motions.
    if (!mHumanMotion->ShouldLowerWeapon()) return true;
    const std::int32_t stance = GetStance();
    // Lowering is meant for upright and crouched soldiers. Any stance other than 0 takes the
    // crouched motion below.
    if (stance != 0) KQASSERT_TEXT(stance == 1, "GetStance() == kCrouchStanceType");
    mLowerMotion.SetInterruptMotion(stance == 0 ? kUprightLowerMotion : kCrouchedLowerMotion);
    mLowerMotion.SetChannel(kLeftArmChannel);
    mLowerMotion.AddChannel(kRightArmChannel);
    mLowerMotion.Play(Motion());
    const IMotionManager& motion = Motion();
    // The tag is listed for one update, so mHolding remembers it. The motion is played again every
    // frame, and the freeze is applied again after it.
    for (std::uint32_t i = 0; i < motion.GetNumTagsFromLastUpdate(); ++i) {
        const KQString* tag = motion.GetTagFromLastUpdate(i);
        if (tag && std::strcmp(tag->CStr(), "hold") == 0) mHolding = true;
    }
    if (mHolding) {
        // The arms stay in the lowered pose.
        Motion().SetBoneFrozen(true, kLeftArmChannel);
        Motion().SetBoneFrozen(true, kRightArmChannel);
    }
    return false;
}

void MotionStateRaisingWeapon::Dump() {
    mHumanMotion->AddDebugTextLine("State", "RaisingWeapon");
    DumpMotionSet(mLowerMotion);
    DumpFrame(mLowerMotion);
}

// --- SwapWeapons (21)

void MotionStateSwapWeapons::Reset() {
    mSwapMotion.Reset();
    mTotalTime = mElapsedTime = 0.0f;
    mPanelEntry = kNoPanelEntry;
}

void MotionStateSwapWeapons::Enter(std::int32_t) {
    Reset();
    mSwapMotion.SetInterruptMotion(kSwapMotion);
    mSwapMotion.SetBlendIn(false);
    mTotalTime = mSwapMotion.GetDuration(&Motion());
}

bool MotionStateSwapWeapons::Update() {
    KQASSERT_TEXT(Owner().IsMotionSwappingWeapons(), "mParent->GetController()->IsSwappingWeapons()");
    mElapsedTime += Owner().GetMotionFrameTime();
    KQASSERT_TEXT(mTotalTime > 0.0f, "mTotalTime > 0.0f");
    // A motion without a duration completes the swap on the first call instead of holding the
    // soldier in this state.
    if (mTotalTime > 0.0f && !mSwapMotion.IsFinished(Motion())) {
        mSwapMotion.Play(Motion());
        mSwapMotion.SetBlendIn(true);
        ShowProgress(mElapsedTime, mTotalTime, kPanelKind);
        return false;
    }
    HideProgress();
    // The exchange is one step at the end of the motion and waits for no tag, so a swap cut off
    // earlier does not get this far.
    if (IHumanHandsOwner* hands = Hands()) hands->CompleteWeaponSwap();
    return true;
}

void MotionStateSwapWeapons::WriteState(std::ostream& out) const {
    mSwapMotion.Write(out);
    WriteFloat(out, mTotalTime);
    WriteFloat(out, mElapsedTime);
}

void MotionStateSwapWeapons::ReadState(std::istream& in) {
    mSwapMotion.Read(in);
    mTotalTime = ReadFloat(in);
    mElapsedTime = ReadFloat(in);
}

void MotionStateSwapWeapons::Dump() {
    mHumanMotion->AddDebugTextLine("State", "SwapWeapons");
    DumpMotionSet(mSwapMotion);
}
