// Reads arbitrary bytes as a soldier's saved form (the simulated-object base, the actor
// record, the two states, the motion controller, the reticule, both inventories and the
// soldier's own items). A read either fails the stream or gives a soldier whose stance and
// last-hit bone are in range and whose written form reads back to the same bytes. Nothing
// may crash, hang or read past the bytes given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/system/IKQSystemDirectory.h"
#include "human/soldier/HumanClasses.h"
#include "human/soldier/SimHuman.h"
#include "objects/items/ItemClasses.h"

namespace {

struct World {
    KQSystemDirectoryStandIn systems;
    World() {
        KQClassUtils* classes = KQClassUtils::Create();
        classes->Initialize();
        RegisterHumanClasses(*classes);
        RegisterItemClasses(*classes);
        KQClockMgr::Create()->Initialize();
        IKQSystemDirectory::Set(&systems);
    }
};

std::string Written(const SimHuman& soldier) {
    std::ostringstream out;
    soldier.Write(out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    static World world;
    auto* soldier = new SimHuman();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    soldier->Read(in);
    if (in && tavrin::fuzz::FatalErrorCount() == 0) {
        if (soldier->GetStance() < 0 || soldier->GetStance() > 3) std::abort();
        if (soldier->GetLastHitBone() < 0 || soldier->GetLastHitBone() > 27) std::abort();
        const std::string once = Written(*soldier);
        auto* again = new SimHuman();
        std::istringstream back(once);
        again->Read(back);
        if (!back || Written(*again) != once) std::abort();
        again->Release();
    }
    soldier->Release();
    return 0;
}
