// Reads arbitrary bytes as a mission file's XML text, as a mod or a downloaded mission delivers
// it, and hands every plan it holds to a fire team and to a vehicle AI: any step code and any
// value is translated, reported or skipped (a step whose points lie outside the world is
// skipped: no route point recorded out there). Nothing may crash, hang or raise the file error,
// and every behaviour made goes back to its pool when the scripts are emptied.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "AIFuzzSupport.h"
#include "FuzzSupport.h"
#include "ai/AI.h"
#include "ai/FireTeamAI.h"
#include "ai/MissionPlans.h"
#include "ai/VehicleAIBase.h"
#include "data/mission/MissionFile.h"
#include "data/mission/SetupFileData.h"

namespace {

class PlanVehicle final : public VehicleAIBase {
public:
    Kind GetKind() const override { return kGround; }
    void Update() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    static VokAIMgr* ai = tavrin::fuzz::MakeAIManager([] {});
    static FireTeamAI* team = [] {
        ai->CreateCompanyAI(0, "company");
        ai->CreatePlatoonAI(0, 0, "platoon");
        return ai->CreateFireTeamAI(0, 0, 0, "team");
    }();
    static PlanVehicle vehicle;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    MissionFile mission;
    std::istringstream in(bytes);
    const bool loaded = mission.LoadFromStream(in);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!loaded || !team) return 0;
    const std::uint16_t before = Behavior::mInUse;
    const SetupFileData& setup = mission.GetSetupFileData();
    for (std::uint32_t i = 0; i < setup.GetNumPlans(); ++i) {
        AssignFireTeamPlan(*team, setup, setup.GetPlan(i).mVeskId);
        AssignVehiclePlan(vehicle, setup, setup.GetPlan(i).mVeskId);
        // A route point outside the world's square is never recorded.
        for (std::uint32_t p = 0; p < vehicle.GetNumRecordedRoutePoints(); ++p) {
            const KQVector3& at = vehicle.GetRecordedRoutePoint(p)->mPosition;
            if (!(std::fabs(at.x) <= 512.0f && std::fabs(at.y) <= 512.0f)) std::abort();
        }
    }
    // An id no plan has leaves the scripts empty.
    AssignFireTeamPlan(*team, setup, -12345);
    if (!team->IsScriptEmpty()) std::abort();
    vehicle.Clear();
    if (Behavior::mInUse != before || tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
