/*
 * Streams what a soldier is created from: start place and facing, position in the force, respawn
 * count and flags, plus two optional parts. A leading mask says which optional parts are present,
 * so Write and Read must test the same bits at the same points. Read gathers everything in locals
 * and assigns only after the last check.
 */
#include "sim/payloads/SimHumanInitData.h"

#include "sim/payloads/SimWireForms.h"
#include "frame/messages/VokStreamReader.h"

namespace {
constexpr const char* kReader = "SimHumanInitData::Read";
}  // namespace

void SimHumanInitData::Write(std::ostream& out) const {
    VokPut<std::uint8_t>(out, mSetMask);
    if (IsSet(kSet_ActorData)) mActorData.Write(out);
    SimWriteLocation(out, mStartPosition);
    VokPut<std::int32_t>(out, mCompanyID);
    VokPut<std::int32_t>(out, mPlatoonID);
    VokPut<std::int32_t>(out, mFireTeamID);
    VokPut<std::int32_t>(out, mMemberIndex);
    VokPut<float>(out, mStartFacing);
    if (IsSet(kSet_NewAwareness)) VokPut<std::int32_t>(out, mNewAwareness);
    VokPut<std::uint8_t>(out, mRespawnCount);
    VokPut<std::uint16_t>(out, mFlags);
}

void SimHumanInitData::Read(std::istream& in) {
    std::uint8_t mask = 0;
    {
        // This reader covers the mask alone and ends before the actor data reads straight from the
        // stream; a second one takes the rest.
        VokStreamReader r(in, kReader);
        mask = r.Get<std::uint8_t>();
        if (!r.Ok()) {
            in.setstate(std::ios::failbit);
            return;
        }
    }
    // The actor data checks its own lengths and counts against the bytes left.
    ActorData actor;
    if (mask & (1u << kSet_ActorData)) {
        actor.Read(in);
        // The object is still untouched here, and the stream already carries the failure.
        if (!in) return;
    }
    VokStreamReader r(in, kReader);
    const KQVector3 position = SimReadLocation(r);
    const auto company = r.Get<std::int32_t>();
    const auto platoon = r.Get<std::int32_t>();
    const auto fireTeam = r.Get<std::int32_t>();
    const auto member = r.Get<std::int32_t>();
    const auto facing = r.Get<float>();
    // Without its bit no bytes are taken, and the present awareness value is kept.
    const auto awareness = (mask & (1u << kSet_NewAwareness)) ? r.Get<std::int32_t>() : mNewAwareness;
    const auto respawns = r.Get<std::uint8_t>();
    const auto flags = r.Get<std::uint16_t>();
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    mSetMask = mask;
    if (mask & (1u << kSet_ActorData)) mActorData = actor;
    mStartPosition = position;
    mCompanyID = company;
    mPlatoonID = platoon;
    mFireTeamID = fireTeam;
    mMemberIndex = member;
    mStartFacing = facing;
    mNewAwareness = awareness;
    mRespawnCount = respawns;
    mFlags = flags;
}
