// Reads arbitrary bytes as a turret's stream form over a turret of two components (a base
// turning about z and a gun tilting about -y on it). A read either fails, changing nothing,
// or gives angles that are finite and whose written form reads back to the same bytes.
// Nothing may crash or raise a fatal error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "objects/vehicles/SimTurret.h"
#include "scene/node/KQNode.h"

namespace {

struct Turret {
    std::unique_ptr<KQNode> root = std::make_unique<KQNode>();
    SimTurret turret;
    Turret() {
        auto* base = new KQNode();
        auto* gun = new KQNode();
        gun->GetLocalTransform().SetTranslation(KQVector3(0.5f, 0.0f, 0.0f));
        base->AddChild(gun);
        root->AddChild(base);
        root->Update();
        turret.AddComponent(base, KQVector3(0.0f, 0.0f, 1.0f));
        turret.AddComponent(gun, KQVector3(0.0f, -1.0f, 0.0f));
        turret.SetComponentLimits(0, -3.1415927f, 3.1415927f);
        turret.SetComponentLimits(1, -0.3f, 0.8f);
        turret.InitializeComponents();
    }
};

std::string Written(const SimTurret& turret) {
    std::ostringstream out;
    turret.Write(out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Turret one;
    const std::string before = Written(one.turret);
    std::istringstream in(bytes);
    one.turret.Read(in);
    if (!in) {
        if (Written(one.turret) != before) std::abort();
    } else {
        for (std::uint32_t i = 0; i < one.turret.GetNumComponents(); ++i)
            if (!std::isfinite(one.turret.GetComponent(i).mAngle)) std::abort();
        const std::string first = Written(one.turret);
        Turret two;
        std::istringstream back(first);
        two.turret.Read(back);
        if (!back || Written(two.turret) != first) std::abort();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
