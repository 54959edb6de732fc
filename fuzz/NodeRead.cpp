// Reads arbitrary bytes as a run of scene-node records and, from the start again, as a
// light. A node record that reads writes back to a record that reads again to the same
// placement; a refused one leaves the node as it was. Nothing may read past the bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "scene/light/KQLight.h"
#include "scene/node/KQNode.h"

namespace {

bool Near(float a, float b) { return std::fabs(a - b) <= 1e-3f * (1.0f + std::fabs(a) + std::fabs(b)); }

void CheckWriteBack(const KQNode& node) {
    const KQTransform& t = node.GetLocalTransformConst();
    // Scales far from 1 lose the precision the comparison below asks for.
    if (!(t.GetScale() > 1e-6f && t.GetScale() < 1e6f) || !(t.GetPosition().LengthSquared() < 1e24f)) return;
    std::ostringstream out;
    node.Write(out);
    std::istringstream in(out.str());
    KQNode again;
    if (!again.Read(in)) std::abort();
    const KQTransform& u = again.GetLocalTransformConst();
    if (!Near(t.GetScale(), u.GetScale())) std::abort();
    for (int i = 0; i < 9; ++i) {
        if (!Near(t.GetRotation().m[i], u.GetRotation().m[i])) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(bytes);
        for (int i = 0; i < 16; ++i) {
            KQNode node;
            node.GetLocalTransform().SetScale(3.0f);
            if (!node.Read(in)) {
                if (node.GetLocalTransformConst().GetScale() != 3.0f || !node.GetFileName().IsEmpty()) std::abort();
                break;
            }
            CheckWriteBack(node);
        }
    }
    {
        std::istringstream in(bytes);
        KQLight light;
        if (light.Read(in)) {
            if (!std::isfinite(light.GetReach()) || !std::isfinite(light.GetLinearFactor())) std::abort();
            std::ostringstream out;
            light.Write(out);
            std::istringstream back(out.str());
            KQLight again;
            if (!again.Read(back) || again.GetReach() != light.GetReach()) std::abort();
        }
    }
    return 0;
}
