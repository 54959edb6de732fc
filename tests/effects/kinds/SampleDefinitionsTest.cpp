// The sample data's effect definitions: each loads as its kind without a line of complaint.
#include <gtest/gtest.h>

#include <string>

#include "effects/kinds/BillboardEffect.h"
#include "effects/kinds/EffectKindFixture.h"
#include "effects/kinds/LightEffect.h"
#include "effects/kinds/ParticleEffect.h"
#include "effects/kinds/ProjectileEffect.h"
#include "support/TestEnvironment.h"

namespace {

using SampleDefinitionsTest = tavrin::test::EffectKindTest;

// Copies five sample .eft files from the source tree to the test's 'd' drive, loads each through
// its own kind's LoadTemplate, then spot-checks values the files set, such as the tracer's stretch
// and the smoke's 3000 lifetime. The log capture opens after the copies and before the first load,
// so it covers all five loads. Without a source directory the test is skipped.
TEST_F(SampleDefinitionsTest, LoadAsTheirKindsWithoutComplaint) {
    const std::string source = tavrin::test::SourceDir();
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    for (const char* name : {"default_tracer.eft", "muzzle_flash_small.eft", "smoke_puff.eft", "dust_puff.eft",
                             "explosion_light.eft"}) {
        ASSERT_TRUE(tavrin::test::CopyHostFile('d', source + "/data/effects/" + name, std::string("effects/") + name));
    }
    Write("unused.txt", "");
    tavrin::test::ChannelCapture log(0);
    ProjectileEffect* tracer = ProjectileEffect::LoadTemplate("effects/default_tracer.eft");
    BillboardEffect* flash = BillboardEffect::LoadTemplate("effects/muzzle_flash_small.eft");
    // The pool is opened before the first particle template is loaded, and is shut down below
    // after ParticleEffect::ReleaseAll.
    ParticleEffect::InitPool();
    ParticleEffect* smoke = ParticleEffect::LoadTemplate("effects/smoke_puff.eft");
    ParticleEffect* dust = ParticleEffect::LoadTemplate("effects/dust_puff.eft");
    LightEffect* light = LightEffect::LoadTemplate("effects/explosion_light.eft");
    // ASSERT rather than EXPECT, because the getters below dereference these pointers.
    ASSERT_NE(tracer, nullptr);
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(dust, nullptr);
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(tracer->GetStretch());
    EXPECT_EQ(tracer->GetBlendMode(), 3);
    EXPECT_FLOAT_EQ(flash->GetLifetime(), 60.0f);
    EXPECT_FLOAT_EQ(smoke->GetLifetime(), 3000.0f);
    EXPECT_FLOAT_EQ(dust->GetLifetime(), 1500.0f);
    EXPECT_FALSE(light->GetUseSpeed());
    EXPECT_FLOAT_EQ(light->GetLifetime(), 400.0f);
    // The search is for the "Effect: " prefix, so other text on channel 0 does not fail the test.
    EXPECT_EQ(log.Text().find("Effect: "), std::string::npos) << log.Text();
    ProjectileEffect::ReleaseAll();
    BillboardEffect::ReleaseAll();
    ParticleEffect::ReleaseAll();
    ParticleEffect::ShutdownPool();
    LightEffect::ReleaseAll();
}

}  // namespace
