// The mission's environment and map on every system: the host's environment messages, the
// map with its textures, collision cache and destructible-object data (from the map's glob
// when it has one), the map's scene objects as game objects and the rooms of the mission.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/debug/KQFatalError.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/memory/KQMemoryLog.h"
#include "core/object/KQPrimitives.h"
#include "data/map/DestructibleObjectFile.h"
#include "data/map/EnvironmentFile.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "hud/IVokDisplayMgr.h"
#include "render/texture/KQTextureSurface.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "sim/props/KQParseBuffer.h"
#include "sim/VokObjectMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/camera/SimCamera.h"
#include "simulation/forces/ISimForceAI.h"
#include "simulation/forces/SimCreateMessage.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "state/VokConstants.h"
#include "world/scene/KQSimMAPLoader.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

constexpr KQMessageRoute kToAll = KQMessageRoute::MasterSendAll(kSystemChannel_Sim);
constexpr std::uint16_t kClass_SimDestructible = 195;
constexpr std::uint16_t kClass_SimRigidBody = 182;
// A scene object of root type 1 is a movable map object: a "class=" line of its node's
// property text names SimGlass, SimTarget or SimSpotlight, any other (or none) SimDynamic.
// Root type 0 stays scenery.
constexpr std::int32_t kMapKind_Scenery = 0;
constexpr std::int32_t kMapKind_Dynamic = 1;
constexpr std::uint16_t kClass_SimDynamic = 41;
constexpr std::uint16_t kClass_SimGlass = 47;
constexpr std::uint16_t kClass_SimTarget = 50;
constexpr std::uint16_t kClass_SimSpotlight = 55;
// A debris piece flies as a projectile of no range limit to speak of.
constexpr float kDebrisRange = 10000.0f;
// Marks that no glob is open; the loaders below test for it to choose between glob members and
// loose files.
constexpr std::int32_t kNoGlob = -1;
// A glob is the map's only with its map, its cache and its destructible-object data.
constexpr std::int32_t kMinGlobMembers = 3;

void Checkpoint(const char* label) {
    if (KQIsMemoryLogOn()) KQWriteMemoryLogLine(label);
}

// The loading screen moves on.
void Progress() {
    if (IVokDisplayMgr* display = IVokDisplayMgr::Get()) display->UpdateProgressSync();
}

// The engine's fatal-error report: the lines, then the handler with the code and the
// text, which names the file and what was wrong with it.
void Fatal(std::int32_t code, const char* text, const char* path, const char* rest = "") {
    KQChannelLine(0, __FILE__, "(", __LINE__, "): Fatal Error: ", text, path, rest);
    KQChannelText(2, "ARTIST_OUT: ", "Fatal Error: See Error log for details.\n");
    // Callers still return false after this, so the load unwinds in order should the handler come
    // back.
    KQError(code, "%s%s%s", text, path, rest);
}

MissionFile* Mission() {
    IVokDataMgr* data = IVokDataMgr::Get();
    return data ? data->GetMission() : nullptr;
}

KQString MissionDestructibleFile() {
    const MissionFile* mission = Mission();
    // Without a mission the name is empty, which LoadDestructibleObjects takes as no file to read.
    return mission ? mission->GetDestructibleObjects() : KQString();
}

// The payload text, when it is a plain file name; null, with a line, otherwise.
const char* PlainName(const KQGameMessage* msg, std::uint32_t index, const char* who) {
    const char* name = msg->GetPayloadString(index);
    if (VokSimulationMgr::IsPlainFileName(name)) return name;
    KQChannelLine(0, who, " - the file name \"", name ? name : "", "\" is refused");
    return nullptr;
}

// The next member of the glob, with its name; null after the last.
std::iostream* NextMember(std::int32_t glob, KQString& name) {
    // The glob is read strictly in sequence and each call moves it on by one member. The load
    // relies on the order textures, map, collision cache, destructible-object data, so an extra or
    // skipped call shifts everything after it.
    KQModSystem* mods = KQModSystem::Get();
    return mods ? mods->GetNextGlobFile(glob, &name) : nullptr;
}

}  // namespace

bool VokSimulationMgr::IsPlainFileName(const char* name) {
    if (!name || !KQIsGameDataName(KQString(name))) return false;
    // Either kind of slash refuses the name, so "maps/town" fails and a message cannot name a file
    // in another folder. Null was already refused above, before the string is built from it.
    return std::strpbrk(name, "\\/") == nullptr;
}

// --- The host's environment messages

void VokSimulationMgr::HandleLoadEnvironment(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleLoadEnvironment";
    if (!msg || !KQHasPayloads(msg, {kClassID_KQStr}, kWho)) return;
    // The name is checked here before it is passed on, so a refused one is not sent to the other
    // systems at all.
    if (!PlainName(msg, 0, kWho)) return;
    Checkpoint("VokSimulationMgr::HandleLoadEnvironment: About to load environment");
    // Has to go out before anything else: the handler of this message loads the environment file
    // that the lines below read back from the data manager.
    KQSendMessage(kMsgID_VokXLoadEnvironment, kToAll, [msg](KQGameMessage* out) { out->AddPayloadsFrom(msg); });
    IVokDataMgr* data = IVokDataMgr::Get();
    const EnvironmentFile* environment = data ? data->GetEnvironmentFile() : nullptr;
    if (!environment) {
        KQChannelLine(0, kWho, " - no environment file is loaded");
        return;
    }
    KQSendMessage(kMsgID_ResetMission, kToAll);
    // The clock stops before the map load message goes out, and this handler leaves it suspended
    // when it returns.
    if (KQClockMgr* clock = KQClockMgr::Get()) clock->Suspend();
    // HandleLoadMap reads these by position: the map name first, the scene environment second.
    KQSendMessage(kMsgID_LoadMap, kToAll, [environment](KQGameMessage* out) {
        out->AddPayload(environment->GetMapFileName());
        out->AddPayload(environment->GetSceneEnvFileName());
    });
    Checkpoint("VokSimulationMgr::HandleLoadEnvironment: Map loaded");
    if (const MissionFile* mission = Mission(); mission && mission->IsLoaded()) {
        // Rain wins when a mission sets both: 1 is rain, 2 is snow and 0 is neither.
        const int kind = mission->GetRain() ? 1 : mission->GetSnow() ? 2 : 0;
        KQSendMessage(kMsgID_SetWeather, kToAll, [mission, kind](KQGameMessage* out) {
            out->AddPayload(kind);
            out->AddPayload(mission->GetWeather());
            out->AddPayload(mission->GetWind());
        });
        KQSendMessage(kMsgID_SetSpottingDistance, kToAll,
                      [environment](KQGameMessage* out) { out->AddPayload(environment->GetMaxSpot()); });
    }
    const VokConstants* constants = VokConstants::Get();
    // A non-zero switch ends the handler here, so neither the command map message nor the progress
    // step after it happens.
    if (constants && constants->GetCommandMapSwitch() != 0) return;
    char bitmap[128] = {};
    // Copies at most 127 characters into a zeroed buffer, so the last byte stays zero and the text
    // is terminated even when the bitmap name is longer and gets cut.
    std::strncpy(bitmap, environment->GetRefBitmap().CStr(), sizeof(bitmap) - 1);
    KQSendMessage(kMsgID_LoadCommandMap, kToAll, [&](KQGameMessage* out) {
        out->AddPayload(static_cast<const char*>(bitmap));
        out->AddPayload(KQVector2(environment->GetRefMapTopLeftX(), environment->GetRefMapTopLeftY()));
        out->AddPayload(KQVector2(environment->GetRefMapBottomRightX(), environment->GetRefMapBottomRightY()));
    });
    Progress();
    Checkpoint("VokSimulationMgr::HandleLoadEnvironment: Command map loaded");
}

void VokSimulationMgr::HandleVokXLoadEnvironment(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleVokXLoadEnvironment";
    if (!msg || !KQHasPayloads(msg, {kClassID_KQStr}, kWho)) return;
    // Each receiving system checks the name again for itself and does not rely on the sender
    // having done so.
    const char* name = PlainName(msg, 0, kWho);
    IVokDataMgr* data = IVokDataMgr::Get();
    if (!name || !data) return;
    data->LoadEnvironmentFile(KQString(name));
    const EnvironmentFile* environment = data->GetEnvironmentFile();
    // A newer version only puts a line in the log for the artists; the environment stays loaded
    // and the mission goes on with it.
    if (environment && environment->GetVersion() > 1.0f) {
        KQChannelLine(2, "ARTIST_OUT: ",
                      "VokSimulationMgr: You need a more recent version of the game for this environment(env) file: ",
                      name);
    }
    Checkpoint("VokSimulationMgr::HandleLoadEnvironment: Environment file loaded");
}

// --- The map

void VokSimulationMgr::HandleLoadMap(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleLoadMap";
    if (!msg || !KQHasPayloads(msg, {kClassID_KQStr, kClassID_KQStr}, kWho)) return;
    const char* mapName = PlainName(msg, 0, kWho);
    const char* sceneEnvironment = PlainName(msg, 1, kWho);
    // Both names are checked before BeginMapLoad, so a refused message leaves the map shown until
    // now untouched.
    if (!mapName || !sceneEnvironment) return;
    const KQString mapPath(mapName);
    Checkpoint("VokSimulationMgr::HandleLoadMap: Starting map load");
    mMapSteps->BeginMapLoad();
    mMapSteps->LoadSceneEnvironment(KQString(sceneEnvironment));

    KQModSystem* mods = KQModSystem::Get();
    std::int32_t glob = kNoGlob;
    // The glob takes the map's base name with its own extension, so a map called "town" looks for
    // "town.glb".
    KQString globName = KQGetFileBaseName(mapPath) + ".glb";
    KQString globPath;
    if (mods && mods->FindFile(globName, &globPath) && mods->OpenGlob(globPath, &glob)) {
        Checkpoint("VokSimulationMgr::HandleLoadMap: Allocated Glob Buffers");
        // A glob with too few members is closed and forgotten, and the load goes on with the loose
        // files as if no glob had been found.
        if (mods->GetGlobFileCount(glob) < kMinGlobMembers) {
            mods->CloseGlob(glob);
            glob = kNoGlob;
        }
    }
    mMapTextureCount = 0;
    // Can be called more than once: it does nothing without an open glob and resets the handle
    // after closing. An open handle also means mods is not null, since only mods could have opened
    // it.
    const auto closeGlob = [&] {
        if (glob == kNoGlob) return;
        mods->CloseGlob(glob);
        glob = kNoGlob;
        Checkpoint("VokSimulationMgr::HandleLoadMap: Close Glob");
    };
    const auto start = std::chrono::steady_clock::now();
    // The map's placed objects become game objects as the renderer hands them over.
    KQSimMAPLoader::SetObjectCallback(&VokSimulationMgr::MapActorCallback);
    const bool loaded = LoadMapAndSHT(mapPath, glob);
    // Cleared before the result is looked at, so that a failed load does not leave the callback
    // installed either.
    KQSimMAPLoader::SetObjectCallback(nullptr);
    // Nothing after this point runs for a failed map, and mMapLoaded is not set by this call.
    if (!loaded) {
        closeGlob();
        return;
    }
    const std::chrono::duration<float> took = std::chrono::steady_clock::now() - start;
    KQChannelText(0, "Map load time: ", took.count(), " secs.\n");
    mMapSteps->CreateSky();
    Checkpoint("VokSimulationMgr::HandleLoadMap: Sky loaded");
    Progress();
    mMapSteps->LoadNearField();
    Checkpoint("VokSimulationMgr::HandleLoadEnvironment: NearField loaded");
    Progress();
    IVokDisplayMgr::Get()->ApplyEnvironment();
    Checkpoint("VokSimulationMgr::HandleLoadMap.CameraFog initialized");
    IVokDataMgr* data = IVokDataMgr::Get();
    const EnvironmentFile* environment = data ? data->GetEnvironmentFile() : nullptr;
    // A non-null environment implies a non-null data manager, which is why data is used below
    // without a test. The effect name comes from the environment file and not from a message, yet
    // it has to pass the same plain-name check.
    if (environment && IsPlainFileName(environment->GetMapEffectFileName().CStr())) {
        data->LoadSpecialEffectsFile(environment->GetMapEffectFileName());
    }
    if (IVokEffectsMgr* effects = IVokEffectsMgr::Get()) effects->LoadEnvironmentEffects();
    Checkpoint("VokSimulationMgr::HandleLoadMap.Special effects initialized");
    for (SimCamera* camera : mSimCamera) {
        // A false result from a camera covers two cases, told apart below: without a collision
        // scene the load is given up, while with one only the camera lacked a room and the loop
        // goes on to the next camera.
        if (!camera || camera->OnMapLoaded(SimScene::Get())) continue;
        if (!SimScene::Get()) {
            KQChannelLine(0, "SIMENGINE: SetScene: Could not set the scene for map file ", mapName);
            closeGlob();
            return;
        }
        // A map without rooms still plays; the camera keeps its place until it has a leader.
        KQChannelLine(0, "SIMENGINE: OnMapLoaded: no room for the camera on map file ", mapName);
    }
    Checkpoint("VokSimulationMgr::HandleLoadMap: Camera scene set");
    Progress();
    // Must come after the map, because the entries are matched by name to the objects that the
    // load callback created, and before the glob closes, because the data is its next member.
    LoadDestructibleObjects(glob, MissionDestructibleFile());
    Checkpoint("VokSimulationMgr::HandleLoadMap: Loaded Destructable Object File");
    closeGlob();
    // Set only once the map, the cameras and the destructible objects are through; each early
    // return above skips it.
    mMapLoaded = true;
    if (ISimForceAI* ai = ISimForceAI::Get()) ai->InitPathFinding();
    Checkpoint("VokSimulationMgr::HandleLoadMap. AI pathfinding init");
    if (MissionFile* mission = Mission()) AdjustHeightsOverFloors(mission->GetSetupFileData());
    SetRoomFlagsFromMission();
    Checkpoint("VokSimulationMgr::HandleLoadMap: Done with map load");
}

// ReadMapAndSHT returns from many places. Wrapping it here lets the map reader go on every one of
// them, after the collision cache has had its use of it.
bool VokSimulationMgr::LoadMapAndSHT(const KQString& mapPath, std::int32_t glob) {
    const bool loaded = ReadMapAndSHT(mapPath, glob);
    mMapSteps->EndMapLoad();
    return loaded;
}

bool VokSimulationMgr::ReadMapAndSHT(const KQString& mapPath, std::int32_t glob) {
    KQModSystem* mods = KQModSystem::Get();
    if (glob != kNoGlob) {
        // The textures come first; the first member that is not one is the map, whatever
        // its extension.
        KQString name;
        std::iostream* member = NextMember(glob, name);
        // A texture that does not load is left out of the count but does not stop the load. On
        // leaving the loop, member is the first non-texture, already taken from the glob, so it
        // has to be used as the map and not fetched again.
        while (member && KQTextureSurface::IsTextureExtension(KQGetFileExtension(name).CStr())) {
            if (mMapSteps->LoadTexture(name, *member)) ++mMapTextureCount;
            member = NextMember(glob, name);
        }
        Checkpoint("VokSimulationMgr::HandleLoadMap: Loaded textures from glob");
        // A null member means the glob ended after its textures; it is treated like a map that
        // does not load.
        if (!member || !mMapSteps->LoadMapFromStream(mapPath, *member)) {
            // The map member, or a model file it names (loose beside the glob), is what is
            // damaged: the renderer's line before this one says which.
            Fatal(kFatalError_File, "SIMENGINE: LoadMapAndSHT: Could not load map file '", mapPath.CStr(),
                  "' from the glob: the map, or a model file it names, is damaged (the line before says which)");
            return false;
        }
        Checkpoint("VokSimulationMgr::LoadMapAndSHT: Map loaded( from glob )");
        Progress();
        // The collision cache is whatever member follows the map; its name and extension are not
        // looked at. Unlike the loose cache further down, one that cannot be read is fatal here
        // and is not rebuilt.
        member = NextMember(glob, name);
        if (!member || !mMapSteps->ReadCollisionCache(*member)) {
            Fatal(kFatalError_File, "SIMENGINE: LoadMapAndSHT: Could not load sht file for map '", mapPath.CStr(),
                  "' from the glob. Glob corruption?");
            return false;
        }
        Checkpoint("VokSimulationMgr::LoadMapAndSHT: Sht loaded( from glob )");
        Progress();
        return true;
    }
    KQString found;
    // The lookup only tells a missing file from a damaged one in the report; the load below goes
    // by mapPath and does not use the path found.
    if (!mods || !mods->FindFile(mapPath, &found)) {
        Fatal(kFatalError_File, "SIMENGINE: LoadMap: Could not find map file ", mapPath.CStr());
        return false;
    }
    if (!mMapSteps->LoadMap(mapPath)) {
        Fatal(kFatalError_File, "SIMENGINE: LoadMap: Could not load map file ", mapPath.CStr(),
              ": it is damaged or not a level file (KV2.log says where it breaks)");
        return false;
    }
    Checkpoint("VokSimulationMgr::LoadMapAndSHT: Map loaded");
    Progress();
    // The extension is changed in place, so this works on a copy and mapPath keeps naming the map.
    KQString shtPath = mapPath;
    KQChangeFileExtension(shtPath, KQString("sht"));
    // Stays false both when the loose cache is missing and when it is rejected; either way the
    // cache is then built from the map that was just loaded, and the load carries on.
    bool read = false;
    if (std::istream* in = mods->FindFile(shtPath, &found) ? mods->OpenForReadBinary(shtPath) : nullptr) {
        read = mMapSteps->ReadCollisionCache(*in);
        mods->CloseForRead(in);
    }
    if (read) {
        Checkpoint("VokSimulationMgr::LoadMapAndSHT: Sht loaded");
        Progress();
        return true;
    }
    KQChannelLine(2, "ARTIST_OUT: ", "BUILDING .SHT FILE.");
    KQChannelLine(2, "WARNING! YOU ARE RUNNING A DEBUG BUILD.");
    KQChannelLine(2, "You may want to exit and build the .sht file with TavEd.");
    mMapSteps->BuildCollisionCache(shtPath);
    Checkpoint("VokSimulationMgr::LoadMapAndSHT: Sht built");
    Progress();
    return true;
}

// --- Destructible objects

namespace {

// Each entry's controller, when it is a destructible object; the artists hear of the others.
template <typename Apply>
void ForEachDestructible(const DestructibleObjectFile& file, const VokSimulationMgr& sim, Apply apply) {
    // Controllers are looked up by name on each pass and no pointers are kept between passes, so
    // an object that has gone since the load is reported and not touched.
    for (std::uint32_t i = 0; i < file.GetNumObjects(); ++i) {
        const DestructibleObject& entry = file.GetObject(i);
        VokSimController* controller = sim.FindControllerByName(entry.mName.CStr());
        if (controller && controller->IsSimDestructible()) {
            apply(*controller, entry);
        } else {
            KQChannelLine(2, "ARTIST_OUT: ", "DSO File has an entry for object ", entry.mName.CStr(), " that is not in the map");
        }
    }
}

}  // namespace

void VokSimulationMgr::LoadDestructibleObjects(std::int32_t glob, const KQString& fileName) {
    DestructibleObjectFile& file = mDestructibles;
    // The file object is a member that outlives the load, so it is reset first; otherwise entries
    // of the previous map could be applied to this one.
    file.SetDefaults();
    bool loaded = false;
    if (glob != kNoGlob) {
        KQString name;
        // Follows the cache in the glob. With an open glob only this member counts: if it is
        // absent or of another type, the mission's loose file is not tried instead.
        std::iostream* member = NextMember(glob, name);
        // A member is the destructible-object data only when it says so.
        if (member && KQGetFileExtension(name) == "dso") loaded = file.LoadFromStream(*member);
        else if (member) KQChannelLine(0, "VokSimulationMgr::HandleLoadMap: glob member ", name.CStr(), " is no .dso");
    } else if (fileName.Length() > 0) {
        // Lowercasing happens in place, so a copy is used and the failure line below can still
        // show the name as the mission wrote it.
        KQString lower = fileName;
        lower.ToLower();
        loaded = file.Load(lower);
    }
    if (loaded) {
        ForEachDestructible(file, *this, [](VokSimController& c, const DestructibleObject& e) { c.BuildDestructibleData(e); });
    } else {
        // A failed read may have left some entries behind; resetting again keeps
        // RestoreDestructibles and StabilizeDestructibles from walking them.
        file.SetDefaults();
        KQChannelLine(0, "VokSimulationMgr::HandleLoadMap: Could not load file ", fileName.CStr());
    }
    // Runs whether or not the destructible data loaded, since rigid bodies do not depend on it.
    // The walk starts after the head sentinel and stops at the tail, so neither is treated as an
    // object.
    for (VokSimController* c = mHead.GetNext(); c && c != &mTail; c = c->GetNext())
        if (c->IsSimRigidBody()) c->BuildRigidBody();
}

// Works from the entries kept since the last map load, so the file is not read again; after a load
// without destructible data it has nothing to do.
void VokSimulationMgr::RestoreDestructibles() {
    ForEachDestructible(mDestructibles, *this, [](VokSimController& c, const DestructibleObject& e) { c.RestoreDestructible(e); });
}

void VokSimulationMgr::StabilizeDestructibles() {
    ForEachDestructible(mDestructibles, *this, [](VokSimController& c, const DestructibleObject&) { c.StabilizeDestructible(); });
}

// --- Rooms and map objects

void VokSimulationMgr::SetRoomFlagsFromMission() {
    SimScene* scene = SimScene::Get();
    if (!scene) return;
    // All rooms are cleared first, even when there is no mission, so that flags from an earlier
    // mission do not linger on rooms the new one does not list.
    for (int i = 0; i < scene->GetRoomCount(); ++i)
        if (KQSimRoom* room = scene->GetRoom(i)) room->SetMissionRoom(false);
    const MissionFile* mission = Mission();
    if (!mission) return;
    const SetupFileData& setup = mission->GetSetupFileData();
    for (std::uint32_t i = 0; i < setup.GetNumRooms(); ++i) {
        const SetupFileRoomEntry& entry = setup.GetRoom(i);
        // Only rooms marked cold get the flag; the mission's other room entries are passed over.
        if (!entry.mCold) continue;
        // Sixteen bytes are enough for any 32-bit number: the longest, -2147483648, takes 11
        // characters and the terminator.
        char number[16];
        std::snprintf(number, sizeof(number), "%d", entry.mRoom);
        // Rooms are found by name, and the name is the number in plain decimal: an entry with room
        // 7 looks for the room "7".
        KQSimRoom* room = scene->FindRoomByName(KQString(number));
        if (room) room->SetMissionRoom(true);
        else KQChannelLine(0, "VokSimulationMgr::SetRoomFlagsFromMission - no room ", number, " in the map");
    }
}

std::uint16_t VokSimulationMgr::MapObjectClassOf(const KQNode& node) {
    static constexpr struct {
        const char* name;
        std::uint16_t classID;
    } kClasses[] = {{"SimGlass", kClass_SimGlass}, {"SimTarget", kClass_SimTarget}, {"SimSpotlight", kClass_SimSpotlight}};
    const KQString key("class=");
    KQString line;
    if (!KQParseBuffer::FindLine(key, node.GetFileName(), line)) return kClass_SimDynamic;
    // Reads the value that starts right after the key: in "class=SimGlass" the key is 6 characters
    // long, so the name is "SimGlass" and the class is 47. The comparison is for the whole name,
    // and one that is not in the table falls back to 41.
    const KQString name = KQParseBuffer::GetString(static_cast<std::int32_t>(key.Length()), line);
    for (const auto& entry : kClasses)
        if (name == entry.name) return entry.classID;
    return kClass_SimDynamic;
}

void VokSimulationMgr::MapActorCallback(Actor* actor, std::int32_t kind) {
    VokSimulationMgr* sim = VokSimulationMgr::Get();
    // The loader takes a plain static function, so the manager is fetched here and not passed in.
    // Scenery leaves quietly because it is not meant to become a game object; other kinds that
    // fail are logged.
    if (!sim || !actor || kind == kMapKind_Scenery) return;
    if (!sim->CreateMapObject(actor, actor->GetNode(), kind, true, nullptr))
        KQChannelLine(0, "VokSimulationMgr: the map object ", actor->GetName().CStr(), " of kind ", kind,
                      " did not become a game object");
}

bool VokSimulationMgr::CreateMapObject(IActor* actor, KQNode* node, std::int32_t kind, bool flag, void* extra) {
    std::uint16_t classID = 0;
    // Kind 1 needs its node, as the class is read from the node's text; without one it falls
    // through to the refusal. Kinds 2 and 3 have fixed classes and can do without a node, and any
    // other kind is refused.
    if (kind == kMapKind_Dynamic && node) classID = MapObjectClassOf(*node);
    else if (kind == 2) classID = kClass_SimDestructible;
    else if (kind == 3) classID = kClass_SimRigidBody;
    else return false;
    if (node) node->SetNodeFlag(1);
    VokObjectMgr* objects = VokObjectMgr::Get();
    // Without an object manager the id is set one past the limit, so the next line refuses it.
    // That same test is what makes the use of objects at the end of the method valid.
    const std::uint32_t id = objects ? objects->GetNextGameObjectID() : VokObjectMgr::kMaxGameObjectID + 1;
    if (id > VokObjectMgr::kMaxGameObjectID) return false;
    // The payload carries raw pointers, which mean something only inside this process, so this
    // message must not take the route to all systems that the environment messages use.
    SendCreateGameObject(classID, id, 0, kMsgID_InitSimMapObject, [&](KQGameMessage* init) {
        init->AddPayload(static_cast<void*>(actor));
        init->AddPayload(static_cast<void*>(node));
        init->AddPayload(extra);
        init->AddPayload(flag);
    }, KQMessageRoute::SendScope0(kSystemChannel_Sim));
    // Success is judged by looking the new id up, which relies on the create message having been
    // handled by the time the send returns.
    return objects->GetGameObject(id) != nullptr;
}

// 730 from a map object's destruction: it carries a room pointer and so never leaves the
// console that made it. The master throws each piece as a projectile every system sees;
// the others leave it to the master's own 730.
void VokSimulationMgr::HandleSpawnDebrisProjectile(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleSpawnDebrisProjectile";
    if (!msg) return;
    // The fourth payload, the room pointer, is checked for its type but not read here: the
    // projectile is made from the name, position and velocity alone.
    if (!KQHasPayloads(msg, {kClassID_KQStr, kClassID_KQFloat3, kClassID_KQFloat3, kClassID_KQVoidPtr}, kWho)) return;
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    if (!systems || !systems->IsMaster(kSystemChannel_Sim)) return;
    const KQVector3 position = msg->GetPayloadFloat3(1);
    const KQVector3 velocity = msg->GetPayloadFloat3(2);
    // One bad position or velocity would be passed on to every system with the projectile, so the
    // piece is dropped here without a line.
    if (!position.IsValid() || !velocity.IsValid()) return;
    KQString name(msg->GetPayloadString(0));
    name.ToLower();
    IVokDataMgr* data = IVokDataMgr::Get();
    // 0xFFFF stands for no index when there is no data manager. The test below checks data first,
    // so the projectile lookup is not reached in that case, and a name without a projectile ends
    // in the same log line.
    const std::uint16_t index = data ? data->GetProjectileIndex(name) : 0xFFFF;
    if (!data || !data->GetProjectile(index)) {
        KQChannelLine(0, kWho, " - no projectile \"", name.CStr(), "\" for the debris");
        return;
    }
    CreateProjectile(index, position, velocity, kInvalidGameObjectID, kDebrisRange, 0);
}
