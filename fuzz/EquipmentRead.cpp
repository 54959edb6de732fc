// Reads arbitrary bytes as the binary form of one equipment kind, chosen by the first
// byte: explosion data, combat model, gun, hand-held item, projectile, vehicle, weapon
// set or weapon attachments. A read either fails the stream without raising the file
// error, or succeeds and then writes back exactly GetStreamSize bytes, which read again
// to the same size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "data/equipment/CombatModelFile.h"
#include "data/equipment/ExplosionData.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/HandHeldItemFile.h"
#include "data/equipment/ProjectileFile.h"
#include "data/equipment/VehicleFile.h"
#include "data/equipment/WeaponAttachmentFile.h"
#include "data/equipment/WeaponSetFile.h"

namespace {

template <typename Object>
void Check(const std::string& bytes) {
    Object object;
    std::istringstream in(bytes);
    object.Read(in);
    if (!in) return;
    std::ostringstream out;
    object.Write(out);
    if (out.str().size() != object.GetStreamSize()) std::abort();
    Object again;
    std::istringstream back(out.str());
    again.Read(back);
    if (!back || again.GetStreamSize() != object.GetStreamSize()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 8) {
        case 0: Check<ExplosionData>(bytes); break;
        case 1: Check<CombatModelFile>(bytes); break;
        case 2: Check<GunFile>(bytes); break;
        case 3: Check<HandHeldItemFile>(bytes); break;
        case 4: Check<ProjectileFile>(bytes); break;
        case 5: Check<VehicleFile>(bytes); break;
        case 6: Check<WeaponSetFile>(bytes); break;
        default: Check<WeaponAttachmentFile>(bytes); break;
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
