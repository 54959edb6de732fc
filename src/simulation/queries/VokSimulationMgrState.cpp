// The simulation's part of a saved game (the game objects, the awareness, the avatar-switch
// flag, the queued general explosions, the demolition and laze points), read whole into a
// scratch copy (the objects into scratch objects) before any of it replaces the live state;
// and what the manager does when the game enters or leaves the Action phase.
#include <sstream>
#include <string>

#include "core/debug/KQDebugger.h"
#include "core/files/KQFileException.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "hud/IVokDisplayMgr.h"
#include "data/mission/MissionFile.h"
#include "sim/VokObjectMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/barrage/BarrageManager.h"
#include "simulation/camera/SimCamera.h"
#include "simulation/druvo/DruvoAccess.h"
#include "simulation/queries/ISimSupplyPoints.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

constexpr const char* kReader = "VokSimulationMgr::ReadState";
constexpr std::uint16_t kNoRoom = 0xFFFF;
// The bytes of one queued explosion (index, position, room id) and of one point.
constexpr std::uint32_t kExplosionBytes = 4 + 12 + 2;
constexpr std::uint32_t kPointBytes = 12;
// The most entries a saved game may list.
constexpr std::uint32_t kMaxSavedExplosions = 4096;
constexpr std::uint32_t kMaxSavedPoints = 4096;
constexpr std::uint32_t kMaxSectionBytes = 64u << 20;

// A part another manager streams: its byte count (u32), then its bytes.
void PutSection(std::ostream& out, const std::string& bytes) {
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(bytes.size()));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TakeSection(VokStreamReader& r, const char* what) {
    const std::uint32_t size = r.Count<std::uint32_t>(1, kMaxSectionBytes, what);
    std::string bytes(size, '\0');
    if (size > 0) r.Bytes(bytes.data(), size);
    return r.Ok() ? bytes : std::string();
}

void PutPoints(std::ostream& out, const KQArray<KQVector3>& points) {
    VokPut<std::uint32_t>(out, points.Size());
    for (const KQVector3& point : points) VokPutVector(out, point);
}

void TakePoints(VokStreamReader& r, KQArray<KQVector3>& points, const char* what) {
    const std::uint32_t count = r.Count<std::uint32_t>(kPointBytes, kMaxSavedPoints, what);
    points.RemoveAll();
    for (std::uint32_t i = 0; i < count && r.Ok(); ++i) points.Add(r.Vector());
}

// An unsigned 32-bit payload of either 32-bit unsigned class.
bool GetU32(const KQGameMessage* msg, std::uint32_t index, std::uint32_t& value) {
    if (const KQObject* load = msg->GetPayloadChecked(index, kClassID_KQULong)) {
        value = load->GetULong();
        return true;
    }
    if (const KQObject* load = msg->GetPayloadChecked(index, kClassID_KQUInt)) {
        value = load->GetUInt();
        return true;
    }
    return false;
}

using Handler = KQGameMessageHandler<VokSimulationMgr>;
struct StateMessage {
    std::uint16_t mID;
    Handler::Method mMethod;
    KQSenderRights mRights = {};  // who besides this console may send it
};
const StateMessage kStateMessages[] = {
    {kMsgID_GameStateChanged, &VokSimulationMgr::OnGameStateChanged},
    {kMsgID_SetSpottingDistance, &VokSimulationMgr::HandleSetSpottingDistance, KQSenderRights::Host()},
};

KQSimRoom* RoomByID(std::uint16_t id) {
    const SimScene* scene = SimScene::Get();
    if (!scene || id == kNoRoom) return nullptr;
    for (int i = 0; i < scene->GetRoomCount(); ++i)
        if (KQSimRoom* room = scene->GetRoom(i); room && room->GetID() == id) return room;
    return nullptr;
}

}  // namespace

void VokSimulationMgr::RegisterStateHandlers(VokSimulationMgr* self) {
    for (const StateMessage& each : kStateMessages) Handler::Register(self, each.mID, each.mMethod, each.mRights, 0);
}

void VokSimulationMgr::UnregisterStateHandlers(VokSimulationMgr* self) {
    IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    if (!bus) return;
    for (const StateMessage& each : kStateMessages) bus->UnregisterProcessor(each.mID, self);
}

namespace {

// The loaded mission's setup, which the saved barrages name their entries in.
const SetupFileData* CurrentMissionSetup() {
    IVokDataMgr* data = IVokDataMgr::Get();
    const MissionFile* mission = data ? data->GetMission() : nullptr;
    return mission && mission->IsLoaded() ? &mission->GetSetupFileData() : nullptr;
}

}  // namespace

// The scratch copy of a saved game's part, kept between ReadSaved and ApplySaved.
struct VokSimulationMgr::SavedState {
    std::string mObjects;
    std::uint16_t mAwareControllerCount = 0;
    std::string mAwareness;
    bool mAvatarMessages = true;
    struct Explosion {
        std::int32_t mIndex = 0;
        KQVector3 mPosition{0.0f, 0.0f, 0.0f};
        std::uint16_t mRoomID = kNoRoom;
    };
    KQArray<Explosion> mExplosions{4};
    KQArray<KQVector3> mDemoPoints{8};
    std::string mBarrages;
    KQArray<KQVector3> mLazePoints{8};
    std::string mSupplyPoints;
};

void VokSimulationMgr::WriteState(std::ostream& out) const {
    std::ostringstream objects;
    if (mGameObjectMgr) mGameObjectMgr->Write(objects);
    PutSection(out, objects.str());
    VokPut<std::uint16_t>(out, mAwareControllerCount);
    // Always there, with or without aware objects, so that the parts after it stay in place.
    std::ostringstream awareness;
    if (mAwarenessMgr) mAwarenessMgr->Write(awareness);
    PutSection(out, awareness.str());
    VokPut<std::uint8_t>(out, mAvatarMessages ? 1 : 0);
    VokPut<std::uint32_t>(out, mGeneralExplosions.Size());
    for (const GeneralExplosion& entry : mGeneralExplosions) {
        VokPut<std::int32_t>(out, entry.mIndex);
        VokPutVector(out, entry.mPosition);
        VokPut<std::uint16_t>(out, entry.mRoom ? entry.mRoom->GetID() : kNoRoom);
    }
    PutPoints(out, mDemoPoints);
    std::ostringstream barrages;
    if (mBarrageManager && mBarrageManager->IsMaster()) mBarrageManager->Write(barrages);
    PutSection(out, barrages.str());
    PutPoints(out, mLazePoints);
    std::ostringstream supplyPoints;
    if (const ISimSupplyPoints* points = ISimSupplyPoints::Get()) points->Write(supplyPoints);
    PutSection(out, supplyPoints.str());
}

bool VokSimulationMgr::ReadState(std::istream& in, SavedState& saved) const {
    if (IVokDisplayMgr* display = IVokDisplayMgr::Get()) display->UpdateProgressSync();
    VokStreamReader r(in, kReader);
    saved.mObjects = TakeSection(r, "game object part size");
    saved.mAwareControllerCount = r.Get<std::uint16_t>();
    saved.mAwareness = TakeSection(r, "awareness part size");
    saved.mAvatarMessages = r.Get<std::uint8_t>() != 0;
    const std::uint32_t explosions = r.Count<std::uint32_t>(kExplosionBytes, kMaxSavedExplosions, "explosion count");
    saved.mExplosions.RemoveAll();
    for (std::uint32_t i = 0; i < explosions && r.Ok(); ++i) {
        SavedState::Explosion entry;
        entry.mIndex = r.Get<std::int32_t>();
        entry.mPosition = r.Vector();
        entry.mRoomID = r.Get<std::uint16_t>();
        saved.mExplosions.Add(entry);
    }
    TakePoints(r, saved.mDemoPoints, "demolition point count");
    saved.mBarrages = TakeSection(r, "barrage part size");
    TakePoints(r, saved.mLazePoints, "laze point count");
    saved.mSupplyPoints = TakeSection(r, "supply point part size");
    if (!r.Ok()) return false;
    // The objects must read whole before the live game is reset for them: each is read
    // into a scratch object of its class and let go.
    if (mGameObjectMgr && !saved.mObjects.empty()) {
        std::istringstream objects(saved.mObjects);
        if (!mGameObjectMgr->CheckStream(objects)) {
            KQChannelLine(0, kReader, " - the game object part could not be read");
            return false;
        }
    }
    // The barrage part must read against the mission's barrage list.
    if (!saved.mBarrages.empty() && mBarrageManager && mBarrageManager->IsMaster()) {
        std::istringstream barrages(saved.mBarrages);
        if (!mBarrageManager->Read(barrages, CurrentMissionSetup(), false)) {
            KQChannelLine(0, kReader, " - the barrage part could not be read");
            return false;
        }
    }
    // The awareness part must read as the awareness manager's form.
    if (!saved.mAwareness.empty()) {
        AwarenessMgr check;
        std::istringstream awareness(saved.mAwareness);
        if (!check.Read(awareness)) {
            KQChannelLine(0, kReader, " - the awareness part could not be read");
            return false;
        }
    }
    return true;
}

bool VokSimulationMgr::ReadSaved(std::istream& in) {
    DropSaved();
    auto* saved = new SavedState();
    if (!ReadState(in, *saved)) {
        delete saved;
        return false;
    }
    mSaved = saved;
    return true;
}

void VokSimulationMgr::DropSaved() {
    delete mSaved;
    mSaved = nullptr;
}

void VokSimulationMgr::ApplySaved() {
    if (!mSaved) return;
    SavedState& saved = *mSaved;
    if (mGameObjectMgr && !saved.mObjects.empty()) {
        std::istringstream objects(saved.mObjects);
        try {
            mGameObjectMgr->Read(objects);
        } catch (const KQFileException&) {
            KQChannelLine(0, kReader, " - the game objects could not be restored whole");
        }
    }
    mAwareControllerCount = saved.mAwareControllerCount;
    if (mAwarenessMgr) {
        mAwarenessMgr->Reset();
        // Started as a mission's is, then given the saved passes' times over the start's.
        mAwarenessMgr->Start();
        std::istringstream awareness(saved.mAwareness);
        if (!saved.mAwareness.empty()) mAwarenessMgr->Read(awareness);
    }
    mAvatarMessages = saved.mAvatarMessages;
    // Restored explosions go off at the first frame step after the load.
    const KQClockMgr* clock = KQClockMgr::Get();
    const float now = clock ? clock->GetCurrentTime() : 0.0f;
    mGeneralExplosions.RemoveAll();
    for (const SavedState::Explosion& entry : saved.mExplosions) {
        GeneralExplosion restored;
        restored.mDueTime = now;
        restored.mIndex = entry.mIndex;
        restored.mPosition = entry.mPosition;
        restored.mRoom = RoomByID(entry.mRoomID);
        mGeneralExplosions.Add(restored);
    }
    mDemoPoints = saved.mDemoPoints;
    mLazePoints = saved.mLazePoints;
    // The saved barrages replace the mission's on the master; a part that does not read
    // leaves the mission's as they are.
    if (mBarrageManager && mBarrageManager->IsMaster() && !saved.mBarrages.empty()) {
        std::istringstream barrages(saved.mBarrages);
        if (!mBarrageManager->Read(barrages, CurrentMissionSetup()))
            KQChannelLine(0, kReader, " - the barrage part could not be read");
    }
    // The master makes the saved supply points again on every system, in place of the mission's.
    ISimSupplyPoints* points = ISimSupplyPoints::Get();
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    if (points && !saved.mSupplyPoints.empty() && systems && systems->IsMaster(kSystemChannel_Sim)) {
        points->Clear();
        std::istringstream supplyPoints(saved.mSupplyPoints);
        if (!points->CreateFromSetupData(supplyPoints))
            KQChannelLine(0, kReader, " - the supply point part could not be read");
    }
    DropSaved();
}

void VokSimulationMgr::Write(std::ostream& out) const { WriteState(out); }

void VokSimulationMgr::Read(std::istream& in) {
    if (ReadSaved(in)) ApplySaved();
}

// --- The Action phase

void VokSimulationMgr::OnGameStateChanged(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::OnGameStateChanged";
    if (!msg) return;
    std::uint32_t newState = 0;
    std::uint32_t oldState = 0;
    if (!GetU32(msg, 0, newState) || !GetU32(msg, 1, oldState)) {
        KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQULong}, kWho);
        return;
    }
    const std::uint8_t newPhase = IVokStateMgr::GetStatePhase(newState);
    const std::uint8_t oldPhase = IVokStateMgr::GetStatePhase(oldState);
    if (oldPhase == kGameStatePhase_Action && newPhase == kGameStatePhase_PreAction) return;
    if (oldPhase == kGameStatePhase_Action && newPhase != kGameStatePhase_Action) {
        DruvoAccess::Get().SendMissionReset();
        KQSendMessage(kMsgID_CinemaCameraReturn, KQMessageRoute::SendLocal(), [](KQGameMessage* out) {
            out->AddPayload(static_cast<unsigned char>(255));
            out->AddPayload(0.0f);
        });
        KQSendMessage(kMsgID_SetLetterBoxMode, KQMessageRoute::SendLocal(), [](KQGameMessage* out) { out->AddPayload(false); });
        ResetCheatModes();
        ReleaseCharacterGlobModels();
        for (SimCamera*& camera : mSimCamera) {
            if (!camera) continue;
            camera->Shutdown();
            delete camera;
            camera = nullptr;
        }
        if (mAwarenessMgr) mAwarenessMgr->Reset();
        if (mBarrageManager) mBarrageManager->ClearBarrages();
        if (ISimSupplyPoints* points = ISimSupplyPoints::Get()) points->Clear();
        ReportMemory();
        return;
    }
    if (newPhase == kGameStatePhase_Action && oldPhase != kGameStatePhase_Action) ReportMemory();
}

void VokSimulationMgr::ReportMemory() {
    if (const SimScene* scene = SimScene::Get()) mSceneMemoryUsage = scene->GetMemoryUsage();
}

void VokSimulationMgr::HandleSetSpottingDistance(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleSetSpottingDistance";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQFloat}, kWho)) return;
    const float metres = msg->GetPayloadFloat(0);
    // The spotting queries hold it strictly between 20 and 200 m.
    if (!(metres > 20.0f && metres < 200.0f)) {
        KQChannelLine(0, kWho, " - distance ", metres, " out of range, ignored");
        return;
    }
    mSpottingDistance = metres;
}
