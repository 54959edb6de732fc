// Reads arbitrary bytes as a stored mesh tree (one record of the collision cache's physics
// section) for a small fixed mesh of two sub-parts. A tree that reads names only the mesh's
// parts and triangles: rays through the world it makes report those and nothing else, and
// it writes back the same bytes. Nothing may read past the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysReport.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"

namespace {
const float kVertices[] = {-10, -10, 0, 0, -10, 0, 0, 10, 0, -10, 10, 0, 10, -10, 1, 10, 10, 1};
const std::uint16_t kLeft[] = {0, 1, 2, 0, 2, 3};
const std::uint32_t kRight[] = {1, 4, 5, 1, 5, 2};

class Quiet : public plat::phys::ReportHandler {
    void ReportWarning(const char*, std::uint32_t, const char*, const char*, std::int32_t) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::phys::SetReportHandler(new Quiet());
    auto* mesh = new plat::phys::MeshShape(0.02f);
    mesh->AddSubPart(kVertices, 6, 12, kLeft, 2, 6, true);
    mesh->AddSubPart(kVertices, 6, 12, kRight, 2, 12, false);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    if (!mesh->ReadTree(in)) {
        if (mesh->HasTree()) std::abort();
        mesh->RemoveReference();
        return 0;
    }
    {
        plat::phys::World world{plat::phys::WorldDesc()};
        plat::phys::BodyDesc desc;
        desc.shape = mesh;
        plat::phys::RigidBody body(desc);
        world.AddBody(&body);
        for (int k = 0; k < 16; ++k) {
            const float x = -9.5f + 1.25f * k, y = 9.0f - 1.1f * k;
            const float from[3] = {x, y, 5.0f}, to[3] = {x, y, -5.0f};
            plat::phys::RayHit hit;
            if (world.CastRay(from, to, 0, hit)) {
                if (hit.subPart < 0 || hit.subPart > 1 || hit.triangle < 0 || hit.triangle > 1) std::abort();
            }
        }
        world.RemoveBody(&body);
    }
    std::ostringstream out;
    mesh->WriteTree(out);
    mesh->RemoveReference();
    if (bytes.compare(0, out.str().size(), out.str()) != 0) std::abort();
    return 0;
}
