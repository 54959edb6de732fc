// SimHumanInitData: everything a console needs to set up one simulated soldier, or set it
// up again after a respawn. It travels inside a nested kMsgID_InitSimHuman message.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"
#include "core/object/KQObject.h"
#include "data/character/ActorData.h"

inline constexpr std::uint16_t kClassID_SimHumanInitData = 183;

class SimHumanInitData : public KQObject {
public:
    // Bits of the set mask: which optional items have been given.
    enum SetBit : std::uint8_t {
        kSet_ActorData = 0,
        kSet_Avatar = 1,
        kSet_LoadFromCampaign = 2,
        kSet_NewAwareness = 3,
        kSet_ControllerIdx = 4,
        kSet_Korrin = 5,
    };

    SimHumanInitData() { mStartPosition.Zero(); }
    static SimHumanInitData* Create() { return new SimHumanInitData; }

    std::uint16_t GetClassID() const override { return kClassID_SimHumanInitData; }

    // Set mask byte, actor data (when given), location, the four ids, facing, awareness
    // (when given), respawn count and flags. A read that does not fit changes nothing and
    // fails the stream, so that the message carrying the record is refused.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    void SetActorData(const ActorData& actor) {
        mActorData = actor;
        MarkSet(kSet_ActorData);
    }
    void SetStartPosition(const KQVector3& position) { mStartPosition = position; }
    void SetCompanyID(std::int32_t id) { mCompanyID = id; }
    void SetPlatoonID(std::int32_t id) { mPlatoonID = id; }
    void SetFireTeamID(std::int32_t id) { mFireTeamID = id; }
    void SetMemberIndex(std::int32_t index) { mMemberIndex = index; }
    void SetStartFacing(float radians) { mStartFacing = radians; }
    void SetStance(std::uint16_t stance) { SetFlagBits(kStanceShift, stance); }
    void SetAllegiance(std::uint16_t allegiance) { SetFlagBits(kAllegianceShift, allegiance); }
    void SetRespawnCount(std::uint8_t count) { mRespawnCount = count; }
    void SetAvatar(bool avatar) { SetFlag(kFlag_Avatar, avatar, kSet_Avatar); }
    void SetLoadFromCampaign(bool load) { SetFlag(kFlag_LoadFromCampaign, load, kSet_LoadFromCampaign); }
    void SetNewAwareness(std::int32_t awareness) {
        mNewAwareness = awareness;
        MarkSet(kSet_NewAwareness);
    }
    void SetControllerIdx(std::uint16_t controller) {
        SetFlagBits(kControllerShift, controller);
        MarkSet(kSet_ControllerIdx);
    }
    void SetKorrin(bool korrin) { SetFlag(kFlag_Korrin, korrin, kSet_Korrin); }
    void MarkSet(std::uint8_t bit) {
        if (bit < 8) mSetMask = static_cast<std::uint8_t>(mSetMask | (1u << bit));
    }

    // Optional items: the value is copied out whatever the mask; the answer says whether
    // it was given.
    bool GetActorData(ActorData& actor) const {
        actor = mActorData;
        return IsSet(kSet_ActorData);
    }
    bool GetAvatar(bool& avatar) const {
        avatar = (mFlags & kFlag_Avatar) != 0;
        return IsSet(kSet_Avatar);
    }
    bool GetLoadFromCampaign(bool& load) const {
        load = (mFlags & kFlag_LoadFromCampaign) != 0;
        return IsSet(kSet_LoadFromCampaign);
    }
    bool GetNewAwareness(std::int32_t& awareness) const {
        awareness = mNewAwareness;
        return IsSet(kSet_NewAwareness);
    }
    bool GetControllerIdx(std::uint16_t& controller) const {
        controller = FlagBits(kControllerShift);
        return IsSet(kSet_ControllerIdx);
    }
    bool GetKorrin(bool& korrin) const {
        korrin = (mFlags & kFlag_Korrin) != 0;
        return IsSet(kSet_Korrin);
    }
    const KQVector3& GetStartPosition() const { return mStartPosition; }
    std::int32_t GetCompanyID() const { return mCompanyID; }
    std::int32_t GetPlatoonID() const { return mPlatoonID; }
    std::int32_t GetFireTeamID() const { return mFireTeamID; }
    std::int32_t GetMemberIndex() const { return mMemberIndex; }
    float GetStartFacing() const { return mStartFacing; }
    std::uint16_t GetStance() const { return FlagBits(kStanceShift); }
    std::uint16_t GetAllegiance() const { return FlagBits(kAllegianceShift); }
    std::uint8_t GetRespawnCount() const { return mRespawnCount; }
    std::uint8_t GetSetMask() const { return mSetMask; }
    std::uint16_t GetFlags() const { return mFlags; }

private:
    static constexpr std::uint16_t kFlag_Avatar = 1u << 0;
    static constexpr std::uint16_t kFlag_LoadFromCampaign = 1u << 1;
    static constexpr std::uint16_t kFlag_Korrin = 1u << 8;
    static constexpr std::uint16_t kStanceShift = 2;
    static constexpr std::uint16_t kAllegianceShift = 4;
    static constexpr std::uint16_t kControllerShift = 6;

    bool IsSet(std::uint8_t bit) const { return (mSetMask & (1u << bit)) != 0; }
    void SetFlag(std::uint16_t flag, bool on, std::uint8_t setBit) {
        mFlags = static_cast<std::uint16_t>(on ? (mFlags | flag) : (mFlags & ~flag));
        MarkSet(setBit);
    }
    // A two-bit field of the flags: the value's low two bits.
    void SetFlagBits(std::uint16_t shift, std::uint16_t value) {
        mFlags = static_cast<std::uint16_t>((mFlags & ~(3u << shift)) | ((value & 3u) << shift));
    }
    std::uint16_t FlagBits(std::uint16_t shift) const { return static_cast<std::uint16_t>((mFlags >> shift) & 3u); }

    ActorData mActorData;
    KQVector3 mStartPosition;
    std::int32_t mCompanyID = -1;
    std::int32_t mPlatoonID = -1;
    std::int32_t mFireTeamID = -1;
    std::int32_t mMemberIndex = -1;
    float mStartFacing = 0.0f;
    std::int32_t mNewAwareness = -1;
    std::uint8_t mRespawnCount = 0;
    std::uint16_t mFlags = 0;
    std::uint8_t mSetMask = 0;
};
