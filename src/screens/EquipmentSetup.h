// EquipmentSetup: the kit screen "EQUIP_SETUP" that opens over a running mission: the
// player's soldier's four slots as four 3D models in a cross, a choice per slot from the
// allowed kit (by category first when the choice is large), the platoon's other loadouts,
// and on the last A the new kit sent to every console.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/text/KQString.h"
#include "presentation/hud/WeaponModelView.h"
#include "presentation/shell/VokSceneContainer.h"

class KQTextComponent;
class VokActionMenuBox;
class WeaponSetFile;

class EquipmentSetup : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 48;
    static constexpr std::uint32_t kSlots = 4;
    static constexpr std::uint32_t kCategories = 5;
    // A slot's list of more than this many entries is chosen from by category first.
    static constexpr std::uint32_t kDirectChoiceMax = 5;
    static constexpr std::uint16_t kNoItem = 0xFFFF;
    static constexpr std::uint16_t kKindGun = 34;
    static constexpr std::uint16_t kKindThrown = 35;

    static constexpr std::uint32_t kTitleSquad = 0xE0046E;
    static constexpr std::uint32_t kTitleOverview = 0xE0046D;
    static constexpr std::uint32_t kTitleCategory = 0xE0046F;
    static constexpr std::uint32_t kSelectSlot = 0xE00472;
    static constexpr std::uint32_t kFirstCategoryName = 0xE00473;
    static constexpr std::uint32_t kLabelSquad = 0xE00470;
    static constexpr std::uint32_t kLabelOwnKit = 0xE00471;

    enum Mode : std::int32_t { kOverview = 0, kSquad = 1, kCategory = 2, kItem = 3 };

    // What the screen needs of an item file: data id and kind (34 gun, 35 thrown, another
    // value a hand-held item), the display-name and description keys, the model, a gun's
    // magazine size and its secondary weapon's file (empty when it has none).
    struct ItemInfo {
        std::uint16_t id = kNoItem;
        std::uint16_t kind = 0;
        KQString nameKey;
        KQString infoKey;
        KQString model;
        std::uint16_t magazine = 0;
        KQString secondary;
    };
    // One slot of a soldier's inventory: no item (kind 0), or its file, id, kind, count,
    // count text and model.
    struct SlotItem {
        KQString file;
        std::uint16_t id = kNoItem;
        std::uint16_t kind = 0;
        std::int32_t count = 0;
        KQString countText;
        KQString nameKey;
        KQString model;
    };
    // The player's soldier as the screen opens: his id, slots, allowed kit and platoon.
    struct Loadout {
        std::uint32_t soldier = 0;
        std::array<SlotItem, kSlots> slots{};
        const WeaponSetFile* kit = nullptr;
        std::int32_t squadSize = 0;
        std::int32_t ownMember = 0;
    };
    // Another member of the platoon: his name and slots.
    struct MemberKit {
        KQUnicodeString name;
        std::array<SlotItem, kSlots> slots{};
    };

    EquipmentSetup() = default;
    ~EquipmentSetup() override = default;

    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Finish() override;
    void Show(bool visible) override;
    void PostUpdate() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void OnAccept() override;
    void OnBack() override;
    void OnXButton() override;
    void SetButtonLegend() override;

    // The category of a kit entry by its (lower-case) file name: 4 "oicw_", 1 "saw_", 3
    // "sr_", 2 a gun with a secondary weapon, else 0.
    static std::int32_t CategoryOf(const KQString& name, bool hasSecondary);
    // A grenade launcher: a gun whose file begins with "gl_".
    static bool IsLauncher(const KQString& name, std::uint16_t kind);

    std::int32_t GetMode() const { return mMode; }
    std::int32_t GetSlot() const { return mSlot; }
    std::int32_t GetSquadMember() const { return mSquadMember; }
    std::int32_t GetSquadSize() const { return mSquadSize; }
    std::int32_t GetItemIndex(std::uint32_t slot) const { return slot < kSlots ? mItemIndex[slot] : 0; }
    std::int32_t GetCategory(std::uint32_t slot) const { return slot < kSlots ? mCategory[slot] : 0; }
    std::uint16_t GetItemID(std::uint32_t slot) const { return slot < kSlots ? mItemIds[slot] : kNoItem; }
    bool IsKitChanged() const { return mKitChanged; }
    bool IsCategoryPageSkipped() const { return mCategoryPageSkipped; }
    const std::vector<std::int32_t>& GetCategoryList(std::uint32_t category) const { return mCategoryLists[category % kCategories]; }
    const KQString& GetKitName(std::uint32_t slot, std::uint32_t index) const;
    std::uint32_t GetKitSize(std::uint32_t slot) const { return slot < kSlots ? static_cast<std::uint32_t>(mKitNames[slot].size()) : 0; }
    const WeaponModelView& GetModelView(std::uint32_t slot) const { return mModelViews[slot % kSlots]; }
    bool IsSlotLocked(std::uint32_t slot) const;

protected:
    // The game's sources of the soldier, the kit and the item files; a test gives its own.
    virtual bool GatherLoadout(Loadout& loadout);
    virtual bool GatherMember(std::int32_t member, MemberKit& kit);
    virtual ItemInfo DescribeItem(const KQString& file);

private:
    void LoadLoadout();
    void LoadKitNames(const WeaponSetFile* kit);
    void BuildChoices(std::uint32_t slot);
    void BuildCategories(std::uint32_t slot);
    void ShowSlot(std::uint32_t slot);
    void RefreshPage();
    void ShowSquadMember();
    void ChooseSlot(std::int32_t direction);
    void StepCategory(std::int32_t direction);
    void StepItem(std::int32_t direction);
    void StepIndex(std::uint32_t slot, std::int32_t direction, bool inCategory);
    void FollowPrimary();
    void StepSquad(std::int32_t direction);
    void RestoreCommitted();
    void Commit();
    void SendKit();
    void LockSlotOne(bool locked);
    bool SlotOneHoldsLauncher() const;
    void LoadModels();
    void SetAmmo(std::uint32_t slot, const KQString& text);
    void SetWedgeSelection(std::int32_t slot);
    bool InCategory(std::int32_t index) const;
    KQUnicodeString KeyText(const KQString& key) const;

    KQString mItemTextKey;
    std::int32_t mMode = kOverview;
    std::int32_t mReturnMode = kOverview;
    std::int32_t mSlot = 0;
    std::int32_t mSquadMember = 0;
    std::int32_t mSquadSize = 0;
    std::int32_t mOwnMember = 0;
    std::array<std::int32_t, kSlots> mCategory{}, mSavedCategory{};
    std::array<std::int32_t, kSlots> mItemIndex{}, mSavedItemIndex{};
    KQComponent* mEquipInfo = nullptr;
    KQComponent* mSquadInfo = nullptr;
    KQComponent* mTopFade = nullptr;
    KQComponent* mBackground = nullptr;
    KQComponent* mLeft = nullptr;
    KQComponent* mRight = nullptr;
    KQTextComponent* mTitle = nullptr;
    KQTextComponent* mSelectText = nullptr;
    VokActionMenuBox* mWedges = nullptr;
    std::array<KQTextComponent*, kSlots> mAmmo{};
    KQTextComponent* mMemberName = nullptr;
    std::array<KQTextComponent*, kSlots> mWeaponTexts{};
    std::array<KQTextComponent*, kSlots> mAmmoTexts{};
    std::uint32_t mSoldier = 0;
    bool mModelViewsReady = false;
    bool mKitChanged = false;
    bool mCategoryPageSkipped = false;
    std::array<KQString, kSlots> mModelNames{}, mSavedModelNames{};
    std::array<std::uint16_t, kSlots> mItemKinds{}, mSavedItemKinds{};
    std::array<std::uint16_t, kSlots> mItemIds{}, mSavedItemIds{};
    std::array<std::int32_t, kSlots> mItemCounts{}, mSavedItemCounts{};
    std::array<WeaponModelView, kSlots> mModelViews;
    // The allowed kit, per slot its entries' file names (lower case) and counts.
    std::array<std::vector<KQString>, kSlots> mKitNames;
    std::array<std::vector<std::int32_t>, kSlots> mKitCounts;
    std::vector<std::uint16_t> mChoiceIds, mChoiceKinds;
    std::vector<KQString> mChoiceSecondaries;
    std::array<std::vector<std::int32_t>, kCategories> mCategoryLists;
};
