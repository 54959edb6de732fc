/*
 * Runs the name entry for a new campaign and, once a name is confirmed, creates the campaign and
 * hands its settings to the server. Showing the screen puts the default name in the entry field;
 * confirming the field stores the typed name, calls StartCampaign and moves on to the server
 * screen. StartCampaign works on a copy of the current game description, in a fixed order: create
 * the campaign, overlay its stored settings on the copy, send the copy to the server, then request
 * the save.
 */
#include "screens/MPCampaign.h"

#include "data/campaign/CampaignStateFile.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokDataMgr.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/widgets/TextInputCircle.h"

namespace {

constexpr std::int32_t kSavedCampaign = 2;

}  // namespace

// kPrefixLength has to equal the length of this literal, because SetUpElements passes it to the
// entry field as the protected part of the name.
KQUnicodeString MPCampaign::DefaultName() {
    KQUnicodeString name(u"MC_");
    name.Append(screens::Text(kDefaultName).CStr());
    return name;
}

void MPCampaign::TakeStoredSettings(const CampaignStateFile& campaign, VokGameInfo& game) {
    game.SetIFFType(campaign.GetIFFType());
    game.SetFlag(kGameInfoFlag_FirstPersonOnly, campaign.IsFirstPersonOnly());
    game.SetVoiceSetting(campaign.GetVoiceSetting());
    game.SetAARTimer(static_cast<float>(campaign.GetAfterActionTimer()));
    // One stored number drives two values: a setup time of 30 sets AutoStart and gives 30.0f,
    // while 0 clears AutoStart and gives 0.0f.
    game.SetFlag(kGameInfoFlag_AutoStart, campaign.GetSetupTime() != 0);
    game.SetSetupTime(static_cast<float>(campaign.GetSetupTime()));
    game.SetKitRestriction(campaign.GetKitRestriction());
    game.SetDifficulty(campaign.GetDifficulty());
    game.SetMaxPlayers(campaign.GetMaxPlayers());
    game.SetObserversAllowed(campaign.AreObserversAllowed());
    game.SetFlag(kGameInfoFlag_FriendlyFireLethal, campaign.IsFriendlyFireLethal());
    game.SetFlag(kGameInfoFlag_WeaponSwapping, campaign.IsWeaponSwappingAllowed());
}

void MPCampaign::Finish() {
    VokSceneContainer::Finish();
    mInfoList = FindChild("INFO_LIST");
    mTextEnter = dynamic_cast<TextInputCircle*>(FindChild("TEXT_ENTER"));
}

// The body runs on a real change of visibility, so a repeated Show(true) does not discard a
// half-typed name. The message box switch at the end follows every call.
void MPCampaign::Show(bool visible) {
    if (visible != IsVisible()) {
        VokSceneContainer::Show(visible);
        if (visible) {
            if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
            const IVokNetworkMgr* net = IVokNetworkMgr::Get();
            ShowLiveIcon(net && net->IsOnlineGame());
            mCurrentElement = kElementText;
            SetUpElements();
        } else {
            screens::ClearTextInput();
            screens::HideLegend();
        }
    }
    if (VokRootContainer* root = VokRootContainer::Get()) root->SetMessageBoxesEnabled(visible);
}

// Brings title, legend and child visibility in line with mCurrentElement. In the text state it
// also puts the default name back, so anything typed before is lost.
void MPCampaign::SetUpElements() {
    if (mCurrentElement == kElementText) {
        mCampaignName = DefaultName();
        if (mTextEnter) {
            // The entry can neither lose the prefix nor grow past the default name.
            mTextEnter->SetMaxLength(mCampaignName.Length());
            mTextEnter->SetText(mCampaignName, kPrefixLength);
        }
        SetTitleTextID(static_cast<std::int32_t>(kTitleEnterName));
    }
    if (mInfoList) mInfoList->Show(mCurrentElement == kElementInfo);
    if (mTextEnter) mTextEnter->Show(mCurrentElement == kElementText);
    if (mCurrentElement == kElementText) screens::ShowLegend(true, true, true, true, true);
    if (mCurrentElement == kElementText && mTextEnter) screens::FocusTextEntry(*this, mTextEnter);
}

void MPCampaign::ProcessMessage(KQGameMessage* msg) {
    if (msg && msg->GetMessageID() == kMsgID_ComponentSelected && mCurrentElement == kElementText && mTextEnter &&
        screens::SelectedName(msg) == "TEXT_ENTER") {
        // The name must be stored before StartCampaign, which reads mCampaignName for both the new
        // campaign and the save.
        mCampaignName = mTextEnter->GetText();
        StartCampaign();
        CloseSelf();
        OpenScreen("SERVER_SCREEN", true);
    }
    VokSceneContainer::ProcessMessage(msg);
}

void MPCampaign::StartCampaign() {
    IVokStateMgr* state = IVokStateMgr::Get();
    VokGameInfo* local = state ? state->GetGameDescription() : nullptr;
    IVokDataMgr* data = IVokDataMgr::Get();
    if (!local || !data) return;
    // The stored settings go into a separate object, so the current description keeps its own
    // values while the server receives the changed ones.
    VokGameInfo* copy = new VokGameInfo;
    copy->Copy(local);
    // Campaign mode waits for the server screen: it sets the first mission up on its accept
    // only while the data manager is not yet in a campaign.
    data->StartNewCampaign(mCampaignName.CStr(), 0);
    // This state is available only after StartNewCampaign. If there is none, the copy goes out
    // with the settings it took from the current description.
    if (CampaignStateFile* campaign = data->GetCurrentCampaignState()) {
        campaign->SetCurrentMissionNumber(0);
        TakeStoredSettings(*campaign, *copy);
    }
    // The player lookup is made on the concrete manager, hence the cast. With another
    // implementation the game name copied from the current description stays.
    if (auto* manager = dynamic_cast<VokStateMgr*>(state)) {
        const VokPlayerInfo& host = manager->GetLocalPlayerInfo(manager->GetFirstActivePlayerNdx());
        copy->SetGameName(host.GetDisplayName());
    }
    // The server takes the settings over under its semaphore, as the server screen's apply does.
    VokRulesMgr::SendServerSemaphore(true);
    KQSendMessage(kMsgID_RequestServerOptionsUpdate, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim),
                  [&](KQGameMessage* options) { options->AddPayload(static_cast<KQObject*>(copy)); });
    VokRulesMgr::SendServerSemaphore(false);
    local->ClearChanges();
    // The payloads are read by position, so name, flag and number must keep this order.
    KQSendMessage(kMsgID_SaveGame, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->AddPayload(mCampaignName.CStr());
        out->AddPayload(true);
        out->AddPayload(kSavedCampaign);
    });
    // Gives up the reference from new. It stands last because the options message was handed this
    // same pointer.
    copy->Release();
}

void MPCampaign::OnDelete() {
    if (mCurrentElement == kElementText && mTextEnter) mTextEnter->DeleteLast();
}

// X works as a reset: SetUpElements restores the default name and focuses the entry again.
void MPCampaign::OnXButton() {
    mCurrentElement = kElementText;
    SetUpElements();
}

void MPCampaign::OnBack() {
    CloseSelf();
    OpenScreen("MODE_SELECTION", true);
}
