// The force organisation of a mission: companies of platoons of fire teams. A fire team
// lists its soldiers by game-object id, a company also its vehicles, and each platoon keeps
// the player ids that belong to it on each of the six channels. A company owns its platoons
// and a platoon its fire teams. Indices from messages are checked: out of range is refused.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "frame/system/KQPlayerID.h"
#include "frame/system/KQPlayerIDSet.h"

class KQVector3;
class VokStreamReader;

// Channels whose player sets a platoon keeps.
inline constexpr std::uint8_t kPlatoonChannelCount = 6;
// A game-object id that names nothing.
inline constexpr std::int32_t kForceNoObject = -1;
// Minimum streamed bytes of each record, for counts read from a peer.
inline constexpr std::uint32_t kFireTeamMemberBytes = 6;
inline constexpr std::uint32_t kFireTeamMinBytes = 6;
inline constexpr std::uint32_t kPlatoonMinBytes = 13;
inline constexpr std::uint32_t kVehicleBytes = 5;
inline constexpr std::uint32_t kCompanyMinBytes = 31;

class FireTeam {
public:
    struct Member {
        std::int32_t mGameObjectID = kForceNoObject;
        std::uint8_t mActive = 0;
        std::uint8_t mRouted = 0;
        bool operator==(const Member&) const = default;
    };

    explicit FireTeam(const KQString& name = KQString("Uninitialized")) : mName(name) {}

    const KQString& GetName() const { return mName; }
    // Appends (id, active, not routed); the index must be the next one (asserted).
    void AddMember(std::uint32_t teamMemberIndex, std::int32_t id);
    // Overwrites the entry with (id, active, not routed); false out of range.
    bool SetMember(std::uint32_t index, std::int32_t id);
    // False out of range, for another id, or when the flag already has the value.
    bool SetMemberActive(std::uint32_t index, std::int32_t id, bool active);
    bool SetMemberRouted(std::uint32_t index, std::int32_t id, bool routed);
    std::int32_t GetMemberID(std::uint32_t index) const {
        return index < mTeamMemberList.Size() ? mTeamMemberList[index].mGameObjectID : kForceNoObject;
    }
    bool IsMemberActive(std::uint32_t index) const {
        return index < mTeamMemberList.Size() && mTeamMemberList[index].mActive != 0;
    }
    bool IsMemberRouted(std::uint32_t index) const {
        return index < mTeamMemberList.Size() && mTeamMemberList[index].mRouted != 0;
    }
    std::uint32_t GetNumberOfMembers() const { return mTeamMemberList.Size(); }
    // The position of id in the team, or the member count when absent.
    std::uint32_t FindMember(std::int32_t id) const;
    const Member& GetMember(std::uint32_t index) const { return mTeamMemberList[index]; }
    Member& GetMember(std::uint32_t index) { return mTeamMemberList[index]; }
    void AppendMember(const Member& member) { mTeamMemberList.Add(member); }
    // Puts the member at index (0 to the member count); false past the end.
    bool InsertMember(std::uint32_t index, const Member& member) {
        if (index > mTeamMemberList.Size()) return false;
        mTeamMemberList.InsertAt(index, member);
        return true;
    }
    // Removes the entry; the later ones move up. Out of range changes nothing.
    void RemoveMember(std::uint32_t index);
    // The nearest active member's id (kForceNoObject when none is nearer than best);
    // best is the squared distance to beat and becomes the winner's.
    std::int32_t FindNearestActiveMember(const KQVector3& position, float& best) const;

    // Stream: name; u16 count; per member u32 id, u8 active, u8 routed.
    void Write(std::ostream& out) const;
    void Read(VokStreamReader& in);
    bool operator==(const FireTeam& other) const { return mName == other.mName && SameMembers(other); }

private:
    bool SameMembers(const FireTeam& other) const;

    KQString mName;
    KQArray<Member> mTeamMemberList{2};
};

class Platoon {
public:
    explicit Platoon(const KQString& name = KQString("Uninitialized")) : mName(name) {}
    ~Platoon();
    Platoon(const Platoon&) = delete;
    Platoon& operator=(const Platoon&) = delete;

    const KQString& GetName() const { return mName; }
    // Appends a fire team; the index must be the next one (asserted, refused otherwise).
    FireTeam* AddFireTeam(std::uint32_t fireTeamIndex, const KQString& name);
    FireTeam* GetFireTeam(std::uint32_t index) const {
        return index < mFireTeamList.Size() ? mFireTeamList[index] : nullptr;
    }
    std::uint32_t GetNumberOfFireTeams() const { return mFireTeamList.Size(); }

    // Channel sets; channels from 6 on are refused with an assertion.
    void AddPlayerToChannel(KQPlayerID player, std::uint8_t channel);
    void RemovePlayerFromChannel(KQPlayerID player, std::uint8_t channel);
    void RemovePlayerFromAllChannels(KQPlayerID player);
    void MergeChannelSet(const KQPlayerIDSet& set, std::uint8_t channel);
    KQSystemIDSet GetChannelSystemMask(std::uint8_t channel) const;
    KQPlayerIDSet GetChannelSet(std::uint8_t channel) const;

    // Members counted through the fire teams in order.
    std::uint32_t GetNumberOfMembers() const;
    // The n-th member's id; 0 (asserted) out of range.
    std::int32_t GetMemberID(std::uint32_t n) const;
    // The position of id counted the same way; 0 (asserted) when absent.
    std::uint32_t GetMemberIndex(std::int32_t id) const;
    // The two soldiers exchange places, each keeping its flags; false (nothing changes)
    // when a team or a soldier is missing.
    bool SwapMembers(std::uint32_t teamA, std::uint32_t teamB, std::int32_t idA, std::int32_t idB);
    // The soldier moves to the end of toTeam with its flags; false when missing.
    bool MoveMember(std::uint32_t fromTeam, std::uint32_t toTeam, std::int32_t id);

    void SetLeaderPlayer(KQPlayerID player) { mLeaderPlayer = player.GetByte(); }
    KQPlayerID GetLeaderPlayer() const { return KQPlayerID(mLeaderPlayer); }
    void SetLeaderMember(std::int32_t id) { mLeaderMember = id; }
    std::int32_t GetLeaderMember() const { return mLeaderMember; }
    bool HasPlayers() const { return mHasPlayers != 0; }
    void MarkHasPlayers() { mHasPlayers = 1; }
    std::int32_t FindNearestActiveMember(const KQVector3& position, float& best) const;

    // Stream: name; u16 fire-team count; the teams; u8 channel count (6, more fails the
    // read); the sets; u8 leader player; u32 leader member; u8 has players.
    void Write(std::ostream& out) const;
    void Read(VokStreamReader& in);
    // A whole platoon from a stream; false (nothing changed) when it does not fit.
    bool Read(std::istream& in);
    bool operator==(const Platoon& other) const;
    // Takes the other's contents and gives it this one's.
    void Swap(Platoon& other);

private:
    KQString mName;
    KQArray<FireTeam*> mFireTeamList{2};
    KQPlayerIDSet mChannelSets[kPlatoonChannelCount];
    std::uint8_t mLeaderPlayer = kPlayerID_Undefined;
    std::int32_t mLeaderMember = kForceNoObject;
    std::uint8_t mHasPlayers = 0;
};

// The parts of kMsgID_AddHumanToFireTeam.
struct VokAddHumanData {
    std::uint32_t mPlatoonIndex = 0;
    std::uint32_t mFireTeamIndex = 0;
    std::uint32_t mMemberIndex = 0;
    std::int32_t mGameObjectID = kForceNoObject;
    KQPlayerID mPlayer{kPlayerID_Undefined};
    bool mReplace = false;
    bool mLeader = false;
    bool mPlayerSoldier = false;
};

class Company {
public:
    struct Vehicle {
        std::int32_t mGameObjectID = kForceNoObject;
        std::uint8_t mActive = 0;
        bool operator==(const Vehicle&) const = default;
    };

    Company() = default;
    // The allegiance of the message: 0, 1, or any other value (stored as 2).
    Company(const KQString& name, std::int32_t allegiance);
    ~Company();
    Company(const Company&) = delete;
    Company& operator=(const Company&) = delete;

    const KQString& GetName() const { return mName; }
    Platoon* AddPlatoon(std::uint32_t platoonIndex, const KQString& name);
    Platoon* GetPlatoon(std::uint32_t index) const { return index < mPlatoonList.Size() ? mPlatoonList[index] : nullptr; }
    std::uint32_t GetNumberOfPlatoons() const { return mPlatoonList.Size(); }
    std::uint32_t GetNumberOfVehicles() const { return mVehicleList.Size(); }
    std::int32_t GetNumActivePlayers() const { return mNumActivePlayers; }
    std::int32_t GetNumActiveVehicles() const { return mActiveVehicles; }
    std::int32_t GetRespawnsUsed() const { return mRespawnsUsed; }
    void AddRespawnUsed() { ++mRespawnsUsed; }
    std::int32_t GetAllegiance() const { return mAllegiance; }
    // Allegiance code 0: the player's side.
    bool IsFriendly() const { return mAllegiance == 0; }
    bool IsAllegiance0() const { return mAllegiance0 != 0; }
    bool IsAllegiance1() const { return mAllegiance1 != 0; }
    bool IsOtherAllegiance() const { return mOtherAllegiance != 0; }
    void SetSquad(std::int32_t squad) { mSquad = squad; }
    std::int32_t GetSquad() const { return mSquad; }
    std::int32_t GetScore() const { return mScore; }
    void SetScore(std::int32_t score) { mScore = score; }

    // Places a soldier (the leader bit names the platoon's leader player; a player's
    // soldier joins the sim and chat sets). False when the platoon or team is missing.
    bool AddHumanToFireTeam(const VokAddHumanData& data);
    // The active player count drops only when the member really goes from active to
    // inactive. False when the platoon or team is missing or nothing changed.
    bool HandleHumanDamaged(std::uint32_t platoonIndex, std::uint32_t fireTeamIndex, std::uint32_t memberIndex,
                            std::int32_t id, bool active, bool isPlayer);
    void AddVehicle(std::uint32_t vehicleIndex, std::int32_t id);
    bool SetVehicleActive(std::uint32_t vehicleIndex, std::int32_t id, bool active);
    std::int32_t GetVehicleID(std::uint32_t index) const {
        return index < mVehicleList.Size() ? mVehicleList[index].mGameObjectID : kForceNoObject;
    }
    bool IsVehicleActive(std::uint32_t index) const {
        return index < mVehicleList.Size() && mVehicleList[index].mActive != 0;
    }

    KQSystemIDSet GetChannelSystemMask(std::uint8_t channel) const;
    KQPlayerIDSet GetChannelSet(std::uint8_t channel) const;
    // Platoon queries and changes: out of range asserts and answers 0 / an empty set or
    // does nothing.
    KQSystemIDSet GetPlatoonChannelSystemMask(std::uint32_t platoonIndex, std::uint8_t channel) const;
    KQPlayerIDSet GetPlatoonChannelSet(std::uint32_t platoonIndex, std::uint8_t channel) const;
    void AddPlayerToPlatoonChannel(KQPlayerID player, std::uint32_t platoonIndex, std::uint8_t channel);
    void RemovePlayerFromPlatoonChannel(KQPlayerID player, std::uint32_t platoonIndex, std::uint8_t channel);
    void AddPlayerToAllPlatoons(KQPlayerID player, std::uint8_t channel);
    void RemovePlayerFromAllPlatoons(KQPlayerID player, std::uint8_t channel);
    void RemovePlayerFromAllChannels(KQPlayerID player);
    bool HasPlatoonWithPlayers() const;
    std::int32_t FindNearestActive(const KQVector3& position, bool includeVehicles) const;

    // Stream: name; u8 allegiance-0, other, allegiance-1 flags; i32 allegiance; u32
    // active vehicles; u16 platoon count, the platoons; u16 vehicle count, per vehicle u32
    // id and u8 active; i32 score; i32 squad; u32 active players. Respawns do not travel.
    void Write(std::ostream& out) const;
    void Read(VokStreamReader& in);
    bool Read(std::istream& in);
    bool operator==(const Company& other) const;
    void Swap(Company& other);

private:
    KQString mName{"Uninitialized"};
    std::uint8_t mAllegiance0 = 0;
    std::uint8_t mAllegiance1 = 1;
    std::uint8_t mOtherAllegiance = 0;
    std::int32_t mAllegiance = 2;
    KQArray<Platoon*> mPlatoonList{2};
    KQArray<Vehicle> mVehicleList{2};
    std::int32_t mActiveVehicles = 0;
    std::int32_t mNumActivePlayers = 0;
    std::int32_t mRespawnsUsed = 0;
    std::int32_t mScore = 0;
    std::int32_t mSquad = 2;
};
