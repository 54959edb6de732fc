/*
 * Gives the AI levels their shared parts: reading and writing a name ahead of the script, a random
 * stream looked up on first use, and the packing of company, platoon and team indices into one
 * 32-bit owner id. Renaming, which Read also does, drops the stream so that the next draw binds by
 * the new name.
 */
#include "ai/AI.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandomStreams.h"
#include "frame/messages/VokStreamReader.h"
#include "platform/kernel/KernelDebug.h"

// The derived level is already destroyed here, so virtual calls made by Clear reach AI's own
// versions.
AI::~AI() { Clear(); }

bool AI::Read(VokStreamReader& in) {
    const KQString name = in.Text();
    if (!in.Ok()) return false;
    SetName(name);
    return ReadScript(in);
}

KQRandom& AI::Random() const {
    if (!mRandom) {
        const char* kind = IsHumanAI()     ? "soldierai"
                           : IsVehicleAI() ? "vehicleai"
                           : IsFireTeamAI() ? "team"
                           : IsPlatoonAI()  ? "platoon"
                                            : "company";
        // The address is kept until the next SetName, so the stream must not move meanwhile.
        mRandom = &KQRandomStreams::ForOwner(kind, mName.CStr());
    }
    return *mRandom;
}

void AI::Write(std::ostream& out) const {
    VokPutText(out, mName);
    WriteScript(out);
}

std::uint32_t AI::GetNumRoutePoints() const {
    KQASSERT_TEXT(false, "false");
    return 0;
}

const KQVector3& AI::GetRoutePoint(std::uint32_t) const {
    // Static, so the returned reference outlives the call.
    static const KQVector3 kZero(0.0f, 0.0f, 0.0f);
    KQASSERT_TEXT(false, "false");
    return kZero;
}

void AI::DumpBehaviors() const {
    KQChannelLine(0, mName.CStr(), ": dumping behaviors...");
    for (const Behavior* b = TopBehavior(); b; b = b->GetNext()) b->Dump();
}

void AI::BreakInDebugger() const {
#ifndef NDEBUG
    plat::DebugBreak();
#endif
}

bool AI::MakePlatoonOwnerID(std::uint32_t company, std::uint32_t platoon, std::int32_t& id) {
    if (company >= kMaxCompanies || platoon >= kMaxPlatoons) return false;
    // Company 1, platoon 2 gives 0x4000000 + 0x400000 + 0x1FFFFF = 0x45FFFFF.
    id = static_cast<std::int32_t>((company << 26) + (platoon << 21) + 0x1FFFFFu);
    return true;
}

bool AI::MakeFireTeamOwnerID(std::uint32_t company, std::uint32_t platoon, std::uint32_t team, std::int32_t& id) {
    if (company >= kMaxCompanies || platoon >= kMaxPlatoons || team >= kMaxFireTeams) return false;
    id = static_cast<std::int32_t>((company << 26) + (platoon << 21) + (team << 16) + 0xFFFFu);
    return true;
}

AIOwnerUnit AI::DecodeOwnerID(std::int32_t id) {
    // Companies from 32 up set the sign bit, so the comparison below needs the unsigned value.
    const std::uint32_t bits = static_cast<std::uint32_t>(id);
    AIOwnerUnit unit;
    if (bits <= kLargestObjectID) {
        unit.mObjectID = bits;
        return unit;
    }
    unit.mCompany = bits >> 26;
    unit.mPlatoon = (bits >> 21) & 0x1Fu;
    if ((bits & 0x1FFFFFu) == 0x1FFFFFu) {
        unit.mKind = AIOwnerUnit::Kind::kPlatoon;
        return unit;
    }
    unit.mKind = AIOwnerUnit::Kind::kFireTeam;
    // For 0x443FFFF the shifts give company 1, platoon 2 and team 3.
    unit.mTeam = (bits >> 16) & 0x1Fu;
    return unit;
}
