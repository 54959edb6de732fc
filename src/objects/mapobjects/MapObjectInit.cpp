/*
 * Carries a map object from its init message to its place in the scene. ReadMapObjectInit checks
 * the message and unpacks it into a MapObjectInit; BindMapObject then relies on the actor and node
 * being non-null, so it may run only after a successful read.
 */
#include "objects/mapobjects/MapObjectInit.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageRights.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "simulation/controller/VokSimController.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

bool ReadMapObjectInit(KQObject* initData, const char* who, MapObjectInit& out) {
    auto* msg = dynamic_cast<KQGameMessage*>(initData);
    // The payloads are pointers: only this console's own map load may make one.
    if (!msg || !KQMaySend(msg, KQSenderRight::LocalOnly(), who) ||
        !KQHasPayloads(msg, {kClassID_KQVoidPtr, kClassID_KQVoidPtr, kClassID_KQVoidPtr, kClassID_KQBool}, who))
        return false;
    // The type check above must come first. A void pointer is cast back without any check, so the
    // sender has to have stored exactly an IActor, KQNode or VokSimController pointer, not one to
    // a derived class.
    out.mActor = static_cast<IActor*>(msg->GetPayloadVoidPtr(0));
    out.mNode = static_cast<KQNode*>(msg->GetPayloadVoidPtr(1));
    out.mParent = static_cast<VokSimController*>(msg->GetPayloadVoidPtr(2));
    out.mBelongsToMap = msg->GetPayloadBool(3);
    if (!out.mActor || !out.mNode) {
        KQChannelLine(0, who, " - no actor or node, nothing made");
        return false;
    }
    return true;
}

KQSimRoom* BindMapObject(VokSimController& object, const MapObjectInit& init) {
    object.SetModelName(init.mNode->GetName());
    const auto* placed = dynamic_cast<const Actor*>(init.mActor);
    // An actor that is not an Actor has no name to give here, so the node's name serves for both
    // names.
    object.SetActorName(placed ? placed->GetName() : init.mNode->GetName());
    object.SetActor(init.mActor, init.mNode);
    if (init.mParent) init.mParent->AddChild(&object);
    const SimScene* scene = SimScene::Get();
    // Null when there is no scene or the scene knows no room of that name.
    KQSimRoom* room = scene ? scene->FindRoomByName(init.mActor->GetRoomName()) : nullptr;
    KQASSERT(room && "simRoom");
    object.SetRoom(room);
    return room;
}
