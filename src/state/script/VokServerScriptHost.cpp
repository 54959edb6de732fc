/*
 * Finds, loads, starts and steps the one server script that the host object owns. There are two
 * ways in: ActivateASS picks a shipped script by lobby kind and loads it from a file, while the
 * two message handlers go through Rebuild, which makes a one-block script from the local game
 * description. Both end in DedServerScript::Activate, and UpdateASS then carries the script
 * forward one finished game at a time. Handlers must be registered before messages can arrive, and
 * the destructor takes them back.
 */
#include "state/script/VokServerScriptHost.h"

#include <string>
#include <vector>

#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "data/gametype/GameTypeFile.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/rules/VokRulesMgr.h"
#include "state/records/VokGameInfo.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// This bit is not in the table of script block switches, so a block neither reads nor writes it.
// Here it only chooses between the two team scripts.
constexpr std::uint32_t kGameInfoFlag_CompetitionBit = 1u << 21;

void Log(const char* text, const char* more = nullptr) {
    std::string line = text;
    if (more) line += more;
    line += '\n';
    KQWriteChannel0(line.c_str());
}

}  // namespace

VokServerScriptHost::~VokServerScriptHost() {
    // The processors were registered with this object's pointer, so they must go before it does.
    // The message manager is tested because it may already be gone.
    if (mRegistered && IKQGameMessageMgr::Get()) {
        IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_GenerateASS, this);
        IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_UpdateServerScript, this);
    }
}

void VokServerScriptHost::RegisterMessageHandlers() {
    KQGameMessageHandler<VokServerScriptHost>::Register(this, kMsgID_GenerateASS,
                                                       &VokServerScriptHost::HandleGenerateASS, KQSenderRights::Host());
    KQGameMessageHandler<VokServerScriptHost>::Register(this, kMsgID_UpdateServerScript,
                                                       &VokServerScriptHost::HandleUpdateServerScript,
                                                           KQSenderRights::Host());
    mRegistered = true;
}

// The lobby kind comes from the argument, not from the description, which is consulted only for
// the competition flag of a team lobby.
KQString VokServerScriptHost::ShippedScriptName(const VokGameInfo& info, std::int32_t lobbyConfig) {
    switch (lobbyConfig) {
    case kLobbyMultiplayerCoop: return "coop.ass";
    case kLobbyMultiplayerSolo: return "solo.ass";
    case kLobbyMultiplayerTeam:
        return info.IsFlagSet(kGameInfoFlag_CompetitionBit) ? "teamcompetition.ass" : "team.ass";
    default: return KQString();
    }
}

KQString VokServerScriptHost::SavedScriptName(const VokGameInfo& info) {
    // Script type 1 has one file for all lobby kinds; only type 2 goes on to choose by lobby.
    if (info.GetScriptType() == 1) return "linkplay.but";
    if (info.GetScriptType() != 2) return KQString();
    switch (info.GetLobbyConfig()) {
    case kLobbyMultiplayerCoop: return "coop.but";
    case kLobbyMultiplayerSolo: return "solo.but";
    case kLobbyMultiplayerTeam: return "team.but";
    default: return KQString();
    }
}

KQString VokServerScriptHost::TitleDataPath(const KQString& name) {
    VokStateMgr* state = VokStateMgr::Get();
    const KQString directory = state ? state->GetPaths().GetTDirectory() : KQString(kTitleDataDirectory);
    // Only the file name is kept, so a folder in the given name has no effect. With no state
    // manager, "team.but" becomes "t:\team.but".
    return directory + "\\" + KQGetFileName(name);
}

bool VokServerScriptHost::SaveServerScript(KQString& name) {
    // The caller's name changes to the full path even when the save fails.
    name = TitleDataPath(name);
    return mServerScript.Save(name);
}

// The extension decides where to look. A name that the mod system does not find, or any such name
// when there is no mod system, is tried as it stands.
bool VokServerScriptHost::LoadASS(KQString& name) {
    if (KQGetFileExtension(name) == "but") {
        name = TitleDataPath(name);
    } else if (KQModSystem* mods = KQModSystem::Get()) {
        KQString found;
        if (!name.IsEmpty() && mods->FindFile(name, &found)) name = found;
    }
    bool result = false;
    // Validation runs only after a successful load, so false can mean either an unreadable file or
    // invalid settings.
    if (mServerScript.Load(name)) result = mServerScript.Validate();
    Log("Server script load: ", name.CStr());
    return result;
}

bool VokServerScriptHost::ActivateASS(std::int32_t lobbyConfig) {
    if (mServerScript.IsActive()) {
        Log("VokDataMgr::ActivateASS - Script is currently active. Deactivating");
        // A running script must be stopped first: DedServerScript::Activate would otherwise answer
        // true without starting anything new.
        mServerScript.Deactivate();
    }
    VokStateMgr* state = VokStateMgr::Get();
    VokGameInfo fallback;
    // Refers to the live local description, not a copy, so ClearChanges below acts on it. The
    // fallback merely gives the code something to work on when there is no state manager.
    VokGameInfo& info = state ? state->GetLocalGameInfo() : fallback;
    KQString name = ShippedScriptName(info, lobbyConfig);
    if (name.IsEmpty() || !LoadASS(name)) {
        KQChannelLine(0, "VokDataMgr::ActivateASS - Could not load ", name.IsEmpty() ? "(no script)" : name.CStr(),
                      " for lobby configuration ", lobbyConfig);
        return false;
    }
    VokRulesMgr::SendServerSemaphore(true);
    const bool started = mServerScript.Activate();
    if (started) Log("VokDataMgr::LoadASS - Loaded: ", name.CStr());
    else Log("VokDataMgr::LoadASS - We have a serious problem. We couldn't load ", name.CStr());
    VokRulesMgr::SendServerSemaphore(false);
    // Runs whether or not the script started, but not when loading failed, which returns earlier.
    info.ClearChanges();
    return started;
}

bool VokServerScriptHost::UpdateASS() {
    if (!mServerScript.IsActive()) {
        Log("VokDataMgr::UpdateASS - server script is currently inactive");
        return false;
    }
    mServerScript.Update();
    // Asked again after the step, because Update stops the script when no block can be started.
    return mServerScript.IsActive();
}

void VokServerScriptHost::DeactivateASS() { mServerScript.Deactivate(); }

void VokServerScriptHost::Rebuild() {
    VokStateMgr* state = VokStateMgr::Get();
    if (!state) return;
    const VokGameInfo& info = state->GetLocalGameInfo();
    // Deactivation comes before the script is emptied, since it needs the current block still in
    // the list. Emptying matters in turn because Apply appends, and old blocks would otherwise
    // pile up with each rebuild.
    mServerScript.Deactivate();
    mServerScript.SetDefaults();
    std::vector<KQString> maps;
    // Rotation type 2 pins the block to the mission now selected. For other types the list stays
    // empty, and the block gathers its own missions when activated.
    if (info.GetMapRotationType() == 2) {
        IVokDataMgr* data = IVokDataMgr::Get();
        const KQString mission = data ? data->GetMissionLobbyFileName(info.GetMissionLobbyIndex()) : KQString();
        if (!mission.IsEmpty()) maps.push_back(mission);
    }
    mServerScript.Apply(info, maps);
    mServerScript.SetScriptName(info.GetGameName());
    // This script does not pass through LoadASS and its validation, and Activate refuses one that
    // is not marked valid.
    mServerScript.MarkValid();
    mServerScript.Activate();
}

void VokServerScriptHost::HandleGenerateASS(KQGameMessage* msg) {
    IVokRulesMgr* rules = IVokRulesMgr::Get();
    if (!rules || !rules->IsMaster(kSystemChannel_Sim)) {
        Log("VokDataMgr::HandleGenerateASS - Only the server runs a server script");
        return;
    }
    Rebuild();
    // The rebuild above happens for whichever sender reaches this handler, but the file is written
    // only when the request came from the master system itself.
    if (msg->GetSender() != rules->GetMasterSystemID(kSystemChannel_Sim)) return;
    VokStateMgr* state = VokStateMgr::Get();
    // An empty name, from a script type or lobby kind without a saved file, skips the save.
    KQString name = state ? SavedScriptName(state->GetLocalGameInfo()) : KQString();
    if (!name.IsEmpty()) SaveServerScript(name);
}

void VokServerScriptHost::HandleUpdateServerScript(KQGameMessage* msg) {
    // Rebuilds and restarts the script without writing a file.
    Rebuild();
}
