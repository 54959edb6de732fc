// Equipment files travel by class id: each registered kind comes back from the registry's
// stream form as its own class with the bytes its GetStreamSize names.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "data/equipment/CombatModelFile.h"
#include "data/equipment/EquipmentClasses.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/HandHeldItemFile.h"
#include "data/equipment/ProjectileFile.h"
#include "data/equipment/VehicleFile.h"
#include "data/equipment/WeaponAttachmentFile.h"
#include "data/equipment/WeaponSetFile.h"
#include "frame/classes/KQClassUtils.h"

namespace {

// For each kind the test writes the object, reads it back through the registry and compares id,
// name and size. The size check ties GetStreamSize to the bytes really written.
TEST(EquipmentClasses, EachKindStreamsByItsClassId) {
    KQClassUtils* classes = KQClassUtils::Create();
    classes->Initialize();
    // The registry can create a class by its id once it is registered, so this comes before the
    // first ReadStreamable.
    RegisterEquipmentClasses(*classes);

    GunFile gun;
    // The entries added from here on give several files a list with content, so the size
    // comparison covers more than empty lists.
    gun.SetNumSelectiveOptions(1);
    WeaponSetFile set;
    set.AddItem(0, KQString("vesper.gun"), 1, 100);
    VehicleFile vehicle;
    vehicle.AddWeapon(kVehicleWeapon_Firearm, KQString("coax.gun"));
    CombatModelFile model;
    HandHeldItemFile item;
    ProjectileFile projectile;
    WeaponAttachmentFile attachments;
    attachments.AddAttachment(attachments.AddWeapon(KQString("harrow_k7")), 2, KQString("scope"), KQString("rail"));
    const std::vector<std::pair<KQDataFile*, std::uint16_t>> files = {
        {&model, 118}, {&gun, 110}, {&item, 111}, {&projectile, 113}, {&vehicle, 114}, {&set, 157}, {&attachments, 158},
    };
    for (const auto& [file, id] : files) {
        file->SetFileName(KQString("sample"));
        EXPECT_EQ(file->GetClassID(), id);
        std::stringstream stream;
        classes->WriteStreamable(file, stream);
        // The registry puts the 16-bit class id in front of the object's own bytes, which accounts
        // for the 2.
        EXPECT_EQ(stream.str().size(), 2u + file->GetStreamSize()) << id;
        auto* data = dynamic_cast<KQDataFile*>(classes->ReadStreamable(stream));
        ASSERT_NE(data, nullptr) << id;
        EXPECT_TRUE(stream) << id;
        EXPECT_EQ(data->GetClassID(), id);
        EXPECT_EQ(data->GetFileName(), "sample");
        EXPECT_EQ(data->GetStreamSize(), file->GetStreamSize()) << id;
        // The object made by ReadStreamable belongs to the caller and is released here; the
        // originals are locals and are not.
        data->Release();
    }
    delete classes;
}

}  // namespace
