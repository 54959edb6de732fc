// AI: the base of every level of the AI (company, platoon, fire team, soldier, vehicle): a
// behaviour script with a name, the kind queries that tell the levels apart, the route
// queries of the levels that have one, its stream form, and the owner ids of the levels.
#pragma once

#include <cstdint>
#include <ostream>

#include "ai/KQScript.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class FireTeamAI;
class KQRandom;
class VokStreamReader;

// What an owner id names: a platoon, a fire team, or the soldier or vehicle of a game-object id.
struct AIOwnerUnit {
    enum class Kind : std::uint8_t { kObject, kPlatoon, kFireTeam };
    Kind mKind = Kind::kObject;
    std::uint32_t mCompany = 0;
    std::uint32_t mPlatoon = 0;
    std::uint32_t mTeam = 0;
    std::uint32_t mObjectID = 0;
};

class AI : public KQScript {
public:
    static constexpr std::uint32_t kNoController = 0xFFFFFFFFu;
    // The indices an owner id has room for: 6 bits of company, 5 of platoon, 5 of fire team.
    static constexpr std::uint32_t kMaxCompanies = 64;
    static constexpr std::uint32_t kMaxPlatoons = 32;
    static constexpr std::uint32_t kMaxFireTeams = 32;
    static constexpr std::uint32_t kLargestObjectID = 0xFFFE;

    AI() = default;
    // The script is emptied first (every behaviour back to its pool).
    ~AI() override;

    // The game-object id of what the AI drives.
    virtual std::uint32_t GetControllerID() const { return kNoController; }
    const KQString& GetName() const { return mName; }
    void SetName(const char* name) {
        mName = KQString(name ? name : "");
        mRandom = nullptr;
    }
    void SetName(const KQString& name) {
        mName = name;
        mRandom = nullptr;
    }
    // The level's own random stream, of its kind and its name (KQRandomStreams): what it and
    // the behaviours it runs draw.
    KQRandom& Random() const;
    bool IsAIOff() const { return mAIOff; }
    void SetAIOff(bool off) { mAIOff = off; }

    // The stream form: the name (u32 length, its characters), then the script; each level
    // adds its own after it. Read replaces the script; false when the bytes do not fit.
    virtual bool Read(VokStreamReader& in);
    virtual void Write(std::ostream& out) const;
    virtual void Update() = 0;

    // Which execute operation runs this level's behaviours: the kind queries asked once, in
    // the order soldier, vehicle, fire team (a level's kind never changes).
    enum class ExecuteKind : std::uint8_t { kUnknown, kHuman, kVehicle, kFireTeam, kNone };
    ExecuteKind GetExecuteKind() const {
        if (mExecuteKind == ExecuteKind::kUnknown)
            mExecuteKind = IsHumanAI()     ? ExecuteKind::kHuman
                           : IsVehicleAI() ? ExecuteKind::kVehicle
                           : IsFireTeamAI() ? ExecuteKind::kFireTeam
                                            : ExecuteKind::kNone;
        return mExecuteKind;
    }

    virtual bool IsHumanAI() const { return false; }
    virtual bool IsFireTeamAI() const { return false; }
    // The fire team this level is, or null: the one way to reach a team from its base, without
    // a run-time type search on every behaviour's run.
    virtual FireTeamAI* AsFireTeamAI() { return nullptr; }
    virtual const FireTeamAI* AsFireTeamAI() const { return nullptr; }
    virtual bool IsPlatoonAI() const { return false; }
    virtual bool IsCompanyAI() const { return false; }
    virtual bool IsVehicleAI() const { return false; }
    // The levels without a route assert "false" and answer 0 and the zero vector.
    virtual std::uint32_t GetNumRoutePoints() const;
    virtual const KQVector3& GetRoutePoint(std::uint32_t index) const;

    // "<name>: dumping behaviors..." on channel 0, then each behaviour's dump.
    void DumpBehaviors() const;
    // Stops in the debugger (debug builds; nothing otherwise).
    void BreakInDebugger() const;

    // (company << 26) + (platoon << 21) + 0x1FFFFF; false for indices past the encoding.
    static bool MakePlatoonOwnerID(std::uint32_t company, std::uint32_t platoon, std::int32_t& id);
    // (company << 26) + (platoon << 21) + (team << 16) + 0xFFFF; false past the encoding.
    static bool MakeFireTeamOwnerID(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                    std::int32_t& id);
    // Above 0xFFFE with the low 21 bits all ones: a platoon; else above 0xFFFE: a fire team;
    // else a game-object id.
    static AIOwnerUnit DecodeOwnerID(std::int32_t id);

private:
    KQString mName;
    mutable KQRandom* mRandom = nullptr;  // bound on the first draw
    bool mAIOff = false;
    mutable ExecuteKind mExecuteKind = ExecuteKind::kUnknown;
};
