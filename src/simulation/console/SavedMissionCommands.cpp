// Development commands over a saved game of the running mission, kept in memory: "savemission"
// saves it (and says the game time it was saved at), "loadmission" loads it back (with
// "loadmission flip N", byte N of its object part inverted first), and "objects" lists every
// game object's id, class, place (to a tenth of a millimetre) and state (team, alert level,
// disabled) on one line.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "core/savegame/KQXSavedGame.h"
#include "frame/clock/KQClockMgr.h"
#include "sim/VokObjectMgr.h"
#include "sim/objects/KQGameObject.h"
#include "simulation/controller/VokSimController.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

struct KeptSave {
    std::string body;
    std::size_t objectsAt = std::string::npos;  // where the object part's bytes start in it
    std::size_t objectsSize = 0;
};

KeptSave& Kept() {
    static KeptSave kept;
    return kept;
}

VokObjectMgr* Objects() { return dynamic_cast<VokObjectMgr*>(IVokObjectMgr::Get()); }

// The answer goes to the console and to the log (a line run from the start-up file or at a
// game time has no console to read it).
void Print(const std::string& text) {
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text.c_str());
    KQChannelLine(0, text.c_str());
}

void SaveMissionCommand(KQConsoleVariable*, std::int32_t, char**) {
    VokStateMgr* state = VokStateMgr::Get();
    VokObjectMgr* objects = Objects();
    std::ostringstream body;
    if (!state || !objects || !state->InActionPhase() || !state->SaveGameBody(body, kSavedGameType_QuickMission)) {
        Print("savemission: no mission to save");
        return;
    }
    std::ostringstream part;
    objects->Write(part);
    KeptSave& kept = Kept();
    kept.body = body.str();
    kept.objectsSize = part.str().size();
    kept.objectsAt = kept.body.find(part.str());
    char line[160];
    std::snprintf(line, sizeof line, "savemission: %zu bytes, object part of %zu bytes, game time %.3f",
                  kept.body.size(), kept.objectsSize, static_cast<double>(KQClockMgr::GameTime()));
    Print(line);
}

void LoadMissionCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    VokStateMgr* state = VokStateMgr::Get();
    KeptSave& kept = Kept();
    if (!state || kept.body.empty()) {
        Print("loadmission: nothing saved");
        return;
    }
    std::string body = kept.body;
    if (argc >= 3 && std::string(argv[1]) == "flip") {
        const std::size_t at = std::strtoul(argv[2], nullptr, 10);
        if (kept.objectsAt == std::string::npos || at >= kept.objectsSize) {
            Print("loadmission: flip outside the object part");
            return;
        }
        body[kept.objectsAt + at] = static_cast<char>(body[kept.objectsAt + at] ^ 0xFF);
    }
    std::istringstream in(body);
    const bool loaded = state->LoadGameFromStream(in, false);
    const VokObjectMgr* objects = Objects();
    char line[96];
    std::snprintf(line, sizeof line, "loadmission: %s, %u objects", loaded ? "loaded" : "refused",
                  objects ? objects->CountGameObjects() : 0u);
    Print(line);
}

void ObjectsCommand(KQConsoleVariable*, std::int32_t, char**) {
    const VokObjectMgr* objects = Objects();
    if (!objects) return;
    std::string text = "objects";
    for (std::uint32_t id = 0; id <= objects->GetMaxGameObjectID(); ++id) {
        const KQGameObject* object = objects->GetGameObject(id);
        if (!object) continue;
        char entry[128];
        const auto* controller = dynamic_cast<const VokSimController*>(object);
        const KQVector3 at = controller ? controller->GetWorldPosition() : KQVector3(0.0f, 0.0f, 0.0f);
        std::snprintf(entry, sizeof entry, " %u:%u@%.4f,%.4f,%.4f/%d,%d,%d", id,
                      static_cast<unsigned>(object->GetClassID()), static_cast<double>(at.x), static_cast<double>(at.y),
                      static_cast<double>(at.z), controller ? controller->GetTeam() : -1,
                      controller ? controller->GetAlertLevel() : -1, controller && controller->IsDisabled() ? 1 : 0);
        text += entry;
    }
    Print(text);
}

KQConsoleFunction gSaveMission("savemission", SaveMissionCommand, 0, false);
KQConsoleFunction gLoadMission("loadmission", LoadMissionCommand, 0, false);
KQConsoleFunction gObjects("objects", ObjectsCommand, 0, false);

}  // namespace
