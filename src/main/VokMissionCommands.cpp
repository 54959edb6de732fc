// Development commands that take the game in and out of a mission where the front end's
// screens would: "playmission NAME" starts a mission outside the Action phase as the launch
// line does, "leavemission" leaves the mission in play for the main menu as the after-action
// review does, and "mapstate" prints the map the game holds (its name, the portal scene's
// rooms, the collision scene's rooms).
#include <cstdio>

#include "core/console/KQConsole.h"
#include "core/text/KQString.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "main/VokGameMgr.h"
#include "scene/portal/Scene.h"
#include "state/statemgr/VokStateMgr.h"
#include "world/scene/SimScene.h"

namespace {

void Print(const char* text) {
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text);
}

bool InMission(const VokStateMgr& state) {
    return state.InActionPhase() || state.InPreActionPhase() || state.InPostActionPhase();
}

void PlayMissionCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    VokGameMgr* game = VokGameMgr::Get();
    const VokStateMgr* state = VokStateMgr::Get();
    if (argc < 2) {
        Print("playmission: name a mission, such as m01_kessa_pumphouse");
        return;
    }
    if (!game || !state || InMission(*state)) {
        Print("playmission: a mission is in play; leavemission first");
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line, "playmission: %s %s", argv[1],
                  game->PlayMission(KQString(argv[1])) ? "starts" : "is not in the game data");
    Print(line);
}

void LeaveMissionCommand(KQConsoleVariable*, std::int32_t, char**) {
    const VokStateMgr* state = VokStateMgr::Get();
    if (!state || !InMission(*state)) {
        Print("leavemission: no mission in play");
        return;
    }
    KQSendMessage(kMsgID_MainMenu, KQMessageRoute::PostLocal());
    Print("leavemission: to the main menu");
}

void MapStateCommand(KQConsoleVariable*, std::int32_t, char**) {
    const VokStateMgr* state = VokStateMgr::Get();
    const Scene* scene = Scene::Get();
    const SimScene* collision = SimScene::Get();
    const KQString map = state ? state->GetMapFileName() : KQString();
    char line[192];
    std::snprintf(line, sizeof line, "mapstate: map %s, rooms %u, collision rooms %d",
                  map.IsEmpty() ? "none" : map.CStr(), scene ? scene->GetRoomCount() : 0u,
                  collision ? collision->GetRoomCount() : 0);
    Print(line);
}

KQConsoleFunction gPlayMission("playmission", PlayMissionCommand, 0, false);
KQConsoleFunction gLeaveMission("leavemission", LeaveMissionCommand, 0, false);
KQConsoleFunction gMapState("mapstate", MapStateCommand, 0, false);

}  // namespace
