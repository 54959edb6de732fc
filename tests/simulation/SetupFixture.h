// The world of the placement, respawn and force-creation tests: the simulation manager on
// the real bus and registry, with a floor world set by the test, a data manager and a script
// manager of the tests' own, an AI that records what it is asked, soldiers and vehicles that
// keep their respawn state, and a tap that records the messages this console receives.
#pragma once

#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"

#include "data/equipment/SpecialEffectsFile.h"
#include "data/equipment/VehicleFile.h"
#include "data/equipment/WeaponSetFile.h"
#include "data/map/EnvironmentFile.h"
#include "data/map/TOEFile.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"
#include "sim/IVokScriptMgr.h"
#include "sim/objects/ISimHumanRespawn.h"
#include "sim/objects/ISimVehicleRespawn.h"
#include "simulation/SimulationMgrFixture.h"
#include "simulation/forces/ISimForceAI.h"
#include "simulation/placement/ISimPlacementWorld.h"
#include "state/IVokDataMgr.h"

namespace simulation_test {

// The engine sections of a setup in their stored form ("<Engine>...</Engine>").
inline void ReadSetup(SetupFileData& setup, const std::string& xml) {
    // A failed ASSERT returns only from this helper, not from the calling test, which goes on with
    // a setup that got no sections unless it checks for fatal failures itself.
    KQXMLFile document;
    std::istringstream in(xml);
    ASSERT_TRUE(document.Parse(in));
    const KQXMLTag* root = document.GetRootTag("Engine");
    ASSERT_NE(root, nullptr);
    // Only the direct children of the root are passed on, in document order. The setup isn't
    // cleared first, so a second call reads on top of the first.
    for (const KQXMLTag* tag = root->GetFirstChild(); tag; tag = tag->GetNext()) setup.ReadEngineSection(*tag);
}

// A floor at a height the test sets wherever it reaches; points inside a refused box are
// not placed. Every call is counted.
class FloorWorld : public ISimPlacementWorld {
public:
    bool FixupLocation(KQVector3& point, bool castToGround) override {
        // The flag is noted before the refusal test, so the size of mFlags is the number of
        // FixupLocation calls, refused ones included. The other queries leave no trace here.
        mFlags.push_back(castToGround);
        if (Refused(point)) return false;
        // Only z changes: with the default floor of 2.0 a point at (5, 7, 30) ends at (5, 7,
        // 2.05). A refused point keeps its old height.
        point.z = mFloor + 0.05f;
        return true;
    }
    bool FindHeight(const KQVector3& point, float& height) const override {
        // On refusal the caller's height is left untouched, so it must look at the result before
        // using it.
        if (Refused(point)) return false;
        height = mFloor;
        return true;
    }
    bool PlaceOnGround(KQVector3& point, float heightOffset) const override {
        // Refusal isn't consulted here, so this succeeds even with mRefuseAll set. An offset of
        // 0.5 over the default floor gives z = 2.5.
        point.z = mFloor + heightOffset;
        return true;
    }
    std::uint32_t GetNumNavPolygons() const override { return static_cast<std::uint32_t>(mPolygons.size()); }
    // The index isn't checked and must be below GetNumNavPolygons(), which is 0 until a test fills
    // mPolygons.
    KQVector3 GetNavPolygonCenter(std::uint32_t polygon) const override { return mPolygons[polygon]; }

    bool Refused(const KQVector3& p) const {
        // The box is tested in x and y with its edges included; z plays no part, so it refuses a
        // column of any height.
        return mRefuseAll ||
               (p.x >= mRefusedMin.x && p.x <= mRefusedMax.x && p.y >= mRefusedMin.y && p.y <= mRefusedMax.y);
    }
    float mFloor = 2.0f;
    bool mRefuseAll = false;
    // The minimum starts above the maximum, which makes the box empty: a point at x = 0 already
    // fails x >= 1e9. A test must set both corners to refuse an area.
    KQVector3 mRefusedMin{1e9f, 1e9f, 0.0f};
    KQVector3 mRefusedMax{-1e9f, -1e9f, 0.0f};
    std::vector<KQVector3> mPolygons;
    mutable std::vector<bool> mFlags;
};

// A soldier with its respawn state.
class RespawnSoldier : public TestController, public ISimHumanRespawn {
public:
    // The constructor sets the class id itself, so the factory that SetupTest registers under 26
    // doesn't have to. The two numbers must stay equal.
    RespawnSoldier() {
        mClassID = 26;
        mHuman = true;
    }
    void Initialize(KQObject* init) override {
        TestController::Initialize(init);
        ++mInitializations;
    }
    // Derived from the inherited mAI flag: a soldier counts as the local player's as soon as that
    // flag is off.
    bool IsLocalPlayerControlled() const override { return !mAI; }
    Unit GetUnit() const override { return mUnit; }
    bool IsPlatoonLeader() const override { return mLeader; }
    std::int32_t GetRespawnZoneID() const override { return mZone; }
    void SetRespawnZoneID(std::int32_t zone) override { mZone = zone; }
    bool IsRespawning() const override { return mRespawning; }
    void SetRespawning(bool on) override {
        mRespawning = on;
        // Counts the calls that switch respawning on, not the changes of state: true, true, false
        // leaves mRespawnings at 2 and mRespawning false.
        if (on) ++mRespawnings;
    }
    void SetRespawnCountdown(std::uint8_t minimum, std::uint8_t maximum) override {
        // The range is only stored, minimum first, for the test to read back. Nothing here counts
        // down or checks the order of the two.
        mCountdown[0] = minimum;
        mCountdown[1] = maximum;
    }
    std::uint8_t GetProtectionTimer() const override { return mTimer; }
    void SetProtectionTimer(std::uint8_t timer) override { mTimer = timer; }
    // No method of this class raises mCount or moves mStamp; they hold what the test writes into
    // them.
    std::uint32_t GetRespawnCount() const override { return mCount; }
    float GetStateTimeStamp() const override { return mStamp; }
    void SelectInventorySlot(std::int32_t slot) override { mSlot = slot; }
    void Kill() override { mDead = true; }
    bool IsCollisionFlagSet() const override { return mCollision; }

    Unit mUnit;
    bool mLeader = false;
    std::int32_t mZone = kNoRespawnZone;
    bool mRespawning = false;
    int mRespawnings = 0;
    std::uint8_t mCountdown[2] = {0, 0};
    std::uint8_t mTimer = 0;
    std::uint32_t mCount = 0;
    float mStamp = 0.0f;
    // Stays -1 until a slot is selected, which keeps "never asked" apart from a selection of slot
    // 0.
    std::int32_t mSlot = -1;
    int mInitializations = 0;
    bool mCollision = true;
};

// A vehicle whose awareness number and company place are constants, so two of them can be told
// apart by their ids or mFile but not by those answers. Its class id comes from the factory in
// SetupTest::SetUp, not from a constructor.
class TestVehicle : public TestController, public ISimVehicleRespawn {
public:
    bool IsSimVehicle() const override { return true; }
    void Initialize(KQObject* init) override {
        TestController::Initialize(init);
        ++mInitializations;
    }
    const KQString& GetVehicleFileName() const override { return mFile; }
    std::int32_t GetAwarenessNumber() const override { return 7; }
    std::uint32_t GetCompanyIndex() const override { return 1; }
    std::uint32_t GetIndexInCompany() const override { return 2; }
    KQString mFile{"jeep"};
    int mInitializations = 0;
};

// A placed charge of a soldier.
class TestExplosive : public TestController {
public:
    bool IsSimExplosive() const override { return true; }
    bool IsPlacedExplosive() const override { return mPlaced; }
    std::uint32_t GetPlacerID() const override { return mPlacer; }
    bool mPlaced = true;
    // A test sets this to the id of the placing soldier; until then the charge reports placer 0.
    std::uint32_t mPlacer = 0;
};

// Records every message of the listed ids that reaches this console, in order.
class MessageTap {
public:
    // The bus is given the address of this tap, so the tap must stay where it is until Stop() has
    // run. The destructor releases the messages but doesn't unregister. Further calls add to the
    // ids already heard.
    void Listen(std::initializer_list<std::uint16_t> ids) {
        for (std::uint16_t id : ids) KQGameMessageHandler<MessageTap>::Register(this, id, &MessageTap::OnMessage, -10);
        mIDs.insert(mIDs.end(), ids.begin(), ids.end());
    }
    void Stop() {
        // Needs the message manager to be still there. The recorded messages are kept, so a test
        // can stop listening and then inspect them; clearing the ids makes a second Stop() do
        // nothing.
        for (std::uint16_t id : mIDs) IKQGameMessageMgr::Get()->UnregisterProcessor(id, this);
        mIDs.clear();
    }
    ~MessageTap() { Release(); }
    void OnMessage(KQGameMessage* msg) {
        // The tap takes its own reference so that the message outlives its delivery; Release()
        // gives back exactly one for each recorded entry.
        msg->AddRef();
        mMessages.push_back(msg);
    }
    std::vector<std::uint16_t> IDs() const {
        std::vector<std::uint16_t> ids;
        for (const KQGameMessage* msg : mMessages) ids.push_back(msg->GetMessageID());
        return ids;
    }
    // The pointers are borrowed from the tap, with no reference added: they may dangle once
    // Release() has run.
    std::vector<KQGameMessage*> Of(std::uint16_t id) const {
        std::vector<KQGameMessage*> found;
        for (KQGameMessage* msg : mMessages)
            if (msg->GetMessageID() == id) found.push_back(msg);
        return found;
    }
    void Release() {
        for (KQGameMessage* msg : mMessages) msg->Release();
        // Emptying the list keeps the references from being dropped twice, since TearDown calls
        // Release() and the destructor calls it again.
        mMessages.clear();
    }

private:
    std::vector<std::uint16_t> mIDs;
    std::vector<KQGameMessage*> mMessages;
};

// The zones a test hands out.
class ZoneScripts : public IVokScriptMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const SetupFileZoneEntry* GetInsertionZone(std::uint32_t company) const override {
        // A company without an entry gets null. Otherwise the pointer leads into the map itself
        // and holds until that entry is erased.
        const auto it = mInsertion.find(company);
        return it == mInsertion.end() ? nullptr : &it->second;
    }
    // The company is ignored: all of them get the zone of mChosen, or null while no zone is filed
    // under that id.
    const SetupFileZoneEntry* GetRespawnZone(std::uint32_t) const override { return FindZone(mChosen); }
    std::int32_t GetNextRespawnZoneID(std::uint32_t, std::int32_t after, bool next) const override {
        // Looks only at the id directly beside the given one and neither skips gaps nor wraps
        // round. With zones 1, 2 and 4, going back from 2 gives 1, but going on from 2 tries 3 and
        // gives kInvalidScriptZone.
        return mRespawn.count(after + (next ? 1 : -1)) ? after + (next ? 1 : -1) : kInvalidScriptZone;
    }
    const SetupFileZoneEntry* FindZone(std::int32_t id) const override {
        const auto it = mRespawn.find(id);
        return it == mRespawn.end() ? nullptr : &it->second;
    }
    std::map<std::uint32_t, SetupFileZoneEntry> mInsertion;
    std::map<std::int32_t, SetupFileZoneEntry> mRespawn;
    std::int32_t mChosen = kInvalidScriptZone;
};

// What the AI was asked, one line a call; creation fails for the names in mRefuse.
class RecordingAI : public ISimForceAI {
public:
    bool CreateCompanyAI(std::uint32_t c, const char* name) override { return Note("company", c, 0, 0, name); }
    bool CreatePlatoonAI(std::uint32_t c, std::uint32_t p, const char* name) override {
        return Note("platoon", c, p, 0, name);
    }
    void AddStation(std::uint32_t, std::uint32_t, std::int32_t id, const KQVector3&, const KQVector3& facing, float arc,
                    std::int32_t, std::uint8_t) override {
        // Only the id, facing and arc are kept. Stations go to their own list, so their order
        // relative to mCalls can't be read back.
        mStations.push_back({id, facing, arc});
    }
    bool CreateFireTeamAI(std::uint32_t c, std::uint32_t p, std::uint32_t t, const char* name, bool script) override {
        // Noted before the creation can be refused, so entry n belongs to the nth "team" line in
        // mCalls, failed ones included.
        mScriptControlled.push_back(script);
        return Note("team", c, p, t, name);
    }
    void AssignFireTeamPlan(std::uint32_t, std::uint32_t, std::uint32_t, const SetupFileData&, std::int32_t plan) override {
        mCalls.push_back("team plan " + std::to_string(plan));
    }
    bool CreateHumanAI(std::uint32_t c, std::uint32_t p, std::uint32_t t, std::uint32_t m, const char* name,
                       std::uint32_t id) override {
        // Member and id follow the name, as in "human 1.2.0 Bravo member 3 id 45". They aren't
        // part of the name that mRefuse is compared with.
        return Note("human", c, p, t, name, " member " + std::to_string(m) + " id " + std::to_string(id));
    }
    bool CreateVehicleAI(VehicleKind kind, std::uint32_t c, std::uint32_t v, const char* name, std::uint32_t) override {
        // Indexed by the enum's value, so the order must match VehicleKind, and a new kind needs
        // its word here or the read runs past the array.
        const char* kinds[] = {"ground", "helicopter", "jet"};
        return Note(kinds[static_cast<int>(kind)], c, v, 0, name);
    }
    void AssignVehiclePlan(std::uint32_t, const SetupFileData&, std::int32_t plan) override {
        mCalls.push_back("vehicle plan " + std::to_string(plan));
    }
    bool ResetHumanAI(std::uint32_t id) override {
        mCalls.push_back("reset " + std::to_string(id));
        // The request is recorded first, so a test with mNoAI set still sees the call that failed.
        return !mNoAI;
    }
    bool RestartVehicleAI(std::uint32_t id) override {
        mCalls.push_back("restart " + std::to_string(id));
        return !mNoAI;
    }

    struct Station {
        std::int32_t mID;
        KQVector3 mFacing;
        float mArc;
    };
    std::vector<std::string> mCalls;
    std::vector<bool> mScriptControlled;
    std::vector<Station> mStations;
    std::vector<std::string> mRefuse;
    bool mNoAI = false;

private:
    bool Note(const char* what, std::uint32_t a, std::uint32_t b, std::uint32_t c, const char* name,
              const std::string& more = "") {
        // The line is written before the refusal check, so mCalls shows attempts, not successes.
        // Levels that don't apply are 0: company 1 named Alpha reads "company 1.0.0 Alpha".
        mCalls.push_back(std::string(what) + " " + std::to_string(a) + "." + std::to_string(b) + "." +
                         std::to_string(c) + " " + name + more);
        // A refusal needs the whole name, case included, and applies to whatever kind of AI is
        // asked for under it.
        for (const std::string& refused : mRefuse)
            if (refused == name) return false;
        return true;
    }
};

// A data-manager table over one of the maps a test fills: the entries in name order,
// found by their full names.
template <typename T>
class MapTable final : public IVokDataTable {
public:
    // Keeps a reference, not a copy: the map must outlive the table, and entries added later show
    // up at once. They can also shift indices: "b" moves from 0 to 1 when "a" is added, so fill
    // the map before storing an index.
    explicit MapTable(std::map<std::string, T>& map) : mMap(map) {}
    std::uint16_t Count() const override { return static_cast<std::uint16_t>(mMap.size()); }
    void* Entry(std::uint16_t index) const override {
        if (index >= mMap.size()) return nullptr;
        // Walks the map to the given position and hands out the stored value untyped; the caller
        // must cast it to the T of this very table.
        return &std::next(mMap.begin(), index)->second;
    }
    std::uint16_t Find(const KQString& name) const override {
        const auto it = mMap.find(name.CStr());
        // The distance from the start is the same position that Entry() takes, so a found index
        // leads back to its entry as long as the map doesn't change.
        return it == mMap.end() ? kNullDataIndex : static_cast<std::uint16_t>(std::distance(mMap.begin(), it));
    }

private:
    std::map<std::string, T>& mMap;
};

// A data manager with one mission whose setup the test fills, and the weapon sets, kit
// restrictions, vehicles and items the test names.
class MissionData : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    MissionFile* GetMission() override { return &mMission; }
    TOEFile* GetTOEFile() override { return &mTOE; }
    EnvironmentFile* GetEnvironmentFile() override { return &mEnvironment; }
    // With mLoadFiles the environment file is read from the drives.
    void LoadEnvironmentFile(const KQString& path) override {
        // The path is recorded whether or not the file is read; without mLoadFiles, mEnvironment
        // stays as the test left it.
        mLoadedEnvironments.push_back(path.CStr());
        if (mLoadFiles) mEnvironment.Load(path);
    }
    SpecialEffectsFile* GetSpecialEffectsFile() override { return &mEffects; }
    void LoadSpecialEffectsFile(const KQString& path) override { mLoadedEffects.push_back(path.CStr()); }
    SpecialEffectsFile mEffects;
    std::vector<std::string> mLoadedEffects;
    SetupFileData& Setup() { return mMission.GetSetupFileData(); }
    // Weapon sets by their full path, as named.
    std::uint16_t GetWeaponSetIndex(const KQString& path) override { return mWeaponSetTable.Find(path); }
    const IVokDataTable* GetTable(VokTable table) const override {
        switch (table) {
            case VokTable::WeaponSets: return &mWeaponSetTable;
            case VokTable::KitRestrictions: return &mKitRestrictionTable;
            case VokTable::Vehicles: return &mVehicleTable;
            default: return nullptr;
        }
    }
    std::uint16_t GetInventoryObjectIndex(const KQString& name, std::uint16_t* classID) override {
        const auto it = mItems.find(name.CStr());
        // The class id is optional. A known item reports 34 and an unknown one 0, together with
        // kNullDataIndex. The index is the number the test stored in mItems, not a position in the
        // map as in the tables.
        if (classID) *classID = it == mItems.end() ? 0 : 34;
        return it == mItems.end() ? kNullDataIndex : it->second;
    }

    MissionFile mMission;
    TOEFile mTOE;
    EnvironmentFile mEnvironment;
    std::vector<std::string> mLoadedEnvironments;
    bool mLoadFiles = false;
    std::map<std::string, WeaponSetFile> mWeaponSets;
    std::map<std::string, WeaponSetFile> mKitRestrictions;
    std::map<std::string, VehicleFile> mVehicles;
    std::map<std::string, std::uint16_t> mItems;

private:
    MapTable<WeaponSetFile> mWeaponSetTable{mWeaponSets};
    MapTable<WeaponSetFile> mKitRestrictionTable{mKitRestrictions};
    MapTable<VehicleFile> mVehicleTable{mVehicles};
};

// Puts the test's own world, scripts, data and AI in place of the global ones for one test. They
// are members of the fixture, so TearDown must take them out again before the fixture is
// destroyed; a derived fixture that overrides either method has to call this one.
class SetupTest : public SimulationMgrTest {
protected:
    void SetUp() override {
        SimulationMgrTest::SetUp();
        IKQClassUtils* classes = IKQClassUtils::Get();
        classes->RegisterClass(26, []() -> KQStreamable* { return new RespawnSoldier(); });
        classes->RegisterClass(40, []() -> KQStreamable* {
            auto* made = new TestVehicle();
            // TestVehicle has no constructor to set its id, so the factory does; one made directly
            // with new lacks it. The same goes for the explosive below.
            made->mClassID = 40;
            return made;
        });
        classes->RegisterClass(54, []() -> KQStreamable* {
            auto* made = new TestExplosive();
            made->mClassID = 54;
            return made;
        });
        sim_->SetPlacementWorld(&world_);
        // Set() hands back the manager it replaces, which is kept so that TearDown can restore it.
        previousScripts_ = IVokScriptMgr::Set(&scripts_);
        previousData_ = IVokDataMgr::Set(&data_);
        previousAI_ = ISimForceAI::Set(&ai_);
    }
    void TearDown() override {
        // Listening ends before the references are dropped, so no late message can be recorded
        // after the release. Both happen while the base fixture's world is still up.
        tap_.Stop();
        tap_.Release();
        ISimForceAI::Set(previousAI_);
        IVokDataMgr::Set(previousData_);
        IVokScriptMgr::Set(previousScripts_);
        // The simulation manager was given a pointer to world_, so it is detached before the base
        // teardown, which comes last.
        sim_->SetPlacementWorld(nullptr);
        SimulationMgrTest::TearDown();
    }
    // The line was written on the main channel or the artists' channel.
    bool Logged(const std::string& text) const {
        // Matches any part of the captured text, so a short string may also be found inside an
        // unrelated line.
        return log_.Text().find(text) != std::string::npos || artists_.Text().find(text) != std::string::npos;
    }
    RespawnSoldier* Soldier(std::uint32_t id, const char* name = "") {
        // Gives null if the object made isn't a RespawnSoldier, so it depends on the factory
        // registered in SetUp.
        return dynamic_cast<RespawnSoldier*>(Make(id, kClass_Soldier, name));
    }

    FloorWorld world_;
    ZoneScripts scripts_;
    MissionData data_;
    RecordingAI ai_;
    MessageTap tap_;
    tavrin::test::ChannelCapture artists_{2};

private:
    IVokScriptMgr* previousScripts_ = nullptr;
    IVokDataMgr* previousData_ = nullptr;
    ISimForceAI* previousAI_ = nullptr;
};

}  // namespace simulation_test
