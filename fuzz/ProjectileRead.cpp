// Reads arbitrary bytes as a projectile's stream form, with one projectile record known by
// name ("grenade.prj"). A read either fails without a body or leaves a projectile whose
// state writes and reads back to the same bytes; nothing crashes or raises a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "data/equipment/ProjectileFile.h"
#include "objects/projectile/SimProjectile.h"
#include "state/IVokDataMgr.h"

namespace {

// The data manager as the projectile sees it: one ballistic projectile.
class OneProjectile : public IVokDataMgr, public IVokDataTable {
public:
    OneProjectile() {
        mGrenade.SetFileName("grenade.prj");
        mGrenade.SetDelayTime(3.0f);
        IVokDataMgr::Set(this);
    }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::Projectiles ? this : nullptr;
    }
    std::uint16_t Count() const override { return 1; }
    void* Entry(std::uint16_t index) const override { return index == 0 ? const_cast<ProjectileFile*>(&mGrenade) : nullptr; }
    std::uint16_t Find(const KQString& name) const override { return name == KQString("grenade.prj") ? 0 : 0xFFFF; }

private:
    ProjectileFile mGrenade;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static OneProjectile projectiles;
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    SimProjectile projectile;
    std::istringstream in(bytes);
    projectile.Read(in);
    if (!in) {
        if (projectile.GetRigidBody()) std::abort();
    } else {
        if (!projectile.GetProjectileFile()) std::abort();
        std::ostringstream out;
        projectile.Write(out);
        SimProjectile again;
        std::istringstream back(out.str());
        again.Read(back);
        std::ostringstream twice;
        again.Write(twice);
        if (!back || twice.str() != out.str()) std::abort();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
