// ISimInventoryMaker: the maker of a soldier's empty inventory, which the simulation manager
// answers CreateInventory with; the soldiers' subsystem above fills the slot with the
// registration of its classes. Empty, no inventory is made.
#pragma once

#include "frame/manager/KQServiceSlot.h"

class Inventory;

class ISimInventoryMaker : public KQServiceSlot<ISimInventoryMaker> {
public:
    virtual ~ISimInventoryMaker() = default;
    // A new empty inventory, the caller's to delete.
    virtual Inventory* CreateInventory() const = 0;
};
