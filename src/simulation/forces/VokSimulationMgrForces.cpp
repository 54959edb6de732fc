// The master's force creation: companies, platoons, fire teams, soldiers with their kit and
// vehicles from a mission's setup data, then guns, supply points, projectiles and
// explosives. Each object is made through the game-object registry on every system.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/debug/KQDebugger.h"
#include "core/files/KQPath.h"
#include "core/math/KQRandomStreams.h"
#include "data/character/ActorData.h"
#include "data/equipment/VehicleFile.h"
#include "data/equipment/WeaponSetFile.h"
#include "data/mission/SetupFileData.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/KQPlayerID.h"
#include "sim/VokObjectMgr.h"
#include "sim/objects/ISimHumanControl.h"
#include "sim/objects/ISimHumanRespawn.h"
#include "sim/payloads/SimHumanInitData.h"
#include "sim/payloads/TeamMemberInfo.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/forces/ISimForceAI.h"
#include "simulation/forces/SimCreateMessage.h"
#include "state/IVokDataMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "state/rules/VokRulesMgr.h"

namespace {

constexpr std::uint16_t kClass_SimHuman = 26;
constexpr std::uint16_t kClass_SimProjectile = 30;
constexpr std::uint16_t kClass_SimHelicopter = 39;
constexpr std::uint16_t kClass_SimGroundVehicle = 40;
constexpr std::uint16_t kClass_SimJet = 46;
constexpr std::uint16_t kClass_SimGun = 52;
constexpr std::uint16_t kClass_SimExplosive = 54;
constexpr std::int32_t kVehicleType_Helicopter = 5;
constexpr std::int32_t kVehicleType_Jet = 6;
constexpr float kTwoPi = 6.28318530718f;
// Roster messages take this route because the steps after them read the rules manager's counts and
// the object manager again; left waiting, two companies in a row could read the same count and
// share an index.
constexpr KQMessageRoute kToAllNow = KQMessageRoute::MasterSendAll(kSystemChannel_Sim, true);
// For follow-up messages whose effect nothing later in this creation code reads back, so they need
// not be dispatched at once.
constexpr KQMessageRoute kToAll = KQMessageRoute::MasterSendAll(kSystemChannel_Sim, false);

VokRulesMgr* Rules() { return VokRulesMgr::Get(); }

// With no rules manager the level counts as 0, so the entries marked for normal are the ones that
// take part.
std::int32_t Difficulty() {
    const VokRulesMgr* rules = Rules();
    return rules ? rules->GetDifficultyLevel() : 0;
}

// An entry that exists at the current difficulty.
bool TakesPart(bool onNormal, bool onHard) {
    // At level 1 an entry with only onNormal set is left out, and one with both flags exists at 0
    // and at 1. Any other level matches neither test, so no entry takes part.
    const std::int32_t difficulty = Difficulty();
    return (onNormal && difficulty == 0) || (onHard && difficulty == 1);
}

// A missing system directory counts as not being the master, so nothing is created before the
// directory exists.
bool IsMaster() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return systems && systems->IsMaster(kSystemChannel_Sim);
}

// True means the caller must stop. Each public creation step asks this first, before it sends a
// message or takes an id.
bool RefuseOffMaster(const char* who) {
    if (IsMaster()) return false;
    KQChannelLine(0, who, " - only the master of the simulation creates objects");
    return true;
}

// Without an object manager the answer is one past the largest id, which IDUsable rejects. Callers
// therefore need a single test, made before they put the id in a message.
std::uint32_t NextID() {
    VokObjectMgr* objects = VokObjectMgr::Get();
    return objects ? objects->GetNextGameObjectID() : VokObjectMgr::kMaxGameObjectID + 1;
}

bool IDUsable(std::uint32_t id) { return id <= VokObjectMgr::kMaxGameObjectID; }

// The facing is an angle in radians from the x axis in the ground plane: 0 gives (1, 0, 0) and a
// quarter turn gives (0, 1, 0).
KQVector3 FacingVector(float facing) {
    return KQVector3(std::cos(facing), std::sin(facing), 0.0f);
}

// The part of a path after its last folder separator.
const char* LastPart(const char* path) {
    // Starting at the path itself means a name without separators comes back whole, while
    // "kits/kr_rifle" gives "kr_rifle" and a trailing separator gives an empty string. The result
    // points into the caller's string and lives no longer than it; the path must not be null.
    const char* last = path;
    for (const char* c = path; *c; ++c)
        if (*c == '\\' || *c == '/') last = c + 1;
    return last;
}

// The controller is named by its id alone, so this belongs after the creation message for the same
// id.
void DisableController(std::uint32_t id) {
    KQSendMessage(kMsgID_DisableController, kToAll, [id](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(0.0f);
    });
}

}  // namespace

// Returns the number held before the step. Creators put mAwareControllerCount in the init message
// themselves and call this afterwards: with the count at 7 the object carries 7, and 8 is left for
// the next one.
std::uint16_t VokSimulationMgr::IncrementAwareCount() {
    const std::uint16_t number = mAwareControllerCount;
    // The count stops at its limit: later objects share the last number.
    if (mAwareControllerCount == 0xFFFEu) {
        KQChannelLine(0, "VokSimulationMgr::IncrementAwareCount - the aware-object count is at its limit");
        return number;
    }
    ++mAwareControllerCount;
    return number;
}

// Companies are made in file order and the first failure ends the loop. What was made before it
// stays, as no step here takes objects back.
bool VokSimulationMgr::CreateForces(const SetupFileData& setup) {
    if (RefuseOffMaster("VokSimulationMgr::CreateForces")) return false;
    bool made = true;
    for (std::uint32_t i = 0; i < setup.GetNumCompanies() && made; ++i) {
        const SetupFileCompanyEntry& company = setup.GetCompany(i);
        made = CreateCompany(company, setup, company.mAllegiance);
        if (!made) KQChannelLine(0, "VokSimulationMgr: Could not create company ", company.mName.CStr());
    }
    // Supply points are placed whatever became of the companies, and their results do not enter
    // the returned value.
    for (std::uint32_t i = 0; i < setup.GetNumSupplyPoints(); ++i) CreateSupplyPoint(setup.GetSupplyPoint(i));
    return made;
}

// Works from the top down: the company is announced, then gets its AI, then its platoons and last
// its vehicles. Each lower level is handed the index chosen here, so the order cannot be turned
// round.
bool VokSimulationMgr::CreateCompany(const SetupFileCompanyEntry& company, const SetupFileData& setup,
                                     std::int32_t allegiance) {
    if (RefuseOffMaster("VokSimulationMgr::CreateCompany")) return false;
    VokRulesMgr* rules = Rules();
    // The count before the message is the new company's index: with two companies present the new
    // one becomes 2. It has to be read before kMsgID_AddCompany goes out.
    const std::uint32_t index = rules ? rules->GetNumberOfCompanies() : 0;
    KQSendMessage(kMsgID_AddCompany, kToAllNow, [&](KQGameMessage* msg) {
        msg->AddPayload(company.mName);
        msg->AddPayload(static_cast<unsigned int>(index));
        msg->AddPayload(static_cast<int>(allegiance));
    });
    // The AI is optional. With no ISimForceAI registered the forces are still made; only an AI
    // that is present and refuses makes the step fail.
    ISimForceAI* ai = ISimForceAI::Get();
    if (ai && !ai->CreateCompanyAI(index, company.mName.CStr())) {
        KQChannelLine(0, "VokSimulationMgr: Could not create company AI for company ", company.mName.CStr());
        return false;
    }
    for (std::int32_t platoonID : company.mPlatoonIds) {
        const SetupFilePlatoonEntry* platoon = setup.FindPlatoon(platoonID);
        // An id that matches no entry is an error in the setup data and fails the whole company,
        // unlike a vehicle that is merely absent at this difficulty, which is passed over below.
        if (!platoon) {
            KQChannelLine(0, "VokSimulationMgr: Company ", company.mName.CStr(), " names platoon ", platoonID,
                          ", which does not exist");
            return false;
        }
        if (!CreatePlatoon(*platoon, &setup, index, allegiance)) {
            KQChannelLine(0, "VokSimulationMgr: Could not create platoon ", platoon->mName.CStr());
            return false;
        }
    }
    for (std::int32_t vehicleID : company.mVehicleIds) {
        const SetupFileVehicleEntry* vehicle = setup.FindVehicle(vehicleID);
        if (!vehicle) {
            KQChannelLine(0, "VokSimulationMgr: Company ", company.mName.CStr(), " names vehicle ", vehicleID,
                          ", which does not exist");
            return false;
        }
        if (!TakesPart(vehicle->mOnNormal, vehicle->mOnHard)) continue;
        if (!CreateVehicle(*vehicle, setup, index)) {
            KQChannelLine(0, "VokSimulationMgr: Could not create vehicle ", vehicle->mName.CStr());
            return false;
        }
    }
    return true;
}

// Platoon indices count within their company, so a platoon is identified by the pair of company
// and index.
bool VokSimulationMgr::CreatePlatoon(const SetupFilePlatoonEntry& platoon, const SetupFileData* setup,
                                     std::uint32_t company, std::int32_t allegiance) {
    if (RefuseOffMaster("VokSimulationMgr::CreatePlatoon")) return false;
    VokRulesMgr* rules = Rules();
    const std::uint32_t index = rules ? rules->GetNumberOfPlatoons(company) : 0;
    KQSendMessage(kMsgID_AddPlatoon, kToAllNow, [&](KQGameMessage* msg) {
        msg->AddPayload(platoon.mName);
        msg->AddPayload(static_cast<unsigned int>(company));
        msg->AddPayload(static_cast<unsigned int>(index));
    });
    ISimForceAI* ai = ISimForceAI::Get();
    if (ai && !ai->CreatePlatoonAI(company, index, platoon.mName.CStr())) {
        KQChannelLine(0, "VokSimulationMgr: Could not create platoon AI for platoon ", platoon.mName.CStr());
        return false;
    }
    // A null setup asks for a bare platoon: it is announced and has its AI, but gets no fire teams
    // or stations, and this counts as success.
    if (!setup) return true;
    // Kept outside the loop on purpose of carrying over: once set, it holds for every later team
    // of the platoon. For allegiance 0, the order _Alpha, _Bravo, then a third team with soldiers
    // gives false, false, true; with that third team first, all three are true. A team without
    // actors does not set it.
    bool scriptControlled = false;
    for (std::int32_t teamID : platoon.mTeamIds) {
        const SetupFileTeamEntry* team = setup->FindTeam(teamID);
        if (!team) {
            KQChannelLine(0, "VokSimulationMgr: Platoon ", platoon.mName.CStr(), " names fire team ", teamID,
                          ", which does not exist");
            return false;
        }
        // The player's own two fire teams stay under the player's command until another
        // fire team with soldiers comes before them.
        if (allegiance != 0 || (team->mActorIds.Size() > 0 && team->mName != "_Alpha" && team->mName != "_Bravo"))
            scriptControlled = true;
        if (!CreateFireTeam(*team, *setup, company, index, scriptControlled, allegiance)) {
            KQChannelLine(0, "VokSimulationMgr: Could not create fire team ", team->mName.CStr());
            return false;
        }
    }
    // Stations exist only for the AI, so without one the loop does not run. The setup holds the
    // stations of all platoons in one list, and each platoon picks out those that name its
    // mVeskId.
    for (std::uint32_t i = 0; ai && i < setup->GetNumStations(); ++i) {
        const SetupFileStationEntry& station = setup->GetStation(i);
        if (station.mPlatoon != platoon.mVeskId) continue;
        KQVector3 direction = station.mCorner1 - station.mCorner0;
        // The height is dropped before the length is taken, so two corners one above the other
        // count as the same spot.
        direction.z = 0.0f;
        const float length2 = direction.LengthSquared();
        // Corners less than 0.01 apart in the plane give no usable direction, so one is drawn from
        // the platoon's placement stream. length2 keeps its small value and the distance below is
        // then raised to 0.1.
        if (length2 < 0.0001f) {
            const float angle = KQRandomStreams::ForOwner("placement", platoon.mName.CStr()).FloatRange(0.0f, kTwoPi);
            direction = FacingVector(angle);
        }
        // The further apart the corners, the narrower the arc. The limits keep 10 - d between 1
        // and 9.9: a distance of 0.1 gives about 6.16, close to a full turn in radians, 5 gives
        // about 1.57, and 9 or more gives about 0.063.
        const float d = std::min(std::max(std::sqrt(length2), 0.1f), 9.0f);
        const float arc = (10.0f - d) * (10.0f - d) * 0.02f * 3.14159265f;
        ai->AddStation(company, index, station.mVeskId, station.mCorner0, direction, arc, station.mPriority,
                       station.mInterior ? 1 : 0);
    }
    return true;
}

// The team index counts within its company and platoon, and scriptControlled is passed straight on
// to the team's AI.
bool VokSimulationMgr::CreateFireTeam(const SetupFileTeamEntry& team, const SetupFileData& setup,
                                      std::uint32_t company, std::uint32_t platoon, bool scriptControlled,
                                      std::int32_t allegiance) {
    if (RefuseOffMaster("VokSimulationMgr::CreateFireTeam")) return false;
    VokRulesMgr* rules = Rules();
    const std::uint32_t index = rules ? rules->GetNumberOfFireTeams(company, platoon) : 0;
    KQSendMessage(kMsgID_AddFireTeam, kToAllNow, [&](KQGameMessage* msg) {
        msg->AddPayload(team.mName);
        msg->AddPayload(static_cast<unsigned int>(company));
        msg->AddPayload(static_cast<unsigned int>(platoon));
        msg->AddPayload(static_cast<unsigned int>(index));
    });
    ISimForceAI* ai = ISimForceAI::Get();
    if (ai && !ai->CreateFireTeamAI(company, platoon, index, team.mName.CStr(), scriptControlled)) {
        KQChannelLine(0, "VokSimulationMgr: Could not create fire team AI for team ", team.mName.CStr());
        return false;
    }
    // Counts the soldiers actually made, not the actor entries, so the member indices have no
    // gaps: of three actors with the second absent, the others get 0 and 1.
    std::uint32_t member = 0;
    for (std::int32_t actorID : team.mActorIds) {
        const SetupFileActorEntry* actor = setup.FindActor(actorID);
        if (!actor) {
            KQChannelLine(0, "VokSimulationMgr: Fire team ", team.mName.CStr(), " names actor ", actorID,
                          ", which does not exist");
            return false;
        }
        // Soldiers absent at this difficulty take no member index.
        if (!TakesPart(actor->mOnNormal, actor->mOnHard)) continue;
        // No start is passed, so a soldier of another allegiance than 0 needs a position in his
        // own entry here.
        if (!CreateHuman(*actor, company, platoon, index, member++, allegiance, nullptr, -1)) {
            KQChannelLine(0, "VokSimulationMgr: Could not create human ", actor->mName.CStr());
            return false;
        }
    }
    // The plan comes last, when the members and their AI are in place. Without an AI there is
    // nobody to give it to.
    if (team.mPlanValid && ai) ai->AssignFireTeamPlan(company, platoon, index, setup, team.mPlanId);
    return true;
}

// Everything that can be refused without a trace is settled first: owner, position, character data
// and id. Then the object is created at once on all systems, and only after that come the messages
// and calls that name it by id: kit, roster, AI, and the dead and hidden states.
bool VokSimulationMgr::CreateHuman(const SetupFileActorEntry& actor, std::uint32_t company, std::uint32_t platoon,
                                   std::uint32_t team, std::uint32_t member, std::int32_t allegiance,
                                   const KQVector3* start, std::int32_t extra) {
    if (RefuseOffMaster("VokSimulationMgr::CreateHuman")) return false;
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    if (!systems) return false;
    // An mOwner of -1 marks a soldier no player owns; the master system then owns the object.
    const bool playerControlled = actor.mOwner != -1;
    const std::uint8_t ownerSystem = playerControlled ? static_cast<std::uint8_t>(actor.mOwner)
                                                      : static_cast<std::uint8_t>(systems->GetMasterSystemID(kSystemChannel_Sim));
    const KQPlayerID player = KQPlayerID::Make(ownerSystem, actor.mController);

    KQVector3 position(0.0f, 0.0f, 0.0f);
    float facing = 0.0f;
    // A position in the entry wins over everything. Failing that, allegiance 0 goes to its
    // company's insertion point and others to the given start. With none of these the soldier is
    // still made, near the origin, and only a line is logged.
    if (actor.mPositionValid) {
        position = actor.mPosition;
        facing = actor.mFacing;
    } else if (allegiance == 0) {
        FindInsertionPoint(company, position, facing);
    } else if (start) {
        position = *start;
        facing = KQRandomStreams::ForOwner("placement", actor.mName.CStr()).FloatRange(0.0f, kTwoPi);
    } else {
        KQChannelLine(2, "ARTIST_OUT: ", "This enemy has no start location");
    }
    position.z += 0.1f;

    // The soldier's kit and looks come from a stream of his own: another soldier's make no
    // difference to them.
    const KQOwnedDraws kit("kit", actor.mName.CStr());
    IVokDataMgr* data = IVokDataMgr::Get();
    ActorData* actorData = nullptr;
    // An entry that carries its own character record gives it unchanged.
    const ActorData* ownActorData = actor.mUseActorData ? &actor.mActorData : nullptr;
    if (data && !ownActorData) {
        const IVokStateMgr* state = IVokStateMgr::Get();
        const bool server =
            state && IVokStateMgr::IsGameStateMode(state->GetGameState(), kGameStateMode_MultiplayerServer);
        // Only a player's soldier on a multiplayer server has his data made for that player, and
        // there a failure ends the creation. In the other case a null result is accepted and the
        // init record goes out without character data.
        if (playerControlled && server) {
            actorData = data->GenerateActorData(player, actor.mCharacterModelSet, actor.mCharacterGameSet);
            if (!actorData) {
                KQChannelLine(0, "VokSimulationMgr::CreateHuman() Cannot make the actor data of player ",
                              actor.mName.CStr());
                return false;
            }
        } else {
            actorData = data->GenerateActorData(actor.mCharacterModelSet, actor.mCharacterGameSet);
        }
        // Only generated data is named here; it belongs to this method until DestroyActorData,
        // whereas ownActorData points into the setup entry and must not be destroyed.
        if (actorData) actorData->SetName(actor.mName);
    }

    const std::uint32_t id = NextID();
    if (!IDUsable(id)) {
        // No message has gone out yet, so giving back the generated data is all the undoing this
        // exit needs.
        if (data && actorData) data->DestroyActorData(actorData);
        KQChannelLine(0, "VokSimulationMgr::CreateHuman() No game object id for ", actor.mName.CStr());
        return false;
    }
    // The fill function runs inside this call, before the message is sent, so the local values it
    // captures by reference are still alive. The generated data must also last until then, which
    // is why it is destroyed only afterwards.
    SendCreateGameObject(kClass_SimHuman, id, ownerSystem, kMsgID_InitSimHuman, [&](KQGameMessage* init) {
        SimHumanInitData* record = SimHumanInitData::Create();
        if (ownActorData) {
            record->SetActorData(*ownActorData);
        } else if (actorData) {
            record->SetActorData(*actorData);
        }
        record->SetStartPosition(position);
        record->SetCompanyID(static_cast<std::int32_t>(company));
        record->SetPlatoonID(static_cast<std::int32_t>(platoon));
        record->SetFireTeamID(static_cast<std::int32_t>(team));
        record->SetMemberIndex(static_cast<std::int32_t>(member));
        record->SetAvatar(playerControlled);
        record->SetLoadFromCampaign(actor.mCampaignLoad);
        // The first-item flag: a member of the player's squad.
        record->SetKorrin(actor.mSquadMember);
        record->SetStartFacing(facing);
        // The soldier's number in the awareness system; the extra value has no field of its own.
        (void)extra;
        // Reads the number without moving it on; the call to IncrementAwareCount after the send
        // does that.
        record->SetNewAwareness(mAwareControllerCount);
        record->SetAllegiance(static_cast<std::uint16_t>(allegiance));
        record->SetRespawnCount(0);
        if (playerControlled) record->SetControllerIdx(actor.mController);
        init->AddPayload(static_cast<KQObject*>(record));
        // Gives up this function's hold on the record once it is a payload; it must not be touched
        // afterwards.
        record->Release();
    });
    if (data && actorData) data->DestroyActorData(actorData);
    // Has to follow the creation message, once for each object. Any earlier and the record would
    // carry the next object's number.
    IncrementAwareCount();

    KQSendMessage(kMsgID_SetKitFilename, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim),
                  [&](KQGameMessage* msg) {
                      msg->AddPayload(static_cast<unsigned int>(id));
                      msg->AddPayload(actor.mWeaponSet);
                  });
    // Called while the kit draws object above is still in scope, so the random item picks use this
    // soldier's own stream. Members of the player's squad get the first item of each slot instead.
    CreateInventoryForHuman(id, actor.mWeaponSet, actor.mSquadMember);
    TeamMemberInfo* info = TeamMemberInfo::Create();
    info->SetGameObjectID(id);
    info->SetCompany(company);
    info->SetPlatoon(platoon);
    info->SetFireTeam(team);
    info->SetMemberIndex(member);
    // The player id was built for every soldier, with the master's system id where no player owns
    // him, so it is passed on only for a real player.
    info->SetPlayer(playerControlled ? player.GetByte() : kPlayerID_Undefined);
    info->SetPlayerControlled(playerControlled);
    info->SetPlatoonLeader(actor.mPlatoonLeader);
    SendAddHumanToFireTeam(info);
    ISimForceAI* ai = ISimForceAI::Get();
    // By now the object and its roster entry exist on all systems; a refusal here is reported to
    // the caller but takes neither of them back.
    if (ai && !ai->CreateHumanAI(company, platoon, team, member, actor.mName.CStr(), id)) {
        KQChannelLine(0, "VokSimulationMgr::CreateHuman() Cannot create human AI for human ", actor.mName.CStr());
        return false;
    }
    if (actor.mDead) {
        VokObjectMgr* objects = VokObjectMgr::Get();
        // The object can be looked up already because its creation message was dispatched at once.
        // If it is not found, both casts give null and nothing is killed.
        KQGameObject* object = objects ? objects->GetGameObject(id) : nullptr;
        // The soldier class kills through its control interface (it has no respawn state yet).
        if (auto* soldier = dynamic_cast<ISimHumanRespawn*>(object)) {
            soldier->Kill();
        } else if (auto* control = dynamic_cast<ISimHumanControl*>(object)) {
            control->Kill();
        }
    }
    if (actor.mHidden) DisableController(id);
    return true;
}

// Sends one message for each filled slot, then the one that closes the kit, then the slot
// selection. When the set cannot be found none of these goes out, not even the closing one.
void VokSimulationMgr::CreateInventoryForHuman(std::uint32_t id, const KQString& weaponSet, bool firstItems) {
    IVokDataMgr* data = IVokDataMgr::Get();
    // The file name's prefix picks the table: "kits/kr_rifle" is looked up as a kit restriction by
    // name, anything else as a weapon set by path. The comparison is case-sensitive, so "KR_rifle"
    // counts as a weapon set.
    const bool restriction = std::strncmp(LastPart(weaponSet.CStr()), "kr_", 3) == 0;
    WeaponSetFile* set = nullptr;
    if (data) set = restriction ? data->GetKitRestrictionByName(weaponSet) : data->GetWeaponSetByPath(weaponSet);
    if (!set) {
        KQChannelLine(0, "VokSimulationMgr::CreateInventoryForHuman: Weapon set file ", weaponSet.CStr(),
                      " does not exist");
        return;
    }
    std::uint32_t sent = 0;
    for (std::uint32_t slot = 0; slot < set->GetNumSlots(); ++slot) {
        KQString item;
        std::uint16_t count = 0;
        // The two ways of choosing agree on empty slots: both skip them, so the slot numbers sent
        // may have gaps.
        if (firstItems) {
            if (set->GetNumItems(slot) == 0) continue;
            item = set->GetItem(slot, 0).mName;
            count = set->GetItem(slot, 0).mCount;
        } else if (!set->PickRandomItem(slot, item, count)) {
            continue;
        }
        std::uint16_t classID = 0;
        // Answers twice, with the index returned and the class written to classID. The data
        // manager cannot be null here, since a set is found only through it. An unknown name drops
        // this one item and the rest of the kit goes on.
        const std::uint16_t index = data->GetInventoryObjectIndex(item, &classID);
        if (index == kNullDataIndex) {
            KQChannelLine(0, "VokSimulationMgr::CreateInventoryForHuman: no item ", item.CStr(), " in the tables");
            continue;
        }
        KQSendMessage(kMsgID_AddInventoryItem, kToAll, [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned int>(id));
            msg->AddPayload(static_cast<char>(slot));
            msg->AddPayload(static_cast<unsigned short>(classID));
            msg->AddPayload(static_cast<unsigned short>(index));
            msg->AddPayload(static_cast<unsigned int>(count));
            msg->AddPayload(true);
        });
        ++sent;
    }
    // Goes out even if no item was sent, so an empty kit is closed too.
    KQSendMessage(kMsgID_EntireKitSent, kToAll, [id](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<char>(0));
    });
    // With an empty kit no slot is selected.
    if (sent > 0) {
        KQSendMessage(kMsgID_SelectSlot0, kToAll, [id](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned int>(id));
            msg->AddPayload(true);
        });
    }
}

// Creates the object first, then enters it in the company, then gives it an AI and a plan. Unlike
// a soldier, a vehicle without a position is refused.
bool VokSimulationMgr::CreateVehicle(const SetupFileVehicleEntry& vehicle, const SetupFileData& setup,
                                     std::uint32_t company) {
    if (RefuseOffMaster("VokSimulationMgr::CreateVehicle")) return false;
    if (!vehicle.mPositionValid) {
        KQChannelLine(0, "VokSimulationMgr::CreateVehicle() ", vehicle.mName.CStr(), " has no start position");
        return false;
    }
    IVokDataMgr* data = IVokDataMgr::Get();
    // The setup data names a vehicle file by its base name ("truck" for truck.vcl), as the
    // vehicle itself finds it; its type picks the class.
    KQString fileName = vehicle.mFile;
    // The lower-case copy serves the lookup only; the init message carries mFile as the entry
    // spells it.
    fileName.ToLower();
    const VehicleFile* file = data ? data->GetVehicleByName(fileName) : nullptr;
    // The second try is made only for a name without an extension: "Truck" is looked up as "truck"
    // and then as "truck.vcl".
    if (!file && data && KQGetFileExtension(fileName).IsEmpty()) file = data->GetVehicleByName(fileName + ".vcl");
    // An unknown file gives type 0, so the vehicle is still made, as a ground vehicle.
    const std::int32_t type = file ? file->GetType() : 0;
    std::uint16_t classID = kClass_SimGroundVehicle;
    ISimForceAI::VehicleKind kind = ISimForceAI::VehicleKind::kGround;
    // The object class and the AI kind are chosen together and must stay in step, or the AI would
    // be made for another sort of vehicle than the object.
    if (type == kVehicleType_Helicopter) {
        classID = kClass_SimHelicopter;
        kind = ISimForceAI::VehicleKind::kHelicopter;
    } else if (type == kVehicleType_Jet) {
        classID = kClass_SimJet;
        kind = ISimForceAI::VehicleKind::kJet;
    }
    VokRulesMgr* rules = Rules();
    // The same index goes into the init message, the company entry and the AI, so it is read once,
    // before the vehicle is entered in the company and the count can change.
    const std::uint32_t index = rules ? rules->GetNumberOfVehicles(company) : 0;
    const std::uint32_t id = NextID();
    if (!IDUsable(id)) {
        KQChannelLine(0, "VokSimulationMgr::CreateVehicle() No game object id for ", vehicle.mName.CStr());
        return false;
    }
    SendCreateGameObject(classID, id, 0, kMsgID_InitSimVehicle, [&](KQGameMessage* init) {
        init->AddPayload(vehicle.mName);
        init->AddPayload(vehicle.mFile);
        init->AddPayload(vehicle.mPosition);
        init->AddPayload(static_cast<unsigned short>(mAwareControllerCount));
        init->AddPayload(static_cast<unsigned int>(company));
        init->AddPayload(static_cast<unsigned int>(index));
        init->AddPayload(vehicle.mFacing);
    });
    IncrementAwareCount();
    KQSendMessage(kMsgID_AddVehicleToCompany, kToAllNow, [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<unsigned int>(company));
        msg->AddPayload(static_cast<unsigned int>(index));
    });
    ISimForceAI* ai = ISimForceAI::Get();
    if (ai && !ai->CreateVehicleAI(kind, company, index, vehicle.mName.CStr(), id)) {
        KQChannelLine(0, "VokSimulationMgr::CreateVehicle() Cannot create vehicle AI for ", vehicle.mName.CStr());
        return false;
    }
    if (vehicle.mHidden) DisableController(id);
    // The plan is assigned by object id, after CreateVehicleAI has been given that id.
    if (vehicle.mPlanValid && ai) ai->AssignVehiclePlan(id, setup, vehicle.mPlanId);
    return true;
}

bool VokSimulationMgr::CreateStationaryGun(const KQString& name, const KQString& gunFile, const KQVector3& position,
                                           float facing, std::uint8_t owner) {
    if (RefuseOffMaster("VokSimulationMgr::CreateStationaryGun")) return false;
    const std::uint32_t id = NextID();
    if (!IDUsable(id)) return false;
    IVokDataMgr* data = IVokDataMgr::Get();
    // The gun travels as an index into the data tables rather than as a file name. Without a data
    // manager it is kNullDataIndex, and the gun is still created.
    const std::uint16_t gun = data ? data->GetGunIndex(gunFile) : kNullDataIndex;
    KQChannelLine(0, "VokSimulationMgr: Created stationary gun ", name.CStr());
    SendCreateGameObject(kClass_SimGun, id, owner, kMsgID_InitSimGun, [&](KQGameMessage* init) {
        init->AddPayload(name);
        init->AddPayload(static_cast<unsigned short>(gun));
        init->AddPayload(position);
        init->AddPayload(FacingVector(facing));
    });
    return true;
}

// A supply point takes no game object id and no awareness number; the message alone describes it.
bool VokSimulationMgr::CreateSupplyPoint(const SetupFileSupplyPointEntry& supplyPoint) {
    if (RefuseOffMaster("VokSimulationMgr::CreateSupplyPoint")) return false;
    KQChannelLine(0, "VokSimulationMgr: Created supply point ", supplyPoint.mName.CStr());
    KQSendMessage(kMsgID_CreateSupplyPoint, kToAllNow, [&](KQGameMessage* msg) {
        msg->AddPayload(supplyPoint.mName);
        msg->AddPayload(supplyPoint.mPosition);
        msg->AddPayload(FacingVector(supplyPoint.mFacing));
        msg->AddPayload(static_cast<short>(supplyPoint.mRefills));
        msg->AddPayload(supplyPoint.mModelFile);
    });
    return true;
}

// Returns the new id so that the caller can refer to the projectile, or kInvalidGameObjectID when
// off the master or out of ids.
std::uint32_t VokSimulationMgr::CreateProjectile(std::uint16_t projectileID, const KQVector3& position,
                                                 const KQVector3& velocity, std::uint32_t sourceID, float maxRange,
                                                 std::uint8_t owner) {
    if (RefuseOffMaster("VokSimulationMgr::CreateProjectile")) return kInvalidGameObjectID;
    const std::uint32_t id = NextID();
    if (!IDUsable(id)) return kInvalidGameObjectID;
    char name[32];
    // The longest name is 10 letters, 10 digits and the end mark, 21 characters, so it fits the
    // buffer. The id makes it differ between live projectiles.
    std::snprintf(name, sizeof(name), "Projectile%u", id);
    const KQClockMgr* clock = KQClockMgr::Get();
    const float now = clock ? clock->GetCurrentTime() : 0.0f;
    SendCreateGameObject(kClass_SimProjectile, id, owner, kMsgID_InitSimProjectile, [&](KQGameMessage* init) {
        init->AddPayload(name);
        init->AddPayload(static_cast<unsigned short>(projectileID));
        init->AddPayload(position);
        init->AddPayload(velocity);
        init->AddPayload(now);
        init->AddPayload(static_cast<unsigned int>(sourceID));
        init->AddPayload(maxRange);
    });
    return id;
}

// Works like CreateProjectile and fails with the same value, but the object is sent with an
// orientation in place of a velocity and has no range limit.
std::uint32_t VokSimulationMgr::CreateExplosive(std::uint16_t itemID, const KQVector3& position,
                                                const KQQuat& orientation, std::uint32_t sourceID,
                                                std::uint8_t owner) {
    if (RefuseOffMaster("VokSimulationMgr::CreateExplosive")) return kInvalidGameObjectID;
    const std::uint32_t id = NextID();
    if (!IDUsable(id)) return kInvalidGameObjectID;
    char name[32];
    std::snprintf(name, sizeof(name), "Explosive%u", id);
    const KQClockMgr* clock = KQClockMgr::Get();
    const float now = clock ? clock->GetCurrentTime() : 0.0f;
    SendCreateGameObject(kClass_SimExplosive, id, owner, kMsgID_InitSimExplosive, [&](KQGameMessage* init) {
        init->AddPayload(name);
        init->AddPayload(static_cast<unsigned short>(itemID));
        init->AddPayload(position);
        init->AddPayload(orientation);
        init->AddPayload(now);
        init->AddPayload(static_cast<unsigned int>(sourceID));
    });
    return id;
}

// Takes over the caller's reference: info is released here whether or not the message could be
// sent, so the caller must not use or release it afterwards.
void VokSimulationMgr::SendAddHumanToFireTeam(TeamMemberInfo* info) {
    KQSendMessage(kMsgID_AddHumanToFireTeam, kToAllNow,
                  [&](KQGameMessage* msg) { msg->AddPayload(static_cast<KQObject*>(info)); });
    info->Release();
}
