// The soldier's side of the simulation manager's control hand-over, cheats and console
// commands: who controls it, its place after a teleport, its mission record and the reset of
// its replicated state when a player takes it.
#include "data/campaign/CampaignStateFile.h"
#include "data/character/ActorData.h"
#include "human/soldier/SimHuman.h"
#include "frame/system/KQPlayerID.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "state/VokConstants.h"
#include "state/player/VokPlayerOptions.h"
#include "state/statemgr/VokStateMgr.h"

void SimHuman::SetPlayerControlled(std::uint8_t controllerIdx) {
    // A player's avatar is one of his squad.
    mControlFlags = kControl_SquadMember | kControl_Avatar;
    mControllerIdx = controllerIdx;
}

void SimHuman::SetAIControlled() {
    // The whole byte: the AI's, of the squad or not as the soldier was.
    const bool squadMember = (mControlFlags & kControl_SquadMember) != 0;
    mControlFlags = static_cast<std::uint8_t>(kControl_AI | (squadMember ? kControl_SquadMember : kControl_NotSquadMember));
    mControllerIdx = kNoController;
}

void SimHuman::HandleSetHumanControlled(KQGameMessage* msg) {
    const KQString before = KQGameObject::GetName();
    KQGameObject::HandleSetHumanControlled(msg);
    // The base named a soldier of this console after the session's player; he takes the name
    // of the local player whose controller steers him.
    if (KQGameObject::GetName() == before || !IsLocalOwner() || mControllerIdx >= kMaxSplitScreenViews) return;
    if (auto* states = IVokStateMgr::InstalledAs<VokStateMgr>())
        SetName(states->GetPlayerOptions(mControllerIdx).GetPlayerName());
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
    // A new player starts from a soldier at rest with no button held.
    mCurrentState.StopMotion();
    // No move or stance flag held; the idle fidget he was given stays his.
    mCurrentState.SetActionFlags(mCurrentState.GetActionFlags() & SimHumanState::kFidgetMask);
    for (std::uint32_t bit = 0; bit < 8; ++bit) mCurrentState.SetActionButton(static_cast<std::uint8_t>(1u << bit), false);
    mRunButtonDown = false;
    if (defaultFieldOfView) {
        const VokConstants* constants = VokConstants::Get();
        SetFieldsOfView(constants ? constants->GetDefaultFieldOfView() : 1.5707964f);
    }
    mRespawnPending = false;
}
