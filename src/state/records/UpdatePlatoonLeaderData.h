// UpdatePlatoonLeaderData: the payload of kMsgID_UpdatePlatoonLeader: which platoon of which
// company now has which leader player and leader soldier. Indices travel as compact
// integers; a receiver checks them against its companies before use.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/object/KQObject.h"
#include "frame/system/KQPlayerID.h"

inline constexpr std::uint16_t kClassID_UpdatePlatoonLeaderData = 188;

class UpdatePlatoonLeaderData : public KQObject {
public:
    UpdatePlatoonLeaderData() = default;
    static UpdatePlatoonLeaderData* Create() { return new UpdatePlatoonLeaderData; }

    std::uint16_t GetClassID() const override { return kClassID_UpdatePlatoonLeaderData; }
    std::uint16_t GetTypeID() const { return kClassID_UpdatePlatoonLeaderData; }

    void SetCompanyIndex(std::int32_t index) { mCompanyIndex = index; }
    std::int32_t GetCompanyIndex() const { return mCompanyIndex; }
    void SetPlatoonIndex(std::int32_t index) { mPlatoonIndex = index; }
    std::int32_t GetPlatoonIndex() const { return mPlatoonIndex; }
    void SetLeaderPlayer(KQPlayerID player) { mLeaderPlayer = player.GetByte(); }
    KQPlayerID GetLeaderPlayer() const { return KQPlayerID(mLeaderPlayer); }
    void SetLeaderMember(std::int32_t id) { mLeaderMember = id; }
    std::int32_t GetLeaderMember() const { return mLeaderMember; }
    // All four back to their defaults (indices and member -1, player 255).
    void Reset();

    // Company and platoon index as compact integers, u8 leader player, leader member as
    // a compact integer. A read that does not fit changes nothing (ReadChecked false).
    void Write(std::ostream& out) const override;
    // A refused record fails the stream, so that whoever reads the object in a larger
    // record (a message, a saved game) drops the whole of it.
    void Read(std::istream& in) override {
        if (!ReadChecked(in)) in.setstate(std::ios::failbit);
    }
    bool ReadChecked(std::istream& in);
    bool operator==(const UpdatePlatoonLeaderData& o) const {
        return mCompanyIndex == o.mCompanyIndex && mPlatoonIndex == o.mPlatoonIndex &&
               mLeaderPlayer == o.mLeaderPlayer && mLeaderMember == o.mLeaderMember;
    }

private:
    std::int32_t mCompanyIndex = -1;
    std::int32_t mPlatoonIndex = -1;
    std::uint8_t mLeaderPlayer = kPlayerID_Undefined;
    std::int32_t mLeaderMember = -1;
};
