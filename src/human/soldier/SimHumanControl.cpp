// The soldier's side of the simulation manager's control hand-over, cheats and console
// commands: who controls it, its place after a teleport, its mission record and the reset of
// its replicated state when a player takes it.
#include "data/campaign/CampaignStateFile.h"
#include "data/character/ActorData.h"
#include "human/soldier/SimHuman.h"
#include "state/IVokDataMgr.h"

void SimHuman::SetPlayerControlled(std::uint8_t controllerIdx) {
    mControlFlags = static_cast<std::uint8_t>((mControlFlags & ~kControl_AI) | kControl_Avatar);
    mControllerIdx = controllerIdx;
}

void SimHuman::SetAIControlled() {
    mControlFlags = static_cast<std::uint8_t>((mControlFlags & ~kControl_Avatar) | kControl_AI);
    mControllerIdx = kNoController;
}

void SimHuman::Teleport(const KQVector3& position) {
    mCurrentState.SetLocation(position);
    mCurrentState.SetPreviousLocation(position);
    mRootLocation = position;
    if (GetActor() && !GetParent()) SetPosition(position);
    UpdateRoom();
    // The other systems take the new place at the next broadcast, not smoothed towards it.
    SetOwnerUpdatePending(true);
}

void SimHuman::FindActorData() {
    if (!mActorData) return;
    IVokDataMgr* data = IVokDataMgr::Get();
    CampaignStateFile* campaign = data ? data->GetCurrentCampaignState() : nullptr;
    if (campaign) mPersistentActor = campaign->FindPersistentActor(mActorData->GetName());
}

void SimHuman::ResetControlState(bool defaultFieldOfView) {
    (void)defaultFieldOfView;
    ResetGameObjectState();
    mRespawnPending = false;
}
