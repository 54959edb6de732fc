// The effects manager on the real bus: the state requests that reset it, the weather
// levels, the lighting of a node, and the messages 733, 746, 747, 752 and 753 with their
// senders and malformed payloads.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "core/files/KQModSystem.h"
#include "data/equipment/SpecialEffectsFile.h"
#include "effects/VokEffectsMgr.h"
#include "effects/kinds/ComboEffect.h"
#include "effects/kinds/LightEffect.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "scene/light/KQLight.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "sim/effects/DisplaySceneExplosionEffectData.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "support/TestDrives.h"

namespace {

// Deliver reads this id as "no sender to set", so such a message goes out as one this console made
// itself.
constexpr KQSystemIDValue kLocal = kSystemID_Undefined;
constexpr KQSystemIDValue kMaster = 1;
constexpr KQSystemIDValue kOther = 2;

// Gives the test a manager registered on the fixture's bus. A test sends messages through Deliver
// and then reads the manager's getters, the live combinations or the log.
class VokEffectsMgrMessagesTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        PlayThreeSystems(0, false);
        // The sim channel's master has to be known before the first message: the same payload is
        // taken from system 1 and ignored from system 2 in the cases below.
        rules_.SetMasterSystemID(kSystemChannel_Sim, kMaster);
        effects = VokEffectsMgr::Create();
        ASSERT_EQ(effects->Initialize(), 0);
        effects->RegisterMessageHandlers();
    }
    // The manager goes first, while the scene and the bus still stand. Tests that made no scene
    // come through here as well.
    void TearDown() override {
        delete effects;
        Scene::Destroy();
        bus_test::BusTest::TearDown();
    }

    // Combinations named after their explosion slot, each of the entries, the one "script"
    // combination, loaded as the map's presets.
    void LoadPresets(const std::string& entries = "<ComboEntry Name=\"flash.preset\"/>") {
        // A failed ASSERT in this helper leaves the helper and not the test that called it, so the
        // test's own checks still run, against missing presets.
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "effects/flash.preset", "<preset/>"));
        std::string elements;
        for (const char* medium : {"ExplosionAir", "ExplosionGround", "ExplosionWater"}) {
            // One string serves as the element's tag and the combination's name, so a test can
            // tell from the live combination's name which slot was used. For the air slot it is
            // "ExplosionAir1", loaded from "explosionair1.cbo". Number 1 is the one number filled
            // for each medium.
            const std::string name = std::string(medium) + "1";
            std::string fileName = name + ".cbo";
            // The cast to unsigned char is needed because std::tolower is undefined for a negative
            // char.
            for (char& ch : fileName) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            ASSERT_TRUE(tavrin::test::WriteHostFile(
                'd', "effects/" + fileName,
                "<ComboEffect><Name>" + name + "</Name>" + entries + "</ComboEffect>"));
            elements += "<" + name + ">" + fileName + "</" + name + ">";
        }
        ASSERT_TRUE(tavrin::test::WriteHostFile(
            'd', "effects/script.cbo", "<ComboEffect><Name>script</Name><ComboEntry Name=\"flash.preset\"/></ComboEffect>"));
        elements += "<ComboEffect0>script.cbo</ComboEffect0>";
        // The mod system is built after the files are written and before the presets are loaded.
        // It is a member, so it outlives this helper.
        mods = std::make_unique<KQModSystem>();
        mods->AddDiscMod();
        std::istringstream in("<SpecialEffectsFile>" + elements + "</SpecialEffectsFile>");
        ASSERT_TRUE(file.LoadFromStream(in));
        effects->GetEffectManager().LoadPresets(file);
    }

    // Sends the message with the payloads fill adds, as if from that system.
    void Deliver(std::uint16_t id, KQSystemIDValue from, const std::function<void(KQGameMessage&)>& fill) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        fill(*msg);
        // A message from another system needs both its sender and the incoming mark; a local one
        // stays as Create made it.
        if (from != kLocal) {
            msg->SetSender(from);
            msg->SetIncoming();
        }
        // The handlers run inside this call, which is why tests can check the outcome on the next
        // line. The reference from Create is held until they are done, and then released.
        mgr_->SendNow(msg, false);
        msg->Release();
    }

    // The live combinations end (a reset would drop the presets too).
    static void EndCombos() {
        while (ComboEffect* live = ComboEffect::GetFirstLive()) ComboEffect::Release(live);
    }
    // The name of the newest live combination, or "" when none.
    static std::string NewestCombo() {
        // The walk keeps the last combination it reaches, so it relies on the live list running
        // from oldest to newest. After EndCombos the list is empty and the result is "".
        const ComboEffect* newest = nullptr;
        for (const ComboEffect* c = ComboEffect::GetFirstLive(); c; c = ComboEffect::GetNextLive(c)) newest = c;
        return newest ? newest->GetName().CStr() : "";
    }

    // Made in SetUp and deleted in TearDown; tests use it but do not own it.
    VokEffectsMgr* effects = nullptr;
    std::unique_ptr<KQModSystem> mods;
    SpecialEffectsFile file;
};

// The phase sits in the top byte of a state and the lower 24 bits stay 0: phase 3 gives
// 0x03000000. Widening before the shift keeps a phase of 128 or more from shifting into the sign
// bit of an int.
std::uint32_t State(std::uint8_t phase) { return static_cast<std::uint32_t>(phase) << 24; }

TEST_F(VokEffectsMgrMessagesTest, LeavingActionForTheMenusPreOrPostActionResetsFully) {
    // One change of phase, and whether it must clear the manager.
    struct Case {
        std::uint8_t from, to;
        bool reset;
    };
    const Case cases[] = {
        {kGameStatePhase_Action, kGameStatePhase_Shell, true},
        {kGameStatePhase_Action, kGameStatePhase_PreShell, true},
        {kGameStatePhase_Action, kGameStatePhase_PreAction, true},
        {kGameStatePhase_Action, kGameStatePhase_PostAction, true},
        {kGameStatePhase_Action, kGameStatePhase_Term, false},
        {kGameStatePhase_Action, kGameStatePhase_Action, false},
        {kGameStatePhase_Shell, kGameStatePhase_PreAction, false},
    };
    // The request and the change itself: what is made between the two goes at the change.
    for (std::uint16_t id : {kMsgID_GameStateRequest, kMsgID_GameStateChanged}) {
        // Each round first leaves two traces, weather of type 1 and one node id handed out, so the
        // next id is 1. A reset shows as both going back to 0, and a change that must not reset
        // leaves both at 1.
        for (const Case& c : cases) {
            Deliver(kMsgID_SetWeather, kLocal, [](KQGameMessage& m) {
                m.AddPayload(1);
                m.AddPayload(0.9f);
                m.AddPayload(0.0f);
            });
            KQNode node;
            effects->AssignEffectNodeIds(&node);
            ASSERT_EQ(effects->GetWeatherType(), 1);
            // The new state is the first payload and the old one the second; swapped, the last row
            // of the table would read as leaving action.
            Deliver(id, kLocal, [&](KQGameMessage& m) {
                m.AddPayloadULong(State(c.to));
                m.AddPayloadULong(State(c.from));
            });
            EXPECT_EQ(effects->GetWeatherType(), c.reset ? 0 : 1) << id << ": " << int(c.from) << " -> " << int(c.to);
            EXPECT_EQ(effects->GetNextEffectNodeID(), c.reset ? 0u : 1u) << id << ": " << int(c.from) << " -> " << int(c.to);
            // The rows that do not reset leave the next id at 1. Without this call the following
            // round would count on from there and its expected 1 would be 2.
            effects->ResetEffects(true);
        }
    }
    // Only this console asks for a state.
    Deliver(kMsgID_SetWeather, kLocal, [](KQGameMessage& m) {
        // The third payload is left out here and the type still becomes 2, so the type and the
        // severity are enough.
        m.AddPayload(2);
        m.AddPayload(0.5f);
    });
    // The same phases as the table's first row, which resets when sent locally. Coming from
    // another system, even the master, it must leave the weather at 2.
    Deliver(kMsgID_GameStateRequest, kMaster, [](KQGameMessage& m) {
        m.AddPayloadULong(State(kGameStatePhase_Shell));
        m.AddPayloadULong(State(kGameStatePhase_Action));
    });
    EXPECT_EQ(effects->GetWeatherType(), 2);
}

// The thresholds are the double values 0.33 and 0.67: the floats nearest them are above.
TEST_F(VokEffectsMgrMessagesTest, WeatherLevelsFromTheSeverityAndWhoMaySetThem) {
    // wantType and wantLevel are the manager's state after the message, whether or not the message
    // was taken.
    struct Case {
        KQSystemIDValue from;
        std::int32_t type;
        float severity;
        std::int32_t wantType, wantLevel;
    };
    const Case cases[] = {
        {kLocal, 1, 0.3f, 1, 0},  {kLocal, 1, 0.33f, 1, 1}, {kLocal, 1, 0.67f, 1, 2},
        {kLocal, 2, 0.5f, 2, 1},  {kLocal, 2, 1.0f, 2, 2},  {kLocal, 0, 0.9f, 0, 0},
        {kLocal, 7, 0.9f, 0, 0},  {kMaster, 2, 0.9f, 2, 2}, {kOther, 1, 0.1f, 2, 2},
    };
    // The manager is not reset between rows, so their order matters: the last row, from system 2,
    // is ignored and must still show the 2 and 2 the master set just before. Type 7 ends as no
    // weather with level 0, just as type 0 does. As a double, 0.33f is about 0.330000013, which
    // already makes level 1.
    for (const Case& c : cases) {
        Deliver(kMsgID_SetWeather, c.from, [&](KQGameMessage& m) {
            m.AddPayload(c.type);
            m.AddPayload(c.severity);
            m.AddPayload(0.0f);
        });
        EXPECT_EQ(effects->GetWeatherType(), c.wantType) << c.type << " " << c.severity;
        EXPECT_EQ(effects->GetWeatherLevel(), c.wantLevel) << c.type << " " << c.severity;
    }
    // Malformed: no severity, or the type as a float; nothing changes.
    Deliver(kMsgID_SetWeather, kMaster, [](KQGameMessage& m) { m.AddPayload(1); });
    // Two payloads are enough in number, so it is the float in the type's place that gets this one
    // refused.
    Deliver(kMsgID_SetWeather, kMaster, [](KQGameMessage& m) {
        m.AddPayload(1.0f);
        m.AddPayload(0.1f);
    });
    EXPECT_EQ(effects->GetWeatherType(), 2);
    EXPECT_EQ(effects->GetWeatherLevel(), 2);
    EXPECT_NE(log_.Text().find("malformed"), std::string::npos) << log_.Text();
}

// Checks both results of LightNode: the brightness it returns and the list of lights it leaves in
// the node. The node and the lights keep their default position, so distance takes nothing off.
TEST_F(VokEffectsMgrMessagesTest, ANodeIsLitByTheFourStrongestLightsAndTheShadedSun) {
    Scene* scene = Scene::Create();
    auto* room = new Room();
    scene->AddRoom(room);
    KQNode node;
    EXPECT_EQ(effects->LightNode(&node, 0.0f), 0.0f) << "no light, no sun";

    // Five point lights at the node, the last two as strong as each other, and a weaker
    // one; grey, so that luminance is the intensity.
    KQLight lights[6];
    // Small values keep the sum well under the clamp at 1, so a wrong choice of lights shows in
    // the result. Lights 3 and 4 are equal on purpose, to test the tie for the fourth place.
    const float intensity[6] = {0.05f, 0.04f, 0.03f, 0.02f, 0.02f, 0.01f};
    for (int i = 0; i < 6; ++i) {
        lights[i].SetType(kLightPoint);
        lights[i].SetAttenuationStart(10.0f);
        lights[i].SetAttenuationEnd(20.0f);
        lights[i].SetColor(KQColor(1.0f, 1.0f, 1.0f, 1.0f));
        lights[i].SetIntensity(intensity[i]);
    }
    // The lights are spread over the room's map, shadow and dynamic lists, so the four strongest
    // must be picked across the three lists together.
    room->AddMapLight(&lights[0], false);
    room->AddMapLight(&lights[1], false);
    room->AddShadowLight(&lights[2], false);
    room->AddDynamicLight(&lights[3], false);
    room->AddDynamicLight(&lights[4], false);
    room->AddDynamicLight(&lights[5], false);
    KQLight off;
    off.SetType(kLightPoint);
    off.SetAttenuationEnd(20.0f);
    off.SetIntensity(1.0f);
    // With intensity 1 this light would beat the others and push the sum to the clamp, so counting
    // it by mistake could not go unseen.
    off.SetEnabled(false);
    room->AddDynamicLight(&off, false);

    EXPECT_NEAR(effects->LightNode(&node, 0.0f), 0.05f + 0.04f + 0.03f + 0.02f, 1e-5f);
    ASSERT_EQ(node.GetNumberOfLights(), 4u);
    // Lights are matched by address and gathered with |=, so the test does not depend on the order
    // in which the node lists them.
    bool kept[6] = {};
    for (std::uint32_t i = 0; i < 4; ++i) {
        for (int l = 0; l < 6; ++l) kept[l] |= node.GetLight(i) == &lights[l];
    }
    EXPECT_TRUE(kept[0] && kept[1] && kept[2] && kept[3]);
    EXPECT_FALSE(kept[4]) << "as strong as the weakest kept: it does not replace it";
    EXPECT_FALSE(kept[5]);

    // The sun counts by its luminance, shaded by the shadow factor; the sum is clamped.
    auto* sun = new KQLight();  // the room's to delete
    sun->SetType(kLightDirectional);
    sun->SetColor(KQColor(1.0f, 0.0f, 0.0f, 1.0f));
    room->SetSunLight(sun);
    // Pure red has a luminance of 0.299, and half of it is shaded away: 0.14 + 0.1495 = 0.2895.
    // The sun adds to the sum but takes no place in the node's list.
    EXPECT_NEAR(effects->LightNode(&node, 0.5f), 0.14f + 0.299f * 0.5f, 1e-5f);
    EXPECT_EQ(node.GetNumberOfLights(), 4u) << "the list is cleared first";
    sun->SetColor(KQColor(4.0f, 4.0f, 4.0f, 1.0f));
    // A shadow factor of 0 means no shade, so the sun counts with its full luminance of 4 and the
    // sum is cut to 1. The factor is thus the part of the sun that is taken away.
    EXPECT_EQ(effects->LightNode(&node, 0.0f), 1.0f);
    room->RemoveDynamicLight(&off);
    // These lights are locals and end with the test, before TearDown destroys the scene, so the
    // room's dynamic list must let go of them here.
    for (KQLight* l : {&lights[3], &lights[4], &lights[5]}) room->RemoveDynamicLight(l);
}

TEST_F(VokEffectsMgrMessagesTest, AnExplosionShowsByItsMediumAndOnlyFromTheMasterOrHere) {
    LoadPresets();
    // inAir and water are independent flags. With both set the air slot wins, as the fourth row
    // shows.
    struct Case {
        KQSystemIDValue from;
        std::uint32_t type;
        bool inAir;
        bool water;
        const char* shown;  // "" for nothing
    };
    const Case cases[] = {
        {kLocal, 1, false, false, "ExplosionGround1"}, {kMaster, 1, true, false, "ExplosionAir1"},
        {kLocal, 1, false, true, "ExplosionWater1"},   {kLocal, 1, true, true, "ExplosionAir1"},
        {kOther, 1, true, false, ""},                  {kLocal, 14, false, false, ""},
        {kLocal, 0xFFFFFFFFu, false, false, ""},       {kLocal, 2, false, false, ""},
    };
    for (const Case& c : cases) {
        // A combination left from the row before would otherwise be reported for a row that must
        // show nothing. Types 14, 0xFFFFFFFF and 2 expect "", as LoadPresets fills number 1 alone.
        EndCombos();
        auto* data = DisplaySceneExplosionEffectData::Create();
        data->SetVisualType(c.type);
        data->SetInAir(c.inAir ? 1 : 0);
        // The distance is set for water rows only; left as Create made it, the explosion counts as
        // not over water.
        if (c.water) data->SetWaterDistance(1.5f);
        Deliver(kMsgID_DisplaySceneExplosionEffect, c.from, [&](KQGameMessage& m) { m.AddPayload(data); });
        // The test gives up its own reference once the message has been delivered.
        data->Release();
        EXPECT_EQ(NewestCombo(), c.shown) << c.type << " from " << int(c.from);
    }
    // No data, or data of another class: the line, nothing shown.
    EndCombos();
    // Cleared so that the line looked for below can only come from the two messages that follow.
    log_.Clear();
    Deliver(kMsgID_DisplaySceneExplosionEffect, kMaster, [](KQGameMessage&) {});
    Deliver(kMsgID_DisplaySceneExplosionEffect, kMaster, [](KQGameMessage& m) { m.AddPayload(1); });
    EXPECT_EQ(NewestCombo(), "");
    EXPECT_NE(log_.Text().find("VokEffectsMgr::HandleDisplaySceneExplosionEffect - message parameters missing..."),
              std::string::npos)
        << log_.Text();
}

// The blast's light goes into the explosion's room, or room 0 when it names none of the scene.
TEST_F(VokEffectsMgrMessagesTest, AnExplosionsLightJoinsItsRoomOrRoomZero) {
    ASSERT_TRUE(tavrin::test::WriteHostFile(
        'd', "effects/glow.eft", "<LightEffect><UseSpeed>FALSE</UseSpeed><Duration>1000</Duration></LightEffect>"));
    // The light file must be written before this call, as the combinations loaded here name it as
    // their one entry.
    LoadPresets("<ComboEntry Name=\"glow.eft\"/>");
    Scene* scene = Scene::Create();
    // Two rooms, numbered 0 and 1, make room 2 the first number the scene does not have.
    scene->AddRoom(new Room());
    scene->AddRoom(new Room());
    struct Case {
        std::uint16_t roomID;
        std::uint32_t room;
    };
    for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{DisplaySceneExplosionEffectData::kNoRoom, 0}, Case{2, 0}}) {
        EndCombos();
        auto* data = DisplaySceneExplosionEffectData::Create();
        data->SetVisualType(1);
        // For kNoRoom the setter is not called, so this row also checks that new data starts out
        // naming no room.
        if (c.roomID != DisplaySceneExplosionEffectData::kNoRoom) data->SetRoomID(c.roomID);
        Deliver(kMsgID_DisplaySceneExplosionEffect, kLocal, [&](KQGameMessage& m) { m.AddPayload(data); });
        data->Release();
        ComboEffect* blast = ComboEffect::GetFirstLive();
        ASSERT_NE(blast, nullptr);
        ASSERT_EQ(blast->GetNumEntries(), 1u);
        // GetEntry hands out the base class. The cast confirms that the entry really became a
        // light before its room is compared.
        auto* light = dynamic_cast<LightEffect*>(blast->GetEntry(0).mEffect);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->GetRoom(), scene->GetRoom(c.room)) << c.roomID;
    }
    // The last row's light still stands in a room; it is ended while the manager and the scene
    // both exist.
    EndCombos();
}

TEST_F(VokEffectsMgrMessagesTest, AScriptEffectNeedsItsElevenPayloadsRoomZeroAndTheRight) {
    LoadPresets();
    // Builds a filler for a complete message: a name, two vectors, three ids as unsigned short and
    // five floats, eleven payloads in all. The inner lambda keeps the bare pointer, which is fine
    // for the string literals passed here.
    const auto full = [](const char* name) {
        return [name](KQGameMessage& m) {
            m.AddPayload(name);
            m.AddPayload(KQVector3(1.0f, 2.0f, 3.0f));
            m.AddPayload(KQVector3(0.0f, 0.0f, 1.0f));
            for (int i = 0; i < 3; ++i) m.AddPayload(static_cast<unsigned short>(i));
            for (float v : {1.0f, 0.0f, 0.0f, 0.25f, 0.75f}) m.AddPayload(v);
        };
    };
    log_.Clear();
    // No scene exists yet at this point, so an otherwise complete message must be refused with a
    // line in the log.
    Deliver(kMsgID_TriggerScriptEffect, kLocal, full("script"));
    EXPECT_EQ(NewestCombo(), "") << "no scene room 0";
    EXPECT_NE(log_.Text().find("no scene room 0"), std::string::npos) << log_.Text();

    Scene::Create()->AddRoom(new Room());
    struct Case {
        KQSystemIDValue from;
        std::function<void(KQGameMessage&)> fill;
        const char* shown;
    };
    const Case cases[] = {
        {kOther, full("script"), ""},
        {kLocal, full("nothing_of_that_name"), ""},
        {kLocal, [](KQGameMessage& m) { m.AddPayload("script"); }, ""},
        {kLocal, full("script"), "script"},
        {kMaster, full("SCRIPT"), "script"},
    };
    // The name is matched without regard to case: "SCRIPT" starts the combination, and NewestCombo
    // gives back the preset's own spelling.
    for (const Case& c : cases) {
        EndCombos();
        Deliver(kMsgID_TriggerScriptEffect, c.from, c.fill);
        EXPECT_EQ(NewestCombo(), c.shown) << int(c.from);
    }
    // A float where the ids go: malformed.
    EndCombos();
    Deliver(kMsgID_TriggerScriptEffect, kLocal, [](KQGameMessage& m) {
        m.AddPayload("script");
        m.AddPayload(KQVector3(1.0f, 2.0f, 3.0f));
        m.AddPayload(KQVector3(0.0f, 0.0f, 1.0f));
        // Three payloads plus eight make the full eleven, so the count is right and the type of
        // the ids is what has to be refused.
        for (int i = 0; i < 8; ++i) m.AddPayload(1.0f);
    });
    EXPECT_EQ(NewestCombo(), "");
}

TEST_F(VokEffectsMgrMessagesTest, AnOverlayIsTakenWholeFromTheMasterOrHere) {
    // The payload order is mode, phase duration, hold time, fade-in time and the black flag.
    const auto overlay = [](std::uint32_t mode) {
        return [mode](KQGameMessage& m) {
            m.AddPayload(mode);
            m.AddPayload(1.0f);
            m.AddPayload(0.5f);
            m.AddPayload(2.0f);
            m.AddPayload(true);
        };
    };
    Deliver(kMsgID_TriggerOverlay, kOther, overlay(3));
    // Mode 0 is the state of a new manager, so it proves the message from system 2 was dropped.
    // The checks below build on one another in the same way.
    EXPECT_EQ(effects->GetOverlay().mMode, 0u);
    Deliver(kMsgID_TriggerOverlay, kMaster, overlay(3));
    EXPECT_EQ(effects->GetOverlay().mMode, 3u);
    EXPECT_FLOAT_EQ(effects->GetOverlay().mHoldTime, 0.5f);
    EXPECT_TRUE(effects->GetOverlay().mBlack);
    Deliver(kMsgID_TriggerOverlay, kLocal, overlay(1));
    EXPECT_EQ(effects->GetOverlay().mMode, 1u);
    // Cut short, or the black flag as a number: nothing changes.
    Deliver(kMsgID_TriggerOverlay, kLocal, [](KQGameMessage& m) {
        m.AddPayload(2u);
        m.AddPayload(1.0f);
    });
    Deliver(kMsgID_TriggerOverlay, kLocal, [](KQGameMessage& m) {
        // Five payloads, the right number, but the last is a float where the bool belongs. The
        // mode must stay 1, which shows that nothing is stored before the whole message has been
        // read.
        m.AddPayload(2u);
        for (int i = 0; i < 4; ++i) m.AddPayload(1.0f);
    });
    EXPECT_EQ(effects->GetOverlay().mMode, 1u);
    // Times that are not finite or below 0 are phases of no length.
    Deliver(kMsgID_TriggerOverlay, kMaster, [](KQGameMessage& m) {
        m.AddPayload(4u);
        // One bad value for each of the three times. The message is still taken, with its mode 4,
        // and each time becomes 0.
        m.AddPayload(std::numeric_limits<float>::quiet_NaN());
        m.AddPayload(-1.0f);
        m.AddPayload(std::numeric_limits<float>::infinity());
        m.AddPayload(false);
    });
    EXPECT_EQ(effects->GetOverlay().mMode, 4u);
    EXPECT_EQ(effects->GetOverlay().mPhaseDuration, 0.0f);
    EXPECT_EQ(effects->GetOverlay().mHoldTime, 0.0f);
    EXPECT_EQ(effects->GetOverlay().mFadeInTime, 0.0f);
}

// The barrage's sounds, as the sound manager is asked for them.
class BarrageSounds : public IVokSoundMgr {
public:
    // Puts itself into the sound manager's slot for as long as it lives and remembers the one
    // before, which the destructor puts back. Used as a local, it cannot outlast its test.
    BarrageSounds() : mPrevious(IVokSoundMgr::Set(this)) {}
    ~BarrageSounds() override { IVokSoundMgr::Set(mPrevious); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void Update() override {}
    void StartMenuStream() override {}
    void StopStreams() override {}
    void ApplySoundSettings() override {}
    void SetupSelectiveSounds(SelectiveOption&) override {}
    // The lists record the types in the order of the calls, so a test sees which shells were heard
    // and in what order.
    void PlayBarrageLaunchSound(std::int32_t type, const KQVector3&) override { mLaunched.push_back(type); }
    void PlayBarrageIncomingSound(std::int32_t type, const KQVector3&, const KQVector3&, float endTime) override {
        mIncoming.push_back(type);
        mEndTime = endTime;
    }
    std::vector<std::int32_t> mLaunched, mIncoming;
    // Starts at -1, a value no test sends, so an end time of 0 can be told from a sound that was
    // never asked for.
    float mEndTime = -1.0f;

private:
    IVokSoundMgr* mPrevious;
};

TEST_F(VokEffectsMgrMessagesTest, ABarrageShellOfTypesSixToTwelveIsHeard) {
    BarrageSounds sounds;
    // Position, type and the flight flag come first. Without flight the message ends there; with
    // it two vectors follow, and then the optional end time.
    const auto shell = [](std::int32_t type, bool flight, bool endTime) {
        return [=](KQGameMessage& m) {
            m.AddPayload(KQVector3(0.0f, 0.0f, 0.0f));
            m.AddPayload(type);
            m.AddPayload(flight);
            if (!flight) return;
            m.AddPayload(KQVector3(0.0f, 0.0f, 100.0f));
            m.AddPayload(KQVector3(0.0f, 0.0f, -10.0f));
            if (endTime) m.AddPayload(9.5f);
        };
    };
    // 5 and 13 lie just outside the range at either end; 6 and 12 below are its first and last
    // types.
    Deliver(kMsgID_LaunchBarrageShell, kLocal, shell(5, true, true));
    Deliver(kMsgID_LaunchBarrageShell, kLocal, shell(13, true, true));
    Deliver(kMsgID_LaunchBarrageShell, kOther, shell(6, true, true));
    EXPECT_TRUE(sounds.mLaunched.empty());
    // Without flight data the launch is heard but no incoming sound is asked for, so 6 is missing
    // from mIncoming.
    Deliver(kMsgID_LaunchBarrageShell, kMaster, shell(6, false, false));
    Deliver(kMsgID_LaunchBarrageShell, kLocal, shell(12, true, true));
    EXPECT_EQ(sounds.mLaunched, (std::vector<std::int32_t>{6, 12}));
    EXPECT_EQ(sounds.mIncoming, (std::vector<std::int32_t>{12}));
    EXPECT_EQ(sounds.mEndTime, 9.5f);
    // mEndTime still holds 9.5 from the shell before, so reading 0 proves the call was made with
    // the default.
    Deliver(kMsgID_LaunchBarrageShell, kLocal, shell(7, true, false));
    EXPECT_EQ(sounds.mEndTime, 0.0f) << "the end time defaults to 0";
}

}  // namespace
