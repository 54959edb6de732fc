// Light effects: their definitions, travel at their speed, the start's lifetime and fades,
// the keyed colour, radius and hotspot, and their place in the room's and the owner's lists.
#include <gtest/gtest.h>

#include <string>

#include "effects/kinds/EffectKindFixture.h"
#include "effects/kinds/LightEffect.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"

namespace {

// Define writes a definition and loads it, Light starts it with a scale of 1 and no delay, and the
// tests then update the light by hand. The first update stamps the start time, so an Update(0) at
// the head of a test makes the later times the light's age.
class LightEffectTest : public tavrin::test::EffectKindTest {
protected:
    void TearDown() override { LightEffect::ReleaseAll(); }
    // Body is the inside of the root element, and the file's name is the one to start the light
    // by.
    LightEffect* Define(const std::string& name, const std::string& body) {
        Write(name + ".eft", "<LightEffect>" + body + "</LightEffect>");
        return LightEffect::LoadTemplate(Path(name + ".eft").c_str());
    }
    // The defaults leave the template's lifetime alone and ask for no fading: in by 0, out from 1.
    // The two nulls passed on are the carriers of the end points.
    static LightEffect* Light(const char* name, const KQVector3& from, const KQVector3& to, Room* room = nullptr,
                              Actor* owner = nullptr, float lifetime = 0.0f, float fadeIn = 0.0f,
                              float fadeOut = 1.0f) {
        return LightEffect::Create(KQString(name), from, to, nullptr, nullptr, room, owner, 1.0f, 0.0f, lifetime,
                                   fadeIn, fadeOut);
    }
};

TEST_F(LightEffectTest, TravelsAtItsSpeedBetweenItsPoints) {
    // Radius, hotspot and colour have one key each, at 0, so their values hold for the whole run
    // and the position is what changes.
    LightEffect* travelling = Define("travel", "<UseSpeed>TRUE</UseSpeed><Speed>100</Speed>"
                                               "<Radius RadiusValue=\"5\">0</Radius><Hotspot HotspotValue=\"2\">0</Hotspot>"
                                               "<Color ColorValue=\"1;0.5;0.25\">0</Color>");
    ASSERT_NE(travelling, nullptr);
    EXPECT_TRUE(travelling->GetUseSpeed());
    LightEffect* light = Light("travel", KQVector3(0.0f, 0.0f, 0.0f), KQVector3(50.0f, 0.0f, 0.0f));
    ASSERT_NE(light, nullptr);
    // 50 units at 100 a second.
    EXPECT_FLOAT_EQ(light->GetLifetime(), 500.0f);
    light->Update(0.0f);
    for (float t : {100.0f, 250.0f, 400.0f}) {
        light->Update(t);
        // 100 units a second is a tenth of a unit per millisecond, so at 250 ms the light is at
        // 25.
        EXPECT_NEAR(light->GetPosition().x, t / 10.0f, 1e-3f) << t;
        EXPECT_FLOAT_EQ(light->GetAttenuationEnd(), 5.0f);
        EXPECT_FLOAT_EQ(light->GetAttenuationStart(), 2.0f);
        EXPECT_FLOAT_EQ(light->GetColor().g, 0.5f);
        EXPECT_EQ(light->GetType(), 2);
    }
    // One past the lifetime of 500, so this update releases it.
    light->Update(501.0f);
    EXPECT_EQ(LightEffect::GetLiveCount(), 0);

    // Equal points: lifetime 0, gone at the first update after the delay unless looping,
    // which keeps full intensity.
    LightEffect* still = Light("travel", KQVector3(3.0f, 0.0f, 0.0f), KQVector3(3.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(still->GetLifetime(), 0.0f);
    still->Update(0.0f);
    still->Update(1.0f);
    EXPECT_EQ(LightEffect::GetLiveCount(), 0);
    LightEffect* looping = Light("travel", KQVector3(3.0f, 0.0f, 0.0f), KQVector3(3.0f, 0.0f, 0.0f));
    // A value of 1 makes the light loop, so the update at 700, long past its lifetime of 0, leaves
    // it live.
    looping->SetValue(1);
    looping->Update(0.0f);
    looping->Update(700.0f);
    EXPECT_EQ(LightEffect::GetLiveCount(), 1);
    EXPECT_FLOAT_EQ(looping->GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(looping->GetColor().r, 1.0f);
    EXPECT_FLOAT_EQ(looping->GetAttenuationEnd(), 5.0f);

    // No speed: ended at the next update.
    ASSERT_NE(Define("stuck", "<UseSpeed>TRUE</UseSpeed><Speed>0</Speed>"), nullptr);
    LightEffect* stuck = Light("stuck", KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    // Looping does not save a light that cannot move: a speed of 0 gives no travel time, and the
    // first update already ends it.
    stuck->SetValue(1);
    stuck->Update(0.0f);
    EXPECT_EQ(LightEffect::GetLiveCount(), 1) << "only the looping one is left";
}

TEST_F(LightEffectTest, TakesALongerStartLifetimeWithItsFades) {
    // As UseSpeed is compared with its capitals, the lower-case word counts as off and the
    // lifetime is the Duration of 300.
    ASSERT_NE(Define("flash", "<UseSpeed>true</UseSpeed><Duration>300</Duration>"
                              "<Radius RadiusValue=\"8\">0</Radius>"),
              nullptr);
    struct Case {
        float lifetime, expected, fadeIn, fadeOut;
    };
    // 1000 is longer than the template's 300, so it is taken together with both fades. 200 is
    // shorter, so the lifetime stays 300 and the fades passed with it are dropped for 0 and 1.
    for (const Case& c : {Case{1000.0f, 1000.0f, 0.25f, 0.5f}, Case{200.0f, 300.0f, 0.0f, 1.0f}}) {
        LightEffect* light = Light("flash", KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 0.0f), nullptr,
                                   nullptr, c.lifetime, 0.25f, 0.5f);
        ASSERT_NE(light, nullptr);
        EXPECT_FALSE(light->GetUseSpeed()) << "\"true\" is not \"TRUE\"";
        EXPECT_FLOAT_EQ(light->GetLifetime(), c.expected);
        EXPECT_FLOAT_EQ(light->GetFadeIn(), c.fadeIn);
        EXPECT_FLOAT_EQ(light->GetFadeOut(), c.fadeOut);
        LightEffect::Release(light);
    }
    // 1000 ms fading in over a quarter and out after a half: the outer range follows.
    LightEffect* light = Light("flash", KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 0.0f), nullptr, nullptr,
                               1000.0f, 0.25f, 0.5f);
    light->Update(0.0f);
    struct Step {
        float t, radius;
    };
    // Fading in ends at 250 and fading out begins at 500. At 125 the light is half in, 8 * 0.5 =
    // 4; at 400 it is between the two, with the full 8; at 750 it is halfway from 500 to 1000, so
    // 4 again.
    for (const Step& s : {Step{125.0f, 4.0f}, Step{400.0f, 8.0f}, Step{750.0f, 4.0f}}) {
        light->Update(s.t);
        EXPECT_NEAR(light->GetAttenuationEnd(), s.radius, 1e-3f) << s.t;
    }
}

TEST_F(LightEffectTest, JoinsItsRoomAndItsOwnersNodeAtItsFirstUpdateAndLeavesWhenReleased) {
    ASSERT_NE(Define("lamp", "<UseSpeed>FALSE</UseSpeed><Duration>1000</Duration>"), nullptr);
    Room room;
    auto* owner = new Actor(1);
    owner->SetNode(new KQNode());
    // Starting the light stores its room and owner but joins neither list yet.
    LightEffect* light = Light("lamp", KQVector3(1.0f, 1.0f, 1.0f), KQVector3(1.0f, 1.0f, 1.0f), &room, owner);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(room.GetDynamicLights().Size(), 0u) << "not before its first update";
    light->Update(0.0f);
    // Past the delay of 0, so the light is now started and listed with both the room and the
    // owner's node.
    light->Update(10.0f);
    ASSERT_EQ(room.GetDynamicLights().Size(), 1u);
    EXPECT_EQ(room.GetDynamicLights()[0], light);
    EXPECT_EQ(light->GetOwnerRoom(), &room);
    ASSERT_EQ(owner->GetNode()->GetNumberOfLights(), 1u);
    LightEffect::Release(light);
    EXPECT_EQ(room.GetDynamicLights().Size(), 0u);
    EXPECT_EQ(owner->GetNode()->GetNumberOfLights(), 0u);
    // The node also lists the effects attached to it, and the release has to clear that list along
    // with its lights.
    EXPECT_EQ(owner->GetNode()->GetNumAttachedEffects(), 0u);

    // The owner goes while the light is lit: the light lets go of the node, and its later
    // release touches nothing of it.
    light = Light("lamp", KQVector3(1.0f, 1.0f, 1.0f), KQVector3(1.0f, 1.0f, 1.0f), &room, owner);
    light->Update(0.0f);
    light->Update(10.0f);
    EXPECT_EQ(light->GetOwnerNode(), owner->GetNode());
    // Deleting the actor takes its node along. The light must hear of it and clear both pointers,
    // or the update and release that follow would reach into freed memory.
    delete owner;
    EXPECT_EQ(light->GetOwnerNode(), nullptr);
    EXPECT_EQ(light->GetOwner(), nullptr);
    light->Update(20.0f);
    // Released here and not left to TearDown, because the room is a local and would be gone by
    // then.
    LightEffect::Release(light);
    EXPECT_EQ(room.GetDynamicLights().Size(), 0u);
}

TEST_F(LightEffectTest, ACarriedPointFollowsItsCarrierUntilItGoes) {
    ASSERT_NE(Define("carried", "<UseSpeed>FALSE</UseSpeed><Duration>1000</Duration>"), nullptr);
    auto* carrier = new KQNode();
    KQTransform place;
    place.SetTranslation(KQVector3(0.0f, 10.0f, 0.0f));
    carrier->SetLocalTransform(place);
    // Brings the node up to date with its new place before the light reads it.
    carrier->Update();
    LightEffect* light = LightEffect::Create(KQString("carried"), KQVector3(1.0f, 0.0f, 0.0f),
                                             KQVector3(1.0f, 0.0f, 0.0f), carrier, carrier, nullptr, nullptr, 1.0f,
                                             0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_NE(light, nullptr);
    light->Update(0.0f);
    light->Update(10.0f);
    // The stored point (1, 0, 0) is in the carrier's space, and the carrier stands at y = 10.
    EXPECT_FLOAT_EQ(light->GetPosition().y, 10.0f);
    light->Update(20.0f);
    EXPECT_FLOAT_EQ(light->GetPosition().x, 1.0f) << "the stored point stays in the carrier's space";
    delete carrier;
    // Losing its carrier gives the light a new end: its age at the last update, 20, plus 5000.
    EXPECT_FLOAT_EQ(light->GetLifetime(), 5020.0f);
    light->Update(30.0f);
    // The light stays at the last place it had in the world instead of falling back to the stored
    // point's y of 0.
    EXPECT_FLOAT_EQ(light->GetPosition().y, 10.0f);
    EXPECT_FLOAT_EQ(light->GetAttenuationEnd(), 0.0f) << "dark for its last 5000 ms";
}

// At the end of a run the scene and its rooms go before the effects are let go: a light lit in
// a room of the scene then lets go of nothing, and one that starts after the scene has gone
// joins no room.
TEST_F(LightEffectTest, ALightInARoomOfTheSceneOutlivesTheScene) {
    ASSERT_NE(Define("blast", "<UseSpeed>FALSE</UseSpeed><Duration>1000</Duration>"), nullptr);
    // The scene is a single global one, so a scene left by another test would upset what follows.
    ASSERT_EQ(Scene::Get(), nullptr);
    Scene* scene = Scene::Create();
    scene->AddRoom(new Room());
    scene->AddRoom(new Room());
    Room* second = scene->GetRoom(1);
    // The two lights differ in when they start: lit is updated before the scene goes, late not
    // until after it.
    LightEffect* lit = Light("blast", KQVector3(0.0f, 0.0f, 1.0f), KQVector3(0.0f, 0.0f, 1.0f), second);
    LightEffect* late = Light("blast", KQVector3(0.0f, 0.0f, 1.0f), KQVector3(0.0f, 0.0f, 1.0f), second);
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(late, nullptr);
    lit->Update(0.0f);
    lit->Update(10.0f);
    ASSERT_EQ(second->GetDynamicLights().Size(), 1u);
    EXPECT_EQ(lit->GetRoom(), second);
    // Takes the rooms with it while both lights still hold one of them.
    Scene::Destroy();
    // The pointer is cleared, so the release below does not look for the light in a list that is
    // gone.
    EXPECT_EQ(lit->GetRoom(), nullptr);
    late->Update(0.0f);
    late->Update(10.0f);
    // The light starts all the same; having lost its room does not stop it.
    EXPECT_TRUE(late->IsStarted());
    LightEffect::Release(lit);
    LightEffect::Release(late);
}

}  // namespace
