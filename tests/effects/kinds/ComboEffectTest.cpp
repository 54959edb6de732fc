// Combination effects: ".cbo" and ".eft" templates, entries dropped with their lines, the
// entry defaults and the start's override rule, the combination's own end, members released
// from outside, the between form, and the pool of 200.
#include <gtest/gtest.h>

#include <string>

#include "effects/kinds/BillboardEffect.h"
#include "effects/kinds/ColorRemapEffect.h"
#include "effects/kinds/ComboEffect.h"
#include "effects/kinds/EffectKindFixture.h"
#include "effects/kinds/LightEffect.h"
#include "effects/kinds/ProjectileEffect.h"

namespace {

// Builds definitions as files, loads them as templates and plays them by name. A played
// combination holds its members through their parent link, so these tests read the members' own
// pools and clocks as well as the combination's.
class ComboEffectTest : public tavrin::test::EffectKindTest {
protected:
    void SetUp() override { BillboardEffect::InitPool(); }
    // Combinations go first, since releasing one releases its members too. The other kinds follow
    // for anything started on its own, and the billboard pool is shut down only after its items
    // are back.
    void TearDown() override {
        ComboEffect::ReleaseAll();
        BillboardEffect::ReleaseAll();
        BillboardEffect::ShutdownPool();
        LightEffect::ReleaseAll();
        ColorRemapEffect::ReleaseAll();
        ProjectileEffect::ReleaseAll();
    }
    // The file name and the Name element are the same, so a test can play the combination by the
    // name it passes here. A load that fails comes back as null for the caller to check.
    ComboEffect* Combo(const std::string& name, const std::string& body) {
        Write(name + ".cbo", "<ComboEffect><Name>" + name + "</Name>" + body + "</ComboEffect>");
        return ComboEffect::LoadTemplate(Path(name + ".cbo").c_str());
    }
    // The start point of (1, 2, 3) is what the offset checks add to, and the fades of 0.1 and 0.9
    // differ from the entry defaults of 0.25 and 0.75. An unknown name gives null.
    static ComboEffect* Play(const char* name, float delay = 0.0f, float duration = 0.0f, float scale = 1.0f) {
        return ComboEffect::Create(KQString(name), KQVector3(1.0f, 2.0f, 3.0f), KQVector3(0.0f, 0.0f, -1.0f), nullptr,
                                   nullptr, nullptr, scale, delay, duration, 0.1f, 0.9f);
    }
    // The cast is unchecked, so the caller must know the kind at that index. Indexes count the
    // entries that remain: with a missing entry dropped before it, the fourth in the document is
    // found at 2.
    template <typename T>
    static T* Member(const ComboEffect* combo, std::uint32_t i) {
        return static_cast<T*>(combo->GetEntry(i).mEffect);
    }
    // A trigger, a flash billboard of 60 ms and a light of 300.
    void WriteMembers() {
        // The trigger sets nothing, so it runs for its default 1000 ms.
        Write("flash.preset", "<preset/>");
        Write("glow.eft", "<BillboardEffect><Duration>60</Duration></BillboardEffect>");
        // With UseSpeed off the light's lifetime is its Duration, not a distance divided by a
        // speed.
        Write("lamp.eft", "<LightEffect><UseSpeed>FALSE</UseSpeed><Duration>300</Duration></LightEffect>");
    }
};

TEST_F(ComboEffectTest, AComboWithOnlyMissingMembersEndsAfterItsDelayAndLongestEntry) {
    // The capture has to be open before the load, because the missing members are reported while
    // the definition is read.
    tavrin::test::ChannelCapture log(0);
    ComboEffect* empty = Combo("empty", "<ComboEntry Name=\"gone.eft\" EntryDuration=\"400\"/>"
                                        "<ComboEntry Name=\"lost.eft\" EntryDuration=\"250\"/>");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetNumEntries(), 0u);
    // The longest EntryDuration counts even though its entry was dropped: the larger of 400 and
    // 250.
    EXPECT_FLOAT_EQ(empty->GetLifetime(), 400.0f);
    EXPECT_NE(log.Text().find("ComboEffect: Could not find gone.eft"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("ComboEffect: Could not find lost.eft"), std::string::npos) << log.Text();
    EXPECT_EQ(ComboEffect::LoadTemplate(Path("empty.cbo").c_str()), empty) << "read once";

    ComboEffect* live = Play("empty", 100.0f);
    ASSERT_NE(live, nullptr);
    // Stamps the start at 1000. The end is 1000 + 100 of delay + 400 of lifetime = 1500, which is
    // still live, so 1501 is the first time past it.
    live->Update(1000.0f);
    live->Update(1500.0f);
    EXPECT_TRUE(live->IsLive());
    live->Update(1501.0f);
    EXPECT_FALSE(live->IsLive()) << "released past delay + lifetime";
}

TEST_F(ComboEffectTest, EntriesHandTheirDefaultsOrTheLongerStartDurationToEveryMember) {
    WriteMembers();
    ComboEffect* blast = Combo("blast", "<ComboEntry Name=\"flash.preset\" EntryDuration=\"1500\"/>"
                                        "<ComboEntry Name=\"glow.eft\" Delay=\"20\" Scale=\"2\" Offset=\"0;0;1\"/>"
                                        "<ComboEntry Name=\"missing.eft\"/><ComboEntry Name=\"lamp.eft\"/>");
    ASSERT_NE(blast, nullptr);
    ASSERT_EQ(blast->GetNumEntries(), 3u) << "the missing entry went";
    // The glow spans its delay of 20 plus 60 and the lamp 300, so the 1500 given to the trigger's
    // entry is the longest.
    EXPECT_FLOAT_EQ(blast->GetLifetime(), 1500.0f) << "the trigger's entry duration beats the members' spans";
    EXPECT_EQ(blast->GetEntry(0).mEffect->GetEffectType(), kEffectType_ColorRemap) << "document order";
    // The entry names no fade keys, so these are the defaults that a start without override passes
    // on.
    EXPECT_FLOAT_EQ(blast->GetEntry(0).mFadeInKey, 0.25f);
    EXPECT_FLOAT_EQ(blast->GetEntry(0).mFadeOutKey, 0.75f);

    struct Case {
        float duration;
        bool override;
        float triggerLifetime, triggerIn, lampLifetime;
    };
    // Shorter than the combination's 1500: the entries' own values, also on the item that
    // ran longer before (the pool hands the same item back).
    for (const Case& c : {Case{5000.0f, true, 5000.0f, 0.1f, 5000.0f}, Case{200.0f, false, 1500.0f, 0.25f, 300.0f}}) {
        // The start's duration overrides only when it is longer than the combination's 1500. At
        // 5000 each member checked takes 5000 and the trigger the start's fade-in of 0.1; at 200
        // the trigger keeps its entry's 1500 and 0.25, and the lamp its own 300.
        ComboEffect* live = Play("blast", 10.0f, c.duration, 3.0f);
        ASSERT_NE(live, nullptr);
        ASSERT_EQ(live->GetNumEntries(), 3u);
        EXPECT_EQ(live->IsOverride(), c.override) << c.duration;
        const ColorRemapEffect* trigger = Member<ColorRemapEffect>(live, 0);
        EXPECT_FLOAT_EQ(trigger->GetLifetime(), c.triggerLifetime) << c.duration;
        EXPECT_FLOAT_EQ(trigger->GetFadeIn(), c.triggerIn) << c.duration;
        EXPECT_FLOAT_EQ(trigger->GetScale(), 3.0f) << "no Scale: the combination's";
        EXPECT_FLOAT_EQ(trigger->GetDelay(), 10.0f);
        EXPECT_EQ(trigger->GetParentEffect(), live);
        const BillboardEffect* glow = Member<BillboardEffect>(live, 1);
        // 10 from the start plus 20 from the entry.
        EXPECT_FLOAT_EQ(glow->GetDelay(), 30.0f) << "the combination's and the entry's";
        // The start's z of 3 plus the offset's 1. The scale of 3 does not multiply the offset.
        EXPECT_FLOAT_EQ(glow->GetTransform().GetPosition().z, 4.0f) << "offset";
        EXPECT_FLOAT_EQ(Member<LightEffect>(live, 2)->GetLifetime(), c.lampLifetime) << c.duration;
        // Ending the combination must end its members, or the counts below would not fall to 0. It
        // also empties the pools for the next case.
        ComboEffect::Release(live);
        EXPECT_EQ(BillboardEffect::GetLiveCount(), 0);
        EXPECT_EQ(ColorRemapEffect::GetLiveCount(), 0);
        EXPECT_EQ(LightEffect::GetLiveCount(), 0);
    }
}

TEST_F(ComboEffectTest, AMemberReleasedFromOutsideTakesItsEntryAndTheComboKeepsItsTime) {
    WriteMembers();
    ASSERT_NE(Combo("pair", "<ComboEntry Name=\"flash.preset\"/><ComboEntry Name=\"glow.eft\"/>"), nullptr);
    ComboEffect* live = Play("pair");
    ASSERT_EQ(live->GetNumEntries(), 2u);
    const float lifetime = live->GetLifetime();
    EXPECT_FLOAT_EQ(lifetime, 1000.0f) << "the trigger's 1000 beats the glow's 60";
    // Releases the member behind the combination's back. The member tells its parent, which drops
    // the entry, and the glow moves down from index 1 to 0.
    ColorRemapEffect::Release(Member<ColorRemapEffect>(live, 0));
    ASSERT_EQ(live->GetNumEntries(), 1u);
    EXPECT_EQ(live->GetEntry(0).mEffect->GetEffectType(), kEffectType_Billboard);
    // The lifetime is not worked out again from what is left, which would have cut it to the
    // glow's 60.
    EXPECT_FLOAT_EQ(live->GetLifetime(), lifetime);
    // Members past their own time stay until the combination ends.
    live->Update(0.0f);
    // Billboards run on their own updates, not the combination's. The first call stamps the glow's
    // start and the second is far past its 60 ms, yet its parent keeps it live.
    BillboardEffect::UpdateAll(0.0f);
    BillboardEffect::UpdateAll(500.0f);
    EXPECT_EQ(BillboardEffect::GetLiveCount(), 1);
    // One past the lifetime of 1000: the combination ends and takes the glow with it.
    live->Update(1001.0f);
    EXPECT_EQ(BillboardEffect::GetLiveCount(), 0);
}

TEST_F(ComboEffectTest, SingleEffectsAndExtensions) {
    WriteMembers();
    // The file was written as glow.eft, so both the file and the template are found whatever the
    // capitals, while the name keeps the spelling of the first load.
    ComboEffect* glow = ComboEffect::LoadTemplate(Path("Glow.eft").c_str());
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->GetName(), KQString("Glow")) << "as the path spells it";
    ASSERT_EQ(glow->GetNumEntries(), 1u);
    EXPECT_FLOAT_EQ(glow->GetLifetime(), 60.0f) << "the member's lifetime alone";
    EXPECT_EQ(ComboEffect::LoadTemplate(Path("glow.eft").c_str()), glow);

    tavrin::test::ChannelCapture artists(2);
    // The extension, unlike the name, is compared with its capitals, so .EFT is refused although
    // lamp.eft exists.
    EXPECT_EQ(ComboEffect::LoadTemplate(Path("lamp.EFT").c_str()), nullptr);
    EXPECT_NE(artists.Text().find("ARTIST_OUT: ComboEffect: Unknown effect file extension for effects/lamp.EFT"),
              std::string::npos)
        << artists.Text();

    tavrin::test::ChannelCapture log(0);
    // Taken before the failing loads, so the last check shows that none of them left a template
    // behind.
    const std::uint32_t before = ComboEffect::Kind().GetNumTemplates();
    EXPECT_EQ(ComboEffect::LoadTemplate(Path("never_written.eft").c_str()), nullptr) << "not written";
    Write("odd.eft", "<Nothing/>");
    EXPECT_EQ(ComboEffect::LoadTemplate(Path("odd.eft").c_str()), nullptr) << "no kind's root";
    // The root is a known kind but is left open, so the XML itself cannot be read.
    Write("bad.eft", "<BillboardEffect>");
    EXPECT_EQ(ComboEffect::LoadTemplate(Path("bad.eft").c_str()), nullptr);
    EXPECT_NE(log.Text().find("LoadEffect: "), std::string::npos) << log.Text();
    // The root is good for an .eft file, but a .cbo file must have ComboEffect at its root.
    Write("wrong.cbo", "<LightEffect/>");
    EXPECT_EQ(ComboEffect::LoadTemplate(Path("wrong.cbo").c_str()), nullptr);
    EXPECT_NE(log.Text().find("ComboEffect: Invalid XML root node"), std::string::npos) << log.Text();
    EXPECT_EQ(ComboEffect::Kind().GetNumTemplates(), before);
}

TEST_F(ComboEffectTest, TheBetweenFormRunsLightsAndTracersFromOnePointToTheOther) {
    WriteMembers();
    Write("streak.eft", "<ProjectileEffect><Length>1</Length><Speed>100</Speed></ProjectileEffect>");
    ASSERT_NE(Combo("shot", "<ComboEntry Name=\"streak.eft\"/><ComboEntry Name=\"glow.eft\"/>"
                            "<ComboEntry Name=\"lamp.eft\" Offset=\"5;5;5\"/>"),
              nullptr);
    // Takes two points in place of a point and a direction. The distance of 50 gives the tracer a
    // run to make and the light a far end to check.
    ComboEffect* live = ComboEffect::CreateBetween(KQString("shot"), KQVector3(0.0f, 0.0f, 0.0f),
                                                   KQVector3(50.0f, 0.0f, 0.0f), nullptr, nullptr, nullptr, nullptr,
                                                   1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_NE(live, nullptr);
    // The glow is passed over, so the lamp, third in the document, is member 1 of the live
    // combination.
    ASSERT_EQ(live->GetNumEntries(), 2u) << "the billboard gets no member";
    EXPECT_EQ(BillboardEffect::GetLiveCount(), 0);
    const ProjectileEffect* tracer = Member<ProjectileEffect>(live, 0);
    EXPECT_FLOAT_EQ(tracer->GetTargetPoint().x, 50.0f);
    // No entry gives a duration, so the combination has to last at least as long as the tracer's
    // flight and the lamp's 300.
    EXPECT_GE(live->GetLifetime(), tracer->GetLifetime()) << "the members' lifetimes lengthen the combination";
    EXPECT_GE(live->GetLifetime(), 300.0f);
    // With its offset of 5 the lamp would have ended at 55.
    EXPECT_FLOAT_EQ(Member<LightEffect>(live, 1)->GetEndPoint().x, 50.0f) << "offsets are not used";
}

TEST_F(ComboEffectTest, AFullPoolEndsTheOldestUnprotectedOrRefuses) {
    // A combination without entries takes nothing from the members' pools, so the limit met below
    // is the combinations' own.
    ASSERT_NE(Combo("bare", ""), nullptr);
    ComboEffect* first = nullptr;
    for (int i = 0; i < ComboEffect::kMaxLive; ++i) {
        ComboEffect* live = Play("bare");
        ASSERT_NE(live, nullptr);
        live->SetProtected(i < 3);
        if (i == 0) first = live;
    }
    // Three steps from the first reach the fourth, the oldest not protected. The fifth is noted
    // too, because once the fourth is recycled three steps lead to it.
    const ComboEffect* fourth = ComboEffect::GetNextLive(ComboEffect::GetNextLive(ComboEffect::GetNextLive(first)));
    const ComboEffect* fifth = ComboEffect::GetNextLive(fourth);
    EXPECT_NE(Play("bare"), nullptr);
    EXPECT_EQ(ComboEffect::GetNextLive(ComboEffect::GetNextLive(ComboEffect::GetNextLive(first))), fifth)
        << "the fourth, the first unprotected, went";
    for (ComboEffect* c = ComboEffect::GetFirstLive(); c; c = ComboEffect::GetNextLive(c)) c->SetProtected(true);
    EXPECT_EQ(Play("bare"), nullptr);
    // An unknown name is refused as well, for want of a template.
    EXPECT_EQ(Play("nothing"), nullptr);
}

}  // namespace
