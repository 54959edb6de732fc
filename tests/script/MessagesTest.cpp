// The message, speech, console and debug responses: who a message line or box reaches, what an
// actor says, a console command from a script (literal, bounded, never a restricted command) and the
// assertion and debug lines.
#include <cstring>
#include <optional>

#include "core/console/ConsoleTestSupport.h"
#include "frame/messages/KQMessageIDs.h"
#include "script/ScriptWorld.h"
#include "state/IVokSoundMgr.h"

namespace script_test {
namespace {

enum : std::int32_t {
    kDisplayMessage = 17,
    kDisplayMessagePlayer = 18,
    kDisplayMessageCompany = 19,
    kDisplayMessageBox = 31,
    kDisplayMessageBoxCompany = 33,
    kScriptAssert = 41,
    kConsoleCommand = 117,
    kDebugOutput = 225,
    kActorSpeak = 226,
};
Op PushBool(bool value) { return {VokScriptMgr::kOp_PushBool, value ? 1 : 0}; }
// The operand of an operation is an integer, so the float travels as its bits: 6.5f goes in as
// 0x40D00000, where a cast would give 6.
Op PushFloat(float value) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {VokScriptMgr::kOp_PushFloat, bits};
}

// Globals, because the console callbacks below capture nothing.
std::vector<std::string> gWords;
int gRestrictedRuns = 0;
// The words include the command's own name as the first one, and are copied into strings so that
// they outlast the call.
KQConsoleFunction gScriptWords("ScriptWords", [](KQConsoleVariable*, std::int32_t argc, char** argv) {
    gWords.assign(argv, argv + argc);
}, 0, false);
// Registered with 1 where ScriptWords has 0, which is what makes it restricted for a script even
// while the console's own mask is 0.
KQConsoleFunction gScriptRestricted("ScriptRestricted", [](KQConsoleVariable*, std::int32_t, char**) {
    ++gRestrictedRuns;
}, 1, false);

// The speech asked for.
class Speech : public IVokSoundMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void Update() override {}
    void StartMenuStream() override {}
    void StopStreams() override {}
    void ApplySoundSettings() override {}
    void SetupSelectiveSounds(SelectiveOption&) override {}
    // Keeps speaker and cue as one line, such as "40 greetings_01".
    void Speak(std::int32_t speakerID, const KQString& cue) override {
        spoken.push_back(std::to_string(speakerID) + " " + cue.CStr());
    }
    std::vector<std::string> spoken;
};

class MessagesTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        // Held in an optional so that it starts after the base fixture is set up and ends before
        // that is torn down. It lists two message ids, which appear in its lines as 1096 and 1112.
        sent_.emplace(std::initializer_list<std::uint16_t>{kMsgID_DisplayMessage, kMsgID_DisplayMessageBox});
        console_ = &tavrin::test::ReadyConsole();
        console_->SetRestrictionMask(0);
        gWords.clear();
        gRestrictedRuns = 0;
    }
    void TearDown() override {
        sent_.reset();
        ScriptWorldTest::TearDown();
    }
    // Runs the operations as one block run, with strings 2 (literal), 3 (empty) and the commands.
    void Run(const std::vector<Op>& ops, const std::string& command = "echo") {
        // The first character of a string entry does not reach the responses: string 2 arrives as
        // "Hold the ridge" and string 3 as an empty text.
        Arm(ScriptBytes()
                .String(2, "XHold the ridge")
                .String(3, "X")
                .String(4, "X" + command)
                .String(5, "Xgreetings_01")
                .Block(-1, kBlack, {}, ops));
        // Loading a script clears the bindings, so they are applied after Arm. The lists stay
        // filled, and a second Run in the same test binds the same ids again.
        for (const auto& [scriptID, id] : binds_) scripts_->BindObject(scriptID, id);
        for (const auto& [scriptID, unit] : units_) scripts_->BindUnit(scriptID, unit);
        scripts_->FireBlack();
        scripts_->ExecutePendingBlocks();
        // Holds for the failing responses too: they must take their arguments off the stack even
        // when they do nothing with them.
        EXPECT_EQ(scripts_->GetStackSize(), 0u);
    }
    bool Logged(const std::string& line) const { return log_.Text().find(line + "\n") != std::string::npos; }

    std::vector<std::pair<std::int32_t, std::uint32_t>> binds_;
    std::vector<std::pair<std::int32_t, std::uint32_t>> units_;
    std::optional<Sent> sent_;
    KQConsole* console_ = nullptr;
};

TEST_F(MessagesTest, AMessageToAllCarriesItsTextAndABoxItsSeconds) {
    Run({Push(2), Respond(kDisplayMessage), Push(2), PushFloat(6.5f), Respond(kDisplayMessageBox), Push(3), PushFloat(1.0f),
         Respond(kDisplayMessageBox)});
    EXPECT_EQ(sent_->lines, (std::vector<std::string>{"1096 4294967295", "1112 4294967295"}))
        << "an empty text with no table entry sends nothing";
}

TEST_F(MessagesTest, APlayerMessageReachesAPlayersSoldierAndNoComputersOne) {
    Soldier& player = AddSoldier(40, 0, 0, 0, {});
    player.mAI = false;
    player.SetOwner(0);
    AddSoldier(41, 0, 0, 0, {});  // computer-controlled
    // Script id 9 is bound to object 99, which was not added, while 70 further down has no
    // binding. The first case stays silent and the second writes the "unknown actor" line.
    binds_ = {{7, 40}, {8, 41}, {9, 99}};
    Run({Push(2), Push(8), Respond(kDisplayMessagePlayer), Push(2), Push(9), Respond(kDisplayMessagePlayer)});
    EXPECT_TRUE(sent_->lines.empty()) << "an AI soldier's and a vanished object's actor get nothing";
    EXPECT_EQ(log_.Text().find("unknown actor"), std::string::npos);

    Run({Push(2), Push(7), Respond(kDisplayMessagePlayer), Push(2), Push(70), Respond(kDisplayMessagePlayer)});
    EXPECT_EQ(sent_->lines, std::vector<std::string>{"1096 4294967295"});
    EXPECT_TRUE(Logged("Scripting response DisplayMessagePlayer was called for an unknown actor"));
}

TEST_F(MessagesTest, ACompanyMessageNamesTheCompanyAndGoesToItsPlayers) {
    Team(0, 0, 0);
    Team(1, 0, 0);
    rules_->GetCompany(1)->GetPlatoon(0)->AddPlayerToChannel(KQPlayerID::Make(0, 1), kSystemChannel_Sim);
    units_ = {{10, UnitID(0)}, {11, UnitID(1)}};
    // The company is the last argument pushed, after the seconds in the case of a box. Script id
    // 12 is left unbound to reach the error line.
    Run({Push(2), Push(10), Respond(kDisplayMessageCompany), Push(2), PushFloat(3.0f), Push(11),
         Respond(kDisplayMessageBoxCompany), Push(2), Push(12), Respond(kDisplayMessageCompany)});
    EXPECT_TRUE(Logged("Script Trace: Displaying message to company Company 0")) << "a company without players still sends";
    EXPECT_TRUE(Logged("Script Trace: Displaying message box to company Company 1"));
    EXPECT_EQ(sent_->lines, std::vector<std::string>{"1112 4294967295"}) << "only company 1 has this console's player";
    EXPECT_TRUE(Logged("Scripting response DisplayMessageCompany was called for an unknown company"));
}

TEST_F(MessagesTest, AConsoleCommandRunsLiterallyWithoutHistory) {
    console_->DisableHistory();
    const std::uint32_t history = console_->GetHistorySize();
    // The percent signs must arrive as typed; used as a format string, the text would ask for
    // arguments that nobody passes.
    Run({Push(4), Respond(kConsoleCommand)}, "ScriptWords %s %d 100%");
    EXPECT_EQ(gWords, (std::vector<std::string>{"ScriptWords", "%s", "%d", "100%"}));
    EXPECT_EQ(console_->GetHistorySize(), history) << "no line of its output in the history";
    // One more line is expected although DisableHistory was called above and the test does not
    // turn the history on again, so the response has to leave it on.
    console_->Print("after\n");
    EXPECT_EQ(console_->GetHistorySize(), history + 1) << "the history is on afterwards";
}

TEST_F(MessagesTest, AConsoleCommandIsBoundedAndNeverRestricted) {
    // "ScriptWords " takes 12 characters and the letters fill the other 67, which makes 79. One
    // more letter gives 80, and the command is refused whole, not cut short.
    const std::string longest = "ScriptWords " + std::string(79 - 12, 'a');
    Run({Push(4), Respond(kConsoleCommand)}, longest);
    EXPECT_EQ(gWords.size(), 2u) << "79 characters run";
    // Without this the words of the accepted command would still be there and hide the refusal.
    gWords.clear();
    Run({Push(4), Respond(kConsoleCommand)}, longest + "a");
    EXPECT_TRUE(gWords.empty());
    EXPECT_TRUE(Logged("Scripting response ConsoleCommand refused a command of 80 characters (at most 79)"));

    // The semicolon separates two commands. The restricted one is skipped by itself and the one
    // after it still runs.
    Run({Push(4), Respond(kConsoleCommand)}, "ScriptRestricted; ScriptWords ran");
    EXPECT_EQ(gRestrictedRuns, 0) << "restricted for the player, so for a script";
    EXPECT_EQ(gWords, (std::vector<std::string>{"ScriptWords", "ran"}));
    EXPECT_EQ(console_->GetRestrictionMask(), 0u) << "the console's own mask again";
}

TEST_F(MessagesTest, AssertionDebugAndSpeechLines) {
    Speech speech;
    IVokSoundMgr* previous = IVokSoundMgr::Set(&speech);
    AddSoldier(40, 0, 0, 0, {});
    binds_ = {{7, 40}};
    Run({PushBool(true), Push(2), Respond(kScriptAssert), PushBool(false), Push(2), Respond(kScriptAssert), Push(2),
         Respond(kDebugOutput), Push(7), Push(5), Respond(kActorSpeak), Push(77), Push(5), Respond(kActorSpeak)});
    // Put back before the checks, since speech is a local and must not stay installed once the
    // test returns.
    IVokSoundMgr::Set(previous);
    // First and last occurrence being the same place means one line. Both searches would also
    // agree if nothing were found, so the next check proves that the line is there.
    EXPECT_EQ(log_.Text().find("Scripting assertion failed: Hold the ridge\n"),
              log_.Text().rfind("Scripting assertion failed")) << "once: a true condition writes nothing";
    EXPECT_TRUE(Logged("Scripting assertion failed: Hold the ridge"));
    EXPECT_TRUE(Logged("Script Debug Output: Hold the ridge"));
    EXPECT_EQ(speech.spoken, (std::vector<std::string>{"40 greetings_01", "-1 greetings_01"}))
        << "an unbound actor speaks with no actor";
    EXPECT_TRUE(sent_->lines.empty()) << "speaking sends nothing";
}

}  // namespace
}  // namespace script_test
