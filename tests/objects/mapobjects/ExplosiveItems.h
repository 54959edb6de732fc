// The hand-held items of the explosives' tests and fuzzing: one of each type an explosive
// takes (0 "sensor.itm", 1 "smoke.itm", 2 "charge.itm") and a fourth of a type it does not
// ("binoculars.itm", 7), each over the model "item.pob", in a data table by index and name.
#pragma once

#include "data/equipment/HandHeldItemFile.h"
#include "state/datamgr/FakeDataTable.h"

namespace objects_test {

struct ExplosiveItems {
    ExplosiveItems() {
        const char* names[] = {"sensor.itm", "smoke.itm", "charge.itm", "binoculars.itm"};
        for (int i = 0; i < 4; ++i) {
            items[i].SetItemType(i == 3 ? 7 : i);
            items[i].SetFileName(KQString(names[i]));
            items[i].SetModelFileName(KQString("item.pob"));
            table.Add(&items[i], names[i]);
        }
    }
    ExplosiveItems(const ExplosiveItems&) = delete;
    ExplosiveItems& operator=(const ExplosiveItems&) = delete;

    HandHeldItemFile items[4];
    tavrin::test::FakeDataTable<HandHeldItemFile> table;
};

}  // namespace objects_test
