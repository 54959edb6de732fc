// Reads arbitrary bytes as the barrage manager's part of a saved game, against a small mission
// setup of a box, a circle and a proximity barrage. A form that reads must write back and read
// again to the same bytes, and then runs; any other is refused and changes nothing. Nothing may
// read out of bounds, hang or raise a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/mission/SetupFileData.h"
#include "simulation/barrage/BarrageManager.h"

namespace {

const char* const kSetup =
    "<Engine><ZoneList><Zone VeskId=\"1\" Name=\"pit\" Pos0=\"0;0;0;\" Pos1=\"20;20;0;\"/>"
    "<Zone VeskId=\"2\" Name=\"ring\" Type=\"1\" Pos0=\"50;0;0;\" Pos1=\"55;0;0;\"/></ZoneList>"
    "<BarrageList>"
    "<Barrage VeskId=\"10\" ScriptId=\"5\" Name=\"mortars\" AssociatedZone=\"pit\" TubeCount=\"3\"/>"
    "<Barrage VeskId=\"11\" ScriptId=\"6\" Name=\"ring\" AssociatedZone=\"ring\" Type=\"2\" Intensity=\"1\"/>"
    "<Barrage VeskId=\"12\" ScriptId=\"7\" Name=\"watch\" AssociatedZone=\"pit\" KorrinProximityTriggered=\"1\"/>"
    "</BarrageList></Engine>";

const SetupFileData& Setup() {
    static SetupFileData* setup = [] {
        auto* made = new SetupFileData;
        KQXMLFile document;
        std::istringstream in(kSetup);
        if (!document.Parse(in)) std::abort();
        for (const KQXMLTag* tag = document.GetRootTag("Engine")->GetFirstChild(); tag; tag = tag->GetNext())
            made->ReadEngineSection(*tag);
        if (made->GetNumBarrages() != 3) std::abort();
        return made;
    }();
    return *setup;
}

std::string Written(const BarrageManager& manager) {
    std::ostringstream out;
    manager.Write(out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    const SetupFileData& setup = Setup();
    BarrageManager manager;
    manager.LoadMission(&setup, true);
    const std::string before = Written(manager);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (manager.Read(in, &setup)) {
        const std::string once = Written(manager);
        BarrageManager again;
        again.LoadMission(&setup, true);
        std::istringstream back(once);
        if (!again.Read(back, &setup) || Written(again) != once) std::abort();
        // What was read also runs.
        for (int frame = 0; frame < 4; ++frame) manager.Update(0.5f);
    } else if (Written(manager) != before) {
        std::abort();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
