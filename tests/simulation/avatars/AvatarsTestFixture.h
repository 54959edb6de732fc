// The avatar and view-switch tests' world: soldiers that take control as the hand-over says,
// a force set by hand, and a fake two-system bus on which this console plays the host
// (system 0) or the client (system 1) in turn, messages crossing in their wire form.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "state/IVokNetworkMgr.h"
#include "sim/objects/ISimHumanControl.h"
#include "simulation/SimulationMgrFixture.h"
#include "simulation/avatars/ISimSquadRoster.h"
#include "simulation/camera/SimCamera.h"
#include "state/player/VokPlayerInfo.h"

namespace simulation_test {

// A soldier whose control, unit, night vision and respawn mark the test sets and the
// hand-over changes.
class AvatarSoldier : public TestController, public ISimHumanControl {
public:
    AvatarSoldier() : mPart(*this) { mHuman = true; mClassID = kClass_Soldier; }

    class Part : public TestController::HumanPart {
    public:
        explicit Part(AvatarSoldier& soldier) : HumanPart(soldier), mSoldier(soldier) {}
        std::int32_t GetPlatoonID() const override { return mSoldier.mPlatoon; }
        std::int32_t GetFireTeamID() const override { return mSoldier.mFireTeam; }
        std::int32_t GetMemberIndex() const override { return mSoldier.mMember; }
        std::uint8_t GetPlayerNdx() const override { return mSoldier.mController; }
        std::uint8_t GetPlayerID() const override {
            return mSoldier.mAI ? 255 : KQPlayerID::Make(mSoldier.GetOwner(), mSoldier.mController).GetByte();
        }
        bool IsNightVisionOn() const override { return mSoldier.mNightVision; }

    private:
        AvatarSoldier& mSoldier;
    };
    ISimHuman* GetSimHumanInterface() override { return &mPart; }
    const ISimHuman* GetSimHumanInterfaceConst() const override { return &mPart; }
    bool IsLocalPlayerControlled() const override { return !mAI && IsLocalOwner(); }

    void SetPlayerControlled(std::uint8_t controllerIdx) override {
        mAI = false;
        mController = controllerIdx;
    }
    void SetAIControlled() override {
        mAI = true;
        mController = 255;
    }
    void SetDisplayName(const KQUnicodeString& name) override { mName = name; }
    bool IsRespawnRequested() const override { return mRespawnRequested; }
    void SetRespawnRequested(bool requested) override { mRespawnRequested = requested; }
    bool IsHeadOnFire() const override { return mHeadOnFire; }
    void SetHeadOnFire(bool on) override { mHeadOnFire = on; }
    void Teleport(const KQVector3& position) override {
        SetPosition(position);
        ++mTeleports;
    }
    void FindActorData() override { ++mActorLookups; }
    void ResetControlState(bool) override { ++mResets; }
    void SetFieldsOfView(float radians) override { mFieldsOfView = radians; }
    void Kill() override { mDead = true; }

    // Where the soldier stands in its company's platoon 0.
    AvatarSoldier& Unit(std::int32_t company, std::int32_t team, std::int32_t member) {
        SetTeam(company);
        mPlatoon = 0;
        mFireTeam = team;
        mMember = member;
        return *this;
    }
    // Controlled from that controller of the owning system.
    AvatarSoldier& Player(std::uint8_t controller) {
        SetPlayerControlled(controller);
        return *this;
    }

    Part mPart;
    std::int32_t mPlatoon = -1;
    std::int32_t mFireTeam = -1;
    std::int32_t mMember = -1;
    std::uint8_t mController = 255;
    bool mNightVision = false;
    bool mRespawnRequested = false;
    bool mHeadOnFire = false;
    KQUnicodeString mName;
    int mTeleports = 0;
    int mActorLookups = 0;
    int mResets = 0;
    float mFieldsOfView = 0.0f;
};

// Platoon 0 of each company: fire teams of (id, in play) members; companies of players.
class TestRoster : public ISimSquadRoster {
public:
    struct Member {
        std::int32_t mID;
        bool mInPlay;
    };
    struct Team {
        KQString mName;
        std::vector<Member> mMembers;
    };
    std::uint32_t GetFireTeamCount(std::uint32_t company, std::uint32_t platoon) const override {
        return platoon == 0 && mTeams.count(company) ? static_cast<std::uint32_t>(mTeams.at(company).size()) : 0;
    }
    std::uint32_t GetMemberCount(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const override {
        const Team* t = Find(company, platoon, team);
        return t ? static_cast<std::uint32_t>(t->mMembers.size()) : 0;
    }
    std::int32_t GetMemberID(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                             std::uint32_t member) const override {
        const Team* t = Find(company, platoon, team);
        return t && member < t->mMembers.size() ? t->mMembers[member].mID : -1;
    }
    std::int32_t GetMemberState(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                std::uint32_t member) const override {
        const Team* t = Find(company, platoon, team);
        return t && member < t->mMembers.size() && t->mMembers[member].mInPlay ? kMemberInPlay : 0;
    }
    KQString GetFireTeamName(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const override {
        const Team* t = Find(company, platoon, team);
        return t ? t->mName : KQString();
    }
    std::int32_t GetCompanyOfPlayer(std::uint8_t player) const override {
        return mCompanies.count(player) ? mCompanies.at(player) : kNoCompany;
    }
    bool CanRespawn(std::uint32_t) const override { return mRespawn; }

    std::map<std::uint32_t, std::vector<Team>> mTeams;
    std::map<std::uint8_t, std::int32_t> mCompanies;
    bool mRespawn = false;

private:
    const Team* Find(std::uint32_t company, std::uint32_t platoon, std::uint32_t team) const {
        if (platoon != 0 || !mTeams.count(company) || team >= mTeams.at(company).size()) return nullptr;
        return &mTeams.at(company)[team];
    }
};

// What the bus hands the network, kept for delivery on the other system; it knows the
// players the test names.
class CapturingNetwork : public IVokNetworkMgr {
public:
    VokPlayerInfo* GetPlayerInfo(const KQPlayerID& player) const override {
        const auto it = mPlayers.find(player.GetByte());
        return it == mPlayers.end() ? nullptr : it->second;
    }
    std::map<std::uint8_t, VokPlayerInfo*> mPlayers;
    ~CapturingNetwork() override { Clear(); }
    void SendRemote(KQGameMessage* msg, bool) override {
        msg->AddRef();
        mSent.push_back(msg);
    }
    // Releases the messages kept so far (a test holding one keeps its own reference).
    void Clear() {
        for (KQGameMessage* msg : mSent) msg->Release();
        mSent.clear();
    }
    std::vector<std::uint16_t> IDs() const {
        std::vector<std::uint16_t> ids;
        for (const KQGameMessage* msg : mSent) ids.push_back(msg->GetMessageID());
        return ids;
    }
    // The last message of that id sent off this console; null when none.
    KQGameMessage* Last(std::uint16_t id) const {
        for (auto it = mSent.rbegin(); it != mSent.rend(); ++it)
            if ((*it)->GetMessageID() == id) return *it;
        return nullptr;
    }
    std::vector<KQGameMessage*> mSent;
};

// Messages of the ids as this console received them.
class Received {
public:
    void Listen(std::initializer_list<std::uint16_t> ids) {
        for (std::uint16_t id : ids) KQGameMessageHandler<Received>::Register(this, id, &Received::On);
        mIDs.insert(mIDs.end(), ids.begin(), ids.end());
    }
    void Stop() {
        for (std::uint16_t id : mIDs) IKQGameMessageMgr::Get()->UnregisterProcessor(id, this);
    }
    void On(KQGameMessage* msg) {
        msg->AddRef();
        mGot.push_back(msg);
    }
    ~Received() {
        for (KQGameMessage* msg : mGot) msg->Release();
    }
    std::vector<KQGameMessage*> Of(std::uint16_t id) const {
        std::vector<KQGameMessage*> of;
        for (KQGameMessage* msg : mGot)
            if (msg->GetMessageID() == id) of.push_back(msg);
        return of;
    }
    std::vector<std::uint16_t> mIDs;
    std::vector<KQGameMessage*> mGot;
};

class AvatarTest : public SimulationMgrTest {
protected:
    static KQStreamable* MakeSoldier() { return new AvatarSoldier(); }

    void SetUp() override {
        SimulationMgrTest::SetUp();
        IKQClassUtils::Get()->RegisterClass(kClass_Soldier, &AvatarTest::MakeSoldier);
        previousNetwork_ = IVokNetworkMgr::Set(&net_);
        sim_->SetSquadRoster(&roster_);
        state_.PlayerAt(0).mActive = true;
    }
    void TearDown() override {
        received_.Stop();
        sim_->SetSquadRoster(nullptr);
        IVokNetworkMgr::Set(previousNetwork_);
        net_.Clear();
        SimulationMgrTest::TearDown();
    }

    // This console becomes that system of the game (0 hosts the simulation).
    void BeSystem(KQSystemIDValue system) {
        rules_.SetLocalSystemID(system);
        for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) rules_.SetMaster(c, system == 0);
    }
    // A soldier owned by the system.
    AvatarSoldier& Soldier(std::uint32_t id, std::uint8_t owner) {
        auto* soldier = dynamic_cast<AvatarSoldier*>(Make(id, kClass_Soldier, "", -1, static_cast<char>(owner)));
        EXPECT_NE(soldier, nullptr);
        soldier->SetOwner(owner);
        return *soldier;
    }
    // The view of controller 0 follows the soldier, which is the player's avatar.
    void View(AvatarSoldier& soldier, bool avatar = true) {
        sim_->GetSimCamera(0)->SetTarget(&soldier);
        if (avatar) state_.PlayerAt(0).mAvatarID = soldier.GetGameObjectID();
    }
    // The message as the other system receives it: through its wire form, from `from`.
    void Cross(const KQGameMessage* sent, KQSystemIDValue from) {
        std::stringstream wire;
        sent->Write(wire);
        KQGameMessage* copy = KQGameMessage::Create(0);
        ASSERT_TRUE(copy->ReadMessage(wire));
        copy->SetDestinationSet(sent->GetDestination());
        Deliver(copy, from);
    }
    // A switch request from controller 0's input.
    void Switch(std::uint16_t id, std::uint32_t followed, bool ignore = false) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->SetSenderPlayerNdx(0);
        msg->AddPayloadULong(followed);
        msg->AddPayload(ignore);
        Deliver(msg);
    }

    CapturingNetwork net_;
    TestRoster roster_;
    Received received_;

private:
    IVokNetworkMgr* previousNetwork_ = nullptr;
};

}  // namespace simulation_test
