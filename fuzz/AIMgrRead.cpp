// Reads the AI manager's part of a saved game from arbitrary bytes: companies, platoons, fire
// teams, soldiers, vehicles and the behaviours of their scripts by class id. A refused part
// keeps nothing and leaves every behaviour in its pool; an accepted one writes back to bytes
// that read to the same hierarchy, and its reset gives every behaviour back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "AIFuzzSupport.h"
#include "FuzzSupport.h"
#include "ai/KQScript.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "frame/classes/KQClassUtils.h"
#include "unitai/HumanAI.h"

namespace {

using tavrin::fuzz::Written;

VokAIMgr* MakeManager() {
    return tavrin::fuzz::MakeAIManager([] { HumanAIFactory::Install(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static VokAIMgr* ai = MakeManager();
    const std::uint16_t inUse = Behavior::mInUse;

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!ai->ReadSaved(in)) {
        ai->ApplySaved();
        if (ai->GetNumCompanyAIs() != 0 || Behavior::mInUse != inUse) std::abort();
        return 0;
    }
    ai->ApplySaved();
    const std::string first = Written(*ai);
    ai->Reset();
    std::istringstream again(first);
    if (!ai->ReadSaved(again)) std::abort();
    ai->ApplySaved();
    if (Written(*ai) != first) std::abort();
    ai->Reset();
    if (Behavior::mInUse != inUse) std::abort();
    return 0;
}
