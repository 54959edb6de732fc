// The script manager on a message bus of one console in the Action phase of a single-player game,
// as the script benchmarks and fuzz targets drive it.
#pragma once

#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/system/IKQSystemDirectory.h"
#include "script/VokScriptMgr.h"
#include "state/IVokStateMgr.h"

namespace tavrin::test {

struct ScriptConsoleWorld {
    KQSystemDirectoryStandIn systems;
    VokStateStandIn state;
    VokScriptMgr* scripts = nullptr;

    ScriptConsoleWorld() {
        KQClassUtils::Create()->Initialize();
        KQClockMgr::Create()->Initialize();
        IKQSystemDirectory::Set(&systems);
        state.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        IVokStateMgr::Set(&state);
        KQGameMessageMgr::Create()->Initialize();
        scripts = VokScriptMgr::Create();
        scripts->Initialize();
    }
};

}  // namespace tavrin::test
