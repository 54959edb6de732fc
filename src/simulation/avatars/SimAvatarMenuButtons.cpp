#include "simulation/avatars/SimAvatarMenuButtons.h"

#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "core/math/KQVector.h"
#include "sim/IVokObjectMgr.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/controller/VokSimController.h"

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

// The soldier that can take a menu button now: found, alive and not occupied; else null.
ISimHuman* FreeSoldier(std::uint32_t avatar) {
    IVokObjectMgr* objects = IVokObjectMgr::Get();
    auto* controller = dynamic_cast<VokSimController*>(objects ? objects->GetGameObject(avatar) : nullptr);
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

}  // namespace

void SimAvatarMenuButtons::RegisterHandlers() {
    if (mRegistered || !IKQGameMessageMgr::Get()) return;
    for (const auto& button : kButtons)
        KQGameMessageHandler<SimAvatarMenuButtons>::Register(this, button.id, &SimAvatarMenuButtons::HandleMenuButton);
    mRegistered = true;
}

void SimAvatarMenuButtons::UnregisterHandlers() {
    IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    if (!mRegistered || !bus) return;
    for (const auto& button : kButtons) bus->UnregisterProcessor(button.id, this);
    mRegistered = false;
}

void SimAvatarMenuButtons::HandleMenuButton(KQGameMessage* msg) {
    if (!msg || !msg->GetPayloadChecked(0, kClassID_KQUInt) || !msg->GetPayloadChecked(1, kClassID_KQBool)) {
        if (msg) KQChannelLine(0, "SimAvatarMenuButtons - malformed menu button ", msg->GetMessageID(), ", ignored");
        return;
    }
    const std::uint8_t player = msg->GetSenderPlayerNdx();
    if (player >= kMaxSplitScreenViews) return;
    const std::uint32_t avatar = msg->GetPayloadUInt(0);
    const bool pressed = msg->GetPayloadBool(1);
    ISimHuman* soldier = FreeSoldier(avatar);
    if (!soldier) return;
    for (const auto& button : kButtons) {
        if (button.id != msg->GetMessageID()) continue;
        const std::uint32_t now = Now();
        bool& held = mPressed[player][button.menu];
        std::uint32_t& deadline = mHoldDeadline[player][button.menu];
        if (pressed) {
            deadline = now + kHoldMs;
        } else if (held && static_cast<std::int32_t>(now - deadline) < 0) {
            // Let go before its menu would have opened: a tap.
            deadline = now;
            if (button.menu == kTeam) {
                IssueContextOrder(avatar, soldier);
            } else {
                KQSendMessage(button.tap, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
                    out->SetSenderPlayerNdx(player);
                    out->AddPayload(static_cast<unsigned int>(avatar));
                    out->AddPayload(true);
                });
            }
        }
        held = pressed;
        return;
    }
}
