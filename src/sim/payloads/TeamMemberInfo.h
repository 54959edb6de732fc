// TeamMemberInfo: one soldier's place in the force (company, platoon, fire team and member
// index) with his game-object id, the player whose soldier he is and three flags: the record
// kMsgID_AddHumanToFireTeam carries from the simulation's master to the rules of every console.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/object/KQObject.h"

inline constexpr std::uint16_t kClassID_TeamMemberInfo = 185;

class TeamMemberInfo : public KQObject {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    TeamMemberInfo() = default;
    static TeamMemberInfo* Create() { return new TeamMemberInfo; }

    std::uint16_t GetClassID() const override { return kClassID_TeamMemberInfo; }

    // The five numbers as 32 bits each, then the player byte and the flags byte (22 bytes).
    // A read that does not fit changes nothing and fails the stream; flag bits beyond the
    // three are dropped.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    void SetGameObjectID(std::uint32_t id) { mGameObjectID = id; }
    void SetCompany(std::uint32_t index) { mCompany = index; }
    void SetPlatoon(std::uint32_t index) { mPlatoon = index; }
    void SetFireTeam(std::uint32_t index) { mFireTeam = index; }
    void SetMemberIndex(std::uint32_t index) { mMemberIndex = index; }
    // The controlling player's id byte (255 for none).
    void SetPlayer(std::uint8_t player) { mPlayer = player; }
    void SetRespawned(bool on) { SetFlag(kFlag_Respawned, on); }
    void SetPlatoonLeader(bool on) { SetFlag(kFlag_PlatoonLeader, on); }
    void SetPlayerControlled(bool on) { SetFlag(kFlag_PlayerControlled, on); }

    std::uint32_t GetGameObjectID() const { return mGameObjectID; }
    std::uint32_t GetCompany() const { return mCompany; }
    std::uint32_t GetPlatoon() const { return mPlatoon; }
    std::uint32_t GetFireTeam() const { return mFireTeam; }
    std::uint32_t GetMemberIndex() const { return mMemberIndex; }
    std::uint8_t GetPlayer() const { return mPlayer; }
    bool IsRespawned() const { return (mFlags & kFlag_Respawned) != 0; }
    bool IsPlatoonLeader() const { return (mFlags & kFlag_PlatoonLeader) != 0; }
    bool IsPlayerControlled() const { return (mFlags & kFlag_PlayerControlled) != 0; }

private:
    static constexpr std::uint8_t kFlag_Respawned = 1u << 0;
    static constexpr std::uint8_t kFlag_PlatoonLeader = 1u << 1;
    static constexpr std::uint8_t kFlag_PlayerControlled = 1u << 2;
    static constexpr std::uint8_t kFlags = kFlag_Respawned | kFlag_PlatoonLeader | kFlag_PlayerControlled;

    void SetFlag(std::uint8_t flag, bool on) {
        mFlags = static_cast<std::uint8_t>(on ? mFlags | flag : mFlags & ~flag);
    }

    std::uint32_t mGameObjectID = kNone;
    std::uint32_t mCompany = kNone;
    std::uint32_t mPlatoon = kNone;
    std::uint32_t mFireTeam = kNone;
    std::uint32_t mMemberIndex = kNone;
    std::uint8_t mPlayer = 255;
    std::uint8_t mFlags = 0;
};
