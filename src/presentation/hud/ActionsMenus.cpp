/*
 * Turns holds and taps of the menu buttons into orders, item changes and view toggles for each
 * local player. HandleMenuButton notes a press and its deadline; a release before the menu opens
 * sends the button's tap action at once. Update opens a menu whose button stayed down past its
 * deadline, then lays it out and draws it. From then on HandleDirection highlights or takes an
 * item, and SelectItem closes the menu and sends the matching order or message. Arrays indexed by
 * player carry this state between messages and updates, while the single squad box is refilled for
 * each pane.
 */
#include "presentation/hud/ActionsMenus.h"

#include <cmath>
#include <cstdio>

#include "core/math/KQVector.h"
#include "core/object/KQPrimitives.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/input/KQInput.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "hud/IVokDisplayMgr.h"
#include "presentation/hud/SquadOrdersBox.h"
#include "presentation/hud/VokActionMenuBox.h"
#include "render/font/KQFontMgr.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/orders/ISimSquadOrderAI.h"
#include "simulation/orders/SimSquadOrders.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokForce.h"
#include "ui/IKQStringTable.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQComponent.h"
#include "ui/component/KQContainer.h"
#include "ui/text/KQTextComponent.h"

namespace {

// The position in this table is used as the Menu value by HandleMenuButton, so the order has to
// match kTeam, kEquipment, kInventory, kView.
constexpr std::uint16_t kButtonIDs[ActionsMenus::kMenuCount] = {kMsgID_TeamActionMenu, kMsgID_EquipmentActionMenu,
                                                                 kMsgID_InventoryActionMenu, kMsgID_ViewActionMenu};
constexpr const char* kBoxNames[ActionsMenus::kMaxPlayers] = {"ACTIONS_MENU0", "ACTIONS_MENU1", "ACTIONS_MENU2",
                                                              "ACTIONS_MENU3"};
constexpr const char* kLabelNames[ActionsMenus::kItemCount] = {"AMMO_0", "AMMO_1", "AMMO_2", "AMMO_3"};
// The reload icons must stay at 3 to 5, where TurnReloadIcons looks for them.
constexpr const char* kFireIconNames[6] = {"BULLET_1", "BULLET_3", "BULLET_5", "RELOAD0", "RELOAD1", "RELOAD2"};
constexpr const char* kOrderIconNames[4] = {"SUPPRESS", "FLANK_RIGHT", "HALT", "FLANK_LEFT"};
constexpr const char* kSpecialNames[7] = {"GUNCAM", "RANGEON", "RANGEOFF", "LOCKON", "LOCKOFF", "DESTARGET", "RETICULE"};
// The three reload icons lie at these angles (radians).
constexpr float kReloadAngles[3] = {-0.20944f, -0.34907f, 0.61087f};

// The box's place in each pane of split screen, in the pane's interface pixels.
constexpr std::int16_t kPanePlaces[4][2] = {{46, 33}, {1, 33}, {46, 1}, {1, 1}};

// The team menu's items, right, up, left and down.
constexpr std::uint32_t kTeamOrders[ActionsMenus::kItemCount] = {
    SimSquadOrders::kOrder_FlankRight, SimSquadOrders::kOrder_SquadSuppress, SimSquadOrders::kOrder_FlankLeft,
    SimSquadOrders::kOrder_HoldPosition};
// Parallel to kTeamOrders: Open shows entry k and SelectItem sends order k, so both tables change
// together.
constexpr const char16_t* kTeamLabels[ActionsMenus::kItemCount] = {u"Flank Right", u"Suppress", u"Flank Left",
                                                                    u"Hold Position"};

// The inventory menu's item models (x, y, width, height in 640 x 480 pixels), right, top,
// left and bottom of the box: one view, and the split screen's two sets.
constexpr std::int32_t kModelRects[3][ActionsMenus::kItemCount][4] = {
    {{358, 215, 80, 51}, {269, 135, 102, 45}, {202, 215, 80, 51}, {269, 298, 102, 45}},
    {{188, 100, 60, 40}, {125, 34, 69, 44}, {72, 100, 60, 40}, {125, 161, 69, 44}},
    {{348, 100, 60, 40}, {285, 34, 69, 44}, {232, 100, 60, 40}, {285, 161, 69, 44}}};

// The range read-out's colours: the range, and a locked range.
constexpr std::uint32_t kRangeColour = 113, kLockedRangeColour = 112;
// Where the read-out stands in a view of 640 x 480 pixels, and its locked line above it;
// the menu's line at the menu's centre.
constexpr std::int32_t kRangeX = 370, kRangeY = 208, kLockedLineRise = 14, kMenuRangeY = 226;

std::uint32_t Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTicks() : 0;
}

// Deadline reached strictly before now (the clock's ticks wrap).
bool Passed(std::uint32_t deadline, std::uint32_t now) { return static_cast<std::int32_t>(now - deadline) > 0; }

VokSimController* ControllerOf(std::uint32_t avatar) { return sim_lookup::GetVokSimController(avatar); }

// The soldier that can take a menu button now: found, alive and not occupied; else null.
ISimHuman* FreeSoldier(std::uint32_t avatar) {
    VokSimController* controller = ControllerOf(avatar);
    ISimHuman* soldier = controller ? controller->GetSimHumanInterface() : nullptr;
    if (!soldier) return nullptr;
    const bool free = !soldier->IsManningGun() && !soldier->IsReloading() && !soldier->IsChangingInventory() &&
                      !soldier->IsBusy() && !controller->IsDead();
    return free ? soldier : nullptr;
}

// The team button's tap: the order that what the player aims at offers goes to his squad.
void IssueContextOrder(std::uint32_t avatar, ISimHuman* soldier) {
    IVokSimulationMgr* simulation = IVokSimulationMgr::Get();
    if (!simulation) return;
    KQVector3 point;
    std::uint32_t target = 0xFFFFFFFFu;
    // GetContextOrder fills point and target by reference, and both go on with the order; 0 means
    // that nothing is on offer and sends nothing.
    const std::uint32_t order = simulation->GetContextOrder(avatar, point, target);
    if (order != 0) simulation->SendOrder(order, soldier, target, point, false);
}

// The giving soldier's platoon holds its position / its fire now.
bool PlatoonHolds(std::uint32_t avatar, bool fire) {
    const ISimSquadOrderAI* ai = ISimSquadOrderAI::Get();
    const std::int32_t commander = static_cast<std::int32_t>(avatar);
    if (!ai) return false;
    return fire ? ai->IsHoldingFire(commander) : ai->IsHoldingPosition(commander);
}

// A team-menu order (or the hold fire's toggle) for the player's squad: no target; a hold
// asks for the state the platoon is not in.
void IssueMenuOrder(std::uint32_t order, std::uint32_t avatar) {
    IVokSimulationMgr* simulation = IVokSimulationMgr::Get();
    VokSimController* controller = ControllerOf(avatar);
    ISimHuman* soldier = controller ? controller->GetSimHumanInterface() : nullptr;
    if (!simulation || !soldier) return;
    bool flag = false;
    // The flag is the wanted state: a platoon already holding position gets false, which releases
    // it, and one that is not gets true. For orders other than the two holds it stays false.
    if (order == SimSquadOrders::kOrder_HoldPosition) flag = !PlatoonHolds(avatar, false);
    if (order == SimSquadOrders::kOrder_HoldFire) flag = !PlatoonHolds(avatar, true);
    simulation->SendOrder(order, soldier, kInvalidGameObjectID, KQVector3(0.0f, 0.0f, 0.0f), flag);
}

// A message of the player's soldier (his id and true), as a tap or a menu item sends it; a
// selective-fire index rides third when given.
void SendForAvatar(std::uint16_t id, std::uint8_t player, std::uint32_t avatar, int selective = -1) {
    // The payload order is fixed: the avatar's id, true, then the optional index. Index 0 is a
    // real firing mode, so -1 stands for no index.
    KQSendMessage(id, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->SetSenderPlayerNdx(player);
        out->AddPayload(static_cast<unsigned int>(avatar));
        out->AddPayload(true);
        if (selective >= 0) out->AddPayload(static_cast<unsigned char>(selective));
    });
}

// The menu item of a d-pad button: up 1, down 3, left 2, right 0; -1 for any other button.
std::int32_t ItemOfDirection(std::int32_t button) {
    switch (button) {
        case kXbButtonDPadUp: return 1;
        case kXbButtonDPadDown: return 3;
        case kXbButtonDPadLeft: return 2;
        case kXbButtonDPadRight: return 0;
        default: return -1;
    }
}

// The inventory menu shows slot s at item (s + 1) mod 4, so item k holds slot k - 1, and
// item 0 slot 3.
std::uint32_t SlotOfItem(std::uint32_t item) { return item == 0 ? 3u : item - 1u; }

void ShowAll(KQComponent* const* components, std::uint32_t count, bool visible) {
    for (std::uint32_t i = 0; i < count; ++i)
        if (components[i]) components[i]->Show(visible);
}

// The reload icons' geometry laid anew and turned to their angles, then kept.
void TurnReloadIcons(KQComponent* const* fireIcons) {
    for (std::uint32_t i = 0; i < 3; ++i) {
        KQComponent* icon = fireIcons[3 + i];
        if (!icon) continue;
        icon->UpdatePosition();
        // The custom geometry bit is cleared before the rebuild and set after the turn. Each call
        // therefore starts from unturned geometry, and repeated calls do not add their angles up;
        // the turns are about -12, -20 and 35 degrees.
        icon->SetStateBits(kState_CustomGeometry, false);
        icon->UpdateGeometry();
        icon->Rotate(kReloadAngles[i]);
        icon->SetStateBits(kState_CustomGeometry, true);
    }
}

// The gun in the soldier's hands has the special sight: a gun camera or a dial-in range.
bool HasSpecialSight(const ISimHuman& soldier) {
    const auto* item = dynamic_cast<const IInventoryItem*>(soldier.GetSelectedItem());
    IVokDataMgr* data = IVokDataMgr::Get();
    const GunFile* gun = item && item->IsFirearm() && data ? data->GetGun(item->GetDataIndex()) : nullptr;
    return gun && (gun->HasGunCamera() || gun->IsDialInRange());
}

// One line of the read-out at (x, y) of the screen, in pixels: shadowed in black below and
// to the right, then in its colour.
void DrawShadowedText(KQFontMgr& fonts, const KQFont& font, const char16_t* text, std::int32_t x, std::int32_t y,
                      const KQColor& colour) {
    // Black goes first at (1, 1) and (2, 0), then the colour at (1, 0), (0, 1) and (0, 0). The
    // three coloured passes thicken the letters by a pixel, and drawing them last keeps the black
    // from covering them.
    const KQColor black(0.0f, 0.0f, 0.0f, 1.0f);
    fonts.DrawText(text, x + 1, y + 1, black, font);
    fonts.DrawText(text, x + 2, y, black, font);
    fonts.DrawText(text, x + 1, y, colour, font);
    fonts.DrawText(text, x, y + 1, colour, font);
    fonts.DrawText(text, x, y, colour, font);
}

// A static object, because GetItemLabel returns a reference that has to outlive the call.
const KQUnicodeString& EmptyText() {
    static const KQUnicodeString empty;
    return empty;
}

}  // namespace

ActionsMenus::ActionsMenus() {
    for (std::uint32_t p = 0; p < kMaxPlayers; ++p)
        for (std::uint32_t k = 0; k < kItemCount; ++k) {
            const KQViewportRect rect = ModelRect(k, 0, 1);
            mModelViews[p][k].SetRect(rect.x, rect.y, rect.width, rect.height);
        }
    ResetAll();
}

// Picks a base set, then shifts it by half of the 640 x 480 layout for panes on the right or
// below. Item 1 in pane 3 of four views takes {125, 34, 69, 44} from set 1 and moves by 320 and
// 240 to {445, 274, 69, 44}.
KQViewportRect ActionsMenus::ModelRect(std::uint32_t item, std::uint32_t pane, std::uint32_t numViews) {
    // The set, and whether the pane lies in the screen's right or lower half.
    std::uint32_t set = 0;
    bool right = false, lower = false;
    if (numViews == 2) {
        // Two views lie one above the other at full width, so they use set 2, centred near x =
        // 320; set 1 is centred near 160 for panes of half the width.
        set = 2;
        lower = pane == 1;
    } else if (numViews == 3) {
        set = pane == 2 ? 2 : 1;
        lower = pane == 2;
        right = pane == 1;
    } else if (numViews >= 4) {
        set = 1;
        right = pane == 1 || pane == 3;
        lower = pane == 2 || pane == 3;
    }
    const std::int32_t* r = kModelRects[set][item % kItemCount];
    return KQViewportRect{r[0] + (right ? 320 : 0), r[1] + (lower ? 240 : 0), r[2], r[3]};
}

void ActionsMenus::ReleaseModels(std::uint32_t player) {
    for (WeaponModelView& view : mModelViews[player]) view.Release();
}

// Update draws the menu box but not the item models, which need this pass of their own.
void ActionsMenus::DrawMenuItems() {
    for (std::uint32_t p = 0; p < kMaxPlayers; ++p) {
        if (mCurrentMenu[p] != kInventory) continue;
        for (WeaponModelView& view : mModelViews[p]) view.Draw();
    }
}

void ActionsMenus::DrawRangeDisplay(std::uint32_t player, const KQViewportRect& viewport, const ISimHuman& soldier,
                                    float targetRange, bool menuOpen, bool rangeSwitch) const {
    // An open menu or the range switch shows the read-out without further tests. Otherwise it
    // needs the soldier's target range turned on, a gun with the special sight, and no menu of the
    // player's on the screen.
    if (!menuOpen && !rangeSwitch &&
        (!soldier.IsTargetRangeOn() || !HasSpecialSight(soldier) || IsMenuShowing(player)))
        return;
    KQFontMgr* fonts = KQFontMgr::Get();
    const KQFont* font = fonts ? fonts->GetFont(0) : nullptr;
    if (!font || viewport.width <= 0 || viewport.height <= 0) return;
    const bool locked = soldier.IsGrenadeRangeLocked();
    // With no lock this is the target range itself, limited to 6 to 999, so the menu's line shows
    // a number even when the plain range reads "---m".
    const float lockedRange = ShownLockedRange(targetRange, locked, soldier.GetGrenadeRange());
    const KQColor colour = KQColorTableMgr::ColorOrWhite(kRangeColour);
    const KQColor lockedColour = KQColorTableMgr::ColorOrWhite(kLockedRangeColour);
    char16_t range[24];
    char16_t lockedText[24];
    RangeText(targetRange, range, 24);
    RangeText(lockedRange, lockedText, 24);
    // The view's pixels from its 640 x 480 layout.
    const float sx = static_cast<float>(viewport.width) / 640.0f;
    // Example: a 320 x 240 view has factors of 0.5, so the read-out at (370, 208) lands 185 right
    // of and 104 below the view's corner.
    const float sy = static_cast<float>(viewport.height) / 480.0f;
    const auto placeY = [&](std::int32_t y) { return viewport.y + static_cast<std::int32_t>(static_cast<float>(y) * sy); };
    if (menuOpen) {
        const std::int32_t x = viewport.x + (viewport.width - static_cast<std::int32_t>(font->GetStringWidth(lockedText))) / 2;
        fonts->DrawText(lockedText, x, placeY(kMenuRangeY), locked ? lockedColour : colour, *font);
        return;
    }
    const std::int32_t x = viewport.x + static_cast<std::int32_t>(static_cast<float>(kRangeX) * sx);
    DrawShadowedText(*fonts, *font, range, x, placeY(kRangeY), colour);
    // The rise of 14 is taken off after scaling, so the gap between the two lines is the same
    // number of pixels in each view size.
    if (locked) DrawShadowedText(*fonts, *font, lockedText, x, placeY(kRangeY) - kLockedLineRise, lockedColour);
}

void ActionsMenus::RegisterHandlers() {
    // A second call does nothing, and a call made before the message manager exists registers
    // nothing and leaves mRegistered false, so it can be repeated later.
    if (mRegistered || !IKQGameMessageMgr::Get()) return;
    // The buttons are this console's own pads.
    for (std::uint16_t id : kButtonIDs) KQGameMessageHandler<ActionsMenus>::Register(this, id, &ActionsMenus::HandleMenuButton);
    KQGameMessageHandler<ActionsMenus>::Register(this, kMsgID_ActionsMenuDirection, &ActionsMenus::HandleDirection);
    KQGameMessageHandler<ActionsMenus>::Register(this, kMsgID_CloseActionsMenus, &ActionsMenus::HandleCloseActionsMenus);
    KQGameMessageHandler<ActionsMenus>::Register(this, kMsgID_ToggleHoldFire, &ActionsMenus::HandleToggleHoldFire);
    mRegistered = true;
}

void ActionsMenus::UnregisterHandlers() {
    IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    if (!mRegistered || !bus) return;
    // Mirrors RegisterHandlers id for id; a message added there needs its line here, or the bus
    // keeps a pointer to this object.
    for (std::uint16_t id : kButtonIDs) bus->UnregisterProcessor(id, this);
    bus->UnregisterProcessor(kMsgID_ActionsMenuDirection, this);
    bus->UnregisterProcessor(kMsgID_CloseActionsMenus, this);
    bus->UnregisterProcessor(kMsgID_ToggleHoldFire, this);
    mRegistered = false;
}

void ActionsMenus::Initialize(KQContainer* root) {
    RegisterHandlers();
    mSquadBox = root ? dynamic_cast<SquadOrdersBox*>(root->FindChild("SQUAD")) : nullptr;
    // The box and its icons keep the render nodes the shell made them; a game started
    // without the shell (a mission on the command line) makes them here.
    if (mSquadBox) mSquadBox->CreateRenderNode();
    for (std::uint32_t p = 0; p < kMaxPlayers; ++p) {
        Bound& bound = mBound[p];
        // Drops the pointers of an earlier component tree, so a name that is missing now ends up
        // null and not stale.
        bound = Bound();
        bound.box = root ? dynamic_cast<VokActionMenuBox*>(root->FindChild(kBoxNames[p])) : nullptr;
        VokActionMenuBox* box = bound.box;
        if (!box) continue;
        box->Show(false);
        for (std::uint32_t k = 0; k < kItemCount; ++k)
            bound.labels[k] = dynamic_cast<KQTextComponent*>(box->FindChild(kLabelNames[k]));
        for (std::uint32_t i = 0; i < 6; ++i) bound.fireIcons[i] = box->FindChild(kFireIconNames[i]);
        for (std::uint32_t i = 0; i < 4; ++i) bound.orderIcons[i] = box->FindChild(kOrderIconNames[i]);
        for (std::uint32_t i = 0; i < 7; ++i) {
            bound.special[i] = box->FindChild(kSpecialNames[i]);
            if (bound.special[i]) bound.special[i]->UpdateGeometry();
        }
        bound.rangeBackground = box->FindChild("RANGEBG");
        if (bound.rangeBackground) bound.rangeBackground->Show(false);
        TurnReloadIcons(bound.fireIcons);
    }
}

// Clears the player's open menu, presses, deadlines, disabled items and fire modes, but does not
// hand the pad back to the game controls as Close does. The index is not checked, so callers have
// to keep player below kMaxPlayers.
void ActionsMenus::ResetPlayer(std::uint32_t player) {
    mCurrentMenu[player] = kNoMenu;
    for (bool& held : mPressed[player]) held = false;
    for (std::uint32_t& deadline : mHoldDeadline[player]) deadline = 0;
    for (bool& disabled : mItemDisabled[player]) disabled = false;
    for (std::uint8_t& mode : mFireModes[player]) mode = kNoFireMode;
    ReleaseModels(player);
    if (mBound[player].box) mBound[player].box->Show(false);
}

void ActionsMenus::ResetAll() {
    for (std::uint32_t p = 0; p < kMaxPlayers; ++p) ResetPlayer(p);
}

void ActionsMenus::CloseAll() { ResetAll(); }

void ActionsMenus::Reset(bool entering, bool vehicleMission, std::uint32_t activePlayers) {
    ResetAll();
    mVehicleMission = entering && vehicleMission;
    for (std::uint32_t p = 0; p < kMaxPlayers; ++p) mContextOrder[p] = 0;
    for (std::uint32_t pane = 0; pane < kMaxPanes; ++pane) {
        for (std::uint32_t& id : mTeamIDs[pane]) id = kNoMember;
        // Starts true on entering so that Update calls UpdateSquadBox at all; its refresh then
        // switches the pane off if the soldier has no teammates.
        mSquadEnabled[pane] = entering && !vehicleMission;
        mSquadRefresh[pane] = true;
    }
    if (!mSquadBox) return;
    mSquadBox->Reset();
    // With a single view UpdateSquadBox draws without placing the box, so its position, (46, 33),
    // is set here once.
    if (activePlayers == 1) {
        mSquadBox->SetRelativePosition(kPanePlaces[0][0], kPanePlaces[0][1]);
        mSquadBox->UpdatePosition();
    }
}

bool ActionsMenus::IsMenuShowing(std::uint32_t player) const {
    return player < kMaxPlayers && mCurrentMenu[player] != kNoMenu;
}

const KQUnicodeString& ActionsMenus::GetItemLabel(std::uint32_t player, std::uint32_t item) const {
    return player < kMaxPlayers && item < kItemCount ? mLabels[player][item] : EmptyText();
}

// The order counts: the gravest state wins, so a dead mate who is also incapacitated reads as
// dead. Only a mate past both tests can be wounded, which is a health status of 1.
std::int32_t ActionsMenus::MemberStatus(const ISimHuman* mate) {
    if (!mate) return SquadOrdersBox::kNone;
    if (mate->IsDead()) return SquadOrdersBox::kDead;
    if (mate->IsIncapacitated()) return SquadOrdersBox::kIncapacitated;
    if (mate->GetHealthStatus() == 1) return SquadOrdersBox::kWounded;
    return SquadOrdersBox::kHealthy;
}

// Sorts the gun's options into three kinds and keeps each kind's option number, which SelectItem
// later sends. Options of 1 round, 3 rounds and full auto give kSingle 0, kBurst 1 and kFullAuto
// 2. When two options fall into one kind, the later replaces the earlier.
void ActionsMenus::FindFireModes(const GunFile* gun, std::uint8_t modes[3]) {
    modes[kFullAuto] = modes[kBurst] = modes[kSingle] = kNoFireMode;
    if (!gun) return;
    const std::uint32_t count = gun->GetNumSelectiveOptions();
    // The mode numbers are one byte, 255 meaning none.
    for (std::uint32_t i = 0; i < count && i < kNoFireMode; ++i) {
        const SelectiveOption& option = gun->GetSelectiveOption(i);
        const auto index = static_cast<std::uint8_t>(i);
        // Full auto is tested first, so its rounds per pull do not matter. An option that is not
        // full auto and has less than one round per pull is left out.
        if (option.mIsFullAuto) {
            modes[kFullAuto] = index;
        } else if (option.mRoundsPerPull == 1) {
            modes[kSingle] = index;
        } else if (option.mRoundsPerPull > 1) {
            modes[kBurst] = index;
        }
    }
}

// 12.6 becomes "13m"; a negative, infinite or NaN range becomes "---m". The cap at 1.0e9 keeps the
// text at 11 characters at most, well inside the buffer of 24.
void ActionsMenus::RangeText(float range, char16_t* out, std::uint32_t size) {
    if (!out || size == 0) return;
    char text[24];
    if (range < 0.0f || !std::isfinite(range)) {
        std::snprintf(text, sizeof(text), "---m");
    } else {
        std::snprintf(text, sizeof(text), "%.0fm", static_cast<double>(range > 1.0e9f ? 1.0e9f : range));
    }
    std::uint32_t i = 0;
    for (; text[i] != '\0' && i + 1 < size; ++i) out[i] = static_cast<char16_t>(text[i]);
    out[i] = u'\0';
}

float ActionsMenus::ShownLockedRange(float targetRange, bool locked, float lockedRange) {
    float range = locked ? lockedRange : targetRange;
    // Written as a negated test so that NaN is caught along with negatives; both give 999, as does
    // 1200. A range of 3 then becomes 6.
    if (!(range >= 0.0f) || range > 999.0f) range = 999.0f;
    if (range < 6.0f) range = 6.0f;
    return range;
}

void ActionsMenus::HandleMenuButton(KQGameMessage* msg) {
    static constexpr const char* kWho = "ActionsMenus::HandleMenuButton";
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQBool}, kWho)) return;
    const std::uint8_t player = msg->GetSenderPlayerNdx();
    if (player >= kMaxPlayers) return;
    const std::uint32_t avatar = msg->GetPayloadUInt(0);
    const bool pressed = msg->GetPayloadBool(1);
    ISimHuman* soldier = FreeSoldier(avatar);
    if (!soldier) return;
    std::uint32_t menu = kMenuCount;
    for (std::uint32_t m = 0; m < kMenuCount; ++m)
        if (kButtonIDs[m] == msg->GetMessageID()) menu = m;
    if (menu == kMenuCount) return;
    const bool showing = IsMenuShowing(player);
    const bool vehicle = mVehicleMission;
    const std::uint32_t now = Now();
    // References into the player's arrays: held keeps the previous state until the last line,
    // which is why tap can be worked out from it.
    bool& held = mPressed[player][menu];
    std::uint32_t& deadline = mHoldDeadline[player][menu];
    // A tap: let go while held and before its menu opened.
    const bool tap = !pressed && held;
    switch (menu) {
        case kTeam:
        case kEquipment:
            if (showing || vehicle) return;
            if (pressed) {
                deadline = now + kHoldTicks;
            } else if (tap) {
                deadline = now;
                if (menu == kTeam) {
                    IssueContextOrder(avatar, soldier);
                } else {
                    SendForAvatar(kMsgID_ChangeMagazine, player, avatar);
                }
            }
            break;
        case kInventory:
            // While a menu shows, the press still counts; its release does not.
            if (vehicle || (showing && !pressed)) return;
            if (pressed) {
                deadline = now + kHoldTicks;
            } else if (tap) {
                deadline = now;
                SendForAvatar(kMsgID_SelectNextItem, player, avatar);
            }
            break;
        default:
            if (showing) return;
            // In a vehicle this branch returns before held is set, so a press leaves no trace and
            // Update opens no view menu.
            if (vehicle) {
                // No view menu in a vehicle: its release toggles the night vision.
                if (!pressed) SendForAvatar(kMsgID_ToggleNightVision, player, avatar);
                return;
            }
            if (pressed) {
                deadline = now + kHoldTicks;
            } else if (tap) {
                deadline = now;
                SendForAvatar(kMsgID_ToggleNightVision, player, avatar);
            }
            break;
    }
    // SelectItem falls back on this avatar when there is no state manager.
    if (pressed) mAvatar[player] = avatar;
    held = pressed;
}

void ActionsMenus::Update(const ISimHuman& soldier, std::uint32_t player, std::uint32_t pane, std::uint32_t numViews,
                          const Platoon* platoon, const IVokViewDrawer* objects, float /*screenWidth*/, float screenHeight,
                          float reticuleY) {
    if (pane >= kMaxPanes || player >= kMaxPlayers) return;
    const std::uint32_t now = Now();
    KQVector3 point(0.0f, 0.0f, 0.0f);
    std::uint32_t target = 0xFFFFFFFFu;
    IVokSimulationMgr* simulation = IVokSimulationMgr::Get();
    // Refreshed ahead of UpdateSquadBox, which builds its title from it; point and target are not
    // used further here.
    mContextOrder[player] =
        simulation ? static_cast<std::int32_t>(simulation->GetContextOrder(soldier.GetGameObjectID(), point, target)) : 0;
    if (mSquadEnabled[pane])
        UpdateSquadBox(soldier, player, pane, numViews, platoon, objects);
    if (!IsMenuShowing(player)) {
        // Of the menus held past their deadlines, the lower one; one at a time.
        for (std::uint32_t m = 0; m < kMenuCount; ++m) {
            // The lowest menu number wins: with team and view both held past their deadlines, team
            // opens. The comparison is by signed difference, so a deadline of 0xFFFFFFF0 has
            // passed at tick 5, 21 ticks later.
            if (!mPressed[player][m] || !Passed(mHoldDeadline[player][m], now)) continue;
            Open(soldier, player, static_cast<Menu>(m), pane, numViews);
            // Has to follow Open, which sets the model rectangles to their base places; Layout
            // moves them by an offset, and on its own a second run would move them again.
            Layout(player, static_cast<Menu>(m), numViews, screenHeight, reticuleY);
            break;
        }
    }
    DrawOpenMenu(player, pane, numViews);
}

// The text is kept in mLabels too, so GetItemLabel answers even when the box or its label was not
// found.
void ActionsMenus::SetLabel(std::uint32_t player, std::uint32_t item, const char16_t* text) {
    mLabels[player][item] = text;
    if (KQTextComponent* label = mBound[player].labels[item]) label->SetText(mLabels[player][item]);
}

// SelectItem reads mItemDisabled and not the box, so the flag has to be kept here even without a
// box.
void ActionsMenus::SetDisabled(std::uint32_t player, std::uint32_t item, bool disabled) {
    mItemDisabled[player][item] = disabled;
    if (VokActionMenuBox* box = mBound[player].box) box->SetItemDisabled(item, disabled);
}

void ActionsMenus::Open(const ISimHuman& soldier, std::uint32_t player, Menu menu, std::uint32_t pane,
                        std::uint32_t numViews) {
    mCurrentMenu[player] = static_cast<std::int32_t>(menu);
    // Pairs with SetGameControls, which Close and HandleCloseActionsMenus call when the menu goes.
    if (IVokInputMgr* input = IVokInputMgr::Get()) input->SetActionMenuControls(static_cast<std::uint8_t>(player));
    Bound& bound = mBound[player];
    if (bound.box) {
        bound.box->SetAllItemsDisabled(false);
        bound.box->SetHighlight(-1);
    }
    // Every item is blanked and enabled first, because the cases below fill in only what they
    // offer and the last menu's texts would remain.
    for (std::uint32_t k = 0; k < kItemCount; ++k) {
        SetLabel(player, k, u"");
        SetDisabled(player, k, false);
    }
    // Team and equipment are shown by icons, so their texts are still set but their label
    // components stay hidden.
    for (KQTextComponent* label : bound.labels)
        if (label) label->Show(menu == kInventory || menu == kView);
    ShowAll(bound.fireIcons, 6, menu == kEquipment);
    ShowAll(bound.orderIcons, 4, menu == kTeam);
    ShowAll(bound.special, 7, false);
    const std::uint32_t id = soldier.GetGameObjectID();
    VokSimController* controller = ControllerOf(id);
    switch (menu) {
        case kTeam: {
            // Each order is offered while the platoon can take it (no target; at the soldier).
            IVokSimulationMgr* simulation = IVokSimulationMgr::Get();
            for (std::uint32_t k = 0; k < kItemCount; ++k) {
                SetLabel(player, k, kTeamLabels[k]);
                const bool allowed = simulation && controller &&
                                     simulation->IsOrderAllowed(id, controller->GetWorldPosition(), kTeamOrders[k], nullptr);
                SetDisabled(player, k, !allowed);
            }
            break;
        }
        case kEquipment: {
            const auto* item = dynamic_cast<const IInventoryItem*>(soldier.GetSelectedItem());
            IVokDataMgr* data = IVokDataMgr::Get();
            const GunFile* gun = item && item->IsFirearm() && data ? data->GetGun(item->GetDataIndex()) : nullptr;
            FindFireModes(gun, mFireModes[player]);
            SetLabel(player, 1, u"Reload");
            // The pairing of items and modes is repeated in SelectItem: 2 single, 0 burst, 3 full
            // auto, with item 1 for the reload. Both places have to agree.
            const struct {
                std::uint32_t item;
                FireMode mode;
                const char16_t* label;
            } modes[] = {{2, kSingle, u"Single Shot"}, {0, kBurst, u"Burst"}, {3, kFullAuto, u"Full Auto"}};
            for (const auto& row : modes) {
                const bool has = mFireModes[player][row.mode] != kNoFireMode;
                SetLabel(player, row.item, has ? row.label : u"");
                SetDisabled(player, row.item, !has);
            }
            break;
        }
        case kInventory: {
            // The first four slots, slot s at item (s + 1) mod 4, each with its model; an empty
            // one stays disabled, and so does a rocket launcher while the soldier lies prone.
            for (std::uint32_t slot = 0; slot < kItemCount; ++slot) {
                // Slot 0 goes to the top (item 1), slot 1 to the left, slot 2 to the bottom and
                // slot 3 to the right (item 0); SlotOfItem reverses this on selection.
                const std::uint32_t k = (slot + 1) % kItemCount;
                WeaponModelView& view = mModelViews[player][k];
                const KQViewportRect rect = ModelRect(k, pane, numViews);
                view.SetRect(rect.x, rect.y, rect.width, rect.height);
                const auto* item =
                    controller ? dynamic_cast<const IInventoryItem*>(controller->GetItem(static_cast<std::int32_t>(slot))) : nullptr;
                if (!item) {
                    // An empty slot still had its rectangle set above, but its model from an
                    // earlier opening is let go and no label is written.
                    SetDisabled(player, k, true);
                    view.Release();
                    continue;
                }
                view.SetModel(item->GetModelFileName());
                KQUnicodeString name;
                name.Set(item->GetNameToken().CStr());
                mLabels[player][k] = name;
                if (KQTextComponent* label = bound.labels[k]) label->SetText(name);
                const IFirearm* gun = item->GetFirearmConst();
                SetDisabled(player, k, gun && gun->IsAT4() && soldier.IsProne());
            }
            break;
        }
        // The view menu. Item 2 is its one entry, and SelectItem acts on no other.
        default: SetLabel(player, 2, u"Night Vision"); break;
    }
    if (bound.box) bound.box->SetHighlight(-1);
}

void ActionsMenus::Layout(std::uint32_t player, Menu menu, std::uint32_t numViews, float screenHeight, float reticuleY) {
    Bound& bound = mBound[player];
    // Centred on the reticule's height.
    const float y = reticuleY >= 0.0f && reticuleY <= 1.0f ? reticuleY : 0.5f;
    // A reticuleY outside 0 to 1, or NaN, has fallen back to the middle, 0.5. The result is in
    // screen pixels: 0.75 of a screen 720 high gives 540.
    const auto centre = static_cast<std::int32_t>(std::trunc(screenHeight * y));
    if (menu == kInventory && screenHeight > 0.0f) {
        // The models follow the box off the screen's middle (half as far in split screen),
        // in the layout's pixels.
        auto offset = static_cast<std::int32_t>(static_cast<float>(centre) * 480.0f / screenHeight) - 240;
        // For a centre of 540 on a screen 720 high, 540 * 480 / 720 - 240 gives an offset of 120,
        // halved to 60 with more than one view.
        if (numViews > 1) offset /= 2;
        for (WeaponModelView& view : mModelViews[player]) {
            const KQViewportRect& rect = view.GetRect();
            view.SetRect(rect.x, rect.y + offset, rect.width, rect.height);
        }
    }
    if (!bound.box) return;
    // The x stays as it was; the top is half the box's height above the centre, so the box is
    // centred on the reticule.
    bound.box->SetRelativePosition(bound.box->GetX(),
                                   static_cast<std::int16_t>(centre - bound.box->GetHeight() / 2));
    bound.box->UpdatePosition();
    for (KQComponent* icon : bound.orderIcons)
        if (icon) icon->UpdateGeometry();
    for (std::uint32_t i = 0; i < 3; ++i)
        if (KQComponent* icon = bound.fireIcons[i]) icon->UpdateGeometry();
    TurnReloadIcons(bound.fireIcons);
}

void ActionsMenus::DrawOpenMenu(std::uint32_t player, std::uint32_t pane, std::uint32_t numViews) {
    VokActionMenuBox* box = mBound[player].box;
    if (!IsMenuShowing(player) || !box) return;
    // Full-width panes of half height get different factors from quarter panes: 0.75 by 1.5
    // against 1.5 by 1.5. With one view the scale is not touched.
    if (numViews == 2 || (numViews == 3 && pane == 2)) {
        box->SetScale(0.75f, 1.5f, 0.5f, 0.5f);
    } else if (numViews == 4 || (numViews == 3 && pane < 2)) {
        box->SetScale(1.5f, 1.5f, 0.5f, 0.5f);
    }
    // Comes after the scale is set and before the box is drawn, since the icons' geometry is
    // otherwise kept from the last time they were turned.
    TurnReloadIcons(mBound[player].fireIcons);
    box->Update();
    box->SetScale(1.0f, 1.0f, 0.5f, 0.5f);
}

void ActionsMenus::Close(std::uint8_t player) {
    mCurrentMenu[player] = kNoMenu;
    // Clearing the presses matters: the button that opened the menu may still be down. Its later
    // release then counts as no tap, and Update does not open the menu again.
    for (bool& held : mPressed[player]) held = false;
    for (std::uint8_t& mode : mFireModes[player]) mode = kNoFireMode;
    ReleaseModels(player);
    if (VokActionMenuBox* box = mBound[player].box) box->SetHighlight(-1);
    if (IVokInputMgr* input = IVokInputMgr::Get()) input->SetGameControls(player);
}

// Copies what it needs and closes the menu before it acts, since Close wipes the current menu and
// the fire modes. A disabled item therefore closes the menu as well, but sends nothing. The caller
// ensures that player and item are in range.
void ActionsMenus::SelectItem(std::uint32_t item, std::uint8_t player) {
    const std::int32_t menu = mCurrentMenu[player];
    const bool disabled = mItemDisabled[player][item];
    std::uint8_t modes[3];
    for (std::uint32_t i = 0; i < 3; ++i) modes[i] = mFireModes[player][i];
    const IVokStateMgr* state = IVokStateMgr::Get();
    const std::uint32_t avatar = state ? state->GetAvatarID(player) : mAvatar[player];
    Close(player);
    switch (menu) {
        case kTeam:
            if (!disabled) IssueMenuOrder(kTeamOrders[item], avatar);
            break;
        case kEquipment: {
            if (item == 1) {
                SendForAvatar(kMsgID_ChangeMagazine, player, avatar);
                break;
            }
            // The same pairing as the table in Open. Availability is read from the copied modes
            // here, where kNoFireMode marks a mode the gun lacks.
            const FireMode mode = item == 2 ? kSingle : item == 0 ? kBurst : kFullAuto;
            if (modes[mode] != kNoFireMode) SendForAvatar(kMsgID_NextSelective, player, avatar, modes[mode]);
            break;
        }
        case kInventory:
            // The slot is added to the first slot's message id, so item 0 sends kMsgID_SelectSlot0
            // + 3; the four ids have to follow one another.
            if (!disabled) SendForAvatar(static_cast<std::uint16_t>(kMsgID_SelectSlot0 + SlotOfItem(item)), player, avatar);
            break;
        case kView:
            if (item == 2) SendForAvatar(kMsgID_ToggleNightVision, player, avatar);
            break;
        default: break;
    }
}

void ActionsMenus::HandleDirection(KQGameMessage* msg) {
    static constexpr const char* kWho = "ActionsMenus::HandleDirection";
    if (!KQHasPayloads(msg, {kClassID_KQLong, kClassID_KQBool}, kWho)) return;
    const std::uint8_t player = msg->GetSenderPlayerNdx();
    if (player >= kMaxPlayers || !IsMenuShowing(player)) return;
    const std::int32_t item = ItemOfDirection(msg->GetPayloadLong(0));
    if (item < 0) return;
    // A press only highlights the item on the menu; the release takes it.
    if (msg->GetPayloadBool(1)) {
        if (VokActionMenuBox* box = mBound[player].box) box->SetHighlight(item);
        return;
    }
    // Taken by the released button, not by the highlight, so a release without an earlier press on
    // the menu still selects.
    SelectItem(static_cast<std::uint32_t>(item), player);
}

void ActionsMenus::HandleCloseActionsMenus(KQGameMessage* msg) {
    static constexpr const char* kWho = "ActionsMenus::HandleCloseActionsMenus";
    if (!KQHasPayloads(msg, {kClassID_KQLong}, kWho)) return;
    const std::uint8_t player = msg->GetSenderPlayerNdx();
    if (player >= kMaxPlayers) return;
    // Each face button closes its own menu: A the equipment's, B the inventory's, X the
    // view's, Y the team's.
    std::int32_t menu = kTeam;
    switch (msg->GetPayloadLong(0)) {
        case kXbButtonA: menu = kEquipment; break;
        case kXbButtonB: menu = kInventory; break;
        case kXbButtonX: menu = kView; break;
        default: break;
    }
    if (mCurrentMenu[player] != menu) return;
    ResetPlayer(player);
    // ResetPlayer does not touch the pad's controls, so they are handed back here. Nothing has
    // been selected on this path.
    if (IVokInputMgr* input = IVokInputMgr::Get()) input->SetGameControls(player);
}

void ActionsMenus::HandleToggleHoldFire(KQGameMessage* msg) {
    static constexpr const char* kWho = "ActionsMenus::HandleToggleHoldFire";
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQBool}, kWho)) return;
    const std::uint8_t player = msg->GetSenderPlayerNdx();
    if (player >= kMaxPlayers || !msg->GetPayloadBool(1)) return;
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state) return;
    // The order goes out for the avatar the state manager names, not for the id in the message.
    IssueMenuOrder(SimSquadOrders::kOrder_HoldFire, state->GetAvatarID(player));
}

// Keeps the first three other members of the platoon, in its order. With soldier 15 and members
// 12, -1, 15, 20, 22, 25 the pane gets 12, 20 and 22. The refresh flag is cleared, so the list
// stays until the flag is set again, and a mate who dies meanwhile keeps his place and shows as
// dead.
void ActionsMenus::RefreshTeammates(const ISimHuman& soldier, std::uint32_t pane, const Platoon* platoon) {
    mSquadRefresh[pane] = false;
    std::uint32_t found = 0;
    for (std::uint32_t& id : mTeamIDs[pane]) id = kNoMember;
    for (std::uint32_t m = 0, n = platoon ? platoon->GetNumberOfMembers() : 0; m < n && found < 3; ++m) {
        const std::int32_t id = platoon->GetMemberID(m);
        if (id < 0 || static_cast<std::uint32_t>(id) == soldier.GetGameObjectID()) continue;
        mTeamIDs[pane][found++] = static_cast<std::uint32_t>(id);
    }
    mSquadEnabled[pane] = found > 0;
}

// One box serves all panes, so its title, members and hold-fire mark are set anew before each
// draw; whatever the previous pane left would show otherwise.
void ActionsMenus::UpdateSquadBox(const ISimHuman& soldier, std::uint32_t player, std::uint32_t pane, std::uint32_t numViews,
                                  const Platoon* platoon, const IVokViewDrawer* objects) {
    if (!mSquadBox) return;
    KQUnicodeString title;
    const IKQStringTable* strings = IKQStringTable::Get();
    // The text id is the base kOrderTitles plus the order number; with no order on offer no text
    // is fetched.
    if (mContextOrder[player] != 0 && strings) strings->GetText(kOrderTitles + mContextOrder[player], title);
    mSquadBox->SetTitle(title);
    const ISimSquadOrderAI* ai = ISimSquadOrderAI::Get();
    const auto commander = static_cast<std::int32_t>(soldier.GetGameObjectID());
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (ai && state && state->InSinglePlayerMode()) mSquadBox->SetPlatoonState(ai->GetPlatoonState(commander));
    // Comes before the enabled test because the refresh can turn the pane off.
    if (mSquadRefresh[pane]) RefreshTeammates(soldier, pane, platoon);
    if (!mSquadEnabled[pane]) return;
    for (std::uint32_t j = 0; j < 3; ++j) {
        const std::uint32_t id = mTeamIDs[pane][j];
        const IVokSimController* object = id != kNoMember && objects ? objects->FindViewObject(id) : nullptr;
        const ISimHuman* mate = object && object->IsSimHuman() ? object->GetSimHumanInterfaceConst() : nullptr;
        // A member whose object has gone counts as out of action.
        const std::int32_t status = id == kNoMember ? SquadOrdersBox::kNone : mate ? MemberStatus(mate) : SquadOrdersBox::kDead;
        mSquadBox->SetMemberStatus(static_cast<std::int32_t>(j), status);
    }
    mSquadBox->SetHoldFire(ai && ai->IsHoldingFire(commander));
    if (numViews <= 1) {
        mSquadBox->Draw();
        return;
    }
    // At its own size in the pane: the place from the pane's top left, at the screen's scale
    // (scaling the interface to the pane would stretch it over the whole screen).
    const std::int16_t* place = numViews == 2 && pane == 1 ? kPanePlaces[2] : kPanePlaces[pane < 4 ? pane : 0];
    // Pane 1 of two views is the lower half and uses place 2, (46, 1); otherwise the pane number
    // picks the place. In pane 1 of four with mPaneX 320 and mPaneY 0 the box lands at (321, 33).
    mSquadBox->SetRelativePosition(static_cast<std::int16_t>(place[0] + mPaneX), static_cast<std::int16_t>(place[1] + mPaneY));
    mSquadBox->UpdatePosition();
    mSquadBox->Draw();
}
