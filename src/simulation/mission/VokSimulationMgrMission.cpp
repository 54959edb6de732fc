// The host's load of a mission as a chain of messages: the mission file, the character glob
// (resolved, master-sent, loaded by member extension on every console and released when the
// load ends), the script, environment and map, companies, vehicle paths, objects, supply
// points, train cars, start-up effects, the TOE, the start synchronisation, the local
// avatars, cheats, barrages and casings; then the end of the load and the first frame.
#include <cmath>
#include <cstring>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/memory/KQMemoryLog.h"
#include "core/object/KQPrimitives.h"
#include "data/gametype/GameTypeFile.h"
#include "data/map/TOEFile.h"
#include "data/map/VehicleGridFileReader.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "data/script/ScriptData.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "frame/system/KQPlayerID.h"
#include "hud/IVokDisplayMgr.h"
#include "sim/IVokScriptMgr.h"
#include "sim/payloads/AssignControlAvatarData.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/barrage/BarrageManager.h"
#include "simulation/camera/SimCamera.h"
#include "simulation/druvo/DruvoAccess.h"
#include "simulation/explosions/ISimObjectCreation.h"
#include "simulation/forces/ISimForceAI.h"
#include "simulation/mission/VehiclePathList.h"
#include "state/IVokDataMgr.h"
#include "ui/IKQStringTable.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerOptions.h"
#include "state/statemgr/VokStateMgr.h"
#include "state/records/VokGameInfo.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

constexpr float kMaxMissionVersion = 2.0f;
// Marks a split-screen view that has no avatar; the loops over the views skip it.
constexpr std::uint32_t kNoAvatar = 0xFFFFFFFFu;
// In HandleLoadMission both of these lobby configurations keep the players in an existing company,
// but ResolveCharacterGlob accepts only this first one for the opposing force's glob.
constexpr std::int32_t kLobbyCoop = 2;
constexpr std::int32_t kLobbyCoopOther = 5;
constexpr const char* kSarGlob = "sar_chars.glb";
constexpr const char* kOpposingForceGlob = "opposing_force_chars.glb";
constexpr const char* kGlobSuffix = "_chars.glb";
constexpr const char* kAutoexec = "d:\\autoexecSimulationConsole.txt";
constexpr std::int32_t kWaitingTextID = 0xE00236;

// A memory checkpoint, and the same label in the main log so that a load can be followed.
void Checkpoint(const char* label) {
    if (KQIsMemoryLogOn()) KQWriteMemoryLogLine(label);
    KQChannelLine(0, label);
}

void Progress() {
    IVokDisplayMgr::Get()->UpdateProgressSync();
}

const IVokStateMgr* State() { return IVokStateMgr::Get(); }

bool IsMultiplayer() {
    // Without a state manager the game counts as single-player.
    const IVokStateMgr* state = State();
    return state && IVokStateMgr::IsMultiplayerModeValue(IVokStateMgr::GetGameStateMode(state->GetGameState()));
}

std::int32_t LobbyConfig() {
    const IVokStateMgr* state = State();
    const VokGameInfo* info = state ? state->GetGameDescription() : nullptr;
    // The fallback 0 matches neither of the two co-op values, so a missing game description never
    // counts as co-op.
    return info ? info->GetLobbyConfig() : 0;
}

std::uint32_t StateWord(std::uint8_t status) {
    // Only the status varies between callers. The mode is carried over from the current state, or
    // is single-player when there is no state manager.
    const IVokStateMgr* state = State();
    const std::uint8_t mode = state ? IVokStateMgr::GetGameStateMode(state->GetGameState()) : kGameStateMode_SinglePlayer;
    return IVokStateMgr::MakeGameState(kGameStatePhase_Action, mode, kGameStateScreen_ActionMenu, status);
}

void SendMasterSynchStart(std::uint8_t status, float value) {
    // HandleLoadMission sends this with the loading status and the player's time-out,
    // HandleFirstFrameRendered with the running status and 60 seconds' worth of value as a fixed
    // number.
    KQSendMessage(kMsgID_MasterSynchStart, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        msg->AddPayload(1);
        msg->AddPayload(1);
        msg->AddPayloadULong(StateWord(status));
        msg->AddPayload(value);
        msg->AddPayload(true);
    });
}

// The time-out of the loading synchronisation: the first active player's setting.
float SynchTimeout() {
    VokStateMgr* state = VokStateMgr::Get();
    if (!state) return VokPlayerOptions::kDefaultSynchTimeout;
    const std::uint8_t first = state->GetFirstActivePlayerNdx();
    // An index at or past the number of views means no usable player, and the default time-out is
    // taken.
    return first < kMaxSplitScreenViews ? state->GetPlayerOptions(first).mSynchTimeout
                                        : VokPlayerOptions::kDefaultSynchTimeout;
}

bool FindInMods(const KQString& name, KQString& found) {
    KQModSystem* mods = KQModSystem::Get();
    // The search is made with a lower-case copy; the caller's name is left as it was. The path
    // comes back in found, and the answer is false when there is no mod system.
    KQString lower = name;
    lower.ToLower();
    return mods && mods->FindFile(lower, &found);
}

// A glob name a peer may name: a bare ".glb" file name, no directory, drive or "..".
bool IsBareGlobName(const KQString& name) {
    // A name must equal its own file-name part, so "sub/a_chars.glb" fails here or at the
    // separator test below. The name arrives in a message and is used to open a file, which is why
    // it is held to this form.
    if (name.IsEmpty() || !KQIsGameDataName(name) || KQGetFileName(name) != name) return false;
    if (name.Contains(KQString("/")) || name.Contains(KQString(".."))) return false;
    KQString lower = name;
    lower.ToLower();
    // Tested on the lower-case copy, so "A_CHARS.GLB" passes as well.
    return lower.EndsWith(KQString(".glb"));
}

bool IsTextureExtension(const KQString& ext) {
    // The comparison is by exact case; LoadCharacterGlob lowers the member's name before it asks.
    for (const char* each : {"kqb", "bmp", "tga", "dds", "xpr", "jpg", "png"})
        if (ext == each) return true;
    return false;
}

}  // namespace

const VehiclePathList& VokSimulationMgr::GetVehiclePaths() const {
    // Until a mission with a grid has been loaded, callers get one shared empty list and need no
    // null check. Afterwards the reference stays on the same list object, whose contents change
    // with each load.
    static const VehiclePathList kNone;
    return mVehiclePaths ? *mVehiclePaths : kNone;
}

// --- 120: the host loads a mission

void VokSimulationMgr::HandleLoadMission(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleLoadMission";
    // Runs the whole load in order, mostly by sending messages whose handlers do the work. Several
    // steps read state that an earlier message has set on this console, such as mMapLoaded and
    // mCharacterGlobLoaded, so the order of the sends matters.
    if (!KQHasPayloads(msg, {kClassID_KQStr}, kWho)) return;
    Checkpoint("VokSimulationMgr::HandleLoadMission: start");
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    const bool master = systems && systems->IsMaster(kSystemChannel_Sim);
    KQASSERT_TEXT(master, "IVokRulesMgr::Get()->IsMaster( kSystemChannel_Sim )");
    // Only the master of the simulation channel drives the load. This return also guarantees that
    // systems is not null further down.
    if (!master) return;
    Progress();

    const KQString fileName(msg->GetPayloadString(0));
    IVokDataMgr* data = IVokDataMgr::Get();
    MissionFile* mission = data ? data->GetMission() : nullptr;
    // The mission is not read here: the data manager must already hold it. The name in the message
    // serves to check that both mean the same file.
    if (mission) KQASSERT_TEXT(mission->GetFileName() == fileName, "missionFile.GetDataFilename() == filename");
    if (!mission || !mission->IsLoaded()) {
        KQError(2, "VokSimulationMgr: Could not load mission file %s", fileName.CStr());
        return;
    }

    Checkpoint("VokSimulationMgr::HandleLoadMission: before character glob load");
    // Cleared first, so that a mission without a glob does not send the release message at the end
    // on account of an earlier one.
    mCharacterGlobLoaded = false;
    KQString glob;
    if (ResolveCharacterGlob(glob, *mission)) {
        // Only the file name travels, because each console finds the glob in its own mod folders.
        // The false that follows tells HandleLoadCharacterGlob to take the name as a glob, not as
        // a mission to resolve; the empty option is then not read.
        const KQString bare = KQGetFileName(glob);
        KQSendMessage(kMsgID_LoadCharacterGlob, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
            out->AddPayload(bare);
            out->AddPayload(false);
            out->AddPayload("");
        });
    }
    Progress();
    Checkpoint("VokSimulationMgr::HandleLoadMission: character glob loaded");

    IVokScriptMgr* script = IVokScriptMgr::Get();
    const KQString& compiled = mission->GetScriptData().GetScriptCompiled();
    // A mission without a compiled script is still loaded; the script manager is reset instead.
    if (!compiled.IsEmpty()) {
        if (script) script->LoadCompiledScript(compiled.CStr());
    } else {
        KQChannelLine(0, "Warning: Script is null");
        if (script) script->Reset();
    }
    Checkpoint("VokSimulationMgr::HandleLoadMission: Mission file(script) loaded");

    // A version of exactly 2.0 is accepted; 2.1 would stop the load here, before the environment
    // and any objects.
    if (mission->GetVersion() > kMaxMissionVersion) {
        KQChannelLine(2, "ARTIST_OUT: ", "VokSimulationMgr: You need a more recent version of the game for this mission(mis) file: ",
                      fileName.CStr());
        return;
    }

    const KQString environment = mission->GetEnvironment();
    KQSendMessage(kMsgID_LoadEnvironment, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(environment);
    });
    // The flag is read straight after the send, so the environment message has to be handled on
    // this console by then. Objects, effects and forces are not created without a map.
    if (!mMapLoaded) {
        KQChannelLine(0, kWho, " - the map of ", environment.CStr(), " did not load; the mission stops here");
        return;
    }
    Checkpoint("VokSimulationMgr::HandleLoadMission: Environment loaded");
    DruvoAccess::Get().SendMapData();

    // The mission's companies must exist before the TOE message below, because HandleLoadTOE looks
    // among them for a friendly company that its platoons can join.
    CreateMissionObjects(*mission);
    StartInitialEffects(*mission);
    Checkpoint("VokSimulationMgr::HandleLoadMission: Initial effects activated");
    if (script) script->FirePreAction();
    if (data) data->ResetMissionLobbies();
    Progress();
    if (script) {
        const VokGameInfo* info = State() ? State()->GetGameDescription() : nullptr;
        // The argument is true only in a multiplayer game whose description has bit 10 (value
        // 1024) set in its flags; with no description it is false.
        script->ChooseInsertionZones(IsMultiplayer() && info && (info->GetFlags() & (1u << 10)) != 0);
    }

    const std::int32_t lobby = LobbyConfig();
    // True only for multiplayer outside the two co-op configurations. Single-player gives false,
    // multiplayer with configuration 2 or 5 gives false, and multiplayer with 0 gives true, so
    // there each TOE company becomes a company of its own.
    const bool newCompanies = !(!IsMultiplayer() || lobby == kLobbyCoop || lobby == kLobbyCoopOther);
    KQSendMessage(kMsgID_LoadTOE, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(newCompanies);
    });
    Checkpoint("VokSimulationMgr::HandleLoadMission: TOE file loaded");

    ISimObjectCreation* creation = Creation();
    // Departed systems are removed before the controllers are counted, so that the number sent to
    // all consoles is taken after the removal.
    if (creation) creation->RemoveDepartedSystems();
    const std::uint16_t aware = creation ? creation->GetAwareControllerCount() : mAwareControllerCount;
    KQSendMessage(kMsgID_AllActorsSent, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(static_cast<unsigned short>(aware));
        out->AddPayload(static_cast<unsigned int>(IVokRulesMgr::Get()->DetermineInitialObservee()));
    });
    Progress();

    // Sent once the objects and forces are in place, with the time-out from the first active
    // player's options.
    SendMasterSynchStart(kGameStateStatus_Loading, SynchTimeout());
    Checkpoint("VokSimulationMgr::HandleLoadMission: Start synchronized");

    const IVokStateMgr* state = State();
    // The state pointer is part of the loop condition, so a missing state manager means no avatars
    // rather than a crash.
    for (std::uint32_t i = 0; state && i < kMaxSplitScreenViews; ++i) {
        const std::uint32_t avatar = state->GetAvatarID(i);
        if (avatar == kNoAvatar) continue;
        // The player ID combines this system's ID with the view index, packed into one byte.
        SendLocalControlAvatar(avatar, KQPlayerID::Make(systems->GetLocalSystemID(), i).GetByte());
    }
    KQSendMessage(kMsgID_UpdateClientCheats, KQMessageRoute::MasterSendScope3(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(mChickenMode);
        out->AddPayload(mPaperMode);
        out->AddPayload(mMegaNogginMode);
    });
    // The barrages of the mission's list, on the master only.
    if (mBarrageManager) mBarrageManager->LoadMission(mission ? &mission->GetSetupFileData() : nullptr, master);
    Checkpoint("VokSimulationMgr::HandleLoadMission: Done loading mission");
    // Set by LoadCharacterGlob when this console read the glob. The preloads were only needed
    // while the objects were created; now every console is told to give up its own.
    if (mCharacterGlobLoaded) {
        const KQString bare = KQGetFileName(mCharacterGlobPath);
        KQSendMessage(kMsgID_DecrementCharacterGlobCounts, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                      [&](KQGameMessage* out) { out->AddPayload(bare); });
    }
    if (creation) creation->CreateShellCasings();
    KQChannelText(0, "End of VokSimulationMgr::HandleLoadMission()\n");
    Checkpoint("VokSimulationMgr::HandleLoadMission: cleared character glob preload data");
    Checkpoint("VokSimulationMgr::HandleLoadMission: end");
}

// Creates what the mission's setup data lists, in the order companies, vehicle paths, guns, supply
// points and train cars. An entry that fails does not stop the ones after it.
void VokSimulationMgr::CreateMissionObjects(const MissionFile& mission) {
    IVokDataMgr* data = IVokDataMgr::Get();
    ISimObjectCreation* creation = Creation();
    const SetupFileData& setup = mission.GetSetupFileData();
    for (std::uint32_t i = 0; i < setup.GetNumCompanies(); ++i) {
        const SetupFileCompanyEntry& company = setup.GetCompany(i);
        // A missing creation object is reported the same way as a failed creation, once for each
        // company.
        if (!creation || !creation->CreateCompany(company, setup, static_cast<std::int32_t>(i)))
            KQChannelLine(0, "VokSimulationMgr: Could not create company ", company.mName.CStr());
    }
    // A mission without a grid keeps none of the last mission's paths.
    if (mVehiclePaths) mVehiclePaths->Clear();
    if (data && !mission.GetVehicleGridFile().IsEmpty()) {
        // The data manager reads the file and keeps the grid, which is then fetched from it. If it
        // has no points, the list stays cleared from above.
        data->LoadVehicleGridFile(mission.GetVehicleGridFile());
        const VehicleGridFileReader* grid = data->GetVehicleGridFile();
        if (grid && grid->GetNumHeliGridPoints() > 0) {
            if (!mVehiclePaths) mVehiclePaths = new VehiclePathList();
            mVehiclePaths->Build(*grid);
        }
    }
    // Called even when the mission has no grid, after the list was cleared, so that the AI works
    // from the list as it now stands.
    if (ISimForceAI* ai = ISimForceAI::Get()) ai->BuildVehiclePaths();
    Progress();
    Checkpoint("VokSimulationMgr::HandleLoadMission: Setup data loaded (created companies from script)");
    for (std::uint32_t i = 0; i < setup.GetNumObjects(); ++i) {
        // A copy, because the file name may be completed below while the setup data must stay as
        // it was read.
        SetupFileObjectEntry object = setup.GetObject(i);
        KQString ext = KQGetFileExtension(object.mFile);
        ext.ToLower();
        // The setup data keeps the base name of a placed file: a gun file of that name is the gun's.
        KQString gunFile = object.mFile;
        gunFile += ".gun";
        gunFile.ToLower();
        // A placed file "Flak01" has no extension, so "flak01.gun" is looked up in the gun table;
        // if it is there, the copy takes that name and is handled as a gun. A name that already
        // has an extension is left alone.
        if (ext.IsEmpty() && data && data->Table(kGunTable).Find(gunFile) != kNullDataIndex) {
            object.mFile = gunFile;
            ext = "gun";
        }
        if (ext == "gun") {
            if (!creation || !creation->CreateStationaryGun(object))
                KQChannelLine(0, "VokSimulationMgr: Could not create stationary gun ", object.mName.CStr());
        } else {
            // Guns are the only kind of object created from this list. Anything else gets a line,
            // including a name without an extension that is not in the gun table.
            KQChannelLine(0, "VokSimulationMgr: Invalid object file extension [ ", ext.CStr(), " ] for object ",
                          object.mName.CStr());
        }
    }
    for (std::uint32_t i = 0; creation && i < setup.GetNumSupplyPoints(); ++i) creation->CreateSupplyPoint(setup.GetSupplyPoint(i));
    for (std::uint32_t i = 0; creation && i < setup.GetNumTrainCars(); ++i) {
        const SetupFileTrainCarEntry& car = setup.GetTrainCar(i);
        // The model depends only on whether the car is the engine.
        if (!creation->CreateTrainCar(car, KQString(car.mEngine ? "v_engine.pob" : "v_boxcar.pob")))
            KQChannelLine(0, "VokSimulationMgr: Could not create train car ", car.mName.CStr());
    }
    Checkpoint("VokSimulationMgr::HandleLoadMission: Mission objects created");
}

// Sends one message to all consoles for each effect marked to run at start-up. The scene must be
// loaded by then, since each effect is tied to a room in it.
void VokSimulationMgr::StartInitialEffects(const MissionFile& mission) {
    const SetupFileData& setup = mission.GetSetupFileData();
    const SimScene* scene = SimScene::Get();
    for (std::uint32_t i = 0; i < setup.GetNumEffects(); ++i) {
        const SetupFileEffectEntry& effect = setup.GetEffect(i);
        if (!effect.mStartup) continue;
        // The setup data stores the room as a number, while the scene looks rooms up by name: room
        // 12 is searched as "12".
        KQSimRoom* room = scene ? scene->FindRoomByName(KQString::FromInt(effect.mRoom)) : nullptr;
        if (!room) {
            KQChannelLine(2, "ARTIST_OUT: ", "Room ", effect.mRoom, " not found for effect ", effect.mName.CStr());
            // A missing room ends the loop, so effects later in the list are not started either.
            return;
        }
        const KQString base = KQGetFileBaseName(effect.mFile);
        // The facing is an angle in radians, turned into a unit vector in the x-y plane: 0 gives
        // (1, 0, 0) and a quarter turn gives (0, 1, 0).
        const KQVector3 direction(std::cos(effect.mFacing), std::sin(effect.mFacing), 0.0f);
        KQSendMessage(kMsgID_TriggerScriptEffect, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
            out->AddPayload(base);
            out->AddPayload(effect.mPosition);
            out->AddPayload(direction);
            out->AddPayload(static_cast<unsigned short>(0));
            // The message carries the ID of the room that was found, which can differ from the
            // number used as its name.
            out->AddPayload(static_cast<unsigned short>(room->GetID()));
            out->AddPayload(static_cast<unsigned short>(0));
            out->AddPayload(effect.mScale);
            out->AddPayload(effect.mDelay);
            out->AddPayload(effect.mDuration);
            out->AddPayload(effect.mFadeInKey);
            out->AddPayload(effect.mFadeOutKey);
        });
    }
}

// --- The character glob

bool VokSimulationMgr::ResolveCharacterGlob(KQString& found, const MissionFile& mission) const {
    // Picks one glob name from the game type, the mission and the lobby, then looks for it in the
    // mods. False means that no glob message is sent, and the mission loads without one.
    IVokDataMgr* data = IVokDataMgr::Get();
    const GameTypeFile* type = data ? data->GetCurrentGameType() : nullptr;
    // The "SAR" game type is settled first, whatever the lobby or the mission says.
    if (type && type->GetName() == "SAR") return FindInMods(KQString(kSarGlob), found);
    KQString name;
    if (type || mission.GetRequiresUnlocking()) {
        // In multiplayer the opposing force's glob is used only with lobby configuration 2;
        // single-player has no such limit.
        if (IsMultiplayer() && LobbyConfig() != kLobbyCoop) return false;
        name = kOpposingForceGlob;
    } else {
        // The name follows the mission file: "m01.mis" asks for "m01_chars.glb".
        name = KQGetFileBaseName(KQGetFileName(mission.GetFileName()));
        name += kGlobSuffix;
    }
    return FindInMods(name, found);
}

// The choice for consoles that are given a mission name and an option instead of a glob name.
// "m01.mis" with an empty option gives "m01_chars.glb"; "m01_defend.mis", or any mission with an
// option set, gives the opposing force's glob.
bool VokSimulationMgr::ResolveCharacterGlobByOption(KQString& found, const KQString& missionFileName,
                                                    const KQString& option) {
    KQString name;
    if (option.IsEmpty() && !missionFileName.Contains(KQString("_defend"))) {
        name = KQGetFileBaseName(KQGetFileName(missionFileName));
        name += kGlobSuffix;
    } else {
        name = kOpposingForceGlob;
    }
    return FindInMods(name, found);
}

void VokSimulationMgr::HandleLoadCharacterGlob(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::LoadCharacterGlob";
    if (!KQHasPayloads(msg, {kClassID_KQStr, kClassID_KQBool, kClassID_KQStr}, kWho)) return;
    // Cleared before the name is checked, so that a refused name does not leave an earlier glob
    // marked as loaded.
    mCharacterGlobLoaded = false;
    const KQString named(msg->GetPayloadString(0));
    KQString path;
    // True means that the first payload is a mission name, to be resolved with the option in the
    // third. False means that it is a glob name, which must pass the bare-name test before the
    // search.
    if (msg->GetPayloadBool(1)) {
        // A failed search empties the path, and LoadCharacterGlob then reports that it could not
        // open the glob and answers false.
        if (!ResolveCharacterGlobByOption(path, named, KQString(msg->GetPayloadString(2)))) path = KQString();
    } else if (IsBareGlobName(named)) {
        if (!FindInMods(named, path)) path = KQString();
    } else {
        KQChannelLine(0, kWho, " - not a bare glob file name, ignored: ", named.CStr());
        return;
    }
    LoadCharacterGlob(path);
}

bool VokSimulationMgr::LoadCharacterGlob(const KQString& path) {
    // Reads the glob from front to back in one pass and hands each member to the display or data
    // manager by its extension. A model's name is kept for the release at the end of the load.
    mCharacterGlobLoaded = false;
    KQModSystem* mods = KQModSystem::Get();
    std::int32_t handle = -1;
    // The tests run left to right, so the mod system is not asked to open an empty path, and the
    // handle is used only after a successful open.
    if (path.IsEmpty() || !mods || !mods->OpenGlob(path, &handle)) {
        KQChannelLine(0, "VokSimulationMgr::LoadCharacterGlob unable to open character glob ", path.CStr());
        return false;
    }
    IVokDataMgr* data = IVokDataMgr::Get();
    IVokDisplayMgr* display = IVokDisplayMgr::Get();
    std::uint32_t members = 0;
    KQString name;
    // The loop ends on a null stream, which comes at the end of the glob and also at a damaged
    // member; GlobFailed below tells the two apart.
    while (std::iostream* member = mods->GetNextGlobFile(handle, &name)) {
        ++members;
        // Lowered before the extension is taken, since the comparisons below are by exact case.
        // Models are preloaded and later released under this same lower-case name.
        name.ToLower();
        const KQString ext = KQGetFileExtension(name);
        if (IsTextureExtension(ext)) {
            display->LoadGlobTexture(*member, name);
        } else if (ext == "qob") {
            // Only a model that the display accepted is listed, because ReleaseCharacterGlobModels
            // releases each listed name and expects it to hold a reference.
            if (display->PreloadQOBFromGlob(*member, name)) mGlobModels.Add(name);
        } else if (ext == "chr" || ext == "ska") {
            display->LoadCharacter(*member, name);
        } else if (ext == "cgs") {
            // Without a data manager the game sets, model sets and weapon sets are passed over,
            // but the loop goes on to the next member.
            if (data) data->AddCharacterGameSet(*member, name);
        } else if (ext == "cms") {
            if (data) data->AddCharacterModelSet(*member, name);
        } else if (ext == "wsf") {
            if (data) data->AddWeaponSet(*member, name);
        } else {
            KQASSERT_TEXT(false, "0");
        }
    }
    // Asked while the handle is still open. Damage is only reported: the members read so far stay
    // loaded.
    if (mods->GlobFailed(handle)) KQChannelLine(0, "VokSimulationMgr::LoadCharacterGlob - ", path.CStr(), " is damaged; its members up to the fault are loaded");
    mods->CloseGlob(handle);
    mCharacterGlobPath = path;
    // Set for a damaged glob too, so that the members it did deliver are released at the end of
    // the mission load.
    mCharacterGlobLoaded = true;
    KQChannelLine(0, "VokSimulationMgr::LoadCharacterGlob read ", members, " members of ", path.CStr());
    return true;
}

void VokSimulationMgr::HandleDecrementCharacterGlobCounts(KQGameMessage* msg) {
    // The release goes by this console's own list of model names, filled while the glob was read,
    // and not by the name in the message.
    ReleaseCharacterGlobModels();
    IVokDisplayMgr::Get()->ClearLoadedCharacters();
}

void VokSimulationMgr::ReleaseCharacterGlobModels() {
    IVokDisplayMgr* display = IVokDisplayMgr::Get();
    for (const KQString& name : mGlobModels) {
        // The preload's own reference is part of this count. A count of 1 therefore means that
        // nothing else took up the model, which gets a line; a count of 3 means two other users,
        // and no line.
        const std::int32_t references = display->GetPreloadedModelReferences(name);
        KQASSERT_TEXT(references > 0, "model");
        if (references < 2) KQChannelLine(0, name.CStr(), " is in glob file, but not used ");
        // Gives up the preload's hold on the model, whether or not anything else uses it.
        display->ReleasePreloadedModel(name);
    }
    // Emptied so that another release message before the next glob finds no models to release a
    // second time.
    mGlobModels.RemoveAll();
    display->ReleaseGlobTextures();
}

// --- 122: the table of equipment (host)

void VokSimulationMgr::HandleLoadTOE(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleLoadTOE";
    // Brings the TOE's forces into the mission. Each of its companies is either created as a
    // company of its own, or has its platoons added to a friendly company that already exists.
    if (!KQHasPayloads(msg, {kClassID_KQBool}, kWho)) return;
    Checkpoint("VokSimulationMgr::HandleLoadTOE: About to load TOE file");
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    // The forces are created by the master alone.
    if (!systems || !systems->IsMaster(kSystemChannel_Sim)) return;
    IVokDataMgr* data = IVokDataMgr::Get();
    TOEFile* toe = data ? data->GetTOEFile() : nullptr;
    if (!toe || !toe->IsLoaded()) {
        KQError(2, "TOE file is invalid");
        // The load of the forces stops here; the mission goes on without them.
        return;
    }
    if (!mMapLoaded) return;
    const bool newCompanies = msg->GetPayloadBool(0);
    ISimObjectCreation* creation = Creation();
    const SetupFileData& setup = toe->GetSetupData();
    for (std::uint32_t i = 0; i < setup.GetNumCompanies(); ++i) {
        const SetupFileCompanyEntry& company = setup.GetCompany(i);
        // Searched again for each entry, because an earlier pass may have created the first
        // friendly company. Without new companies and with no friend yet, entry 0 is created as a
        // company, and the platoons of entry 1 can then join it.
        const std::int32_t friendly = creation ? creation->FindFriendlyCompany() : -1;
        if (newCompanies || friendly < 0) {
            // The TOE holds the players' squads: a company of their own is on the players'
            // side (allegiance 0), whatever its entry says, so its soldiers start in the
            // insertion zone rather than at the origin as enemies without a start.
            SetupFileCompanyEntry squad = company;
            // Changed on the copy, so the loaded TOE data keeps the allegiance it was read with.
            squad.mAllegiance = kAllegiance_Allied;
            if (!creation || !creation->CreateCompany(squad, setup, 0))
                KQChannelLine(0, "VokSimulationMgr: Could not create company ", company.mName.CStr());
            continue;
        }
        for (std::int32_t platoonID : company.mPlatoonIds) {
            const SetupFilePlatoonEntry* platoon = nullptr;
            // Platoons are matched by ID, not by position in the list. The search runs to the end,
            // so if two platoons shared an ID the later one would be taken.
            for (std::uint32_t p = 0; p < setup.GetNumPlatoons(); ++p)
                if (setup.GetPlatoon(p).mVeskId == platoonID) platoon = &setup.GetPlatoon(p);
            // An ID that matches no platoon is passed over without a line.
            if (!platoon) continue;
            // No null check is needed here: without a creation object the friendly index is -1,
            // and the branch above has already handled the entry.
            if (!creation->CreatePlatoon(*platoon, setup, friendly))
                KQChannelLine(0, "VokSimulationMgr: Could not create platoon ", platoon->mName.CStr());
        }
    }
    Checkpoint("VokSimulationMgr::HandleLoadTOE: TOE file loaded");
    Progress();
}

// --- 639 and 640: the end of the load, the first frame

void VokSimulationMgr::HandleLoadMissionComplete(KQGameMessage* msg) {
#if defined(KQ_DEBUG_TOOLS)
    // Development builds run the console commands of this file.
    if (KQFileExists(KQString(kAutoexec))) {
        KQChannelLine(0, "*** loading ", kAutoexec);
        if (KQConsole* console = KQConsole::GetInstancePointer()) console->ExecFile(kAutoexec);
    } else {
        KQChannelLine(0, "*** could not find ", kAutoexec);
    }
#endif
    // The view slots may be empty, so each camera is tested before its update, which comes before
    // the first-frame message is posted.
    for (SimCamera* camera : mSimCamera)
        if (camera) camera->Update();
    // In multiplayer the input is ignored from here, and HandleFirstFrameRendered puts up the
    // waiting text.
    if (IsMultiplayer()) {
        KQSendMessage(kMsgID_IgnoreInput, KQMessageRoute::SendLocal(), [](KQGameMessage* out) { out->AddPayload(true); });
    }
    // The rest of the start-up happens in HandleFirstFrameRendered, when this console handles the
    // posted message.
    KQSendMessage(kMsgID_FirstFrameRendered, KQMessageRoute::PostLocal());
}

void VokSimulationMgr::HandleFirstFrameRendered(KQGameMessage* msg) {
    // Every console that gets this message may show the waiting text, but only the master assigns
    // the avatars and starts the synchronisation for the running game.
    const KQClockMgr* clock = KQClockMgr::Get();
    KQChannelLine(0, "=== First frame has been rendered. === ", clock ? clock->GetCurrentTime() : 0.0f);
    const bool multiplayer = IsMultiplayer();
    if (multiplayer) {
        // The waiting text lives in the string tables.
        KQUnicodeString text;
        // Without a string table the text stays empty, and the message box is still sent.
        if (const IKQStringTable* strings = IKQStringTable::Get()) strings->GetText(kWaitingTextID, text);
        KQSendMessage(kMsgID_DisplayMessageBox, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned int>(0xFFFFFFFFu));
            out->AddPayload(text);
            out->AddPayload(60.0f);
            out->AddPayload(false);
            out->AddPayload(false);
        });
    }
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    const IVokStateMgr* state = State();
    if (systems && systems->IsMaster(kSystemChannel_Sim)) {
        // Here the assignment goes to all consoles, while HandleLoadMission handed the avatars
        // only to its own local players.
        for (std::uint32_t i = 0; state && i < kMaxSplitScreenViews; ++i) {
            const std::uint32_t avatar = state->GetAvatarID(i);
            if (avatar == kNoAvatar) continue;
            AssignControlAvatarData* record = AssignControlAvatarData::Create();
            // Made from the master's system ID and the view index, so split-screen players on the
            // host get different IDs.
            record->SetAvatarPlayerID(KQPlayerID::Make(static_cast<std::uint32_t>(systems->GetMasterSystemID(kSystemChannel_Sim)), i).GetByte());
            record->SetNewID(static_cast<std::int32_t>(avatar));
            record->SetOldID(-1);
            // Names are filled in only for multiplayer. A view without a soldier sends an empty
            // actor name, but still a player name.
            if (multiplayer) {
                const VokSimController* soldier = GetPlayerHuman(i);
                record->SetNames(soldier ? AvatarActorName(soldier) : KQUnicodeString(),
                                 AvatarPlayerName(KQPlayerID::Make(systems->GetMasterSystemID(kSystemChannel_Sim), i).GetByte()));
            }
            KQSendMessage(kMsgID_AssignControlAvatar, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                          [&](KQGameMessage* out) { out->AddPayload(static_cast<KQObject*>(record)); });
            // Gives up the reference from Create. It comes after the send because the message is
            // built from this record.
            record->Release();
        }
        // Sent after the loop, so that the avatars are assigned before the running state is
        // announced.
        SendMasterSynchStart(kGameStateStatus_Running, 60.0f);
    }
    // The views: first-person views for the single player's consoles and the systems with one
    // player, the other view where a system seats two or more.
    KQSystemIDSet first = 0, other = 0;
    if (!multiplayer) {
        // The sets are bit masks with one bit per system: local system 3 gives the mask 8.
        if (systems) first = KQSystemIDSet{1} << systems->GetLocalSystemID();
    } else if (const VokGameInfo* info = state ? state->GetGameDescription() : nullptr; info && (info->GetFlags() & kGameInfoFlag_FirstPersonOnly) != 0) {
        if (systems) other = systems->GetPlayerIDSet(kSystemChannel_Sim, 0).GetSystemIDSet();
    } else if (systems) {
        const KQPlayerIDSet players = systems->GetPlayerIDSet(kSystemChannel_Sim, 0);
        for (KQSystemIDValue s = 0; s < kPlayerIDSetSystemCount; ++s) {
            // Counts the players seated at a system by its set bits: 0001 is one player and goes
            // into the first set, 0101 is two and goes into the other. A system with no players
            // lands in neither set and gets no view message.
            const std::uint32_t count = static_cast<std::uint32_t>(__builtin_popcount(players.GetSystemPlayers(s)));
            if (count == 0) continue;
            (count < 2 ? first : other) |= KQSystemIDSet{1} << s;
        }
    }
    const auto view = [](KQSystemIDSet set, std::uint8_t value) {
        // An empty set sends nothing; in single-player the second call below always ends here.
        if (set == 0) return;
        KQSendMessage(kMsgID_SetCameraView, KQMessageRoute::MasterSend(kSystemChannel_Sim), [&](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned char>(value));
            // Limits the message to the systems in the set, so that the two view values can go to
            // different consoles.
            out->SetDestinationByMask(set);
        });
    };
    view(first, 1);
    view(other, 0);
    // The game manager's memory statistics close the load, through its console command.
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Execute(false, "dumpmemory");
}
