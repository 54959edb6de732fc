// The script's saved state: what the stream holds, a restore that re-arms exactly the enabled blocks
// and replays the stored effects, a round trip byte for byte, and refusals that leave the live script.
#include <cstring>
#include <sstream>

#include "core/object/KQPrimitives.h"
#include "data/script/ScriptData.h"
#include "script/ScriptFixture.h"
#include "sim/respawn/EnemyRespawn.h"

namespace script_test {
namespace {

std::int32_t IntAt(const std::string& bytes, std::size_t offset) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

class SavedStateTest : public ScriptTest {
protected:
    // A script in play: strings, armed and disarmed blocks, a timed block, pending runs, timers,
    // variables, an effect and a respawn zone set.
    void Play() {
        Arm(ScriptBytes()
                .String(1, "Xone")
                .String(2, "Ltwo")
                .Block(-1, kBlack, {}, Join(Records(1), {Respond(kRespKeepArmed)}))
                .Block(-1, kTimeElapsed, {std::bit_cast<std::int32_t>(5.0f)}, Join(Records(2), {Respond(kRespKeepArmed)}))
                .Block(7, kBlack, {}, Records(7))
                .Block(-1, kTimerExpired, {3}, Records(3)));
        VokScriptMgr::Timer timer;
        timer.id = 3;
        timer.duration = 2.0f;
        scripts_->AddTimer(timer, true);
        scripts_->GetFlags().Insert(4, true);
        scripts_->GetCounters().Insert(5, -6);
        scripts_->BindObject(8, 800);
        scripts_->BindUnit(9, 0x01FFFF00u);
        scripts_->BindZone(10, -1);
        scripts_->BindEffect(11, 12);
        VokScriptMgr::ScriptEffect effect;
        effect.name = "smoke";
        effect.position[1] = 2.0f;
        effect.roomId = 3;
        effect.fadeOutKey = 0.5f;
        scripts_->GetScriptEffects().AddTail(effect);
        EnemyRespawn::Get().AddZone(2, 10);
        scripts_->Step(0.5f);
        scripts_->FireBlack();
        scripts_->FireBlack();
    }
    bool Restore(const std::string& bytes) {
        std::istringstream in(bytes);
        if (!scripts_->ReadSaved(in)) return false;
        scripts_->ApplySaved();
        return true;
    }
};

TEST_F(ScriptTest, AnEmptyStateStillWritesTheTimerPlaceholder) {
    const std::string bytes = Saved();
    EXPECT_EQ(IntAt(bytes, 0), 0) << "strings";
    EXPECT_EQ(IntAt(bytes, 4), 0) << "blocks";
    EXPECT_EQ(IntAt(bytes, 8), 0) << "enabled ids";
    EXPECT_EQ(IntAt(bytes, 12), 0) << "pending runs";
    EXPECT_EQ(IntAt(bytes, 16), 1) << "timers";
}

TEST_F(SavedStateTest, ABlockQueuedTwiceIsWrittenTwiceAtItsPosition) {
    Arm(ScriptBytes().Block(-1, kStartup, {}, {}).Block(-1, kBlack, {}, {}));
    scripts_->FireBlack();
    scripts_->FireBlack();
    const std::string bytes = Saved();
    // strings (4); blocks: count, 2 x (12 + pending 4); enabled: count, -1.
    const std::size_t pending = 4 + 4 + 2 * 16 + 8;
    EXPECT_EQ(IntAt(bytes, 4 + 4 + 12), 0);
    EXPECT_EQ(IntAt(bytes, 4 + 4 + 16 + 12), 2) << "the block's pending count";
    ASSERT_EQ(IntAt(bytes, pending), 2);
    EXPECT_EQ(IntAt(bytes, pending + 4), 1);
    EXPECT_EQ(IntAt(bytes, pending + 8), 1);
}

TEST_F(ScriptTest, DependenciesBindInOrderAndAnUnknownZoneIsMinusOne) {
    ScriptData data;
    data.AddDependency(kScriptDep_Zone, "nowhere", 10);
    data.AddDependency(kScriptDep_Zone, "elsewhere", 10);
    data.AddDependency(kScriptDep_Object, "crate", 11);
    scripts_->BindZone(12, 5);
    scripts_->SetScriptData(&data);
    scripts_->BindDependencies();
    std::int32_t zone = 0;
    ASSERT_TRUE(scripts_->LookupZone(10, zone));
    EXPECT_EQ(zone, -1);
    std::uint32_t object = 0;
    EXPECT_FALSE(scripts_->LookupObject(11, object));
    EXPECT_TRUE(Asserted("controller"));
    scripts_->SetScriptData(nullptr);
}

TEST_F(SavedStateTest, ARestoreReArmsExactlyTheEnabledBlocksWithoutNewTimers) {
    Play();
    const std::string bytes = Saved();
    const std::uint32_t timers = scripts_->GetTimers().Size();
    scripts_->Reset();
    ASSERT_TRUE(Restore(bytes));
    EXPECT_EQ(BlockCount(), 4);
    EXPECT_EQ(scripts_->GetTrigger(kBlack)->GetArmedCount(), 1) << "block 7 was never enabled";
    EXPECT_EQ(scripts_->GetTrigger(kTimeElapsed)->GetArmedCount(), 1);
    EXPECT_EQ(scripts_->GetTimers().Size(), timers) << "the timed block's timer came back with the heap";
    EXPECT_EQ(scripts_->GetPendingBlocks().GetCount(), 2);
    EXPECT_EQ(scripts_->GetScriptTime(), 0.5f);
    EXPECT_TRUE(scripts_->GetFlags().Get(4));
    EXPECT_EQ(scripts_->GetCounters().Get(5), -6);
    EXPECT_EQ(EnemyRespawn::Get().GetZoneSetSize(2), 1u);
    // The queued runs and the timers go on where they were.
    scripts_->Step(0.1f);
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 1}));
    for (int i = 0; i < 20; ++i) scripts_->Step(0.1f);
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 1, 3}));
    for (int i = 0; i < 30; ++i) scripts_->Step(0.1f);
    EXPECT_EQ(Recorded(), (std::vector<std::int32_t>{1, 1, 3, 2}));
}

TEST_F(SavedStateTest, EachStoredEffectIsSentOnceAfterARestore) {
    Play();
    const std::string bytes = Saved();
    std::vector<std::string> names;
    struct Effects {
        explicit Effects(std::vector<std::string>& names) : mNames(names) {
            KQGameMessageHandler<Effects>::Register(this, kMsgID_TriggerScriptEffect, &Effects::Handle);
        }
        ~Effects() { IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_TriggerScriptEffect, this); }
        void Handle(KQGameMessage* msg) {
            mNames.push_back(msg->GetPayloadString(0));
            EXPECT_EQ(msg->GetPayloadCount(), 12u);
            EXPECT_EQ(msg->GetPayloadUShort(11), 3u) << "the room again";
        }
        std::vector<std::string>& mNames;
    } effects(names);
    ASSERT_TRUE(Restore(bytes));
    scripts_->Step(0.1f);
    scripts_->Step(0.1f);
    EXPECT_EQ(names, std::vector<std::string>{"smoke"});
}

TEST_F(SavedStateTest, WritingWhatWasReadGivesTheSameBytes) {
    Play();
    const std::string bytes = Saved();
    scripts_->Reset();
    ASSERT_TRUE(Restore(bytes));
    EXPECT_EQ(Saved(), bytes);
}

// A stream that does not fit is refused whole: the live script is as it was.
TEST_F(SavedStateTest, ARefusedStateLeavesTheLiveScriptAsItWas) {
    Play();
    const std::string bytes = Saved();
    const auto with = [&](std::size_t offset, std::int32_t value) {
        std::string changed = bytes;
        std::memcpy(changed.data() + offset, &value, 4);
        return changed;
    };
    // Offsets of the sections: strings, then the four blocks (Black 16+8*3; TimeElapsed 16+4+4*3+4;
    // Black 16+16; TimerExpired 16+4+16), enabled ids, pending runs, timers.
    const std::size_t blocks = 4 + 2 * (4 + 4 + 4);
    const std::size_t enabled = blocks + 4 + (16 + 24) + (20 + 24 + 4) + (16 + 16) + (20 + 16);
    const std::size_t pending = enabled + 4 + 4;
    const std::size_t timers = pending + 4 + 8;
    ASSERT_EQ(IntAt(bytes, blocks), 4);
    ASSERT_EQ(IntAt(bytes, enabled), 1);
    ASSERT_EQ(IntAt(bytes, pending), 2);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"short", bytes.substr(0, bytes.size() - 3)},
        {"empty", ""},
        {"block count 10000", with(blocks, 10000)},
        {"string count past the bytes", with(0, 0x7FFFFFF0)},
        {"trigger type 17", with(blocks + 4 + 4, 17)},
        {"enabled count 1000", with(enabled, 1000)},
        {"pending position past the blocks", with(pending + 4, 4)},
        {"pending count that the runs do not match", with(pending, 1)},
        {"timer count 0", with(timers, 0)},
        {"timer count 1000", with(timers, 1000)},
        {"respawn record count past the bytes", with(bytes.size() - 4, 1)},
    };
    for (const Case& c : cases) {
        log_.Clear();
        std::istringstream in(c.bytes);
        EXPECT_FALSE(scripts_->ReadSaved(in)) << c.what;
        scripts_->ApplySaved();
        EXPECT_EQ(Saved(), bytes) << c.what;
        EXPECT_NE(log_.Text().find("VokScriptMgr::Read"), std::string::npos) << c.what;
    }
    EXPECT_TRUE(fatal_.None());
}

}  // namespace
}  // namespace script_test
