// The weapon-handling states of the soldier's motion machine: Reload, ChangeInventory,
// ThrowItem, PlaceItem, RaisingWeapon (the lowered weapon) and SwapWeapons.
#pragma once

#include "human/motion/MotionState.h"

class IHumanHandsOwner;

// What the handling states share: the item change at a motion tag, the HUD's progress bar for
// a local player's or an observed soldier, and the rule that only death or incapacitation cut
// them short.
class MotionStateHandling : public MotionState {
public:
    static constexpr std::int32_t kNoPanelEntry = -1;
    using MotionState::MotionState;
    bool AllowsWeaponUse() const override { return false; }
    // Death (3) and Incapacitated (13) only; the progress bar goes when they are let in.
    bool CanExitTo(std::int32_t next) override;
    std::int32_t GetPanelEntry() const { return mPanelEntry; }

protected:
    // Null when the soldier lets nothing change.
    IHumanHandsOwner* Hands() const;
    // Whether the last motion update listed the tag (contains: the tag holds the name).
    bool IsTagListed(const char* name, bool contains = false) const;
    void ShowProgress(float elapsed, float total, std::int32_t kind);
    void HideProgress();
    // The body set of the locomotion choice, under the state's own arm motions.
    void PlayBodyUnderlay();

    std::int32_t mPanelEntry = kNoPanelEntry;
};

class MotionStateReload : public MotionStateHandling {
public:
    static constexpr std::int32_t kPanelKind = 0;
    using MotionStateHandling::MotionStateHandling;
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t previous) override;
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    void Dump() override;
    bool ShouldFumbleReload() const;
    // 0 magazine, 1 single bullets, 3 drum (2 is answered as 3).
    std::int32_t GetReloadMotionType() const;
    // The reload motion for the soldier's stance, item, alert class, fumble and hip; false
    // (no motion) for an item outside the tables.
    bool ChooseReloadMotion(MotionSet& set) const;
    bool IsFumble() const { return mFumble; }
    bool IsMagazineChanged() const { return mMagazineChanged; }
    float GetTotalTime() const { return mTotalTime; }
    const MotionSet& GetReloadMotion() const { return mReloadMotion; }

private:
    void ChangeMagazineOnce();

    bool mFumble = false;
    bool mMagazineChanged = false;
    bool mUnderlay = false;
    float mElapsedTime = 0.0f;
    float mTotalTime = 0.0f;
    MotionSet mReloadMotion;
};

class MotionStateChangeInventory : public MotionStateHandling {
public:
    static constexpr std::int32_t kPanelKind = 7;
    static constexpr std::uint32_t kUnderbarrelMotion = 315;
    static constexpr float kUnderbarrelTime = 1.0f;
    // How long past its time a change waits for a draw motion that never starts.
    static constexpr float kUnstartedDrawGrace = 1.0f;
    using MotionStateHandling::MotionStateHandling;
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t previous) override;
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    void Dump() override;
    bool IsItemPutAway() const { return mItemPutAway; }
    bool IsUnderbarrelSwitch() const { return mUnderbarrelSwitch; }
    std::int32_t GetNextSlot() const { return mNextSlot; }
    float GetTotalTime() const { return mTotalTime; }
    const MotionSet& GetDrawMotion() const { return mDrawMotion; }
    const MotionSet& GetHolsterMotion() const { return mHolsterMotion; }

private:
    void ProcessSwapTags();
    void SelectNextItem();
    // Ends the state: the bar hidden, the change made if the motions never made it.
    bool Finish();

    MotionSet mDrawMotion;
    MotionSet mHolsterMotion;
    float mTotalTime = 0.0f;
    float mElapsedTime = 0.0f;
    bool mUnderlay = false;
    bool mItemPutAway = false;
    std::int8_t mNextSlot = -1;
    bool mUnderbarrelSwitch = false;
    // The next item is in the hand (not stored: a read state selects it again at the end).
    bool mItemSelected = false;
};

class MotionStateThrowItem : public MotionStateHandling {
public:
    static constexpr std::int32_t kPanelKind = 9;
    enum Phase : std::int32_t { kReadying = 0, kCocked = 1, kThrowing = 2, kRecovering = 3 };
    using MotionStateHandling::MotionStateHandling;
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t previous) override;
    bool CanExitTo(std::int32_t next) override;
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    void Dump() override;
    // The throw motion for the stance, peeking, item class and strength; false for stance 3.
    bool ChooseThrowMotion(MotionSet& set) const;
    // 15 for a full throw of a class-7 item, 25 for other full throws, 10 for a lob.
    float GetThrowSpeed() const;
    void SetReleased(bool released) { mReleased = released; }
    void SetThrowStrength(std::int32_t strength) { mThrowStrength = strength; }
    std::int32_t GetThrowStrength() const { return mThrowStrength; }
    std::int32_t GetPhase() const { return mPhase; }
    bool IsArmsOnly() const { return mArmsOnly; }
    const MotionSet& GetThrowMotion() const { return mThrowMotion; }

private:
    void PlayThrowArms();
    void PauseArms();
    void BeginThrow();
    void ReleaseItem();

    MotionSet mThrowMotion;
    std::int32_t mPhase = kReadying;
    std::int32_t mThrowStrength = 0;
    float mTotalTime = 0.0f;
    float mElapsedTime = 0.0f;
    bool mReleased = false;
    bool mArmsOnly = false;
};

class MotionStatePlaceItem : public MotionStateHandling {
public:
    using MotionStateHandling::MotionStateHandling;
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t previous) override;
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    void Dump() override;
    bool IsPlaced() const { return mPlaced; }
    bool IsFailed() const { return mFailed; }
    std::int32_t GetPanelKind() const { return mPanelKind; }
    // HumanMotion::ResetPlaceItem: the placing ends at once, nothing placed.
    void SetFailed() {
        mPlaced = false;
        mFailed = true;
    }

private:
    bool ChoosePlaceMotion();
    void PlaceItemNow();
    void SetHandEmptyFromCount();

    MotionSet mPlaceMotion;
    bool mPlaced = false;
    bool mFailed = false;
    float mElapsedTime = 0.0f;
    float mTotalTime = 0.0f;
    std::int32_t mPanelKind = 0;
};

class MotionStateRaisingWeapon : public MotionState {
public:
    static constexpr std::uint32_t kUprightLowerMotion = 526;
    static constexpr std::uint32_t kCrouchedLowerMotion = 527;
    using MotionState::MotionState;
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t) override { Reset(); }
    bool CanExitTo(std::int32_t next) override;
    void ReadState(std::istream&) override {}
    void WriteState(std::ostream&) const override {}
    bool AllowsWeaponUse() const override { return false; }
    void Dump() override;
    bool IsHolding() const { return mHolding; }

private:
    MotionSet mLowerMotion;
    bool mHolding = false;
};

class MotionStateSwapWeapons : public MotionStateHandling {
public:
    static constexpr std::int32_t kPanelKind = 12;
    static constexpr std::uint32_t kSwapMotion = 306;
    using MotionStateHandling::MotionStateHandling;
    void Reset() override;
    bool Update() override;
    void Enter(std::int32_t previous) override;
    void ReadState(std::istream& in) override;
    void WriteState(std::ostream& out) const override;
    bool AllowsTurning() const override { return false; }
    void Dump() override;

private:
    MotionSet mSwapMotion;
    float mTotalTime = 0.0f;
    float mElapsedTime = 0.0f;
};
