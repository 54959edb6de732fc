// Test stand-ins of the AI's layer: a vehicle AI that counts its frames, warnings and resets, a
// soldier AI that counts its frames, their factory, and a network that keeps what it was handed.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "ai/AI.h"
#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"
#include "ai/IPathFinder.h"
#include "ai/VehicleAIBase.h"
#include "frame/messages/IKQRemoteSender.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/controller/VokSimController.h"

namespace ai_test {

// Update, WarnHumansInPath and Reset do nothing but count, so a test reads from the public fields
// how often its subject reached each of them.
class CountingVehicle : public VehicleAIBase {
public:
    // The kind arrives as a plain byte and is cast without a range check, so the caller must pass
    // a value that Kind has. The id goes to the base class, which is why there is no id field
    // here.
    CountingVehicle(std::uint32_t id, std::uint8_t kind) : mKind(static_cast<Kind>(kind)) { SetControllerID(id); }
    Kind GetKind() const override { return mKind; }
    void Update() override { ++mUpdates; }
    void WarnHumansInPath() override { ++mWarnings; }
    void Reset() override { ++mResets; }
    Kind mKind;
    int mUpdates = 0;
    int mWarnings = 0;
    int mResets = 0;
};

// What the network was handed: each message's id and its payloads as numbers.
class PayloadNetwork : public IKQRemoteSender {
public:
    // Values stand in payload order, one for each payload, so mValues[3] is payload 3 of the
    // message whatever the types before it were.
    struct Sent {
        std::uint16_t mID;
        std::vector<std::int64_t> mValues;
    };
    // Copies the id and the numbers and keeps no pointer to the message, so a record stays
    // readable however long the message lives. The flag is ignored.
    void SendRemote(KQGameMessage* msg, bool) override {
        Sent sent{msg->GetMessageID(), {}};
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
            // The type is checked before the value is read with the getter of that type; signed
            // and unsigned values both fit the 64-bit element.
            if (msg->GetPayloadChecked(i, kClassID_KQUInt)) sent.mValues.push_back(msg->GetPayloadUInt(i));
            else if (msg->GetPayloadChecked(i, kClassID_KQInt)) sent.mValues.push_back(msg->GetPayloadInt(i));
            else sent.mValues.push_back(-999);
        }
        mSent.push_back(sent);
    }
    // Returns copies in the order of sending, so clearing mSent afterwards leaves an earlier
    // result as it was.
    std::vector<Sent> Of(std::uint16_t id) const {
        std::vector<Sent> of;
        for (const Sent& s : mSent)
            if (s.mID == id) of.push_back(s);
        return of;
    }
    std::vector<Sent> mSent;
};

// A soldier AI that counts its frames and sets the level it is told.
class CountingAI : public IHumanAI, public AI {
public:
    explicit CountingAI(std::uint32_t id) : mID(id) {}
    std::uint32_t GetControllerID() const override { return mID; }
    // Body and teams are kept as bare pointers that this class does not delete; whoever made them
    // must keep them alive while the AI uses them.
    void BindBody(VokSimController* body) override { mBody = body; }
    VokSimController* GetBody() const override { return mBody; }
    void SetFireTeam(FireTeamAI* team) override { mTeam = team; }
    FireTeamAI* GetFireTeam() const override { return mTeam; }
    void Update() override { ++mUpdates; }
    // The soldier and his script are one object here, so behaviours pushed through GetAI() land on
    // this same instance.
    AI& GetAI() override { return *this; }
    void ResetForNewLife() override { ++mResets; }
    void UnmanStationaryGun() override { ++mUnmans; }
    std::uint32_t GetFormationSlot() const override { return mFormationIndex; }
    void SetFormationSlot(std::uint32_t index) override { mFormationIndex = index; }
    // The base part must be read before the id, in the order Write puts them out. A failed base
    // part returns at once and leaves mID alone.
    bool Read(VokStreamReader& in) override {
        if (!AI::Read(in)) return false;
        mID = in.Get<std::uint32_t>();
        return in.Ok();
    }
    void Write(std::ostream& out) const override {
        AI::Write(out);
        VokPut<std::uint32_t>(out, mID);
    }
    // A soldier with no body bound takes no orders. mDown is the test's own switch, apart from the
    // state of the body.
    bool AcceptingOrders() const override { return mBody && !mBody->IsOutOfAction() && !mDown; }
    std::uint32_t GetNumRoutePoints() const override { return static_cast<std::uint32_t>(mRoute.size()); }
    // Unchecked: the index must be below GetNumRoutePoints().
    const KQVector3& GetRoutePoint(std::uint32_t index) const override { return mRoute[index]; }
    // The level is passed on to the body and not stored here; with no body it is dropped.
    void SetAlertLevel(std::int32_t level) override {
        if (mBody) mBody->SetAlertLevel(level);
    }
    // The count grows with each call, but point and urgency are those of the latest glance.
    void GlanceAt(const KQVector3& point, bool urgent, bool) override {
        ++mGlances;
        mGlance = point;
        mUrgentGlance = urgent;
    }
    std::int32_t GetSuppressionLevel() const override { return mSuppression; }
    void AddAllClearSuppression() override { ++mAllClears; }
    // Sums the counts handed in, not the calls: 2 and then 3 leave 5.
    void AddFriendDeathSuppression(std::int32_t count) override { mFriendDeaths += count; }
    bool GetSuppressFlag() const override { return mSuppressFlag; }
    bool IsHoldingAT4() const override { return mAT4; }
    void SetProgressPoint(const KQVector3& point) override { mProgressPoint = point; }
    std::int32_t GetLastFireTeamIndex() const override { return mLastTeam; }
    bool HasJoinedKorrinTeam() const override { return mJoined; }
    bool IsKorrinJoinPending() const override { return mJoinPending; }
    bool IsEscortable() const override { return mEscortable; }
    // Types outside 0 to 7 answer false before the array is touched.
    bool HasItemType(std::int32_t type) const override { return type >= 0 && type < 8 && mItems[type]; }
    void Peek(bool left) override { mPeeks.push_back(left); }
    FireTeamAI* GetEscortTeam() const override { return mEscortTeam; }
    void SetEscortTeam(FireTeamAI* team) override { mEscortTeam = team; }
    // The escort team with a member who takes orders (no medic behaviour here).
    bool HasEscortOrMedic() const override;
    std::uint32_t mID;
    VokSimController* mBody = nullptr;
    FireTeamAI* mTeam = nullptr;
    FireTeamAI* mEscortTeam = nullptr;
    int mUpdates = 0;
    int mResets = 0;
    int mUnmans = 0;
    std::uint32_t mFormationIndex = 0;
    int mGlances = 0;
    KQVector3 mGlance{0.0f, 0.0f, 0.0f};
    bool mUrgentGlance = false;
    // Set directly by a test. The two Add...Suppression calls only count and leave this level
    // unchanged.
    std::int32_t mSuppression = 0;
    int mAllClears = 0;
    int mFriendDeaths = 0;
    bool mSuppressFlag = false;
    bool mAT4 = false;
    KQVector3 mProgressPoint{0.0f, 0.0f, 0.0f};
    // Down but alive (incapacitated): not available.
    bool mDown = false;
    std::vector<KQVector3> mRoute;
    // The squad orders' questions.
    std::int32_t mLastTeam = -1;
    bool mJoined = false;
    bool mJoinPending = false;
    bool mEscortable = false;
    bool mItems[8] = {};
    std::vector<bool> mPeeks;
};

// One available member is enough and ends the search. Empty places on the team are skipped, and no
// escort team at all means false.
inline bool CountingAI::HasEscortOrMedic() const {
    if (!mEscortTeam) return false;
    for (std::uint32_t i = 0; i < mEscortTeam->GetNumMembers(); ++i) {
        const IHumanAI* member = mEscortTeam->GetHumanAI(i);
        if (member && member->AcceptingOrders()) return true;
    }
    return false;
}

class CountingPathFinder : public IPathFinder {
public:
    // Holds a reference to the factory's counter, so the count outlasts the path finder; the
    // factory must in turn outlive every path finder it made.
    explicit CountingPathFinder(int& frees) : mFrees(frees) {}
    void FreeBuffers() override { ++mFrees; }
    int& mFrees;
};

class CountingFactory : public IHumanAIFactory {
public:
    IPathFinder* CreatePathFinder() override { return new CountingPathFinder(mFrees); }
    int mFrees = 0;
    // mMade counts soldiers only; vehicles and path finders do not add to it. The new object
    // belongs to the caller.
    IHumanAI* CreateHumanAI(std::uint32_t id) override {
        ++mMade;
        return new CountingAI(id);
    }
    VehicleAIBase* CreateVehicleAI(std::uint32_t id, std::uint8_t kind) override { return new CountingVehicle(id, kind); }
    int mMade = 0;
};

}  // namespace ai_test
