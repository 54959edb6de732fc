// The simulation's console commands: wounds, debug displays, ammunition, kits, where the
// player's soldier is and moving it, the joke and cheat switches, the destructible objects,
// the view switch of a controller and the physics step length; and "useSunBlock".
#include <cmath>
#include <cstdlib>

#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/ISimHumanControl.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/camera/SimCamera.h"
#include "simulation/console/SimConsoleFlags.h"
#include "simulation/placement/ISimPlacementWorld.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "world/scene/KQSimRoom.h"

// It stands outside the unnamed namespace so that the extern declaration in the header can link to
// it. The console variable at the end of the file is given its address.
bool gUseSunBlock = true;

// The flags are made at the first call and every caller gets the same object by reference. Until
// "mark" is used, mMark is the origin, so "dist" measures from (0, 0, 0).
SimConsoleFlags& SimConsole() {
    static SimConsoleFlags flags;
    return flags;
}

namespace {

constexpr const char* kNotObserver = "Try that again not in observer mode.";
constexpr const char* kObserver = "Bah!  Observer mode!";
// Added to the marked height by a bare "teleport", so the target lies just above the stored
// position and not exactly on it.
constexpr float kMarkLift = 0.01f;
// Height from which "teleport x y" starts before the placement world looks for ground, since the
// user gives no z.
constexpr float kDropHeight = 10000.0f;
constexpr float kRunFast = 2.0f;
constexpr float kRunDefault = 1.0f;
constexpr float kGodLift = 50.0f;
// Kept free below the top of the room's bounding box when "god" lifts a soldier.
constexpr float kGodHeadroom = 2.0f;
constexpr std::int32_t kProneStance = 2;

// The text goes through "%s" so that a percent sign in it, such as one in a usage line, is not
// taken as a format. Without a console nothing is printed.
void Print(const char* text) {
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text);
}

VokSimulationMgr* Sim() { return VokSimulationMgr::Get(); }

// A missing system directory counts as not being master, so Kill then does nothing.
bool IsMaster() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return systems && systems->IsMaster(kSystemChannel_Sim);
}

// The state manager must exist. The index needs no range check here because PlayerSoldier turns
// down one of kMaxSplitScreenViews or more.
std::uint32_t PrimaryPlayer() { return IVokStateMgr::Get()->GetFirstActivePlayerNdx(); }

// The controller named by argument 1 (a word that is no number names 0), else the primary
// local player. A number outside 0 to 3 names no controller: one line says so, and false.
bool TakeController(std::int32_t argc, char** argv, std::uint32_t& controller) {
    // argc counts the command word itself, so below 2 means that no argument was typed.
    if (argc < 2) {
        controller = PrimaryPlayer();
        return true;
    }
    const long typed = std::strtol(argv[1], nullptr, 10);
    // The range is tested while the value is still signed. After the cast below, -1 would be a
    // huge unsigned index.
    if (typed < 0 || typed >= static_cast<long>(kMaxSplitScreenViews)) {
        if (KQConsole* console = KQConsole::GetInstancePointer())
            console->Print("%s: there is no controller %ld (0 to 3)", argv[0], typed);
        // The user has already been told, so callers return on false without printing anything
        // more.
        return false;
    }
    controller = static_cast<std::uint32_t>(typed);
    return true;
}

// The soldier the local player of that controller controls; null for an observer.
VokSimController* PlayerSoldier(std::uint32_t controller) {
    VokSimulationMgr* sim = Sim();
    // The index is checked before it is used to ask for the observer mode or the player's human;
    // the order of these tests matters.
    if (!sim || controller >= kMaxSplitScreenViews || IVokStateMgr::Get()->InObserverMode(controller)) return nullptr;
    VokSimController* soldier = sim->GetPlayerHuman(controller);
    // The human interface is tested here as well, and GodCommand relies on it: it calls through
    // that pointer without a test of its own.
    return soldier && soldier->IsSimHuman() && soldier->GetSimHumanInterfaceConst() ? soldier : nullptr;
}

void LogAt(const char* label, const VokSimController* soldier) {
    const KQVector3 at = soldier->GetWorldPosition();
    KQChannelPrintf(0, "%s: %f %f %f\n", label, static_cast<double>(at.x), static_cast<double>(at.y),
                    static_cast<double>(at.z));
}

// The payload order is fixed: the avatar's id first, then the text. With a null text the message
// carries the id alone, as "refill" sends it.
void MasterSendToAll(std::uint16_t id, std::uint32_t avatar, const char* text) {
    KQSendMessage(id, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(static_cast<unsigned int>(avatar));
        if (text) out->AddPayload(text);
    });
}

void WoundHumanCommand(KQConsoleVariable*, std::int32_t, char**) {
    VokSimulationMgr* sim = Sim();
    // The victim is whatever the first view's camera is targeting, not the player's own soldier.
    // With no simulation, camera or target the command ends silently.
    const SimCamera* camera = sim ? sim->GetSimCamera(0) : nullptr;
    const IVokSimController* target = camera ? camera->GetTarget() : nullptr;
    if (!target) return;
    KQSendMessage(kMsgID_HumanWounded, KQMessageRoute::SendScope0(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->AddPayload(static_cast<unsigned int>(target->GetGameObjectID()));
    });
}

void ShowHumanCountsCommand(KQConsoleVariable*, std::int32_t, char**) {
    // This switches the display on and has no way to switch it off. Running the command again is
    // still useful, as it restarts both peak counts from 0.
    SimConsole().mShowHumanCounts = true;
    SimConsole().mPeakHumans = 0;
    SimConsole().mPeakActiveHumans = 0;
    Print("Showing Human Counters");
}

void ShowCollisionCylindersCommand(KQConsoleVariable*, std::int32_t, char**) {
    SimConsole().mShowCollisionCylinders = !SimConsole().mShowCollisionCylinders;
    Print("Toggled Drawing of Collision Cylinders");
}

void ShowFakeGrenadesCommand(KQConsoleVariable*, std::int32_t, char**) {
    SimConsole().mShowFakeGrenades = !SimConsole().mShowFakeGrenades;
    // The flag has already been flipped, so the text describes the new state.
    Print(SimConsole().mShowFakeGrenades ? "Showing Fake Grenades" : "NOT showing fake grenades");
}

void AmmoCommand(KQConsoleVariable*, std::int32_t, char**) {
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    // The present state is read before the send because the message carries the wanted state, the
    // opposite of this one, and not a bare request to toggle.
    const bool on = rules->IsInfiniteAmmoOn() != 0;
    KQSendMessage(kMsgID_ToggleInfiniteAmmo, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [on](KQGameMessage* out) { out->AddPayload(!on); });
    // The rules are asked again, so the line shows the state they hold after the send and not the
    // one requested.
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("Unlimited ammo %s", rules->IsInfiniteAmmoOn() ? "On" : "Off");
}

void RefillCommand(KQConsoleVariable*, std::int32_t, char**) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Inactive controllers are skipped, as only an active player has an avatar to name. IsMaster
    // does not guard this loop; it just picks the line printed afterwards.
    for (std::uint32_t c = 0; c < kMaxSplitScreenViews; ++c)
        if (state->IsPlayerActive(c)) MasterSendToAll(kMsgID_ReplenishInventory, state->GetAvatarID(c), nullptr);
    Print(IsMaster() ? "Inventory replenished" : "Refill command only available to master.");
}

void KitCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // Without a kit name there is nothing to send, and the command ends without a message. The
    // name itself is passed on as typed, with no check here.
    if (argc < 2) return;
    const IVokStateMgr* state = IVokStateMgr::Get();
    for (std::uint32_t c = 0; c < kMaxSplitScreenViews; ++c)
        if (state->IsPlayerActive(c)) MasterSendToAll(kMsgID_SetHumanKit, state->GetAvatarID(c), argv[1]);
    Print(IsMaster() ? "Changing kit" : "Kit command only available to master.");
}

void LocCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    std::uint32_t controller = 0;
    if (!TakeController(argc, argv, controller)) return;
    const VokSimController* soldier = PlayerSoldier(controller);
    if (!soldier) {
        Print(kNotObserver);
        return;
    }
    // The log gets the full precision of %f, while the console line below rounds to one decimal.
    LogAt("SimHuman", soldier);
    const KQVector3 at = soldier->GetWorldPosition();
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("location is %.1f %.1f %.1f ", static_cast<double>(at.x), static_cast<double>(at.y),
                       static_cast<double>(at.z));
}

void MarkCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    std::uint32_t controller = 0;
    if (!TakeController(argc, argv, controller)) return;
    const VokSimController* soldier = PlayerSoldier(controller);
    if (!soldier) {
        Print(kNotObserver);
        return;
    }
    // There is a single mark for all controllers: a mark set from controller 0 is also the one
    // that controller 1 measures from, and a new mark replaces it.
    SimConsole().mMark = soldier->GetWorldPosition();
    const KQVector3& mark = SimConsole().mMark;
    KQChannelPrintf(0, "marking avatar's location: %f %f %f\n", static_cast<double>(mark.x),
                    static_cast<double>(mark.y), static_cast<double>(mark.z));
}

void DistCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    std::uint32_t controller = 0;
    if (!TakeController(argc, argv, controller)) return;
    const VokSimController* soldier = PlayerSoldier(controller);
    if (!soldier) {
        Print(kNotObserver);
        return;
    }
    // The length is taken in three dimensions, so height counts: from a mark at (0, 0, 0), a
    // soldier at (3, 4, 12) is 13 away, not 5. The result goes to the log and not to the console.
    const float distance = (soldier->GetWorldPosition() - SimConsole().mMark).Length();
    KQChannelPrintf(0, "avatar is %f meters from marked point.\n", static_cast<double>(distance));
}

void TeleportCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // The arguments are coordinates here, so there is no room for a controller number and the
    // primary player's soldier is the one moved.
    VokSimController* soldier = PlayerSoldier(PrimaryPlayer());
    // The cast may come before the null test, because dynamic_cast of a null pointer gives null.
    auto* control = dynamic_cast<ISimHumanControl*>(soldier);
    if (!soldier || !control) {
        Print(kObserver);
        return;
    }
    LogAt("SimHuman", soldier);
    KQVector3 target;
    if (argc == 4) {
        target = KQVector3(std::strtof(argv[1], nullptr), std::strtof(argv[2], nullptr), std::strtof(argv[3], nullptr));
    } else if (argc == 3) {
        target = KQVector3(std::strtof(argv[1], nullptr), std::strtof(argv[2], nullptr), kDropHeight);
        // The typed place is kept for the error line, since target itself is handed to
        // FixupLocation. Sim() cannot be null here: PlayerSoldier would have returned null without
        // it.
        const KQVector3 asked = target;
        if (!Sim()->GetPlacementWorld().FixupLocation(target, true)) {
            if (KQConsole* console = KQConsole::GetInstancePointer())
                console->Print("teleport: no ground below %.1f %.1f", static_cast<double>(asked.x),
                               static_cast<double>(asked.y));
            return;
        }
    } else if (argc == 1) {
        // With no mark set before, this leads to the origin, at (0, 0, 0.01).
        target = SimConsole().mMark + KQVector3(0.0f, 0.0f, kMarkLift);
    } else {
        static constexpr const char* kUsage =
            "format: teleport x y z -OR- teleport x y -OR- teleport (if you have used mark)";
        Print(kUsage);
        KQChannelLine(0, kUsage);
        return;
    }
    // strtof accepts words such as "nan" and "inf" and gives infinity for a number too large for a
    // float. None of these may reach Teleport, so the command stops here without moving the
    // soldier.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return;
    control->Teleport(target);
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("Teleported avatar to: %.1f %.1f %.1f", static_cast<double>(target.x),
                       static_cast<double>(target.y), static_cast<double>(target.z));
    KQChannelPrintf(0, "Teleported avatar to %f %f %f\n", static_cast<double>(target.x), static_cast<double>(target.y),
                    static_cast<double>(target.z));
}

void ChickenRunCommand(KQConsoleVariable*, std::int32_t, char**) {
    VokSimulationMgr* sim = Sim();
    if (!sim) return;
    sim->SetChickenMode(!sim->IsChickenMode());
    Print(sim->IsChickenMode() ? "Why did the chicken cross the road? To get to the other grenade."
                               : "No chicken? Ok. Sandwiches for everyone!");
}

void RunCommand(KQConsoleVariable*, std::int32_t, char**) {
    VokSimulationMgr* sim = Sim();
    if (!sim) return;
    // The present speed decides the direction, so no extra flag is needed. A speed above 1, even
    // one set elsewhere, goes back to 1; a speed of 1 or less goes to 2.
    if (sim->GetPlayerRunSpeed() > kRunDefault) {
        sim->SetPlayerRunSpeed(kRunDefault);
        Print("Slow and steady wins the race.");
    } else {
        sim->SetPlayerRunSpeed(kRunFast);
        Print("Ondalay!  Ondalay!  Arriba!");
    }
}

// Shared by "sicem" and "god". It does nothing on a machine that is not master, or for an object
// without the human control interface, null included.
void Kill(VokSimController* soldier) {
    if (auto* control = dynamic_cast<ISimHumanControl*>(soldier); control && IsMaster()) control->Kill();
}

void SicEmCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    Print("Sic'em, boy!");
    std::uint32_t controller = 0;
    if (!TakeController(argc, argv, controller)) return;
    const VokSimController* player = PlayerSoldier(controller);
    VokSimulationMgr* sim = Sim();
    if (!player || !sim) {
        Print(kObserver);
        return;
    }
    // The tail marks the end of the list and is not visited. GetNext is read after Kill(c), so the
    // walk relies on c still being linked once it has been killed.
    for (VokSimController* c = sim->GetFirstController(); c && c != sim->GetTail(); c = c->GetNext()) {
        // Candidates must be living, enabled soldiers in a room whom no local player controls, so
        // a split-screen partner on another team is spared.
        if (!c->IsSimHuman() || c->IsDead() || !c->GetRoom() || c->IsLocalPlayerControlled() || c->IsDisabled())
            continue;
        if (c->GetTeam() != player->GetTeam()) Kill(c);
    }
}

void GodCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    std::uint32_t controller = 0;
    if (!TakeController(argc, argv, controller)) return;
    VokSimController* soldier = PlayerSoldier(controller);
    auto* control = dynamic_cast<ISimHumanControl*>(soldier);
    if (!soldier || !control) {
        Print(kObserver);
        return;
    }
    if (soldier->GetSimHumanInterfaceConst()->GetStance() == kProneStance) {
        Print("Why don't you stand up and say that?");
        return;
    }
    Print("31 is NOT a power of 2.");
    const KQSimRoom* room = soldier->GetRoom();
    KQVector3 at = soldier->GetWorldPosition();
    // Without a room the limit is simply the full lift above the soldier, so the choice below then
    // gives exactly that height.
    const float ceiling = room ? room->GetBoundingBox().GetMax().z - kGodHeadroom : at.z + kGodLift;
    // The limit can lie below the soldier: at z 10 in a room whose top is 11 it is 9. There is no
    // space to lift him, and he is killed instead.
    if (ceiling < at.z) {
        Kill(soldier);
        return;
    }
    // The lower of the full lift and the limit wins. From z 10, a room top of 200 gives 60, while
    // a room top of 30 gives 28.
    at.z = at.z + kGodLift < ceiling ? at.z + kGodLift : ceiling;
    control->Teleport(at);
}

void ReconstructCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokSimulationMgr* sim = Sim()) sim->RestoreDestructibles();
    Print("All destructible objects are intact");
}

void StabilizeCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VokSimulationMgr* sim = Sim()) sim->StabilizeDestructibles();
    Print("All destructible objects are stabilized");
}

void SwitchMeCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // A missing argument becomes -1 and so leads to the usage text. A word that is no number reads
    // as 0 through atoi and selects controller 0.
    const std::int32_t controller = argc >= 2 ? std::atoi(argv[1]) : -1;
    if (controller < 0 || controller > 3) {
        Print("switchMe will switch the avatar/observer view to the next available");
        Print("SimHuman for the player indicated");
        Print("switchMe parm1");
        Print("parm1 - controller index to switch (0-3)");
        return;
    }
    const IVokStateMgr* state = IVokStateMgr::Get();
    const auto index = static_cast<std::uint32_t>(controller);
    if (!state->IsPlayerActive(index)) {
        Print("switchMe cannot switch an inactive player:");
        if (KQConsole* console = KQConsole::GetInstancePointer())
            console->Print("there is no player for controller %d", controller);
        return;
    }
    if (!state->InActionPhase()) {
        Print("switchMe cannot be used outside of the action phase");
        return;
    }
    // The sender index tells whose view is meant, since the payload holds just the followed
    // human's id and a flag. The range test above makes the cast to 8 bits lossless.
    KQSendMessage(kMsgID_FollowNextTeamMember, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
        out->SetSenderPlayerNdx(static_cast<std::uint8_t>(index));
        out->AddPayloadULong(state->GetFollowedHumanID(index));
        out->AddPayload(false);
    });
    Print("switchMe completed successfully\n");
}

void HavokTimeStepCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    VokSimulationMgr* sim = Sim();
    if (!sim) return;
    // No number, or one that reads as 0 (a word that is no number), is the default step; a
    // step below 0, infinite or not a number would stop the physics and is refused.
    float step = SimPhysicsStepper::kDefaultStep;
    if (argc >= 2) {
        const float value = std::strtof(argv[1], nullptr);
        if (!std::isfinite(value) || value < 0.0f) {
            Print("HavokTimeStep: the step must be a number of seconds above 0");
            return;
        }
        // "0.02" sets 0.02, while "0" and "abc" both read as 0 and leave the default in place.
        if (value > 0.0f) step = value;
    }
    sim->GetPhysicsStepper().SetStep(step);
}

// These objects are not used by name again: constructing them at program start ties each command
// word to its function. A new command needs an object here.
KQConsoleFunction gWoundHuman("WoundHuman", WoundHumanCommand, 0, false);
KQConsoleFunction gShowHumanCounts("ShowHumanCounts", ShowHumanCountsCommand, 0, false);
KQConsoleFunction gShowCollisionCylinders("ShowCollisionCylinders", ShowCollisionCylindersCommand, 0, false);
KQConsoleFunction gShowFakeGrenades("ShowFakeGrenades", ShowFakeGrenadesCommand, 0, false);
KQConsoleFunction gAmmo("ammo", AmmoCommand, 0, false);
KQConsoleFunction gRefill("refill", RefillCommand, 0, false);
KQConsoleFunction gKit("kit", KitCommand, 0, false);
KQConsoleFunction gLoc("loc", LocCommand, 0, false);
KQConsoleFunction gMark("mark", MarkCommand, 0, false);
KQConsoleFunction gDist("dist", DistCommand, 0, false);
KQConsoleFunction gTeleport("teleport", TeleportCommand, 0, false);
KQConsoleFunction gChickenRun("chickenrun", ChickenRunCommand, 0, false);
KQConsoleFunction gRun("run", RunCommand, 0, false);
KQConsoleFunction gSicEm("sicem", SicEmCommand, 0, false);
KQConsoleFunction gGod("god", GodCommand, 0, false);
KQConsoleFunction gReconstruct("reconstruct", ReconstructCommand, 0, false);
KQConsoleFunction gStabilize("stabilize", StabilizeCommand, 0, false);
KQConsoleFunction gSwitchMe("switchMe", SwitchMeCommand, 0, false);
KQConsoleFunction gHavokTimeStep("HavokTimeStep", HavokTimeStepCommand, 0, false);
// The type word must agree with the C++ type behind the address, here a bool.
KQConsoleVariable gUseSunBlockVariable("useSunBlock", &gUseSunBlock, "bool", 0);

}  // namespace
