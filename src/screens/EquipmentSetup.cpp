/*
 * Lets the player change the kit of the first local player's soldier and look at the squad's. Show
 * loads the loadout into working arrays and a saved copy; direction messages then lead from the
 * overview to a slot, a category and an item, and change only the working arrays. Accepting an
 * item copies them to the saved ones, going back copies the saved ones over them, and accepting on
 * the overview sends a changed kit. The choice arrays serve one slot at a time, so they must be
 * rebuilt before another slot is read.
 */
#include "screens/EquipmentSetup.h"

#include <cstdio>

#include "core/debug/KQDebugger.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/HandHeldItemFile.h"
#include "data/equipment/ProjectileFile.h"
#include "data/equipment/WeaponSetFile.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "presentation/hud/VokActionMenuBox.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokActionBox.h"
#include "render/font/KQFontMgr.h"
#include "screens/VokScreenDialogs.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/IInventory.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimHuman.h"
#include "state/IVokDataMgr.h"
#include "state/records/VokForce.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "ui/KQStrMgr.h"
#include "ui/text/KQTextComponent.h"

namespace {

constexpr std::uint32_t kColorHighlight = 4;
constexpr std::uint32_t kColorText = 72;
constexpr std::uint32_t kFontTitle = 3;
constexpr std::uint32_t kFontDescription = 2;
constexpr std::int32_t kBackgroundSquad = 0;
constexpr std::int32_t kBackgroundKit = 2;
constexpr std::int32_t kNavigateLeft = 0, kNavigateRight = 1, kNavigateUp = 2, kNavigateDown = 3;
// The slot models' rectangles (x, y, width, height) in 640 x 480 pixels: the cross.
constexpr std::int32_t kModelRects[EquipmentSetup::kSlots][4] = {
    {269, 160, 102, 45}, {202, 240, 80, 51}, {269, 323, 102, 45}, {358, 240, 80, 51}};

// The wedge box counts its items one place on from the slots: slots 0, 1, 2, 3 are wedges 1, 2, 3,
// 0. Calls that touch a single wedge have to go through this.
std::uint32_t Wedge(std::uint32_t slot) { return (slot + 1) % EquipmentSetup::kSlots; }
// Without a state manager the game counts as single-player.
bool SinglePlay() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return !state || state->InSinglePlayerMode();
}
KQUnicodeString Wide(const KQString& text) {
    KQUnicodeString wide;
    wide.Set(text.CStr());
    return wide;
}
KQString Number(std::int32_t n) {
    // Room enough for the longest value, -2147483648, which takes 11 characters and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return KQString(text);
}
// A font the font file lacks leaves the text in the one it has.
void SetFontIfPresent(KQTextComponent* text, std::uint32_t font) {
    const KQFontMgr* fonts = KQFontMgr::Get();
    if (text && fonts && font < fonts->GetFontCount()) text->SetFont(static_cast<std::int32_t>(font));
}
void SetTextID(KQTextComponent* text, std::uint32_t id) {
    if (text) text->SetStringID(static_cast<std::int32_t>(id));
}

}  // namespace

// The name's prefix decides before the secondary weapon does, so an "oicw_" gun with a secondary
// is still category 4. The prefixes are matched in lower case, which LoadKitNames provides.
std::int32_t EquipmentSetup::CategoryOf(const KQString& name, bool hasSecondary) {
    if (name.StartsWith(KQString("oicw_"))) return 4;
    if (name.StartsWith(KQString("saw_"))) return 1;
    if (name.StartsWith(KQString("sr_"))) return 3;
    return hasSecondary ? 2 : 0;
}

// The prefix alone is not enough: the item must also be of the gun kind.
bool EquipmentSetup::IsLauncher(const KQString& name, std::uint16_t kind) {
    return kind == kKindGun && name.StartsWith(KQString("gl_"));
}

// An index out of range gives a shared empty name. The reference to a real one holds only until
// LoadKitNames fills the lists again.
const KQString& EquipmentSetup::GetKitName(std::uint32_t slot, std::uint32_t index) const {
    static const KQString kEmpty;
    return slot < kSlots && index < mKitNames[slot].size() ? mKitNames[slot][index] : kEmpty;
}

bool EquipmentSetup::IsSlotLocked(std::uint32_t slot) const {
    return mWedges && slot < kSlots && mWedges->IsItemDisabled(Wedge(slot));
}

// Looks up the layout's children once. A child that is missing or of another type stays null, and
// the later code tests for that before using it.
void EquipmentSetup::Finish() {
    VokSceneContainer::Finish();
    mEquipInfo = FindChild("EQUIP_INFO");
    mSquadInfo = FindChild("SQUAD_INFO");
    mTopFade = FindChild("TOP_FADE");
    mBackground = FindChild("BG");
    if (auto* info = dynamic_cast<KQContainer*>(mEquipInfo)) {
        mLeft = info->FindChild("LEFT");
        mRight = info->FindChild("RIGHT");
        mTitle = dynamic_cast<KQTextComponent*>(info->FindChild("TITLE"));
        mSelectText = dynamic_cast<KQTextComponent*>(info->FindChild("SELECT_TEXT"));
        mWedges = dynamic_cast<VokActionMenuBox*>(info->FindChild("WEDGES"));
        // Only the first ammo text is found by name; the others are taken from the child positions
        // right after it, so the layout must keep them together in slot order. The squad page's
        // texts below follow the same rule.
        const std::int32_t first = info->FindChildIndex("AMMO_0");
        for (std::uint32_t s = 0; s < kSlots; ++s)
            mAmmo[s] = first < 0 ? nullptr : dynamic_cast<KQTextComponent*>(info->GetChild(static_cast<std::uint32_t>(first) + s));
    }
    if (auto* squad = dynamic_cast<KQContainer*>(mSquadInfo)) {
        mMemberName = dynamic_cast<KQTextComponent*>(squad->FindChild("NAME"));
        const std::int32_t weapons = squad->FindChildIndex("WEAPON_TEXT0");
        const std::int32_t ammo = squad->FindChildIndex("AMMO_TEXT0");
        for (std::uint32_t s = 0; s < kSlots; ++s) {
            mWeaponTexts[s] =
                weapons < 0 ? nullptr : dynamic_cast<KQTextComponent*>(squad->GetChild(static_cast<std::uint32_t>(weapons) + s));
            mAmmoTexts[s] = ammo < 0 ? nullptr : dynamic_cast<KQTextComponent*>(squad->GetChild(static_cast<std::uint32_t>(ammo) + s));
        }
    }
    for (std::uint32_t s = 0; s < kSlots; ++s)
        mModelViews[s].SetRect(kModelRects[s][0], kModelRects[s][1], kModelRects[s][2], kModelRects[s][3]);
}

// --- The game's sources

bool EquipmentSetup::GatherLoadout(Loadout& loadout) {
    // False only when there is no soldier. A missing inventory, squad or kit still counts as
    // success and leaves that part of the loadout at its defaults.
    const IVokStateMgr* state = IVokStateMgr::Get();
    IVokObjectMgr* objects = IVokObjectMgr::Get();
    ISimHuman* soldier = state && objects ? objects->GetSimHuman(state->GetAvatarID(state->GetFirstActivePlayerNdx())) : nullptr;
    if (!soldier) {
        KQChannelLine(0, "EquipmentSetup: no soldier for the first local player");
        return false;
    }
    loadout.soldier = soldier->GetGameObjectID();
    if (IInventory* inventory = soldier->GetInventory()) {
        for (std::uint32_t s = 0; s < kSlots; ++s) {
            const auto* item = dynamic_cast<const IInventoryItem*>(inventory->GetItem(static_cast<std::int32_t>(s)));
            // An empty slot keeps its default entry, whose kind LoadLoadout tests against 0.
            if (!item) continue;
            SlotItem& slot = loadout.slots[s];
            slot.file = item->GetItemFileName();
            slot.id = item->GetDataIndex();
            slot.kind = item->GetTypeID();
            slot.count = static_cast<std::int32_t>(item->GetCount());
            slot.countText = item->GetCountText();
            slot.nameKey = item->GetNameToken();
            slot.model = item->GetModelFileName();
        }
    }
    const VokRulesMgr* rules = VokRulesMgr::Get();
    std::int32_t company = 0, platoon = 0;
    const Platoon* squad = nullptr;
    // Both numbers are checked for being negative before the casts, which would turn -1 into a
    // huge index.
    if (rules && rules->GetPlayerPlatoon(company, platoon) && company >= 0 && platoon >= 0)
        squad = rules->GetPlatoon(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon));
    if (squad) {
        loadout.squadSize = static_cast<std::int32_t>(squad->GetNumberOfMembers());
        // Finds the soldier's own place in the platoon, which the squad page steps over.
        for (std::uint32_t i = 0; i < squad->GetNumberOfMembers(); ++i)
            if (static_cast<std::uint32_t>(squad->GetMemberID(i)) == loadout.soldier) loadout.ownMember = static_cast<std::int32_t>(i);
    }
    IVokDataMgr* data = IVokDataMgr::Get();
    if (data) {
        // In single-player the choices come from the soldier's own kit file, otherwise from the
        // kit restriction of the game being played.
        if (SinglePlay()) {
            loadout.kit = data->GetWeaponSetByPath(soldier->GetKitFilename());
        } else if (const VokGameInfo* game = state ? state->GetGameDescription() : nullptr) {
            loadout.kit = data->GetKitRestrictionByName(game->GetKitRestriction());
        }
    }
    if (!loadout.kit) KQChannelLine(0, "EquipmentSetup: no kit for ", soldier->GetKitFilename().CStr());
    return true;
}

bool EquipmentSetup::GatherMember(std::int32_t member, MemberKit& kit) {
    const VokRulesMgr* rules = VokRulesMgr::Get();
    std::int32_t company = 0, platoon = 0;
    const Platoon* squad = nullptr;
    if (rules && rules->GetPlayerPlatoon(company, platoon) && company >= 0 && platoon >= 0)
        squad = rules->GetPlatoon(static_cast<std::uint32_t>(company), static_cast<std::uint32_t>(platoon));
    IVokObjectMgr* objects = IVokObjectMgr::Get();
    // The member number is tested against the platoon as it is now, since it is read anew on each
    // call.
    if (!squad || !objects || member < 0 || static_cast<std::uint32_t>(member) >= squad->GetNumberOfMembers()) return false;
    const std::int32_t id = squad->GetMemberID(static_cast<std::uint32_t>(member));
    ISimHuman* soldier = id >= 0 ? objects->GetSimHuman(static_cast<std::uint32_t>(id)) : nullptr;
    if (!soldier) return false;
    kit.name = soldier->GetUnicodeDisplayName();
    if (IInventory* inventory = soldier->GetInventory()) {
        for (std::uint32_t s = 0; s < kSlots; ++s) {
            const auto* item = dynamic_cast<const IInventoryItem*>(inventory->GetItem(static_cast<std::int32_t>(s)));
            if (!item) continue;
            kit.slots[s].kind = item->GetTypeID();
            kit.slots[s].nameKey = item->GetNameToken();
            kit.slots[s].countText = item->GetCountText();
        }
    }
    return true;
}

// Turns an item's file name into its kind, index, text keys and model. An empty or unknown name
// returns an untouched ItemInfo.
EquipmentSetup::ItemInfo EquipmentSetup::DescribeItem(const KQString& file) {
    ItemInfo info;
    IVokDataMgr* data = IVokDataMgr::Get();
    if (!data || file.IsEmpty()) return info;
    std::uint16_t kind = 0;
    // The lookup also reports the kind, which decides the table that the index belongs to; the
    // same index means different items in different tables.
    const std::uint16_t id = data->GetInventoryObjectIndex(file, &kind);
    if (id == kNullDataIndex) return info;
    info.id = id;
    info.kind = kind;
    if (kind == kKindGun) {
        if (const GunFile* gun = data->GetGun(id)) {
            info.nameKey = gun->GetNameToken();
            info.infoKey = gun->GetInfoToken();
            info.model = gun->GetModelFileName();
            info.magazine = gun->GetMagazineCapacity();
            if (gun->HasUnderbarrelWeapon()) info.secondary = gun->GetUnderbarrelWeaponName();
        }
    } else if (kind == kKindThrown) {
        if (const ProjectileFile* projectile = data->GetProjectile(id)) {
            info.nameKey = projectile->GetNameToken();
            info.infoKey = projectile->GetInfoToken();
            info.model = projectile->GetModelFileName();
        }
    } else if (const HandHeldItemFile* item = data->GetHandHeldItem(id)) {
        info.nameKey = item->GetNameToken();
        info.infoKey = item->GetInfoToken();
        info.model = item->GetModelFileName();
    }
    // Kit names are stored in lower case, so the secondary has to be as well for FollowPrimary to
    // find it among them.
    info.secondary.ToLower();
    return info;
}

// --- Showing

void EquipmentSetup::Show(bool visible) {
    // A repeated call with the same state does nothing; otherwise a second Show(true) would load
    // the loadout again and drop uncommitted choices.
    if (visible == IsVisible()) return;
    VokSceneContainer::Show(visible);
    VokRootContainer* root = VokRootContainer::Get();
    if (visible) {
        SetCurrentComponentAll(nullptr);
        mCategory.fill(0);
        mSavedCategory.fill(0);
        mCategoryPageSkipped = false;
        mKitChanged = false;
        LoadLoadout();
    } else {
        // The models are released on hiding, and the cleared flag keeps PostUpdate from drawing
        // them until RefreshPage sets it again.
        for (WeaponModelView& view : mModelViews) view.Release();
        mModelViewsReady = false;
        if (root) root->ResetLegendTexts();
        screens::HideLegend();
    }
    if (root) root->SetMessageBoxesEnabled(visible);
}

// Fills two parallel lists per slot: entry i of the names and entry i of the counts are the same
// kit item. Without a kit both are left empty.
void EquipmentSetup::LoadKitNames(const WeaponSetFile* kit) {
    for (std::uint32_t s = 0; s < kSlots; ++s) {
        mKitNames[s].clear();
        mKitCounts[s].clear();
        const std::uint32_t n = kit ? kit->GetNumItems(s) : 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const WeaponSetItem& item = kit->GetItem(s, i);
            KQString name = item.mName;
            KQString lower = name;
            lower.ToLower();
            // One mixed-case file in the data must not send every choice to entry 0.
            if (!(lower == name)) KQChannelLine(0, "EquipmentSetup: kit item ", name.CStr(), " is not lower case");
            mKitNames[s].push_back(lower);
            mKitCounts[s].push_back(item.mCount);
        }
    }
}

// Starts from the overview with what the soldier carries. The kit names must be read before the
// slots, because each carried item is looked up among them to find its entry.
void EquipmentSetup::LoadLoadout() {
    mSquadMember = 0;
    SetWedgeSelection(-1);
    if (mWedges) mWedges->SetAllItemsDisabled(false);
    mMode = kOverview;
    Loadout loadout;
    if (!GatherLoadout(loadout)) loadout = Loadout();
    mSoldier = loadout.soldier;
    mSquadSize = loadout.squadSize;
    mOwnMember = loadout.ownMember;
    // The squad page starts on someone else: if the player is member 0 of 4, it starts on member
    // 1.
    if (mSquadSize > 0 && mSquadMember == mOwnMember) mSquadMember = (mSquadMember + 1) % mSquadSize;
    LoadKitNames(loadout.kit);
    for (std::uint32_t s = 0; s < kSlots; ++s) {
        const SlotItem& item = loadout.slots[s];
        mItemIndex[s] = 0;
        if (item.kind != 0) {
            mItemIds[s] = item.id;
            SetAmmo(s, item.countText);
            mItemKinds[s] = item.kind;
            mModelNames[s] = item.model;
            mItemCounts[s] = item.count;
            KQString file = item.file;
            file.ToLower();
            bool found = false;
            for (std::size_t i = 0; i < mKitNames[s].size() && !found; ++i) {
                if (!(mKitNames[s][i] == file)) continue;
                mItemIndex[s] = static_cast<std::int32_t>(i);
                found = true;
            }
            if (!found) KQChannelLine(0, "EquipmentSetup: ", item.file.CStr(), " is not in the kit of slot ", s, ", entry 0 instead");
        } else {
            // An empty slot gets a disabled wedge, which IsSlotLocked then reports, so ChooseSlot
            // cannot open it.
            if (mWedges) mWedges->SetItemDisabled(Wedge(s), true);
            mItemIds[s] = kNoItem;
            mItemKinds[s] = 0;
            mModelNames[s] = KQString();
            mItemCounts[s] = 0;
            SetAmmo(s, KQString());
        }
        // At the start the committed state equals the working one, so going back before any choice
        // returns to the carried kit.
        mSavedModelNames[s] = mModelNames[s];
        mSavedItemKinds[s] = mItemKinds[s];
        mSavedItemCounts[s] = mItemCounts[s];
        mSavedItemIds[s] = mItemIds[s];
        mSavedItemIndex[s] = mItemIndex[s];
    }
    BuildChoices(static_cast<std::uint32_t>(mSlot));
    // A primary with a secondary weapon decides slot 1, so that slot is shut from the start. This
    // has to follow the loop, since LockSlotOne reads the saved kinds.
    if (loadout.slots[0].kind == kKindGun && !DescribeItem(loadout.slots[0].file).secondary.IsEmpty()) LockSlotOne(true);
    RefreshPage();
    // After RefreshPage, whose ShowSlot may have changed the current slot's model name.
    LoadModels();
}

// Describes each kit entry of one slot, in kit order, so an entry number fits both the kit lists
// and the choice arrays. The previous slot's choices are overwritten.
void EquipmentSetup::BuildChoices(std::uint32_t slot) {
    const std::vector<KQString>& names = mKitNames[slot % kSlots];
    mChoiceIds.resize(names.size());
    mChoiceKinds.resize(names.size());
    mChoiceSecondaries.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const ItemInfo info = DescribeItem(names[i]);
        mChoiceIds[i] = info.id;
        mChoiceKinds[i] = info.kind;
        mChoiceSecondaries[i] = info.secondary;
    }
}

// Sorts a slot's entries into the category lists. A short kit puts each entry into every list, so
// no choice is hidden by a category; a longer one puts it into exactly one.
void EquipmentSetup::BuildCategories(std::uint32_t slot) {
    BuildChoices(slot);
    for (auto& list : mCategoryLists) list.clear();
    const std::size_t n = mChoiceIds.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto index = static_cast<std::int32_t>(i);
        if (n <= kDirectChoiceMax) {
            for (auto& list : mCategoryLists) list.push_back(index);
            continue;
        }
        const bool secondary = mChoiceKinds[i] == kKindGun && !mChoiceSecondaries[i].IsEmpty();
        mCategoryLists[static_cast<std::uint32_t>(CategoryOf(mKitNames[slot][i], secondary))].push_back(index);
    }
}

// Tests against the current category of mSlot, so it is meaningful only while the category lists
// are those BuildCategories made for that slot.
bool EquipmentSetup::InCategory(std::int32_t index) const {
    for (std::int32_t entry : mCategoryLists[static_cast<std::uint32_t>(mCategory[static_cast<std::uint32_t>(mSlot)]) % kCategories])
        if (entry == index) return true;
    return false;
}

KQUnicodeString EquipmentSetup::KeyText(const KQString& key) const {
    const KQStrMgr* strings = KQStrMgr::Instance();
    if (!strings || key.IsEmpty()) return KQUnicodeString();
    return strings->GetString(key.CStr());
}

void EquipmentSetup::SetAmmo(std::uint32_t slot, const KQString& text) {
    if (mAmmo[slot]) mAmmo[slot]->SetText(Wide(text));
}

// A negative slot takes the highlight away.
void EquipmentSetup::SetWedgeSelection(std::int32_t slot) {
    if (mWedges) mWedges->SetHighlight(slot < 0 ? -1 : static_cast<std::int32_t>(Wedge(static_cast<std::uint32_t>(slot))));
}

// Applies the slot's entry number to its id, kind, count, model and texts. It also rebuilds the
// choice arrays for this slot and overwrites the select text and the item's text key, so when
// several slots are updated the current one must come last.
void EquipmentSetup::ShowSlot(std::uint32_t slot) {
    BuildChoices(slot);
    const auto index = static_cast<std::size_t>(mItemIndex[slot]);
    const std::uint16_t id = index < mChoiceIds.size() ? mChoiceIds[index] : kNoItem;
    mItemIds[slot] = id;
    // With no valid entry only the id changes; kind, count, model and texts stay as they were.
    if (id == kNoItem) return;
    mItemCounts[slot] = mKitCounts[slot][index];
    mItemKinds[slot] = mChoiceKinds[index];
    const ItemInfo info = DescribeItem(mKitNames[slot][index]);
    const std::int32_t count = mItemCounts[slot];
    KQString countText;
    if (mItemKinds[slot] == kKindGun) {
        // A gun shows its magazine and then its total rounds: a magazine of 30 with a count of 6
        // gives "30/180". A negative count gives "-".
        if (count < 0) {
            countText = KQString("-");
        } else {
            countText = Number(info.magazine);
            countText += "/";
            countText += Number(info.magazine * count);
        }
    } else if (mItemKinds[slot] == kKindThrown) {
        // A thrown item shows its count on both sides, so 3 gives "3/3"; other items show the
        // count once.
        countText = Number(count);
        countText += "/";
        countText += Number(count);
    } else {
        countText = Number(count);
    }
    mItemTextKey = info.infoKey;
    mModelNames[slot] = info.model;
    SetAmmo(slot, countText);
    if (mSelectText) mSelectText->SetText(KeyText(info.nameKey));
}

// Brings the whole page in line with mMode and works out the current slot again. Code that changes
// the mode calls this afterwards.
void EquipmentSetup::RefreshPage() {
    const bool squad = mMode == kSquad;
    if (mEquipInfo) mEquipInfo->Show(!squad);
    if (mSquadInfo) mSquadInfo->Show(squad);
    mModelViewsReady = true;
    if (squad) {
        SetTitleTextID(kTitleSquad);
        if (mBackground) mBackground->SetValue(kBackgroundSquad);
    } else {
        SetTitleText(KQUnicodeString());
        if (mBackground) mBackground->SetValue(kBackgroundKit);
        // Remembered so that OnXButton can return from the squad page to the mode it was opened
        // from.
        mReturnMode = mMode;
        if (mTitle) {
            SetFontIfPresent(mTitle, kFontTitle);
            mTitle->SetColorID(kColorText);
        }
        if (mSelectText) mSelectText->SetColorID(kColorText);
        if (mLeft) mLeft->Show(mMode != kOverview);
        if (mRight) mRight->Show(mMode != kOverview);
        // Before the mode's own texts: the overview and category pages replace the select text set
        // here, and the item page reads the text key it stores.
        ShowSlot(static_cast<std::uint32_t>(mSlot));
        if (mMode == kOverview) {
            SetTextID(mTitle, kTitleOverview);
            SetTextID(mSelectText, kSelectSlot);
        } else if (mMode == kCategory) {
            SetTextID(mTitle, kTitleCategory);
            SetTextID(mSelectText, kFirstCategoryName + static_cast<std::uint32_t>(mCategory[static_cast<std::uint32_t>(mSlot)]));
            if (mSelectText) mSelectText->SetColorID(kColorHighlight);
        } else if (mMode == kItem) {
            if (mTitle) {
                SetFontIfPresent(mTitle, kFontDescription);
                mTitle->SetColorID(kColorHighlight);
                mTitle->SetText(KeyText(mItemTextKey));
            }
            // A single entry hides both arrows. OnBack and SetButtonLegend read the left arrow's
            // visibility, so this also decides whether the item page can be left by going back.
            const bool several = GetCategoryList(static_cast<std::uint32_t>(mCategory[static_cast<std::uint32_t>(mSlot)])).size() > 1;
            if (mLeft) mLeft->Show(several);
            if (mRight) mRight->Show(several);
        }
    }
    // Last, because in single-player the legend depends on whether the left arrow is shown.
    SetButtonLegend();
}

// A member who cannot be found blanks the page, so the previous member's kit does not stay up.
void EquipmentSetup::ShowSquadMember() {
    MemberKit kit;
    if (!GatherMember(mSquadMember, kit)) kit = MemberKit();
    for (std::uint32_t s = 0; s < kSlots; ++s) {
        const SlotItem& item = kit.slots[s];
        if (mWeaponTexts[s]) mWeaponTexts[s]->SetText(item.kind != 0 ? KeyText(item.nameKey) : KQUnicodeString());
        if (mAmmoTexts[s]) mAmmoTexts[s]->SetText(item.kind != 0 ? Wide(item.countText) : KQUnicodeString());
    }
    if (mMemberName) mMemberName->SetText(kit.name);
}

void EquipmentSetup::LoadModels() {
    for (std::uint32_t s = 0; s < kSlots; ++s) mModelViews[s].SetModel(mModelNames[s]);
}

void EquipmentSetup::PostUpdate() {
    VokSceneContainer::PostUpdate();
    // The squad page has no models, so they are skipped there without being released and are still
    // loaded on return.
    if (!mModelViewsReady || mMode == kSquad) return;
    for (WeaponModelView& view : mModelViews) view.Draw();
}

// --- Choosing

void EquipmentSetup::ChooseSlot(std::int32_t direction) {
    // The slots lie as a cross: 0 up, 1 left, 2 down, 3 right.
    switch (direction) {
        case kNavigateUp: mSlot = 0; break;
        case kNavigateLeft: mSlot = 1; break;
        case kNavigateRight: mSlot = 3; break;
        case kNavigateDown: mSlot = 2; break;
        default: break;
    }
    const auto slot = static_cast<std::uint32_t>(mSlot);
    if (IsSlotLocked(slot)) return;
    SetWedgeSelection(mSlot);
    BuildCategories(slot);
    // Counts the categories that hold something, to see whether a category page would offer a
    // choice at all.
    std::uint32_t filled = 0;
    for (const auto& list : mCategoryLists) filled += list.empty() ? 0 : 1;
    // The first category that holds the slot's entry (0 when none does).
    mCategory[slot] = 0;
    for (std::uint32_t c = 0; c < kCategories; ++c) {
        bool holds = false;
        for (std::int32_t entry : mCategoryLists[c]) holds = holds || entry == mItemIndex[slot];
        if (!holds) continue;
        mCategory[slot] = static_cast<std::int32_t>(c);
        break;
    }
    // Both tests are needed: in a short kit each category holds the same entries, so the count of
    // filled ones would suggest a choice that does not exist. The flag tells OnBack to pass over
    // the category page as well.
    if (mKitNames[slot].size() <= kDirectChoiceMax || filled < 2) {
        mCategoryPageSkipped = true;
        mMode = kItem;
    } else {
        mMode = kCategory;
    }
    RefreshPage();
}

// Moves to the next category that has entries and wraps at both ends. Only the category and its
// text change here; OnAccept picks a fitting item.
void EquipmentSetup::StepCategory(std::int32_t direction) {
    const auto slot = static_cast<std::uint32_t>(mSlot);
    const std::int32_t step = direction == kNavigateRight ? 1 : -1;
    std::int32_t category = mCategory[slot];
    for (std::uint32_t i = 0; i < kCategories; ++i) {
        // Adding kCategories keeps a step left from 0 from going negative.
        category = (category + step + static_cast<std::int32_t>(kCategories)) % static_cast<std::int32_t>(kCategories);
        if (!mCategoryLists[static_cast<std::uint32_t>(category)].empty()) break;
    }
    mCategory[slot] = category;
    SetTextID(mSelectText, kFirstCategoryName + static_cast<std::uint32_t>(category));
}

// Moves the slot's entry by one, wrapping, and passes over entries outside the category when asked
// to. If none fits within one full round, the entry stays.
void EquipmentSetup::StepIndex(std::uint32_t slot, std::int32_t direction, bool inCategory) {
    const auto n = static_cast<std::int32_t>(mKitNames[slot].size());
    if (n == 0) return;
    const std::int32_t step = direction == kNavigateRight ? 1 : -1;
    std::int32_t index = mItemIndex[slot];
    for (std::int32_t i = 0; i < n; ++i) {
        // The second modulo mends a negative remainder: from 0 to the left with 5 entries, -1 % 5
        // is -1, and adding 5 gives 4.
        index = ((index + step) % n + n) % n;
        if (!inCategory || InCategory(index)) {
            mItemIndex[slot] = index;
            return;
        }
    }
}

// Reads the working entry and kind of slot 1, so after going back it must be called once those are
// restored.
bool EquipmentSetup::SlotOneHoldsLauncher() const {
    const auto index = static_cast<std::uint32_t>(mItemIndex[1]);
    return index < mKitNames[1].size() && IsLauncher(mKitNames[1][index], mItemKinds[1]);
}

void EquipmentSetup::LockSlotOne(bool locked) {
    if (!mWedges) return;
    // Unlocking does not open a slot that was empty in the committed kit.
    mWedges->SetItemDisabled(Wedge(1), locked || mSavedItemKinds[1] == 0);
    mWedges->SetStateBits(kState_CustomGeometry, false);
}

// Makes slot 1 fit the primary just chosen. If the primary's secondary weapon is in slot 1's kit,
// it is selected and the slot locked; a secondary the kit lacks is treated like none.
void EquipmentSetup::FollowPrimary() {
    const std::vector<KQString>& seconds = mKitNames[1];
    const ItemInfo primary = DescribeItem(GetKitName(0, static_cast<std::uint32_t>(mItemIndex[0])));
    bool locked = false;
    if (primary.kind == kKindGun && !primary.secondary.IsEmpty()) {
        for (std::size_t i = 0; i < seconds.size() && !locked; ++i) {
            if (!(seconds[i] == primary.secondary)) continue;
            mItemIndex[1] = static_cast<std::int32_t>(i);
            locked = true;
        }
    }
    if (!locked) {
        // Back to the committed entry, past any grenade launcher: those come only with a primary.
        mItemIndex[1] = mSavedItemIndex[1];
        // At most one full round, so a kit of launchers only ends where it began.
        for (std::size_t i = 0; i < seconds.size(); ++i) {
            const auto index = static_cast<std::size_t>(mItemIndex[1]);
            if (!IsLauncher(seconds[index], DescribeItem(seconds[index]).kind)) break;
            mItemIndex[1] = static_cast<std::int32_t>((index + 1) % seconds.size());
        }
    }
    LockSlotOne(locked);
    ShowSlot(1);
    mModelViews[1].SetModel(mModelNames[1]);
}

// Steps the current slot's item and shows the result at once, but commits nothing.
void EquipmentSetup::StepItem(std::int32_t direction) {
    const auto slot = static_cast<std::uint32_t>(mSlot);
    StepIndex(slot, direction, true);
    // Only a change of the primary affects slot 1, and only if that slot was filled in the
    // committed kit and has choices.
    if (slot == 0 && !mKitNames[1].empty() && mSavedItemKinds[1] != 0) FollowPrimary();
    // Launchers cannot be picked by hand: with a pistol, a "gl_" gun and a mine, a step right from
    // the pistol goes on to the mine.
    if (slot == 1) {
        for (std::size_t i = 0; i < mKitNames[1].size(); ++i) {
            const KQString& name = mKitNames[1][static_cast<std::size_t>(mItemIndex[1])];
            if (!IsLauncher(name, DescribeItem(name).kind)) break;
            StepIndex(slot, direction, true);
        }
    }
    // After FollowPrimary, whose ShowSlot(1) left slot 1's texts and choices behind; this call
    // puts the current slot's back before the title reads the text key.
    ShowSlot(slot);
    if (mTitle) mTitle->SetText(KeyText(mItemTextKey));
    mModelViews[slot].SetModel(mModelNames[slot]);
}

// Wraps through the squad and passes over the player's own soldier: in a squad of 4 with the
// player as member 0, a step down from 3 ends on 1. The loop is bounded, so it also ends when
// there is nobody else.
void EquipmentSetup::StepSquad(std::int32_t direction) {
    if (mSquadSize <= 0) return;
    const std::int32_t step = direction == kNavigateDown ? 1 : -1;
    for (std::int32_t i = 0; i < mSquadSize; ++i) {
        mSquadMember = ((mSquadMember + step) % mSquadSize + mSquadSize) % mSquadSize;
        if (mSquadMember != mOwnMember) break;
    }
    ShowSquadMember();
}

void EquipmentSetup::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    // Selecting this component leaves for the quick-mission screen from any mode, without
    // committing or sending the kit.
    if (msg->GetMessageID() == kMsgID_ComponentSelected && screens::SelectedName(msg) == "QUICK_MISSION") {
        CloseSelf();
        OpenScreen("QUICK_MISSION", true);
        return;
    }
    // Only a navigation request with an integer direction is handled here; everything else goes to
    // the base class.
    if (msg->GetMessageID() != kMsgID_UIMessage || !IsNavigationRequest(msg) || !msg->GetPayloadChecked(1, kClassID_KQInt)) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const std::int32_t direction = msg->GetPayloadInt(1);
    // Each mode takes only the directions its page uses, and the others are dropped without
    // reaching the base.
    switch (mMode) {
        case kOverview: ChooseSlot(direction); break;
        case kSquad:
            if (direction == kNavigateUp || direction == kNavigateDown) StepSquad(direction);
            break;
        case kCategory:
            if (direction == kNavigateLeft || direction == kNavigateRight) StepCategory(direction);
            break;
        case kItem:
            if (direction == kNavigateLeft || direction == kNavigateRight) StepItem(direction);
            break;
        default: break;
    }
}

// --- The buttons

void EquipmentSetup::Commit() {
    mKitChanged = true;
    mSavedModelNames = mModelNames;
    mSavedItemKinds = mItemKinds;
    mSavedItemIds = mItemIds;
    mSavedItemCounts = mItemCounts;
    mSavedCategory = mCategory;
    mSavedItemIndex = mItemIndex;
    SetWedgeSelection(-1);
    mMode = kOverview;
    RefreshPage();
}

// Sends one message per filled slot and then the message that ends the kit, which must come after
// them. Empty slots are left out.
void EquipmentSetup::SendKit() {
    const KQMessageRoute toAll = KQMessageRoute::MasterSendAll(kSystemChannel_Sim);
    for (std::uint32_t s = 0; s < kSlots; ++s) {
        if (mItemKinds[s] == 0 || mItemIds[s] == kNoItem) continue;
        KQSendMessage(kMsgID_AddInventoryItem, toAll, [&](KQGameMessage* out) {
            // The order is soldier, slot, kind, item, count and a flag; the casts fix the type of
            // each payload, so order and types must both stay as the receiver reads them.
            out->AddPayload(static_cast<unsigned int>(mSoldier));
            out->AddPayload(static_cast<char>(s));
            out->AddPayload(static_cast<unsigned short>(mItemKinds[s]));
            out->AddPayload(static_cast<unsigned short>(mItemIds[s]));
            out->AddPayload(static_cast<int>(mItemCounts[s]));
            out->AddPayload(true);
        });
    }
    KQSendMessage(kMsgID_EntireKitSent, toAll, [&](KQGameMessage* out) {
        out->AddPayload(static_cast<unsigned int>(mSoldier));
        out->AddPayload(static_cast<char>(0));
    });
}

// Goes one step deeper: category to item, item to commit, overview to sending and closing. On the
// squad page it does nothing.
void EquipmentSetup::OnAccept() {
    switch (mMode) {
        case kCategory:
            mMode = kItem;
            // If the slot's entry lies outside the chosen category, a step right moves to the next
            // one inside it, so the item page opens on an item of that category.
            if (!InCategory(mItemIndex[static_cast<std::uint32_t>(mSlot)])) StepItem(kNavigateRight);
            RefreshPage();
            mModelViews[static_cast<std::uint32_t>(mSlot)].SetModel(mModelNames[static_cast<std::uint32_t>(mSlot)]);
            break;
        case kItem: Commit(); break;
        case kOverview:
            if (mKitChanged) SendKit();
            // The screen does not close itself; it asks for that with a local message, sent after
            // the kit.
            KQSendMessage(kMsgID_ShowEquipSetup, KQMessageRoute::SendLocal(), [](KQGameMessage* out) { out->AddPayload(false); });
            break;
        default: break;
    }
}

// The reverse of the copies in Commit, except for the category, so the category page reopens on
// the one the player was looking at.
void EquipmentSetup::RestoreCommitted() {
    mModelNames = mSavedModelNames;
    mItemKinds = mSavedItemKinds;
    mItemIds = mSavedItemIds;
    mItemCounts = mSavedItemCounts;
    mItemIndex = mSavedItemIndex;
}

// Goes one level up: category to overview, or item to category with the working choice undone. In
// the other cases the page is only refreshed.
void EquipmentSetup::OnBack() {
    if (mMode == kCategory) {
        mMode = kOverview;
        SetWedgeSelection(-1);
        if (mWedges) {
            // Every wedge back on, but an empty slot stays shut.
            for (std::uint32_t s = 0; s < kSlots; ++s) mWedges->SetItemDisabled(Wedge(s), mSavedItemKinds[s] == 0);
            mWedges->SetStateBits(kState_CustomGeometry, false);
        }
        mCategory = mSavedCategory;
        BuildChoices(1);
        // The loop above has opened slot 1 again, so it must be locked anew if it holds a
        // launcher.
        if (SlotOneHoldsLauncher()) LockSlotOne(true);
    } else if (mMode == kItem && mLeft && mLeft->IsVisible()) {
        mMode = kCategory;
        RestoreCommitted();
        // After the restore, because the test reads slot 1's entry and kind, which the dropped
        // primary may have changed.
        LockSlotOne(SlotOneHoldsLauncher());
        ShowSlot(1);
        mModelViews[1].SetModel(mModelNames[1]);
        // ShowSlot(1) has filled the choice arrays with slot 1's items, so the current slot's are
        // put back.
        BuildChoices(static_cast<std::uint32_t>(mSlot));
        if (mCategoryPageSkipped) {
            // Cleared before the call, and the mode is now the category one, so the second pass
            // takes the first branch and ends on the overview.
            mCategoryPageSkipped = false;
            OnBack();
            return;
        }
    }
    RefreshPage();
    LoadModels();
}

// Switches between the squad page and the page it was opened from. Without a second member there
// is nobody to show.
void EquipmentSetup::OnXButton() {
    if (mSquadSize < 2) return;
    if (mMode != kSquad) {
        mMode = kSquad;
        RefreshPage();
        ShowSquadMember();
    } else {
        mMode = mReturnMode;
        RefreshPage();
    }
}

void EquipmentSetup::SetButtonLegend() {
    bool a = true, b = true;
    const bool x = mSquadSize >= 2;
    VokRootContainer* root = VokRootContainer::Get();
    // Only single-player hides buttons that do nothing: B on the overview and on an item page
    // without arrows, A and B on the squad page. Otherwise both always show, and X depends on the
    // squad's size in either case.
    if (SinglePlay()) {
        const bool leftHidden = !mLeft || !mLeft->IsVisible();
        if (mMode == kOverview) {
            b = false;
            if (root) root->SetLegendTextID(VokRootContainer::kLegendX, kLabelSquad);
        } else if (mMode == kSquad) {
            a = b = false;
            if (root) root->SetLegendTextID(VokRootContainer::kLegendX, kLabelOwnKit);
        } else if (mMode == kItem && leftHidden) {
            b = false;
        }
    }
    screens::ShowLegend(a, b, false, x, true);
}
