// The world of the shot and explosion tests: the simulation manager on the real bus and
// registry (this console hosts), a scene whose rays a test scripts, a data manager with the
// guns, projectiles and explosions the test fills, fake items, and a recorder of the
// messages the handlers send.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/equipment/ExplosionData.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/ProjectileFile.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/VokObjectMgr.h"
#include "sim/objects/IInventoryItem.h"
#include "simulation/SimulationFixture.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/explosions/ISimObjectCreation.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "world/awareness/AwarenessMgr.h"

namespace simulation_test {

// A scene whose every ray asks the test's function (or, with mPhysicsRays, the physics world
// the test gave it); it keeps each ray's start, direction and mask.
class ScriptedScene : public SimScene {
public:
    // The ray as it was asked for. The body to ignore and the resolve switch are not kept, so an
    // answer function cannot tell them apart.
    struct Ray {
        KQVector3 mFrom, mDirection;
        float mLength;
        std::uint32_t mMask;
    };
    using Answer = std::function<bool(const Ray&, SimCastRayResult&)>;
    bool CastRay(const KQLine3& line, SimCastRayResult& out, float length, const ISimBodyOwner* ignore,
                 std::uint32_t mask, bool resolve) const override {
        const Ray ray{line.GetOrigin(), line.GetVector(), length, mask};
        // Noted before the ray is answered, so rays that miss and rays passed to the physics world
        // are in the list too, in the order they were cast.
        mRays.push_back(ray);
        if (mPhysicsRays) return SimScene::CastRay(line, out, length, ignore, mask, resolve);
        // With no answer set, the ray hits nothing. The function has to fill in the hit itself
        // when it returns true.
        return mAnswer ? mAnswer(ray, out) : false;
    }
    Answer mAnswer;
    bool mPhysicsRays = false;
    // Mutable because CastRay is const in the scene's interface and still has to add to the list.
    mutable std::vector<Ray> mRays;
    // The room of a point when a test sets it; else the scene's own answer.
    std::function<KQSimRoom*(const KQVector3&)> mRoomAt;
    bool FindRoomAt(const KQVector3& point, KQSimRoom** room, float* height, int* surface, KQVector3* normal,
                    bool extra) const override {
        if (!mRoomAt) return SimScene::FindRoomAt(point, room, height, surface, normal, extra);
        KQSimRoom* found = mRoomAt(point);
        // With the test's function in place only the room is reported: height, surface and normal
        // stay as the caller left them. A null room from the function is written out as well, and
        // the result is then false.
        if (room) *room = found;
        return found != nullptr;
    }
    using SimScene::FindRoomAt;
};

// A firearm or a thrown or placed item as the simulation sees one.
class FakeItem : public KQObject, public IInventoryItem, public IFirearm {
public:
    enum Kind { kFirearm, kThrown, kPlaced };
    FakeItem(Kind kind, std::uint16_t data) : mKind(kind), mData(data) {}
    std::uint16_t GetClassID() const override { return 34; }
    std::uint16_t GetTypeID() const override { return 34; }
    bool IsFirearm() const override { return mKind == kFirearm; }
    bool IsThrownItem() const override { return mKind == kThrown; }
    bool IsHandHeldItem() const override { return mKind == kPlaced; }
    // The class has the firearm interface whatever its kind, so this is what keeps a thrown or
    // placed item from being used as a gun. Code that casts the object to IFirearm directly would
    // get past the check.
    IFirearm* GetFirearm() override { return mKind == kFirearm ? this : nullptr; }
    const IFirearm* GetFirearmConst() const override { return mKind == kFirearm ? this : nullptr; }
    std::uint16_t GetDataIndex() const override { return mData; }
    void SetCount(std::uint32_t count) override { mCount = count; }
    std::uint32_t GetCount() const override { return mCount; }
    KQString GetCountText() const override { return KQString(); }
    KQString GetNameToken() const override { return KQString(); }
    KQString GetItemFileName() const override { return KQString(); }
    KQString GetModelFileName() const override { return mModel; }
    IInventoryItem* GetItem() override { return this; }
    std::uint16_t GetMagazineCount() const override { return 3; }
    std::uint16_t GetCurrentMagazine() const override { return mMagazine; }
    bool SetCurrentMagazine(std::uint32_t magazine, bool replenish) override {
        // The magazines are 0 to 2. Index 3 or more is refused and changes nothing; an accepted
        // change notes whether a refill was asked for but leaves the number of rounds alone.
        if (magazine >= 3) return false;
        mMagazine = static_cast<std::uint16_t>(magazine);
        mRefilled = replenish;
        return true;
    }
    std::uint16_t ChangeMagazine() override { return mMagazine; }
    bool FireRound() override {
        // Firing counts the round without taking it from mRounds, so the weapon does not run empty
        // by itself. A test that wants an empty weapon sets mRounds to 0.
        ++mRoundsSpent;
        return true;
    }
    std::uint16_t RoundsInWeapon() const override { return mRounds; }
    std::uint32_t TotalRounds() const override { return 3; }
    std::uint16_t CountNonEmptyMagazines() const override { return 3; }
    std::uint8_t GetSelectivePosition() const override { return mSelector; }
    bool SetSelectivePosition(std::uint32_t position) override {
        // There are two positions, 0 and 1. Moving the selector does not change mOption; a test
        // sets the fire mode separately.
        if (position >= 2) return false;
        mSelector = static_cast<std::uint8_t>(position);
        return true;
    }
    void CycleSelective() override {}
    std::int16_t GetProjectileIndex() const override { return mProjectile; }
    std::int32_t GetWeaponMotionType() const override { return mMotionType; }
    bool IsSilenced() const override { return mSilenced; }
    bool IsTracerRound() const override { return false; }
    const SelectiveOption* GetSelectiveOption() const override { return mOption; }
    // The handling fields: reload type, fumble chance, the data index of the launcher under
    // the barrel (-1 none), the first zoom level, the other throw and a hand-held type.
    std::int32_t GetReloadMotionType() const override { return mReloadType; }
    float GetFumbleChance() const override { return mFumble; }
    bool HasUnderbarrelWeapon() const override { return mUnderbarrel >= 0; }
    bool IsUnderbarrelWeaponOf(const IFirearm& other) const override {
        const auto* rifle = dynamic_cast<const FakeItem*>(&other);
        // This item is the launcher and other is the rifle. A rifle with mUnderbarrel 4 accepts
        // the item whose data index is 4. The default -1 matches none, since mData is unsigned and
        // widens to 0 or more. A firearm of another class fails the cast and gives false.
        return rifle && rifle->mUnderbarrel == mData;
    }
    float GetZoomFactor(std::uint32_t) const override { return mZoom; }
    bool IsAlternateThrow() const override { return mAlternate; }
    std::int32_t GetItemType() const override { return mItemType; }

    Kind mKind;
    std::uint16_t mData;
    KQString mModel;
    std::uint32_t mCount = 2;
    std::uint16_t mMagazine = 0;
    bool mRefilled = false;
    std::uint8_t mSelector = 0;
    std::int16_t mProjectile = -1;
    std::int32_t mMotionType = 1;
    bool mSilenced = false;
    std::uint16_t mRounds = 1;
    std::uint32_t mRoundsSpent = 0;
    // A single shot at 600 rounds a minute unless a test sets another fire mode (none is the
    // safety).
    static const SelectiveOption* SingleShot() {
        // One option shared by the items that use the default. It is static so that the pointer
        // kept in mOption outlives each of them. 600 rounds a minute is one round every 0.1 s.
        static const SelectiveOption option{600, 1, false, KQString(), KQString(), {}};
        return &option;
    }
    const SelectiveOption* mOption = SingleShot();
    std::int32_t mReloadType = 0;
    float mFumble = 0.0f;
    std::int32_t mUnderbarrel = -1;
    float mZoom = 1.0f;
    bool mAlternate = false;
    std::int32_t mItemType = 0;
};

// One gunshot a target took.
struct TakenShot {
    std::uint32_t mShooter;
    float mRange;
    // The energy as the shot arrived, before the target took its share.
    float mEnergy;
};

// A simulated object of the combat tests: its item in slot 0, what it takes, and whether
// its weapon fires.
class CombatController : public TestController {
public:
    ~CombatController() override {
        // The object owns one reference to its item, handed over through Carry.
        if (mItem) mItem->Release();
    }
    KQObject* GetItem(std::int32_t slot) const override { return slot == 0 ? mItem : nullptr; }
    // Null for a thrown or placed item as well as for an empty slot, because the item itself
    // decides whether it is a firearm.
    IFirearm* GetSelectedFirearm() override { return mItem ? mItem->GetFirearm() : nullptr; }
    // One switch answers for firing, throwing and placing, so a test can make the object refuse
    // whichever the handler tries.
    bool FireWeapon(std::int32_t) override { return mCanFire; }
    bool ThrowItem(std::int32_t) override { return mCanFire; }
    bool PlaceItem(std::int32_t) override { return mCanFire; }
    bool CanBeDamaged() const override { return true; }
    // The kind follows from the class ID the object was made with. CombatTest registers makers for
    // 30, 52 and 54 but not for 195, so a test that wants a destructible registers that class
    // itself.
    bool IsSimProjectile() const override { return GetClassID() == 30; }
    bool IsSimExplosive() const override { return GetClassID() == 54; }
    bool IsSimGun() const override { return GetClassID() == 52; }
    bool IsSimDestructible() const override { return GetClassID() == 195; }
    void ActivatePieces() override { ++mActivatedPieces; }
    int mActivatedPieces = 0;
    // Fixed heights make the expected points easy to work out: for an object at the origin, shots
    // leave from 1.5 m up, each bone is at 1 m and the target point is the origin itself.
    KQVector3 GetMuzzlePosition(std::int32_t) const override { return GetWorldPosition() + KQVector3(0.0f, 0.0f, 1.5f); }
    KQVector3 GetBonePosition(std::uint32_t) const override { return GetWorldPosition() + KQVector3(0.0f, 0.0f, 1.0f); }
    KQVector3 GetTargetPoint() const override { return GetWorldPosition(); }
    KQVector3 GetVelocity() const override { return mVelocity; }
    void HandleFiredWeapon(std::int32_t, const KQVector3&) override { ++mFired; }
    void StartedShooting() override { ++mStarted; }
    void StoppedShooting() override { ++mStopped; }
    void ApplyGunshot(const GunshotHit& hit, float& energy) override {
        // The energy is noted first and scaled afterwards, so the record shows what arrived.
        // energy is the caller's variable: with mPassOn at 0.25 a shot of 800 leaves with 200, and
        // with the default 0 it ends here. A shot without a shooter is noted as 0xFFFFFFFF.
        mShots.push_back({hit.mShooter ? hit.mShooter->GetGameObjectID() : 0xFFFFFFFFu, hit.mRange, energy});
        energy *= mPassOn;
    }
    void ApplyHumanDamage(std::uint8_t bone, std::uint8_t, const KQVector3&, const KQVector3&, std::uint16_t,
                          float) override {
        // Bones from this call and flags from ApplyControllerDamage go into the same list, so a
        // test must know which of the two calls it expects before it reads a value.
        mDamage.push_back(bone);
    }
    void ApplyControllerDamage(std::uint32_t, std::uint8_t flags, const KQVector3&, const KQVector3&,
                               const KQVector3&) override {
        mDamage.push_back(flags);
    }
    const ExplosionData* GetExplosionRecord() const override { return mRecord; }
    void ApplyShapedExplosionToLocations(VokSimController* source, bool forced, KQSimRoom* room, const KQVector3& centre,
                                         std::int32_t unused, const KQPlane& dividing, const KQPlane* front,
                                         const KQPlane* rear, const ExplosionData* explosion,
                                         std::int32_t serial) override {
        // The centre and the plane's normal are noted at the same index, then VokSimController's
        // own version runs, so the explosion still takes effect on the object.
        mShapedCentres.push_back(centre);
        mShapedNormals.push_back(dividing.GetNormal());
        VokSimController::ApplyShapedExplosionToLocations(source, forced, room, centre, unused, dividing, front, rear,
                                                          explosion, serial);
    }

    // Carries an item in slot 0 (the object takes the reference).
    FakeItem* Carry(FakeItem* item) {
        // The item held before is released, so a test can swap weapons or empty the slot with
        // null. The pointer returned is for setting the item's fields and adds no reference.
        if (mItem) mItem->Release();
        mItem = item;
        return item;
    }

    FakeItem* mItem = nullptr;
    bool mCanFire = true;
    float mPassOn = 0.0f;  // the share of the shot's energy that goes on through
    int mFired = 0, mStarted = 0, mStopped = 0;
    std::vector<TakenShot> mShots;
    std::vector<std::uint32_t> mDamage;
    const ExplosionData* mRecord = nullptr;
    KQVector3 mVelocity{0.0f, 0.0f, 0.0f};
    std::vector<KQVector3> mShapedCentres, mShapedNormals;
};

// A table over the test's own vectors of files and names.
template <typename File>
class VectorTable final : public IVokDataTable {
public:
    // Keeps references and no copies, so files added later show up at once. Both vectors must
    // outlive the table.
    VectorTable(const std::vector<File>& files, const std::vector<std::string>& names) : mFiles(files), mNames(names) {}
    std::uint16_t Count() const override { return static_cast<std::uint16_t>(mFiles.size()); }
    void* Entry(std::uint16_t index) const override {
        // Null past the end. The interface hands out a plain pointer, so the const of the
        // reference is cast away here.
        return index < mFiles.size() ? const_cast<File*>(&mFiles[index]) : nullptr;
    }
    std::uint16_t Find(const KQString& name) const override {
        // The first match wins, and its position is taken as the file's index, which is right only
        // while names and files are added in pairs.
        for (std::size_t i = 0; i < mNames.size(); ++i)
            if (name == mNames[i].c_str()) return static_cast<std::uint16_t>(i);
        return kNullDataIndex;
    }

private:
    const std::vector<File>& mFiles;
    const std::vector<std::string>& mNames;
};

// Guns, projectiles and explosions by index, filled by the test.
class CombatData : public IVokDataMgr {
public:
    template <typename File>
    static std::vector<File> Reserved() {
        std::vector<File> files;
        // Room for 16 entries. Up to that number, adding one leaves the earlier ones where they
        // are; a 17th would move them and make pointers already handed out by a table invalid.
        files.reserve(16);
        return files;
    }
    // Takes the place of the current data manager and remembers it for the destructor. mPrevious
    // is the last member, so the tables are already built when this object becomes the current
    // one. Objects of this kind must go in the reverse order of their making.
    CombatData() : mPrevious(IVokDataMgr::Set(this)) {}
    ~CombatData() override { IVokDataMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override {
        if (table == VokTable::Guns) return &mGunTable;
        if (table == VokTable::Projectiles) return &mProjectileTable;
        // Code that asks for any other table must cope with null.
        return nullptr;
    }
    std::uint32_t GetNumGeneralExplosions() const override { return static_cast<std::uint32_t>(mGeneral.size()); }
    ExplosionData* GetGeneralExplosionData(std::uint32_t index) override {
        // mGeneral has no space reserved, so a test should fill it before anything keeps a pointer
        // to one of its entries.
        return index < mGeneral.size() ? &mGeneral[index] : nullptr;
    }
    ExplosionData* GetDirectionalExplosionData() override { return &mBackBlast; }
    // The same record for each surface, so the surface index makes no difference in these tests.
    ExplosionData* GetSurfaceExplosionData(std::uint32_t) override { return &mSurface; }

    // A gun of that many pellets, maximum range and spread.
    std::uint16_t AddGun(int pellets, float range, float spread = 0.0f) {
        // The gun is built as XML and read by GunFile's own loader, so its values reach the tests
        // by the loader's path. The capacity of 30 and the 600 rounds a minute are the same for
        // each gun; the arguments set the rest.
        std::ostringstream xml;
        xml << "<GunFile><MagazineCapacity>30</MagazineCapacity><MaxRange>" << range << "</MaxRange><ProjectileCount>"
            << pellets << "</ProjectileCount><ProjectileSpread>" << spread
            << "</ProjectileSpread><Selective><SelectiveOption RateOfFire=\"600\"/></Selective></GunFile>";
        std::istringstream in(xml.str());
        mGuns.emplace_back();
        // A name goes in with each gun to keep the two vectors in step. A failed load fails the
        // test but does not end it, and the index is returned all the same.
        mGunNames.emplace_back();
        EXPECT_TRUE(mGuns.back().LoadFromStream(in));
        return static_cast<std::uint16_t>(mGuns.size() - 1);
    }
    std::uint16_t AddProjectile(const char* name) {
        // The file has its default values; a test sets fields through mProjectiles at the returned
        // index.
        mProjectiles.emplace_back();
        mProjectileNames.push_back(name);
        return static_cast<std::uint16_t>(mProjectiles.size() - 1);
    }

    // Reserved so that the tables' entries stay put as the test adds files.
    std::vector<GunFile> mGuns = Reserved<GunFile>();
    std::vector<std::string> mGunNames;
    std::vector<ProjectileFile> mProjectiles = Reserved<ProjectileFile>();
    std::vector<std::string> mProjectileNames;
    // The tables refer to the vectors above, which are declared first and so exist before the
    // tables and are destroyed after them.
    VectorTable<GunFile> mGunTable{mGuns, mGunNames};
    VectorTable<ProjectileFile> mProjectileTable{mProjectiles, mProjectileNames};
    std::vector<ExplosionData> mGeneral;
    ExplosionData mBackBlast;
    ExplosionData mSurface;

private:
    IVokDataMgr* mPrevious;
};

// What the handlers asked the force creation for.
class RecordingCreation : public ISimObjectCreation {
public:
    // Installed on construction and taken out by the destructor, which puts the earlier creation
    // back.
    RecordingCreation() : mPrevious(ISimObjectCreation::Set(this)) {}
    ~RecordingCreation() override { ISimObjectCreation::Set(mPrevious); }
    std::uint32_t CreateProjectile(std::uint16_t projectile, const KQVector3& start, const KQVector3& velocity,
                                   std::uint32_t owner, float, std::uint32_t) override {
        // The three lists grow together, so one index gives the projectile, start and velocity of
        // the same request. Nothing is created: each call returns the same id 77, and looking that
        // id up finds no object unless the test made one.
        mProjectiles.push_back(projectile);
        mStarts.push_back(start);
        mVelocities.push_back(velocity);
        (void)owner;
        return 77;
    }
    bool CreateExplosive(std::uint16_t item, const KQVector3&, const KQQuat&, std::uint32_t) override {
        mExplosives.push_back(item);
        return true;
    }
    bool CreateInventoryForHuman(std::uint32_t soldier, const KQString& kit, std::int32_t) override {
        // Soldier and kit are joined into one text, such as 31:rifleman.kit, so that a test can
        // compare both at once.
        mKits.push_back(std::to_string(soldier) + ":" + kit.CStr());
        return true;
    }
    bool IsKnownKit(const KQString& kit) const override { return kit == "rifleman.kit"; }

    std::vector<std::uint16_t> mProjectiles, mExplosives;
    std::vector<KQVector3> mStarts, mVelocities;
    std::vector<std::string> mKits;

private:
    ISimObjectCreation* mPrevious;
};

// Every message of the ids it listens to, as id and a copy kept alive.
class MessageRecorder {
public:
    ~MessageRecorder() {
        for (KQGameMessage* msg : mMessages) msg->Release();
    }
    void Listen(std::initializer_list<std::uint16_t> ids) {
        // The ids are kept as well, because the bus needs each of them again when Stop unregisters
        // the recorder.
        for (std::uint16_t id : ids) KQGameMessageHandler<MessageRecorder>::Register(this, id, &MessageRecorder::On, 100);
        mIDs.insert(mIDs.end(), ids.begin(), ids.end());
    }
    void Stop() {
        // The bus may already be gone, and then there is nothing to leave. The destructor does not
        // call this, so the owner must do so before the recorder is destroyed, as CombatTest does
        // in TearDown.
        if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get())
            for (std::uint16_t id : mIDs) bus->UnregisterProcessor(id, this);
    }
    void On(KQGameMessage* msg) {
        // The extra reference keeps the message readable after its sender has released it. It is
        // the sent message itself, so a later change to it would show here too.
        msg->AddRef();
        mMessages.push_back(msg);
    }
    std::vector<std::uint16_t> IDs() const {
        std::vector<std::uint16_t> ids;
        for (const KQGameMessage* msg : mMessages) ids.push_back(msg->GetMessageID());
        return ids;
    }
    std::size_t Count(std::uint16_t id) const {
        std::size_t n = 0;
        for (const KQGameMessage* msg : mMessages) n += msg->GetMessageID() == id;
        return n;
    }
    const KQGameMessage* Last(std::uint16_t id) const {
        // Searches from the newest back. The message stays the recorder's and is gone after Clear,
        // so a test must not hold the pointer across that call.
        for (auto it = mMessages.rbegin(); it != mMessages.rend(); ++it)
            if ((*it)->GetMessageID() == id) return *it;
        return nullptr;
    }
    void Clear() {
        // Gives back the references but goes on listening, so a test can drop the messages of its
        // preparation and look just at what follows.
        for (KQGameMessage* msg : mMessages) msg->Release();
        mMessages.clear();
    }
    // Every recorded message, in the order sent.
    const std::vector<KQGameMessage*>& All() const { return mMessages; }

private:
    std::vector<std::uint16_t> mIDs;
    std::vector<KQGameMessage*> mMessages;
};

template <std::uint16_t ID>
KQStreamable* MakeCombatOf() {
    // The registry takes a plain function without arguments, so the class ID has to be a template
    // argument, with one function for each class. Only class 26 is marked as human.
    auto* made = new CombatController();
    made->mClassID = ID;
    made->mHuman = ID == 26;
    return made;
}

class CombatTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        IKQClassUtils* classes = IKQClassUtils::Get();
        // These makers must be in place before Make is called, since the create message carries
        // nothing but the class ID to choose the object by. Make finds its object only if the
        // maker gives a CombatController.
        classes->RegisterClass(26, &MakeCombatOf<26>);
        classes->RegisterClass(30, &MakeCombatOf<30>);
        classes->RegisterClass(52, &MakeCombatOf<52>);
        classes->RegisterClass(54, &MakeCombatOf<54>);
        classes->RegisterClass(182, &MakeCombatOf<182>);
        clock_->Initialize();
        clock_->Unsuspend();
        clock_->Update();
        PlayThreeSystems(0, true);
        previousState_ = IVokStateMgr::Set(&state_);
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        state_.PlayerAt(0).mActive = true;
        scene_ = new ScriptedScene();
        // The scene and the game state are installed before the manager is created and
        // initialized, so it starts with the test's own world. The scene belongs to the manager's
        // shutdown from here on.
        previousScene_ = SimScene::Install(scene_);
        scene_->AddRoom(new KQSimRoom(0, KQString("outdoors"), nullptr));
        room_ = new KQSimRoom(12, KQString("12"), nullptr);
        scene_->AddRoom(room_);
        // The room's name leads to the same object as room_, so a lookup by name and a test's own
        // pointer agree.
        scene_->EnterRoomName(KQString("12"), room_);
        sim_ = VokSimulationMgr::Create();
        ASSERT_EQ(sim_->Initialize(), 0);
        objects_ = VokObjectMgr::Get();
        ASSERT_EQ(sim_->Startup(), 0);
        clock_->Unsuspend();
        sim_->SetMapLoaded(true);
        // Comes last, when the objects, the clock and the map are ready for updates.
        SetUpdates(true);
    }
    void TearDown() override {
        // The order matters: the recorder leaves while the bus still exists, the manager shuts
        // down and takes the scene with it, and then the earlier scene and state go back. The bus
        // fixture ends last because the steps before it use what it set up.
        sent_.Stop();
        sim_->Shutdown();  // deletes the scene
        delete sim_;
        SimScene::Install(previousScene_);
        IVokStateMgr::Set(previousState_);
        bus_test::BusTest::TearDown();
    }

    void SetUpdates(bool on) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ActivateUpdates);
        msg->AddPayload(on);
        IKQGameMessageMgr::SendLocal(msg);
        msg->Release();
    }
    // The master creates the object on every system; owner is its owning system.
    CombatController* Make(std::uint32_t id, std::uint16_t classID, const KQVector3& at, std::uint8_t owner = 0,
                           std::int32_t team = 1) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_CreateGameObject);
        // The casts choose the AddPayload overload and with it the payload's type, and the fields
        // are told apart by position: class, id, owner, then the nested init message. A changed
        // type or order would no longer match what the receiver reads.
        msg->AddPayload(static_cast<unsigned short>(classID));
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<char>(owner));
        KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimHuman);
        init->AddPayload("obj");
        msg->AddPayload(static_cast<KQObject*>(init));
        init->Release();
        IKQGameMessageMgr::MasterSendAll(kSystemChannel_Sim, msg);
        msg->Release();
        // The object is looked up straight after the send, so the create message must have been
        // handled within that call. The result is also null if the class was registered with a
        // maker for another type.
        auto* made = dynamic_cast<CombatController*>(objects_->GetGameObject(id));
        // A fatal gtest assertion needs a function that returns nothing, so the failure is noted
        // here and null is returned; callers must check before using the object.
        EXPECT_NE(made, nullptr);
        if (!made) return nullptr;
        // Set directly on the object after its creation, so position and team are not part of the
        // create message.
        made->SetOwner(owner);
        made->SetPosition(at);
        made->SetTeam(team);
        return made;
    }
    // The message from this console, or arriving from another system.
    void Deliver(KQGameMessage* msg, int from = -1) {
        // System 0 is a sender too, so only a negative number means this console. A message from
        // another system is marked with its sender and as incoming before the bus gets it, because
        // handlers can ask for both.
        if (from >= 0) {
            msg->SetSender(static_cast<KQSystemIDValue>(from));
            msg->SetIncoming();
            mgr_->SendNow(msg, false);
        } else {
            IKQGameMessageMgr::SendLocal(msg);
        }
        // Takes over the caller's reference, so a message can be created in the call itself. The
        // caller must not touch it afterwards unless it holds a reference of its own.
        msg->Release();
    }
    static KQGameMessage* Empty(std::uint16_t id) { return KQGameMessage::Create(id); }
    bool Logged(const std::string& text) const { return log_.Text().find(text) != std::string::npos; }

    VokStateStandIn state_;
    // This and the creation below install themselves when the fixture is built, before SetUp runs,
    // and leave after TearDown, so the manager finds them from its start to its shutdown.
    CombatData data_;
    RecordingCreation creation_;
    MessageRecorder sent_;
    // Not the fixture's to delete: the manager's shutdown does that, and the pointer is invalid
    // afterwards.
    ScriptedScene* scene_ = nullptr;
    KQSimRoom* room_ = nullptr;
    VokSimulationMgr* sim_ = nullptr;
    VokObjectMgr* objects_ = nullptr;

private:
    IVokStateMgr* previousState_ = nullptr;
    SimScene* previousScene_ = nullptr;
};

}  // namespace simulation_test
