// The sample map's special-effects file: every preset, impact, explosion and named
// combination it names loads from data/effects/ without a line of complaint, and the
// grenade's ground blast is a flash, a light, smoke and a remap trigger.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/equipment/SpecialEffectsFile.h"
#include "effects/kinds/ComboEffect.h"
#include "effects/kinds/EffectKindFixture.h"
#include "effects/registry/EffectManager.h"
#include "support/TestEnvironment.h"

namespace {

using SampleEffectsFileTest = tavrin::test::EffectKindTest;

// Copies the whole sample effects folder to the test's 'd' drive, parses the map's .sfx file and
// lets an EffectManager load everything it names. Both captures open after Initialize and before
// LoadPresets, so the silence they check is that of the loading alone. The explosion slot of type
// 1 on the ground is then opened up to compare its entries by kind.
TEST_F(SampleEffectsFileTest, EveryNameLoadsAndTheGrenadeBlastHasItsMembers) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    for (const auto& entry : std::filesystem::directory_iterator(source + "/data/effects")) {
        // Subfolders are skipped; the copy is flat.
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(tavrin::test::CopyHostFile('d', entry.path().string(), "effects/" + name));
    }
    Write("unused.txt", "");
    std::ifstream in(source + "/data/maps/kessa_valley.sfx");
    std::stringstream text;
    text << in.rdbuf();
    std::istringstream stream(text.str());
    SpecialEffectsFile file;
    ASSERT_TRUE(file.LoadFromStream(stream));

    EffectManager registry;
    registry.Initialize();
    tavrin::test::ChannelCapture log(0);
    tavrin::test::ChannelCapture artists(2);
    registry.LoadPresets(file);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(artists.Text(), "");
    EXPECT_NE(registry.GetSlot(EffectManager::kPreset_Tracer), nullptr);
    EXPECT_EQ(registry.GetNumNamedCombos(), 2u);
    // Three slots per explosion type, with the medium added last: type 1, medium 1 for ground.
    const ComboEffect* blast = registry.GetSlot(EffectManager::kFirstExplosionSlot + 1 * 3 + 1);
    ASSERT_NE(blast, nullptr);
    std::string kinds;
    // The kinds are joined in entry order, so reordering the combination's entries changes the
    // string too. Smoke and dust are both particle effects and share the number 5.
    for (std::uint32_t i = 0; i < blast->GetNumEntries(); ++i) {
        kinds += std::to_string(blast->GetEntry(i).mEffect->GetEffectType()) + " ";
    }
    EXPECT_EQ(kinds, "2 4 5 5 9 ") << "flash, light, smoke, dust, remap trigger";
    registry.Shutdown();
}

}  // namespace
