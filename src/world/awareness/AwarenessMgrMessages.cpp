// The awareness manager's message handlers and the work of its "setAlert" console command.
// Messages from another console are taken only from the simulation's master.
#include <cstdlib>

#include "core/debug/KQDebugger.h"
#include "core/object/KQObject.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/system/IKQSystemDirectory.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/awareness/IAwarenessUnit.h"
#include "world/awareness/IAwarenessWorld.h"

namespace {

constexpr std::uint16_t kClass_SimExplosive = 54;
// These are the same ids that RegisterMessageHandlers registers. UnregisterMessageHandlers walks
// this list, so an id added there and not here would stay registered after the manager lets go.
constexpr std::uint16_t kHandledIDs[] = {kMsgID_DeleteGameObject, kMsgID_GameObjectCreated, kMsgID_AddNewAwarenessNdx,
                                         kMsgID_RespawnHuman, kMsgID_DisableController};

// Payload 0 as an id or index, of any of the integer classes the senders use.
bool GetInteger(const KQGameMessage* msg, std::int32_t& value) {
    // The first class that matches wins. Unsigned values are cast to signed 32 bits, so 0xFFFFFFFF
    // comes out as -1. When none of the four classes matches, value is left untouched and the
    // answer is false.
    if (const KQObject* load = msg->GetPayloadChecked(0, kClassID_KQUInt)) value = static_cast<std::int32_t>(load->GetUInt());
    else if (const KQObject* load = msg->GetPayloadChecked(0, kClassID_KQULong)) value = static_cast<std::int32_t>(load->GetULong());
    else if (const KQObject* load = msg->GetPayloadChecked(0, kClassID_KQInt)) value = load->GetInt();
    else if (const KQObject* load = msg->GetPayloadChecked(0, kClassID_KQLong)) value = load->GetLong();
    else return false;
    return true;
}

// Shared first step of the handlers that take a number. A null message fails quietly, and on any
// failure the caller must return without using value.
bool ReadID(const KQGameMessage* msg, const char* who, std::int32_t& value) {
    if (!msg) return false;
    if (GetInteger(msg, value)) return true;
    KQHasPayloads(msg, {kClassID_KQUInt}, who);
    return false;
}

// Indexed directly by the alert level, so the order must follow the levels 0 to 3; the range check
// in SetAllAlertLevels keeps the index inside the array.
const char* const kAlertNames[] = {"ASLEEP", "BORED", "ALERT", "COMBAT"};

}  // namespace

void AwarenessMgr::SetAllAlertLevels(const char* argument) {
    if (!argument) return;
    char* end = nullptr;
    const long level = std::strtol(argument, &end, 10);
    // An end still at argument means no digits were found, so "abc" is refused and not taken as 0.
    // Text after the number is ignored: "2x" sets level 2. A number too large for long comes back
    // as its limit and fails the range test.
    if (end == argument || level < 0 || level > 3) {
        KQChannelLine(0, " >>> unknown alert level, try 0 to 3");
        return;
    }
    KQChannelLine(0, " >>> setting all controllers to ", kAlertNames[level], ".");
    if (!mWorld) return;
    // Neither kind nor team is tested: each object on the world's list gets the level.
    for (IAwarenessUnit* u = mWorld->GetFirstAwarenessUnit(); u; u = u->GetNextAwarenessUnit())
        u->SetAlertLevel(static_cast<std::int32_t>(level));
}

void AwarenessMgr::RegisterMessageHandlers() {
    // Without a message manager the flag stays false, so a later call can still register; once
    // registered, further calls do nothing.
    if (mHandlersRegistered || !IKQGameMessageMgr::Get()) return;
    KQGameMessageHandler<AwarenessMgr>::Register(this, kMsgID_DeleteGameObject, &AwarenessMgr::HandleDeleteGameObject,
                                                 KQSenderRights::Host());
    KQGameMessageHandler<AwarenessMgr>::Register(this, kMsgID_GameObjectCreated, &AwarenessMgr::HandleGameObjectCreated);
    KQGameMessageHandler<AwarenessMgr>::Register(this, kMsgID_AddNewAwarenessNdx, &AwarenessMgr::HandleAddNewAwarenessNdx,
                                                 KQSenderRights::Host());
    // Respawning and disabling share one handler, since both end in ForgetController for the id in
    // the message.
    KQGameMessageHandler<AwarenessMgr>::Register(this, kMsgID_RespawnHuman, &AwarenessMgr::HandleForgetController,
                                                 KQSenderRights::Host());
    KQGameMessageHandler<AwarenessMgr>::Register(this, kMsgID_DisableController, &AwarenessMgr::HandleForgetController,
                                                 KQSenderRights::Host());
    mHandlersRegistered = true;
}

void AwarenessMgr::UnregisterMessageHandlers() {
    if (!mHandlersRegistered) return;
    // Cleared before the manager is looked up, so that even when it is already gone the handlers
    // count as unregistered and can be registered anew.
    mHandlersRegistered = false;
    IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get();
    if (!mgr) return;
    for (std::uint16_t id : kHandledIDs) mgr->UnregisterProcessor(id, this);
}

void AwarenessMgr::HandleDeleteGameObject(KQGameMessage* msg) {
    std::int32_t id = 0;
    if (!ReadID(msg, "AwarenessMgr::HandleDeleteGameObject", id)) return;
    // Objects also go while a mission loads, before the images exist: nothing to forget.
    if (!mInited) return;
    ForgetTarget(id);
}

void AwarenessMgr::HandleGameObjectCreated(KQGameMessage* msg) {
    if (!msg) return;
    KQObject* object = msg->GetPayloadCount() > 0 ? msg->GetPayload(0) : nullptr;
    // Here the payload is the object itself, not an id. The class test keeps other objects from
    // reaching the cast, which yields null if the object does not implement IAwarenessUnit.
    if (!object || object->GetClassID() != kClass_SimExplosive) return;
    OnSensorCreated(dynamic_cast<IAwarenessUnit*>(object));
}

void AwarenessMgr::HandleAddNewAwarenessNdx(KQGameMessage* msg) {
    std::int32_t index = 0;
    if (!ReadID(msg, "AwarenessMgr::HandleAddNewAwarenessNdx", index)) return;
    AddNewAwarenessIndex(index);
}

void AwarenessMgr::HandleForgetController(KQGameMessage* msg) {
    std::int32_t id = 0;
    if (!ReadID(msg, "AwarenessMgr::HandleForgetController", id)) return;
    ForgetController(id);
}
