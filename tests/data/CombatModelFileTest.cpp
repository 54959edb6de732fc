// The combat model: its defaults, the kill-chance, energy-loss and damage-chance table,
// unknown bones, and the XML and binary forms.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/equipment/CombatModelFile.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::DataDrive;

TEST(CombatModelFile, Defaults) {
    // Uses the constructor alone, so these are the values a model has before a file is loaded. The
    // load test further down relies on the 60 seconds for an element that the file leaves out.
    const CombatModelFile model;
    EXPECT_EQ(model.GetVersion(), 1.0f);
    EXPECT_EQ(model.GetValue(CombatModelFile::kHeadFactor), 0.0f);
    EXPECT_FLOAT_EQ(model.GetKillChanceAdditionPerWound(), 0.1f);
    EXPECT_EQ(model.GetIncapacitationTimeBeforeDeath(), 60.0f);
    EXPECT_EQ(model.GetHeavyVehicleArmorLevel(), 1000.0f);
    EXPECT_EQ(model.GetKillEnergyToDamageHeavyVehicle(), 6500.0f);
    EXPECT_EQ(model.GetClassID(), 118);
}

TEST(CombatModelFile, FormulaTable) {
    CombatModelFile model;
    // Three factors are set and the others stay at 0, so a result that differs from the expected
    // one points to a bone mapped to the wrong factor.
    model.SetValue(CombatModelFile::kChestFactor, 500.0f);
    model.SetValue(CombatModelFile::kHeadFactor, 200.0f);
    model.SetValue(CombatModelFile::kLowerLegFactor, 3000.0f);
    enum Kind { kKill, kLoss, kDamage };
    struct Case {
        Kind kind;
        std::uint32_t bone;  // or the armour level for the damage chance
        float energy;
        std::int32_t wounds;
        float expected;
    };
    // The kill chance is 1 - factor / energy, held at 0 or above, plus 0.1 for each earlier wound.
    // A chest factor of 500 at energy 1000 gives 0.5, and two wounds make it 0.7. Without positive
    // energy the result is 0 whatever the wounds. The damage chance is 1 - armour / energy and may
    // go negative: 1000 against 500 gives -1.
    const std::vector<Case> cases = {
        {kKill, 9, 1000.0f, 0, 0.5f},     // chest
        {kKill, 10, 1000.0f, 2, 0.7f},    // chest, two earlier wounds
        {kKill, 16, 400.0f, 0, 0.5f},     // head
        {kKill, 0, 50.0f, 0, 1.0f},       // abdomen factor 0
        {kKill, 2, 1000.0f, 0, 0.0f},     // lower leg: energy below the factor clamps to 0
        {kKill, 8, 1000.0f, 3, 0.3f},     // ... and only the wounds remain
        {kKill, 9, 100.0f, 12, 1.2f},     // the sum is not clamped again
        {kKill, 9, 0.0f, 0, 0.0f},        // no energy, no chance
        {kKill, 9, -5.0f, 4, 0.0f},
        {kLoss, 16, 4000.0f, 0, 0.3f},    // head
        {kLoss, 17, 1000.0f, 0, 0.8f},
        {kLoss, 0, 2000.0f, 0, 0.2f},     // abdomen
        {kLoss, 13, 0.0f, 0, 1.1f},       // lower arm, no energy
        {kLoss, 5, 500.0f, 0, 0.9f},      // upper leg
        {kDamage, 1000, 6500.0f, 0, 1.0f - 1000.0f / 6500.0f},
        {kDamage, 1000, 500.0f, 0, -1.0f},
        {kDamage, 1000, 0.0f, 0, 0.0f},
    };
    ChannelCapture log;
    for (const Case& c : cases) {
        float value = 0.0f;
        switch (c.kind) {
            case kKill: value = model.GetKillChance(c.bone, c.energy, c.wounds); break;
            case kLoss: value = model.GetEnergyLoss(c.bone, c.energy); break;
            // A static function that needs no model: the armour level is passed in, here through
            // the bone column of the table.
            case kDamage: value = CombatModelFile::GetDamageChance(static_cast<float>(c.bone), c.energy); break;
        }
        EXPECT_NEAR(value, c.expected, 1e-5f) << c.kind << " bone " << c.bone << " energy " << c.energy;
    }
    // All the bones in the table are known ones, so none of the calls may report anything.
    EXPECT_EQ(log.Text(), "");
}

TEST(CombatModelFile, UnknownBoneIsReportedAndNeutral) {
    CombatModelFile model;
    ChannelCapture log;
    // An unknown bone is treated as if its factor were 1: 1 - 1 / 4 = 0.75. The call still returns
    // a usable number, and the message is the sign that the index was wrong.
    EXPECT_NEAR(model.GetKillChance(23, 4.0f, 0), 0.75f, 1e-6f);
    EXPECT_EQ(log.Text(), "CombatModelFile: Unknown bone index 23 passed\n");
    // Clears the first message so that the next comparison sees the second call's report alone.
    log.Clear();
    EXPECT_NEAR(model.GetEnergyLoss(1000, 1000.0f), 0.5f, 1e-6f);
    EXPECT_EQ(log.Text(), "CombatModelFile: Unknown bone index 1000 passed\n");
}

TEST(CombatModelFile, LoadSaveAndStream) {
    DataDrive drive({{"cmbtmodl.xml",
                      "<CombatModelFile><VersionNumber>1</VersionNumber><BallisticHeadFactor>150</BallisticHeadFactor>"
                      "<HeavyVehicleArmorLevel>abc</HeavyVehicleArmorLevel><Other>3</Other></CombatModelFile>"},
                     {"wrong.xml", "<CombatModel/>"}});
    ChannelCapture log;
    CombatModelFile model;
    // The file also has an element the model does not know. It is passed over without a message,
    // as the empty log below shows.
    ASSERT_TRUE(model.Load(KQString("cmbtmodl.xml")));
    EXPECT_EQ(model.GetValue(CombatModelFile::kHeadFactor), 150.0f);
    EXPECT_EQ(model.GetHeavyVehicleArmorLevel(), 0.0f);         // no number reads as 0
    EXPECT_EQ(model.GetIncapacitationTimeBeforeDeath(), 60.0f);  // missing keeps its default
    EXPECT_EQ(log.Text(), "");

    ASSERT_TRUE(model.Save(KQString("z:\\saved.xml")));
    const std::string saved = drive.Read('z', "saved.xml");
    EXPECT_NE(saved.find("<VersionNumber>1.000000</VersionNumber>"), std::string::npos);
    EXPECT_NE(saved.find("<BallisticHeadFactor>150.000000</BallisticHeadFactor>"), std::string::npos);
    CombatModelFile back;
    ASSERT_TRUE(back.Load(KQString("z:\\saved.xml")));
    // Goes through the values by index, so one added to the enumeration is covered here without a
    // change. They must survive being written as text with six decimals.
    for (std::uint32_t i = 0; i < CombatModelFile::kValueCount; ++i) {
        const auto which = static_cast<CombatModelFile::Value>(i);
        EXPECT_EQ(back.GetValue(which), model.GetValue(which)) << CombatModelFile::GetElementName(which);
    }

    EXPECT_FALSE(back.Load(KQString("wrong.xml")));
    // A file with the wrong root does not leave the old values in place: the head factor of 150
    // loaded before is back at its default of 0.
    EXPECT_EQ(back.GetValue(CombatModelFile::kHeadFactor), 0.0f);
    EXPECT_EQ(log.Text(), "CombatModelFile: Invalid XML root node\n");

    // The binary form includes the file name, so it is set to a known text of 12 characters; that
    // is the 12 in the size of 8 + 12 + 44 = 64 bytes checked below.
    model.SetFileName(KQString("cmbtmodl.xml"));
    std::stringstream stream;
    model.Write(stream);
    EXPECT_EQ(stream.str().size(), model.GetStreamSize());
    EXPECT_EQ(model.GetStreamSize(), 8u + 12u + 44u);
    CombatModelFile streamed;
    streamed.Read(stream);
    EXPECT_TRUE(stream);
    EXPECT_EQ(streamed.GetValue(CombatModelFile::kHeadFactor), 150.0f);
    EXPECT_EQ(streamed.GetFileName(), "cmbtmodl.xml");

    // A form cut short fails and keeps the values.
    std::istringstream cut(stream.str().substr(0, 30));
    CombatModelFile damaged;
    log.Clear();
    damaged.Read(cut);
    EXPECT_TRUE(cut.fail());
    EXPECT_EQ(damaged.GetIncapacitationTimeBeforeDeath(), 60.0f);
}

}  // namespace
