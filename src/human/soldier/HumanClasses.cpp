/*
 * Registers the creating functions for two classes and hands over an inventory maker, a
 * function-local static whose address stays valid until the program ends.
 */
#include "human/soldier/HumanClasses.h"

#include <new>

#include "frame/classes/IKQClassUtils.h"
#include "human/inventory/Inventory.h"
#include "human/soldier/SimHuman.h"
#include "human/state/SimHumanState.h"
#include "simulation/forces/ISimInventoryMaker.h"

namespace {

class InventoryMaker final : public ISimInventoryMaker {
public:
    // Gives null when memory runs out instead of throwing, so the caller has to test the result.
    Inventory* CreateInventory() const override { return new (std::nothrow) Inventory(); }
};

}  // namespace

void RegisterHumanClasses(IKQClassUtils& classes) {
    classes.RegisterClass(kClassID_SimHuman, []() -> KQStreamable* { return new SimHuman(); });
    classes.RegisterClass(kClassID_SimHumanState, []() -> KQStreamable* { return SimHumanState::Create(); });
    static InventoryMaker maker;
    ISimInventoryMaker::Set(&maker);
}
