#include "simulation/barrage/BarrageManager.h"

#include "core/debug/KQAssertText.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "simulation/barrage/BarrageEffect.h"

namespace {

constexpr float kSmallestStep = 0.001f;
constexpr std::uint16_t kBarrageMessages[] = {kMsgID_ActivateBarrage, kMsgID_DeactivateBarrage, kMsgID_EndGameAll,
                                              kMsgID_WalkBarrage, kMsgID_MoveBarrage};

}  // namespace

BarrageManager::BarrageManager() { RegisterMessageHandlers(); }

BarrageManager::~BarrageManager() {
    ClearBarrages();
    UnregisterMessageHandlers();
}

void BarrageManager::RegisterMessageHandlers() {
    for (std::uint16_t id : kBarrageMessages)
        KQGameMessageHandler<BarrageManager>::Register(
            this, id, id == kMsgID_EndGameAll ? &BarrageManager::OnEndGameAll : &BarrageManager::OnBarrageMessage, 0);
}

void BarrageManager::UnregisterMessageHandlers() {
    if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get())
        for (std::uint16_t id : kBarrageMessages) messages->UnregisterProcessor(id, this);
}

void BarrageManager::OnEndGameAll(KQGameMessage*) {
    if (mIsMaster) ClearBarrages();
}

void BarrageManager::OnBarrageMessage(KQGameMessage*) {}

void BarrageManager::AddBarrage(BarrageEffect* barrage, bool proximity) {
    if (!barrage) return;
    barrage->SetPlayerAllies(mPlayerAllies);
    (proximity ? mProximityBarrages : mBarrages).Add(barrage);
}

void BarrageManager::ClearBarrages() {
    for (std::uint32_t i = 0; i < mBarrages.Size(); ++i) delete mBarrages[i];
    for (std::uint32_t i = 0; i < mProximityBarrages.Size(); ++i) delete mProximityBarrages[i];
    mBarrages.RemoveAll();
    mProximityBarrages.RemoveAll();
    mPlayerAllies.RemoveAll();
}

void BarrageManager::RebuildPlayerAllies() {
    mPlayerAllies.RemoveAll();
    KQASSERT_TEXT(mAllySource != nullptr, "ism");
    if (mAllySource) mAllySource->CollectPlayerAllies(mPlayerAllies);
}

void BarrageManager::Update(float dt) {
    if (!mIsMaster || dt < kSmallestStep) return;
    const bool alliesRebuilt = mPlayerAllies.Size() == 0;
    if (alliesRebuilt) RebuildPlayerAllies();
    for (KQArray<BarrageEffect*>* list : {&mBarrages, &mProximityBarrages}) {
        for (std::uint32_t i = 0; i < list->Size(); ++i) {
            BarrageEffect* barrage = (*list)[i];
            if (alliesRebuilt) barrage->SetPlayerAllies(mPlayerAllies);
            barrage->Update(dt);
        }
    }
}
