// Reads arbitrary bytes as a mounted gun's stream form, with one gun file known by name
// ("mg.gun", whose model does not load). A read either fails, leaving the gun without gun
// data, or gives a gun whose angles keep the aim limits and whose written form reads back
// to the same bytes. Nothing may crash or raise a fatal error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/system/IKQSystemDirectory.h"
#include "objects/guns/SimGun.h"
#include "state/IVokDataMgr.h"

namespace {

class OneGun final : public IVokDataTable {
public:
    std::uint16_t Count() const override { return 1; }
    void* Entry(std::uint16_t index) const override { return index == 0 ? const_cast<GunFile*>(&mGun) : nullptr; }
    std::uint16_t Find(const KQString& name) const override { return name == "mg.gun" ? 0 : kNullDataIndex; }
    GunFile mGun;
};

class GunData final : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override { return table == VokTable::Guns ? &mGuns : nullptr; }
    OneGun mGuns;
};

struct World {
    GunData data;
    KQSystemDirectoryStandIn systems;
    World() {
        KQClockMgr::Create()->Initialize();
        IKQSystemDirectory::Set(&systems);
        IVokDataMgr::Set(&data);
        data.mGuns.mGun.SetFileName(KQString("mg.gun"));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    static World world;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    SimGun gun;
    std::istringstream in(bytes);
    gun.Read(in);
    if (!in) {
        if (gun.GetGunData()) std::abort();
    } else {
        const SimGunState& state = gun.GetCurrentState();
        if (!std::isfinite(state.mGunHorizAngle) || std::fabs(state.mGunVertAngle) > SimGunState::kFreeVertLimit)
            std::abort();
        if (!state.IsFreeTraverse() && std::fabs(state.mGunHorizAngle) > SimGunState::kHorizLimit) std::abort();
        std::ostringstream out;
        gun.Write(out);
        SimGun again;
        std::istringstream back(out.str());
        again.Read(back);
        std::ostringstream twice;
        again.Write(twice);
        if (!back || twice.str() != out.str()) std::abort();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
