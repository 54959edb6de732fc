/*
 * Passes questions and events that carry a soldier's id on to that soldier's AI. One shared object
 * stands behind three interfaces, and Install must run before callers can reach it through them.
 * Each call looks the AI up anew through Find, so nothing is cached here. When no AI is found,
 * questions answer false or 0 and the event is dropped for that soldier.
 */
#include "unitai/HumanAIServices.h"

#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "objects/vehicles/SimVehicle.h"
#include "simulation/SimObjectLookups.h"
#include "sim/objects/IVokSimController.h"
#include "unitai/HumanAI.h"

namespace {

HumanAIServices gServices;

// The id of the soldier a shooter stands for: a mounted gun's gunner answers for the gun.
std::uint32_t SoldierIDOf(const IVokSimController& soldier) { return soldier.GetGameObjectID(); }

}  // namespace

void HumanAIServices::Install() {
    IHumanAIShots::Set(&gServices);
    ISoldierAIEvents::Set(&gServices);
    IVehicleDamageEvents::Set(&gServices);
}

HumanAI* HumanAIServices::Find(std::uint32_t soldierID) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    return mgr ? HumanAI::Of(mgr->GetHumanAIByID(soldierID)) : nullptr;
}

// The return value says whether an AI with a fire team chose the direction; hit carries the
// separate answer of GetShotTarget. On false neither out nor hit has been written, so the caller
// must use its own aim.
bool HumanAIServices::GetShotDirection(const IVokSimController& soldier, const KQVector3& muzzle, const KQVector3& facing,
                                       KQVector3& out, bool& hit) {
    HumanAI* ai = Find(SoldierIDOf(soldier));
    if (!ai || !ai->GetFireTeam()) return false;
    hit = ai->GetShotTarget(muzzle, facing, out);
    return true;
}

bool HumanAIServices::GetShotReport(const IVokSimController& soldier, AIShotReport& report) {
    const HumanAI* ai = Find(SoldierIDOf(soldier));
    if (!ai) return false;
    ai->FillShotReport(report);
    return true;
}

bool HumanAIServices::HasHumanAI(std::uint32_t soldierID) const { return Find(soldierID) != nullptr; }

bool HumanAIServices::IsScriptControlled(std::uint32_t soldierID) const {
    const HumanAI* ai = Find(soldierID);
    return ai && ai->IsScriptControlled();
}

void HumanAIServices::NotifyWounded(std::uint32_t soldierID, bool byTeammate) {
    if (HumanAI* ai = Find(soldierID)) ai->OnHit(byTeammate);
}

void HumanAIServices::NotifyKilledEnemy(std::uint32_t killerID, std::uint32_t victimID) {
    HumanAI* ai = Find(killerID);
    const VokSimController* victim = sim_lookup::GetVokSimController(victimID);
    // The victim must still be found by id at this point, or the kill goes unreported to the
    // killer's AI.
    if (ai && victim) ai->OnKilledHuman(victim);
}

void HumanAIServices::NotifyDied(std::uint32_t soldierID, bool byTeammate, std::int32_t attackerID) {
    if (HumanAI* ai = Find(soldierID)) ai->OnKilled(byTeammate, attackerID);
}

void HumanAIServices::NotifyVehicleDestroyed(std::uint32_t soldierID, std::uint32_t vehicleID) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    if (!mgr) return;
    // Forgetting needs only the id, so it comes before the lookup that may find no vehicle and end
    // the call.
    mgr->ForgetDestroyedVehicle(vehicleID);
    const auto* vehicle = dynamic_cast<const SimVehicle*>(sim_lookup::GetVokSimController(vehicleID));
    if (!vehicle) return;
    // A destroyer without an AI does not stop the riders' teams below from being told.
    if (HumanAI* ai = Find(soldierID)) ai->OnDestroyedVehicle(vehicle);
    // Each fire team with a rider aboard hears of it once.
    constexpr std::uint32_t kMaxTeamsTold = 8;
    const FireTeamAI* told[kMaxTeamsTold] = {};
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < vehicle->GetNumSeats(); ++i) {
        const SimVehicleSeat& seat = vehicle->GetSeat(i);
        if (!seat.mOccupied) continue;
        HumanAI* rider = Find(seat.mRiderID);
        FireTeamAI* team = rider ? rider->GetFireTeam() : nullptr;
        bool already = false;
        // With riders of teams A, A and B, the second A is found in told and skipped, so two calls
        // go out, each with the first rider found of that team. Once eight teams are listed,
        // further ones are passed over.
        for (std::uint32_t k = 0; k < count && !already; ++k) already = told[k] == team;
        if (!team || already || count == kMaxTeamsTold) continue;
        told[count++] = team;
        team->OnMembersVehicleDestroyed(rider, vehicle);
    }
}

void HumanAIServices::SetRiding(std::uint32_t soldierID, bool riding) { (void)soldierID, (void)riding; }

std::int32_t HumanAIServices::GetSuppressionLevel(std::uint32_t soldierID) const {
    const HumanAI* ai = Find(soldierID);
    return ai ? ai->GetSuppressionLevel() : 0;
}
