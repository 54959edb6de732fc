// Shared by the object manager's fuzz targets: a console of a three-system game (system 2;
// system 0 hosts the simulation) with the message bus, the class registry and the object
// manager, and a small game object class with a replicated state that the bytes may name.
#pragma once

#include <cstdint>

#include "core/object/KQPrimitives.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/VokObjectMgr.h"
#include "sim/objects/KQGameObject.h"
#include "sim/objects/KQGameObjectMessageHandler.h"
#include "sim/objects/KQGameObjectState.h"

namespace tavrin::fuzz {

// Building an ObjectMgrWorld registers the classes, installs the system directory and then creates
// the message and object managers that the targets drive. A crate keeps its one integer in mState,
// which is filled first from the init message and later from update messages routed through its
// registered handler to ReadUpdate. The state object also does the reverse, comparing itself with
// a live state and writing its value into an update message.
inline constexpr std::uint16_t kClassID_FuzzCrate = 240;
inline constexpr std::uint16_t kClassID_FuzzCrateState = 242;

class FuzzCrateState : public KQGameObjectState {
public:
    std::uint16_t GetClassID() const override { return kClassID_FuzzCrateState; }
    // Here current must be a FuzzCrateState, since the cast is unchecked. With both values at 5, a
    // nonzero GetOnlyIfChanged() gives false; a zero one copies anyway and gives true.
    bool CopyIfChanged(const KQGameObjectState* current) override {
        const auto* live = static_cast<const FuzzCrateState*>(current);
        if (GetOnlyIfChanged() != 0 && live->mValue == mValue) return false;
        mValue = live->mValue;
        return true;
    }
    void WriteToMessage(KQGameMessage* msg) const override {
        // This id must match GetUpdateMessageID and the id the crate registers its handler for, or
        // an update would not reach ReadUpdate.
        msg->SetMessageID(kMsgID_UpdateSimDynamic);
        msg->AddPayload(mValue);
    }
    std::uint16_t GetUpdateMessageID() const override { return kMsgID_UpdateSimDynamic; }
    void ReadFromMessage(KQGameMessage* msg) override {
        KQGameObjectState::ReadFromMessage(msg);
        // An update carries the value at index 1, while the init message has it at index 0. If the
        // checked lookup gives null, mValue keeps its previous value.
        if (const KQObject* value = msg->GetPayloadChecked(1, kClassID_KQInt)) mValue = value->GetInt();
    }
    int mValue = 0;
};

// Reads its init message the way a simulated class does: every payload checked.
class FuzzCrate : public KQGameObject {
public:
    std::uint16_t GetClassID() const override { return kClassID_FuzzCrate; }
    void Initialize(KQObject* init) override {
        const auto* msg = dynamic_cast<const KQGameMessage*>(init);
        // A null init or one of another type ends here, leaving the value at 0.
        if (!msg) return;
        if (const KQObject* value = msg->GetPayloadChecked(0, kClassID_KQInt)) mState.mValue = value->GetInt();
    }
    void Update() override {}
    KQGameObjectState* GetGameObjectState() override { return &mState; }
    void RegisterMessageHandlers() override {
        KQGameObject::RegisterMessageHandlers();
        // The handler is keyed by message id and object id, so the object id must be the same when
        // UnregisterMessageHandlers removes it.
        KQGameObjectMessageHandler<FuzzCrate>::Register(this, kMsgID_UpdateSimDynamic, GetGameObjectID(),
                                                        &FuzzCrate::ReadUpdate);
    }
    void UnregisterMessageHandlers() override {
        KQGameObject::UnregisterMessageHandlers();
        IVokObjectMgr::Get()->UnregisterGameObjectMessageHandler(kMsgID_UpdateSimDynamic, GetGameObjectID());
    }
    void ReadUpdate(KQGameMessage* msg) { mState.ReadFromMessage(msg); }

    FuzzCrateState mState;
};

// The directory keeps the address of rules, so a world must outlive every use of it; the targets
// hold theirs in a static.
struct ObjectMgrWorld {
    KQSystemDirectoryStandIn rules;
    KQGameMessageMgr* messages = nullptr;
    VokObjectMgr* objects = nullptr;

    ObjectMgrWorld() {
        KQClassUtils* classes = KQClassUtils::Create();
        classes->Initialize();
        classes->RegisterWireClass(kClassID_KQGameMessage, [] { return static_cast<KQStreamable*>(KQGameMessage::Create()); });
        classes->RegisterClass(kClassID_FuzzCrate, []() -> KQStreamable* { return new FuzzCrate; });
        classes->RegisterClass(kClassID_FuzzCrateState, []() -> KQStreamable* { return new FuzzCrateState; });
        KQClockMgr::Create();
        KQPlayerIDSet all;
        for (KQSystemIDValue s = 0; s < 3; ++s) all.SetSystemPlayers(s, 0x1);
        rules.SetAllPlayerIDSets(all);
        rules.SetLocalSystemID(2);
        // System 0 is master of every channel, so the local system 2 is master of none.
        for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) rules.SetMasterSystemID(c, 0);
        IKQSystemDirectory::Set(&rules);
        messages = KQGameMessageMgr::Create();
        messages->Initialize();
        objects = VokObjectMgr::Create();
        objects->Initialize();
    }
};

}  // namespace tavrin::fuzz
