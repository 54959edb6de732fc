#include "sim/VokSimulationMgr.h"

#include "core/debug/KQDebugger.h"
#include "frame/classes/IKQClassUtils.h"
#include "sim/VokObjectMgr.h"
#include "sim/payloads/SimPayloadClasses.h"

namespace {
void WriteLine(const char* text) { KQWriteChannel0(text); }
}  // namespace

VokSimulationMgr* VokSimulationMgr::Create() {
    return IVokSimulationMgr::Fill<VokSimulationMgr>([] { return new VokSimulationMgr(); });
}

VokSimulationMgr::~VokSimulationMgr() {
    IVokSimulationMgr::Vacate(this);
}

std::int32_t VokSimulationMgr::AddChildManagers() {
    // The game manager's creation batch may have made it already; Create returns that one.
    VokObjectMgr* objects = VokObjectMgr::Create();
    if (!objects->IsInitialized()) {
        const std::int32_t status = objects->Initialize();
        if (status != 0) return status;
    }
    for (std::int32_t i = 0; i < GetChildCount(); ++i)
        if (GetChild(i) == objects) return 0;
    AddChild(objects);
    return 0;
}

std::int32_t VokSimulationMgr::RegisterClasses() {
    if (IKQClassUtils* classes = IKQClassUtils::Get()) RegisterSimPayloadClasses(*classes);
    return 0;
}

void VokSimulationMgr::DumpMemoryStats() {
    // No scene and no AI exist yet: the sections are empty.
    WriteLine("  -- Sim Scene Memory Stats --\n");
    WriteLine("  -- End Sim Scene Memory Stats --\n");
    WriteLine("  -- AI Mgr Memory Stats --\n");
    WriteLine("  -- End AI Mgr Memory Stats --\n");
}
