// Colour-remap triggers: templates by lower-case base name without a file, the delay before
// the start, the lifetime a start may only lengthen, staying while a parent holds them,
// and the pool of 20.
#include <gtest/gtest.h>

#include "effects/kinds/ColorRemapEffect.h"

namespace {

// Every test starts its triggers through Trigger and drives them with Update by hand, so the times
// in the checks are exact. TearDown gives back whatever a test left live, which keeps live
// triggers from one test out of the next one's counts.
class ColorRemapEffectTest : public testing::Test {
protected:
    void TearDown() override { ColorRemapEffect::ReleaseAll(); }
    // Leaving duration at 0 keeps the template's own lifetime. The fades of 0.1 and 0.9 are told
    // apart from the template's, so a check can see whose were taken.
    static ColorRemapEffect* Trigger(const char* name, float delay = 0.0f, float duration = 0.0f) {
        return ColorRemapEffect::Create(KQString(name), KQVector3(1.0f, 2.0f, 3.0f), 1.0f, delay, duration, 0.1f, 0.9f);
    }
};

TEST_F(ColorRemapEffectTest, TemplatesAreKeyedByTheFilesLowerCaseBaseName) {
    // No definition is written to any drive here, so the name has to come from the path alone:
    // folder and extension are cut and capitals lowered.
    ColorRemapEffect* flash = ColorRemapEffect::LoadTemplate("effects/Explosion_Flash.preset");
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->GetName(), KQString("explosion_flash"));
    EXPECT_EQ(ColorRemapEffect::LoadTemplate("other\\EXPLOSION_FLASH.preset"), flash) << "capitals find it too";
    EXPECT_EQ(ColorRemapEffect::LoadTemplate("explosion_flash.preset"), flash);
    EXPECT_EQ(ColorRemapEffect::Kind().GetNumTemplates(), 1u);
    // An unknown name gives null and takes no item from the pool, which the live count of 0
    // confirms.
    EXPECT_EQ(Trigger("nothing"), nullptr);
    EXPECT_EQ(ColorRemapEffect::GetLiveCount(), 0);
    EXPECT_EQ(flash->GetEffectType(), kEffectType_ColorRemap);
}

TEST_F(ColorRemapEffectTest, StartsAfterItsDelayAndKeepsTheLongerLifetime) {
    // The remap type is set on the template, and each trigger started from it below must carry the
    // same 3.
    ColorRemapEffect::LoadTemplate("flash.preset")->SetRemapType(3);
    struct Case {
        float duration, lifetime, fadeIn;
    };
    // The template's lifetime is 1000. A start's 500 or an equal 1000 changes nothing and keeps
    // the fade-in of 0, while 1500 is longer and brings its own lifetime together with its fade-in
    // of 0.1.
    for (const Case& c : {Case{500.0f, 1000.0f, 0.0f}, Case{1000.0f, 1000.0f, 0.0f}, Case{1500.0f, 1500.0f, 0.1f}}) {
        ColorRemapEffect* t = Trigger("flash", 0.0f, c.duration);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->GetLifetime(), c.lifetime) << c.duration;
        EXPECT_FLOAT_EQ(t->GetFadeIn(), c.fadeIn) << c.duration;
        EXPECT_EQ(t->GetRemapType(), 3);
        ColorRemapEffect::Release(t);
    }

    ColorRemapEffect* t = Trigger("flash", 300.0f);
    // The first update stamps the start time and later ones measure from it. With 300 of delay,
    // 1300 is exactly at the limit and still waiting, and 1301 is past it. The end works alike:
    // 1000 + 300 + 1000 = 2300 is still live, 2301 is not.
    t->Update(1000.0f);
    t->Update(1300.0f);
    EXPECT_FALSE(t->IsStarted()) << "not before the delay has passed";
    t->Update(1301.0f);
    EXPECT_TRUE(t->IsStarted());
    t->Update(2300.0f);
    EXPECT_TRUE(t->IsLive());
    t->Update(2301.0f);
    EXPECT_FALSE(t->IsLive()) << "released past lifetime + delay";
}

TEST_F(ColorRemapEffectTest, AParentHoldsAnExpiredTriggerStartedAndApplied) {
    ColorRemapEffect::LoadTemplate("flash.preset");
    // Stands in for a combination and counts how often a child reports its end.
    struct Parent : EffectsBase {
        int done = 0;
        void OnChildDone(EffectsBase*) override { ++done; }
    } parent;
    ColorRemapEffect* t = Trigger("flash");
    t->SetParentEffect(&parent);
    t->Update(0.0f);
    t->Update(10.0f);
    t->SetApplied(true);
    // Far past the 1000 ms lifetime, where a trigger without a parent would have been released.
    t->Update(5000.0f);
    EXPECT_TRUE(t->IsLive());
    EXPECT_TRUE(t->IsStarted());
    EXPECT_TRUE(t->IsApplied());
    // The release must happen inside the test: it calls OnChildDone on parent, a local that is
    // gone by the time TearDown runs.
    ColorRemapEffect::Release(t);
    EXPECT_EQ(parent.done, 1);
    EXPECT_FALSE(t->IsApplied());
}

TEST_F(ColorRemapEffectTest, TheTwentyFirstRecyclesTheOldestUnprotectedOrNone) {
    ColorRemapEffect::LoadTemplate("flash.preset");
    ColorRemapEffect* first = nullptr;
    for (int i = 0; i < ColorRemapEffect::kMaxLive; ++i) {
        ColorRemapEffect* t = Trigger("flash");
        ASSERT_NE(t, nullptr);
        if (i == 0) first = t;
        // Protects the first trigger alone, so the second is the oldest that may be recycled.
        t->SetProtected(i == 0);
    }
    // The live list runs from oldest to newest. The second is noted before the pool overflows,
    // because afterwards the third stands in its place.
    ColorRemapEffect* second = ColorRemapEffect::GetNextLive(first);
    EXPECT_NE(Trigger("flash"), nullptr);
    EXPECT_TRUE(first->IsLive()) << "protected";
    EXPECT_EQ(ColorRemapEffect::GetLiveCount(), ColorRemapEffect::kMaxLive);
    EXPECT_NE(ColorRemapEffect::GetNextLive(first), second) << "the oldest unprotected went";
    // The newcomer is protected as well. With no item left to recycle, the next start must give
    // null.
    for (ColorRemapEffect* t = ColorRemapEffect::GetFirstLive(); t; t = ColorRemapEffect::GetNextLive(t)) {
        t->SetProtected(true);
    }
    EXPECT_EQ(Trigger("flash"), nullptr);
}

}  // namespace
