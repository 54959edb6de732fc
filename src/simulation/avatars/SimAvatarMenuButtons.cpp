#include "simulation/avatars/SimAvatarMenuButtons.h"

#include "core/debug/KQDebugger.h"
#include "core/math/KQVector.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/input/KQInput.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/orders/ISimSquadOrderAI.h"
#include "simulation/orders/SimSquadOrders.h"
#include "state/IVokStateMgr.h"

namespace {

constexpr struct {
    std::uint16_t id;
    SimAvatarMenuButtons::Menu menu;
    std::uint16_t tap;  // what a quick tap sends (the team button gives an order instead)
} kButtons[] = {
    {kMsgID_TeamActionMenu, SimAvatarMenuButtons::kTeam, 0},
    {kMsgID_EquipmentActionMenu, SimAvatarMenuButtons::kEquipment, kMsgID_ChangeMagazine},
    {kMsgID_InventoryActionMenu, SimAvatarMenuButtons::kInventory, kMsgID_SelectNextItem},
    {kMsgID_ViewActionMenu, SimAvatarMenuButtons::kView, kMsgID_ToggleNightVision},
};

std::uint32_t Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTicks() : 0;
}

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
    const std::uint32_t order = simulation->GetContextOrder(avatar, point, target);
    if (order != 0) simulation->SendOrder(order, soldier, target, point, false);
}

// The team menu's items, right, up, left and down.
constexpr std::uint32_t kTeamOrders[SimAvatarMenuButtons::kItemCount] = {
    SimSquadOrders::kOrder_FlankRight, SimSquadOrders::kOrder_SquadSuppress, SimSquadOrders::kOrder_FlankLeft,
    SimSquadOrders::kOrder_HoldPosition};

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
    if (order == SimSquadOrders::kOrder_HoldPosition) flag = !PlatoonHolds(avatar, false);
    if (order == SimSquadOrders::kOrder_HoldFire) flag = !PlatoonHolds(avatar, true);
    simulation->SendOrder(order, soldier, kInvalidGameObjectID, KQVector3(0.0f, 0.0f, 0.0f), flag);
}

// A message of the player's soldier (his id and true), as a tap or a menu item sends it.
void SendForAvatar(std::uint16_t id, std::uint8_t player, std::uint32_t avatar) {
    KQSendMessage(id, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->SetSenderPlayerNdx(player);
        out->AddPayload(static_cast<unsigned int>(avatar));
        out->AddPayload(true);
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

}  // namespace

void SimAvatarMenuButtons::RegisterHandlers() {
    if (mRegistered || !IKQGameMessageMgr::Get()) return;
    for (const auto& button : kButtons)
        KQGameMessageHandler<SimAvatarMenuButtons>::Register(this, button.id, &SimAvatarMenuButtons::HandleMenuButton);
    KQGameMessageHandler<SimAvatarMenuButtons>::Register(this, kMsgID_ActionsMenuDirection,
                                                         &SimAvatarMenuButtons::HandleDirection);
    KQGameMessageHandler<SimAvatarMenuButtons>::Register(this, kMsgID_CloseActionsMenus,
                                                         &SimAvatarMenuButtons::HandleCloseActionsMenus);
    KQGameMessageHandler<SimAvatarMenuButtons>::Register(this, kMsgID_ToggleHoldFire,
                                                         &SimAvatarMenuButtons::HandleToggleHoldFire);
    mRegistered = true;
}

void SimAvatarMenuButtons::UnregisterHandlers() {
    IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    if (!mRegistered || !bus) return;
    for (const auto& button : kButtons) bus->UnregisterProcessor(button.id, this);
    bus->UnregisterProcessor(kMsgID_ActionsMenuDirection, this);
    bus->UnregisterProcessor(kMsgID_CloseActionsMenus, this);
    bus->UnregisterProcessor(kMsgID_ToggleHoldFire, this);
    mRegistered = false;
}

void SimAvatarMenuButtons::HandleMenuButton(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimAvatarMenuButtons::HandleMenuButton";
    // The buttons are this console's own pads.
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQBool}, kWho)) return;
    const std::uint8_t player = msg->GetSenderPlayerNdx();
    if (player >= kMaxSplitScreenViews) return;
    const std::uint32_t avatar = msg->GetPayloadUInt(0);
    const bool pressed = msg->GetPayloadBool(1);
    ISimHuman* soldier = FreeSoldier(avatar);
    if (!soldier) return;
    const bool menuShowing = mOpenMenu[player] != kNoMenu;
    for (const auto& button : kButtons) {
        if (button.id != msg->GetMessageID()) continue;
        // While a menu shows, the inventory button's press still counts; nothing else does.
        if (menuShowing && (button.menu != kInventory || !pressed)) return;
        const std::uint32_t now = Now();
        bool& held = mPressed[player][button.menu];
        std::uint32_t& deadline = mHoldDeadline[player][button.menu];
        if (pressed) {
            deadline = now + kHoldMs;
            mAvatar[player] = avatar;
        } else if (held && (button.menu == kInventory || static_cast<std::int32_t>(now - deadline) < 0)) {
            // Let go before its menu opened: a tap. (A release while a menu shows never comes
            // here; the buttons whose menus do not open tell a tap by their deadline.)
            deadline = now;
            if (button.menu == kTeam) {
                IssueContextOrder(avatar, soldier);
            } else {
                SendForAvatar(button.tap, player, avatar);
            }
        }
        held = pressed;
        return;
    }
}

void SimAvatarMenuButtons::Update() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const bool inAction = state && state->InActionPhase();
    const std::uint32_t now = Now();
    for (std::uint8_t player = 0; player < kMaxSplitScreenViews; ++player) {
        if (!inAction) {
            // Out of the action phase nothing stays open or held (its bindings are the phase's).
            mOpenMenu[player] = kNoMenu;
            for (bool& held : mPressed[player]) held = false;
            continue;
        }
        if (mOpenMenu[player] != kNoMenu) continue;
        // Of the menus that open, the lower one first; one at a time.
        for (const Menu menu : {kTeam, kInventory}) {
            if (!mPressed[player][menu] || static_cast<std::int32_t>(now - mHoldDeadline[player][menu]) <= 0) continue;
            Open(player, menu);
            break;
        }
    }
}

void SimAvatarMenuButtons::Open(std::uint8_t player, Menu menu) {
    mOpenMenu[player] = static_cast<std::int32_t>(menu);
    for (bool& disabled : mItemDisabled[player]) disabled = true;
    if (IVokInputMgr* input = IVokInputMgr::Get()) input->SetActionMenuControls(player);
    if (menu == kTeam) {
        // Each order is offered while the platoon can take it (no target; at the soldier).
        IVokSimulationMgr* simulation = IVokSimulationMgr::Get();
        VokSimController* controller = ControllerOf(mAvatar[player]);
        for (std::uint32_t item = 0; simulation && controller && item < kItemCount; ++item)
            mItemDisabled[player][item] = !simulation->IsOrderAllowed(mAvatar[player], controller->GetWorldPosition(),
                                                                      kTeamOrders[item], nullptr);
        return;
    }
    // The first four slots, each at its item; an empty one stays disabled, and so does a
    // rocket launcher while the soldier lies prone.
    VokSimController* controller = ControllerOf(mAvatar[player]);
    const ISimHuman* soldier = controller ? controller->GetSimHumanInterface() : nullptr;
    for (std::uint32_t slot = 0; controller && slot < kItemCount; ++slot) {
        const auto* item = dynamic_cast<const IInventoryItem*>(controller->GetItem(static_cast<std::int32_t>(slot)));
        if (!item) continue;
        const IFirearm* gun = item->GetFirearmConst();
        const bool prone = soldier && soldier->IsProne();
        mItemDisabled[player][(slot + 1) % kItemCount] = gun && gun->IsAT4() && prone;
    }
}

void SimAvatarMenuButtons::Close(std::uint8_t player) {
    mOpenMenu[player] = kNoMenu;
    for (bool& held : mPressed[player]) held = false;
    if (IVokInputMgr* input = IVokInputMgr::Get()) input->SetGameControls(player);
}

void SimAvatarMenuButtons::ChooseItem(std::uint8_t player, std::uint32_t item) {
    const std::int32_t menu = mOpenMenu[player];
    const bool disabled = mItemDisabled[player][item];
    Close(player);
    if (disabled) return;
    if (menu == static_cast<std::int32_t>(kInventory))
        SendForAvatar(static_cast<std::uint16_t>(kMsgID_SelectSlot0 + SlotOfItem(item)), player, mAvatar[player]);
    if (menu == static_cast<std::int32_t>(kTeam)) IssueMenuOrder(kTeamOrders[item], mAvatar[player]);
}

void SimAvatarMenuButtons::HandleDirection(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimAvatarMenuButtons::HandleDirection";
    if (!KQHasPayloads(msg, {kClassID_KQLong, kClassID_KQBool}, kWho)) return;
    const std::uint8_t player = msg->GetSenderPlayerNdx();
    if (player >= kMaxSplitScreenViews || mOpenMenu[player] == kNoMenu) return;
    const std::int32_t item = ItemOfDirection(msg->GetPayloadLong(0));
    // A press only highlights the item on the menu; the release takes it.
    if (item < 0 || msg->GetPayloadBool(1)) return;
    ChooseItem(player, static_cast<std::uint32_t>(item));
}

void SimAvatarMenuButtons::HandleCloseActionsMenus(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimAvatarMenuButtons::HandleCloseActionsMenus";
    if (!KQHasPayloads(msg, {kClassID_KQLong}, kWho)) return;
    const std::uint8_t player = msg->GetSenderPlayerNdx();
    if (player >= kMaxSplitScreenViews) return;
    // Each face button closes its own menu: B the inventory's, A the equipment's, X the
    // view's, Y the team's.
    Menu menu = kTeam;
    switch (msg->GetPayloadLong(0)) {
        case kXbButtonA: menu = kEquipment; break;
        case kXbButtonB: menu = kInventory; break;
        case kXbButtonX: menu = kView; break;
        default: break;
    }
    if (mOpenMenu[player] == static_cast<std::int32_t>(menu)) Close(player);
}

void SimAvatarMenuButtons::HandleToggleHoldFire(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimAvatarMenuButtons::HandleToggleHoldFire";
    if (!KQHasPayloads(msg, {kClassID_KQUInt, kClassID_KQBool}, kWho)) return;
    const std::uint8_t player = msg->GetSenderPlayerNdx();
    if (player >= kMaxSplitScreenViews || !msg->GetPayloadBool(1)) return;
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state) return;
    IssueMenuOrder(SimSquadOrders::kOrder_HoldFire, state->GetAvatarID(player));
}
