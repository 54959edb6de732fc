/*
 * Turns a noticed projectile into a scatter call to the soldier's fire team and a rise in his
 * alert level, but only when a soldier of another team sent it.
 */
#include "unitai/HumanAIScatter.h"

#include "ai/FireTeamAI.h"
#include "objects/projectile/SimProjectile.h"
#include "simulation/shots/SimCombatChecks.h"
#include "unitai/HumanAI.h"
#include "world/awareness/AwarenessEntry.h"

void ReactToProjectile(HumanAI& human, const AwarenessEntry& entry, std::int32_t alert) {
    const VokSimController* body = human.GetBody();
    const auto* projectile =
        dynamic_cast<const SimProjectile*>(sim_combat::FindController(static_cast<std::uint32_t>(entry.GetTargetID())));
    // The cast gives null for a target that is no projectile as well as for one that is gone.
    if (!body || !projectile) return;
    const VokSimController* shooter = sim_combat::FindController(projectile->GetShooterID());
    if (!shooter || !shooter->IsSimHuman() || shooter->GetTeam() == body->GetTeam()) return;
    if (FireTeamAI* team = human.GetFireTeamAI()) {
        team->OnProjectileLanded(&human, static_cast<std::int32_t>(projectile->GetShooterID()),
                                 projectile->GetWorldPosition());
    }
    // This does not depend on having a fire team; a level other than 1 is left alone.
    if (alert == 1) human.SetAlertLevel(2);
}
