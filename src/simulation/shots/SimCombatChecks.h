// SimCombatChecks: what the shot and explosion handlers share: the object lookup by id, the
// host test, the after-action test, the item of a slot, the sender rule "the object's owning
// system" and the world's bounds.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/system/KQPlayerID.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/objects/IInventoryItem.h"
#include "simulation/controller/VokSimController.h"

class KQGameMessage;

namespace sim_combat {

// The horizontal world: x and y strictly between -512 and 512 m.
inline constexpr float kWorldHalfSize = 512.0f;
inline bool InsideWorld(const KQVector3& p) {
    return p.x > -kWorldHalfSize && p.x < kWorldHalfSize && p.y > -kWorldHalfSize && p.y < kWorldHalfSize;
}

// The simulated object of a game-object id; null when there is none.
VokSimController* FindController(std::uint32_t id);
// This console is the master of the simulation channel.
bool IsServer();
// The game is in its after-action phase.
bool IsPostAction();
// The inventory item in the object's slot; null when there is none.
IInventoryItem* ItemAt(const VokSimController* controller, std::int32_t slot);

// The sender rule "the system that owns the object", in the rights vocabulary.
inline KQSenderRight OwnerOfObject(const VokSimController& object) {
    return KQSenderRight::OwnerOf(KQPlayerID::Make(object.GetOwner(), 0).GetByte());
}
inline constexpr KQSenderRight kSimMaster = KQSenderRight::MasterOf(kSystemChannel_Sim);

// The object's name and id as the refusal lines give it.
struct ObjectName {
    const VokSimController* mObject;
};
template <typename Out>
Out& operator<<(Out& out, ObjectName name) {
    if (!name.mObject) {
        out << "(none)";
        return out;
    }
    out << name.mObject->GetActorName().CStr();
    out << " (";
    out << name.mObject->GetGameObjectID();
    out << ")";
    return out;
}

// The distance from the point to the segment from start along the unit direction over length.
float DistanceToSegment(const KQVector3& point, const KQVector3& start, const KQVector3& direction, float length);

}  // namespace sim_combat
