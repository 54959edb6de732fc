// DefendZoneBehavior: the fight of a fire team that patrols or defends a zone, on its
// engagement's own stack: the members man the zone's battle stations whose arcs hold their
// enemies (the others run for cover, some suppressing); every few seconds the member farthest
// from his enemy moves up to a station nearer it while up to two station holders suppress.
#pragma once

#include <cstdint>

#include "ai/PlatoonAI.h"
#include "behaviors/PooledBehavior.h"
#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"

class FireTeamAI;
class IHumanAI;

class DefendZoneBehavior final : public PooledBehavior<DefendZoneBehavior, kDefendZoneBehaviorType, 131, 1> {
public:
    static constexpr const char* kName = "DefendZoneBehavior";
    static constexpr std::uint32_t kMostSuppressors = 2;

    bool IsStarted() const { return mStarted; }
    float GetNextRepositionTime() const { return mNextRepositionTime; }
    const Behavior* GetZone() const { return mZone; }

    // Among the stations free or held by the member, those whose arc holds the threat: the
    // nearest to him (the first of equals); null when none.
    static BattleStation* FindStationFor(KQArray<BattleStation>& stations, IHumanAI* member, const KQVector3& threat);
    // The last free station ahead of the mover toward the threat, more than 2 m from him and
    // nearer him than the threat, whose arc holds it; null when none or within 1 m of it.
    static BattleStation* FindForwardStation(KQArray<BattleStation>& stations, IHumanAI* mover, const KQVector3& threat);

    // Not started, no zone; the next reposition time stays.
    void Reset() override;
    void ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // The started flag (a byte) and the next reposition time (float); the zone is found again.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // The zone behaviour behind the engagement at the head of the team's script; null when
    // none is there (any more).
    Behavior* FindZone(FireTeamAI& team) const;
    KQArray<BattleStation>* Stations() const;
    void DeployToStations(FireTeamAI& team, KQArray<BattleStation>& stations);
    void Reposition(FireTeamAI& team, KQArray<BattleStation>& stations);
    // The member leaves his station for this one: a fast walk there, then its cover area.
    void StationRun(KQArray<BattleStation>& stations, IHumanAI* member, BattleStation& station) const;

    bool mStarted = false;
    float mNextRepositionTime = 0.0f;
    Behavior* mZone = nullptr;
};
