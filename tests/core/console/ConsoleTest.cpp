// The console: lines and their commands, registration, the built-in commands' texts,
// command files, aliases, completion, history, the entry for outside lines and the
// limits that keep nesting and long lines from running away.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/console/ConsoleTestSupport.h"
#include "core/console/KQConsole.h"
#include "core/console/KQConsoleLine.h"
#include "core/console/KQConsolePeer.h"
#include "core/debug/KQAssert.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ConsoleOutput;
using tavrin::test::ConsoleTest;

// Feeds lines to the shared console and compares the printed text, the result flag and the globals
// that the commands and variables touch. The records defined here are constructed during static
// initialization, so they are already pending when the fixture first readies the console and moves
// them into its maps. That console and its history live on from test to test, while the fixture
// clears aliases, output and the restriction mask around each one; tests therefore set the globals
// they depend on themselves. The lifecycle test at the end destroys the singleton, which is why it
// works in a child process.
std::vector<std::string> gCommandWords;
KQConsoleVariable* gCommandVariable = nullptr;
// Copies the words into strings, so that a test can compare them after Execute has returned
// without relying on the storage behind argv.
void RecordWords(KQConsoleVariable* argvar, std::int32_t argc, char** argv) {
    gCommandVariable = argvar;
    gCommandWords.assign(argv, argv + argc);
}
int gLockedCalls = 0;
void CountLocked(KQConsoleVariable*, std::int32_t, char**) { ++gLockedCalls; }

KQConsoleFunction gTestCommand("TestCmd", &RecordWords, 0, false);
// The third argument holds the restriction bits. With 1 here, a checked caller is refused while
// the console's mask is 1 and let through while it is 0.
KQConsoleFunction gLockedCommand("TestLocked", &CountLocked, 1, false);

std::int32_t gLockedValue = 0;
std::int32_t gDupFirst = 1;
std::int32_t gDupSecond = 2;
std::int32_t gOddValue = 9;
std::int32_t gExecInt = 0;
KQConsoleVariable gLockedVariable("testLockedVar", &gLockedValue, "int", 1);
// The two names differ only in case and so compete for one key. Objects in one source file are
// constructed in the order of their definitions, which makes this record the first; swapping the
// two lines would change the winner.
KQConsoleVariable gDupFirstVariable("TestDup", &gDupFirst, "int", 0);
KQConsoleVariable gDupSecondVariable("testdup", &gDupSecond, "int", 0);
// No handler is registered under this type name, so the variable can be found but neither printed
// nor set.
KQConsoleVariable gOddVariable("testOdd", &gOddValue, "KQMystery", 0);
KQConsoleVariable gExecIntVariable("execInt", &gExecInt, "int", 0);

// Builds the refusal expected for an overlong line, of which at most 24 characters are quoted. For
// \"Echo \" and 80 x it says 85 characters and shows \"Echo \" with 19 x. The 79 is written out,
// so it has to follow kConsoleLineSize - 1 if that constant changes.
std::string TooLongMessage(const std::string& line) {
    char text[160];
    std::snprintf(text, sizeof text, "Console line too long (%u characters, at most 79): %.24s...\n",
                  static_cast<unsigned>(line.size()), line.c_str());
    return text;
}

TEST_F(ConsoleTest, NamesAreMatchedIgnoringCase) {
    EXPECT_EQ(Run("ECHO hello"), "hello\n");
    EXPECT_EQ(Run("echo hello"), "hello\n");
    EXPECT_EQ(Run("Listcmds ECH"), "  Echo\n") << "listings keep the registered case";
}

TEST_F(ConsoleTest, LinesRunCommandByCommand) {
    // With \"Echo\" in front, these 31 words fill all 32 places, so the \"b\" that follows is the
    // 33rd. The whole line is 4 + 62 + 9 = 75 characters, short enough that the word limit is
    // tested and not the length limit.
    const std::string a31 = [] {
        std::string words;
        for (int i = 0; i < 31; ++i) words += " a";
        return words;
    }();
    // The result tells whether the line was worked through, not whether its names were known: an
    // unknown name still gives true, and an empty command gives false. A semicolon at the very end
    // starts no further command, so \"Echo x;\" is true. Unknown names are reported in lower case.
    const struct {
        std::string line;
        std::string output;
        bool result;
    } cases[] = {
        {"Echo a;Echo b // Echo c; Echo d", "a\nb\n", true},
        {"; Echo x", "", false},
        {"     ", "", false},
        {"", "", false},
        {"Echo x;", "x\n", true},
        {"Echo a;;Echo b", "a\n", false},  // the empty command ends the line
        {"Echo \"a; b\"", "a; b\n", true},
        {"Echo `hi`", "hi\"\n", true},
        {"Echo", "\n", true},
        {"Echo  two    words", "two words\n", true},
        {"nosuchthing", "Unknown variable/cmd: nosuchthing\n", true},
        {"NoSuch;Echo y", "Unknown variable/cmd: nosuch\ny\n", true},
        {"Rem a comment; Echo after", "after\n", true},
        {"Echo" + a31 + " b;Echo z", a31.substr(1) + "\n", true},  // the 33rd word and the rest go
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line), c.output);
        EXPECT_EQ(lastResult, c.result);
    }
}

TEST_F(ConsoleTest, ExecuteFormatsItsArguments) {
    ConsoleOutput().clear();
    // The arguments are put in before the line is split into words, so the console sees \"Echo 5
    // five\".
    EXPECT_TRUE(console->Execute(false, "Echo %d %s", 5, "five"));
    EXPECT_EQ(ConsoleOutput(), "5 five\n");
}

TEST_F(ConsoleTest, CommandsGetTheirWordsAsTyped) {
    // A non-null marker that is never dereferenced. Without it, the null check below would also
    // pass if the command had not touched the pointer at all.
    gCommandVariable = reinterpret_cast<KQConsoleVariable*>(&gCommandWords);
    EXPECT_EQ(Run("TESTCMD one \"two three\" `four`"), "");
    EXPECT_EQ(gCommandVariable, nullptr);
    // The first word is the name as typed, not the registered \"TestCmd\". Double quotes vanish
    // around their word, while the closing backquote stays behind as a double quote.
    EXPECT_EQ(gCommandWords, (std::vector<std::string>{"TESTCMD", "one", "two three", "four\""}));
}

TEST_F(ConsoleTest, FirstRegistrationOfANameWins) {
    gDupFirst = 1;
    gDupSecond = 2;
    Run("TESTDUP 7");
    EXPECT_EQ(gDupFirst, 7);
    EXPECT_EQ(gDupSecond, 2);
    // The listing shows the first record's own spelling, although the line used the second one's.
    EXPECT_EQ(Run("testdup"), " TestDup = 7\n");
}

TEST_F(ConsoleTest, VariableOfAnUnknownTypeIsReportedEachTime) {
    EXPECT_EQ(Run("testOdd"), "Unknown data type KQMystery\n");
    // The value is dropped along with the line: without a handler nothing writes through the
    // variable's pointer, so gOddValue keeps its 9.
    EXPECT_EQ(Run("testOdd 5"), "Unknown data type KQMystery\n");
    EXPECT_EQ(gOddValue, 9);
    EXPECT_EQ(gOddVariable.mHandler, nullptr);
}

TEST_F(ConsoleTest, HandlersAreFoundByTypeNameAndResolvedOnFirstUse) {
    KQConsoleFunction* intHandler = KQConsole::FindVarHandler("INT");
    ASSERT_NE(intHandler, nullptr);
    EXPECT_STREQ(intHandler->mName, "int");
    EXPECT_EQ(KQConsole::FindVarHandler("KQConsoleString"), KQConsole::FindVarHandler("kqconsolestring"));
    EXPECT_EQ(KQConsole::FindVarHandler(nullptr), nullptr);
    EXPECT_EQ(KQConsole::FindVarHandler("KQMystery"), nullptr);
    // Running the variable is what fills in mHandler. An earlier test may have run it already; the
    // check holds either way, since the same handler is found.
    Run("execInt");
    EXPECT_EQ(gExecIntVariable.mHandler, intHandler);
}

TEST_F(ConsoleTest, EntryRegisteredAfterTheMoveIsNotFound) {
    static int calls = 0;
    // Static, so that the record outlives the test while it is still registered as pending. The
    // counter is static too, because a lambda converts to a plain function pointer only if it
    // captures nothing.
    static KQConsoleFunction late("LateCommand", [](KQConsoleVariable*, std::int32_t, char**) { ++calls; }, 0, false);
    EXPECT_EQ(Run("LateCommand"), "Unknown variable/cmd: latecommand\n");
    EXPECT_EQ(calls, 0);
}

TEST_F(ConsoleTest, RestrictedEntriesRefuseCheckedCallers) {
    gLockedCalls = 0;
    gLockedValue = 0;
    console->SetRestrictionMask(1);
    ConsoleOutput().clear();
    // The first argument marks the caller as checked. Only then are the record's bits compared
    // with the mask, and the refusal comes before the command runs or the variable is written.
    console->Execute(true, "TestLocked");
    console->Execute(true, "testLockedVar 5");
    EXPECT_EQ(ConsoleOutput(), "Access to TestLocked is restricted\nAccess to testLockedVar is restricted\n");
    EXPECT_EQ(gLockedCalls, 0);
    EXPECT_EQ(gLockedValue, 0);

    console->Execute(false, "TestLocked");  // unchecked callers are never refused
    EXPECT_EQ(gLockedCalls, 1);
    console->SetRestrictionMask(0);
    console->Execute(true, "TestLocked");  // with the game's mask of 0 nothing is refused
    EXPECT_EQ(gLockedCalls, 2);
}

TEST_F(ConsoleTest, BuiltInCommandsPrintTheirTexts) {
    const std::string commands = Run("listcmds");
    // Other subsystems link commands of their own into the list, in name order.
    std::size_t at = 0;
    // Each search starts where the last name was found, so the loop proves the order as well as
    // the presence. The two spaces in front and the newline behind keep a name from matching
    // inside a longer one.
    for (const char* name : {"Alias", "AssertEveryTime", "AssertOnlyOnce", "Echo", "Exec", "Help", "Listcmds",
                             "Listtypes", "Listvars", "Rem"}) {
        at = commands.find("  " + std::string(name) + "\n", at);
        EXPECT_NE(at, std::string::npos) << name << " in\n" << commands;
    }
    EXPECT_EQ(Run("Help"), "Help: Executing \"listcmds\"\n" + commands);
    EXPECT_EQ(Run("Listcmds li"), "  Listcmds\n  Listtypes\n  Listvars\n");
    // This is an exact list, unlike the loop above: another command starting with A linked into
    // the test program would change it.
    EXPECT_EQ(Run("Listcmds A"), "  Alias\n  AssertEveryTime\n  AssertOnlyOnce\n");
    EXPECT_EQ(Run("Listtypes"), "  bool\n  float\n  int\n  KQConsoleString\n");
    EXPECT_EQ(Run("Listtypes KQ"), "  KQConsoleString\n");
    EXPECT_EQ(Run("Exec"), "[?] EXEC filename.cfg\n");
    EXPECT_EQ(Run("exec nothere.cfg"), "Cannot open \"nothere.cfg\"\nEXEC: Unable to execute nothere.cfg\n");
    // A path that climbs out of d: gets the same two messages as a file that does not exist.
    EXPECT_EQ(Run("Exec d:\\..\\outside.cfg"),
              "Cannot open \"d:\\..\\outside.cfg\"\nEXEC: Unable to execute d:\\..\\outside.cfg\n");
    // A name alone is not enough: without a text for the alias, the usage line is printed and
    // nothing is defined.
    EXPECT_EQ(Run("Alias"), "[?] ALIAS <aliasname> <command string>\n");
    EXPECT_EQ(Run("Alias foo"), "[?] ALIAS <aliasname> <command string>\n");
    EXPECT_EQ(Run("Rem anything at all"), "");
    EXPECT_TRUE(lastResult);
}

TEST_F(ConsoleTest, AssertionPolicyCommands) {
    tavrin::test::AssertRecorder asserts;
    // The assertion sits in one lambda so that every call passes through the same site. Whether it
    // has fired is remembered per site, so separate KQASSERT lines would each report once.
    auto failingSite = [] { KQASSERT(gExecInt == 12345); };
    gExecInt = 0;

    Run("AssertEveryTime");
    EXPECT_FALSE(gAssertOnlyOnce);
    for (int i = 0; i < 3; ++i) failingSite();
    EXPECT_EQ(asserts.Count(), 3u);

    Run("assertonlyonce");
    EXPECT_TRUE(gAssertOnlyOnce);
    // The site fired while every failure was being reported, and that already counts: after the
    // switch it adds no fourth report.
    failingSite();
    EXPECT_EQ(asserts.Count(), 3u) << "a site that has fired stays quiet";
}

TEST_F(ConsoleTest, ExecRunsEveryLineOfAFile) {
    // At 85 characters this line is too long for the console but fits the file's line buffer, so
    // it alone is refused and the file goes on.
    const std::string tooLong = "Echo " + std::string(80, 'x');
    // The text mixes both kinds of line ending, has a comment line and a blank line that must not
    // stop the file, and ends without a newline, so the last line also has to run at the end of
    // the file.
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "cmds/test.cfg",
                                            "// a command file\r\n"
                                            "Echo first\r\n"
                                            "\r\n"
                                            "execInt = 4; Echo second\n" +
                                                tooLong +
                                                "\n"
                                                "Echo last"));
    gExecInt = 0;
    EXPECT_EQ(Run("Exec d:\\cmds\\test.cfg"),
              "Execing \"d:\\cmds\\test.cfg\"\nfirst\nsecond\n" + TooLongMessage(tooLong) + "last\n");
    EXPECT_EQ(gExecInt, 4);
    // A refused line inside the file does not make the Exec line itself fail.
    EXPECT_TRUE(lastResult);

    ConsoleOutput().clear();
    EXPECT_TRUE(console->ExecFile("cmds\\test.cfg")) << "a path without a drive is on d:";
    EXPECT_FALSE(console->ExecFile("cmds\\missing.cfg"));
    EXPECT_FALSE(console->ExecFile(nullptr));
}

TEST_F(ConsoleTest, ExecStopsAtALineTooLongForItsBuffer) {
    // 510 characters still fit the file's line buffer (the console then refuses the
    // line); 511 end the file.
    const std::string fits(kConsoleFileLineSize - 2, 'x');
    // With a newline and a terminator, 510 characters take 512 bytes, the size of the buffer; one
    // more leaves no room for both.
    const std::string ends(kConsoleFileLineSize - 1, 'y');
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "long.cfg", "Echo before\n" + fits + "\nEcho middle\n" + ends +
                                                                 "\nEcho after\n"));
    EXPECT_EQ(Run("Exec long.cfg"), "Execing \"long.cfg\"\nbefore\n" + TooLongMessage(fits) +
                                        "middle\nExec long.cfg: line 4 is 511 characters or longer; the rest of the "
                                        "file is skipped\n");
}

TEST_F(ConsoleTest, AliasesRunTheirText) {
    EXPECT_EQ(Run("Alias Foo Echo hi"), "");
    EXPECT_EQ(Run("foo"), "hi\n");
    EXPECT_EQ(Run("FOO extra words"), "hi\n") << "words after an alias are not used";
    Run("Alias foo Echo ho");
    EXPECT_EQ(Run("Foo"), "ho\n");
    // Aliases are kept under a lower-case key, so \"Foo\" and \"foo\" share one entry and the
    // second definition replaces the first.
    EXPECT_EQ(KQConsole::GetAliasMap()->GetCount(), 1);

    // The outer quotes keep the semicolon in the alias instead of ending the Alias command there.
    // The backquotes have become double quotes by the time the alias runs, so x y prints without
    // the stray quote that a directly typed `hi` leaves.
    Run("Alias both \"Echo `x y`; Echo z\"");
    EXPECT_EQ(Run("both"), "x y\nz\n");

    Run("Alias echo Echo from the alias");
    EXPECT_EQ(Run("echo real"), "real\n") << "commands come before aliases";
}

TEST_F(ConsoleTest, AliasThatCallsItselfStopsAtTheNestingLimit) {
    const std::string stopped = "more than 16 aliases and command files inside one another; line stopped\n";
    Run("Alias loop loop");
    // The stop reaches outwards through every level to the typed line, so the Echo after the alias
    // is dropped too and the result is false.
    EXPECT_EQ(Run("loop;Echo not reached"), "Alias loop: " + stopped);
    EXPECT_FALSE(lastResult);

    Run("Alias ping pong");
    Run("Alias pong ping");
    // Runs 1, 3, 5 and so on are ping, the even ones pong; the 17th, which is refused, is
    // therefore ping.
    EXPECT_EQ(Run("PING"), "Alias ping: " + stopped);  // the 17th alias to run

    // Doubling at every level would run 2^16 times without the line being stopped.
    Run("Alias dbl \"dbl;dbl\"");
    EXPECT_EQ(Run("dbl"), "Alias dbl: " + stopped);

    Run("Alias count \"Echo x;count\"");
    std::string xs;
    // Each of the 16 permitted levels prints its x before calling the next. The 17th is refused
    // before its text starts, so it adds none.
    for (int i = 0; i < kConsoleMaxNesting; ++i) xs += "x\n";
    EXPECT_EQ(Run("count"), xs + "Alias count: " + stopped);

    // The nesting depth has to be back at zero after a stop, or later lines would be refused as
    // well.
    EXPECT_EQ(Run("Echo ok"), "ok\n") << "the next line runs normally";
    EXPECT_TRUE(lastResult);
}

TEST_F(ConsoleTest, AliasChainsUpToTheLimitRun) {
    // Builds a1 calling a2 and so on, with the last alias doing the Echo, so alias number n runs
    // at depth n. Clearing first keeps the previous chain's aliases out of the new one.
    auto chain = [&](int length) {
        KQConsole::GetAliasMap()->Clear();
        for (int i = 1; i < length; ++i) Run("Alias a" + std::to_string(i) + " a" + std::to_string(i + 1));
        Run("Alias a" + std::to_string(length) + " Echo deep");
        return Run("a1");
    };
    EXPECT_EQ(chain(kConsoleMaxNesting), "deep\n");
    // One alias more puts a17 at depth 17. It is refused although it only holds an Echo, because
    // the limit counts the alias itself and not what it would call.
    EXPECT_EQ(chain(kConsoleMaxNesting + 1),
              "Alias a17: more than 16 aliases and command files inside one another; line stopped\n");
}

TEST_F(ConsoleTest, CommandFileThatRunsItselfStopsAtTheNestingLimit) {
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "self.cfg", "Echo in\nExec d:\\self.cfg\nEcho unreached\n"));
    std::string expected;
    // The typed Exec is the first level, so 16 openings each print their two lines. The 17th is
    // refused before the \"Execing\" line.
    for (int i = 0; i < kConsoleMaxNesting; ++i) expected += "Execing \"d:\\self.cfg\"\nin\n";
    expected += "Exec d:\\self.cfg: more than 16 aliases and command files inside one another; line stopped\n";
    // This appears once, from the innermost Exec. The levels around it stop without a message of
    // their own and without running their third line.
    expected += "EXEC: Unable to execute d:\\self.cfg\n";
    EXPECT_EQ(Run("Exec d:\\self.cfg"), expected);
    EXPECT_FALSE(lastResult);
    EXPECT_EQ(Run("Echo ok"), "ok\n");
}

TEST_F(ConsoleTest, LinesLongerThanTheCommandBufferAreRefused) {
    // \"Echo \" and kConsoleLineSize - 6 letters make kConsoleLineSize - 1 characters, which
    // leaves one place for the terminator. The added z below uses up that place.
    const std::string fits = "Echo " + std::string(kConsoleLineSize - 6, 'y');
    EXPECT_EQ(Run(fits), fits.substr(5) + "\n");
    const std::string tooLong = fits + "z";
    EXPECT_EQ(Run(tooLong), TooLongMessage(tooLong));
    EXPECT_FALSE(lastResult);

    // The join buffers of Echo and Alias hold whatever one line can carry.
    Run("Alias long \"" + std::string(kConsoleLineSize - 15, 'q') + "\"");
    KQString text;
    ASSERT_TRUE(KQConsole::GetAliasMap()->Lookup(KQString("long"), text));
    // The name part with its opening quote takes 12 characters and the closing quote one, so the
    // line is kConsoleLineSize - 2 long and its text must arrive uncut.
    EXPECT_EQ(text.Length(), kConsoleLineSize - 15);
}

TEST_F(ConsoleTest, PrintCutsTextsLongerThanItsBuffer) {
    ConsoleOutput().clear();
    console->Print("%s", std::string(3000, 'p').c_str());
    // One place of the buffer goes to the terminator, and the cut text gets no newline or other
    // mark.
    EXPECT_EQ(ConsoleOutput(), std::string(kConsolePrintSize - 1, 'p'));
}

TEST_F(ConsoleTest, HistoryKeepsEachLineNewestFirst) {
    // Earlier tests have left lines in the same history, so only the growth from this point can be
    // checked.
    const std::uint32_t start = console->GetHistorySize();
    console->Print("%s", "a\nb");
    ASSERT_EQ(console->GetHistorySize(), start + 2);
    EXPECT_STREQ(console->GetHistoryLine(0), "b");
    EXPECT_STREQ(console->GetHistoryLine(1), "a\nb");
    EXPECT_EQ(console->GetHistoryLine(console->GetHistorySize()), nullptr);
    EXPECT_EQ(console->GetHistoryLine(0xFFFFFFFFu), nullptr);

    // An entry starts at each non-newline character that opens the text or follows a newline, and
    // it runs to the end of the whole text. \"x\\n\\ny\" therefore gives \"x\\n\\ny\" and then
    // \"y\", while the empty stretch between the newlines gives nothing.
    const struct {
        const char* text;
        std::vector<std::string> added;  // oldest first
    } cases[] = {
        {"\n", {}},
        {"", {}},
        {"\nfoo", {"foo"}},
        {"x\n\ny", {"x\n\ny", "y"}},
        {"line\n", {"line\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::uint32_t before = console->GetHistorySize();
        console->Print("%s", c.text);
        ASSERT_EQ(console->GetHistorySize(), before + c.added.size());
        for (std::size_t i = 0; i < c.added.size(); ++i) {
            // The expected entries are oldest first, but index 0 is the newest. With two added, i
            // = 0 reads index 1 and i = 1 reads index 0.
            EXPECT_EQ(console->GetHistoryLine(static_cast<std::uint32_t>(c.added.size() - 1 - i)), c.added[i]);
        }
    }

    Run("Echo hi");
    EXPECT_STREQ(console->GetHistoryLine(0), "hi\n");

    console->DisableHistory();
    // Switching the history off keeps the lines already stored; it only stops new ones from being
    // added.
    const std::uint32_t size = console->GetHistorySize();
    EXPECT_EQ(Run("Echo hidden"), "hidden\n") << "the callback still gets the text";
    EXPECT_EQ(console->GetHistorySize(), size);
    console->EnableHistory();
}

TEST_F(ConsoleTest, CompleteNameWalksVariablesCommandsAndAliases) {
    EXPECT_STREQ(console->CompleteName("LIST", 4, 0), "Listcmds");
    EXPECT_STREQ(console->CompleteName("list", 4, 1), "Listtypes");
    EXPECT_STREQ(console->CompleteName("list", 4, 2), "Listvars");
    EXPECT_STREQ(console->CompleteName("list", 4, 3), "Listcmds") << "n wraps round the matches";
    EXPECT_STREQ(console->CompleteName("listXYZ", 4, 0), "Listcmds") << "only prefixLength characters count";

    Run("Alias ListMe Echo me");
    EXPECT_STREQ(console->CompleteName("list", 4, 3), "listme") << "aliases come last, by their key";
    // The alias makes four matches, so the wrap now comes at 4 and not at 3.
    EXPECT_STREQ(console->CompleteName("list", 4, 4), "Listcmds");

    EXPECT_STREQ(console->CompleteName("testl", 5, 0), "testLockedVar") << "variables come first";
    EXPECT_STREQ(console->CompleteName("testl", 5, 1), "TestLocked");
    // Two names match, and 4294967295 modulo 2 is 1, so the largest n picks the second one.
    EXPECT_STREQ(console->CompleteName("testl", 5, 0xFFFFFFFFu), "TestLocked");
    EXPECT_EQ(console->CompleteName("zzz", 3, 0), nullptr);
    EXPECT_EQ(console->CompleteName(nullptr, 3, 0), nullptr);
    EXPECT_STREQ(console->CompleteName("echo", 10, 0), "Echo") << "a prefix shorter than its length must end there";
}

TEST_F(ConsoleTest, OutsideLinesRunOnlyFromLocalDevelopmentLinks) {
    // Refusals are written to this channel and not to the console's output, so the two are checked
    // separately.
    tavrin::test::ChannelCapture channel0(0);
    gExecInt = 0;
    EXPECT_TRUE(console->ExecuteFromLink(KQConsolePeer::LocalDevelopmentLink(), "execInt = 5"));
    EXPECT_EQ(gExecInt, 5);
    EXPECT_TRUE(console->ExecuteFromLink(KQConsolePeer::DevelopmentLinkIPv4(0x7F000001u), "execInt += 1"));
    EXPECT_EQ(gExecInt, 6);
    EXPECT_TRUE(channel0.Text().empty());

    ConsoleOutput().clear();
    EXPECT_FALSE(console->ExecuteFromLink(KQConsolePeer::DevelopmentLinkIPv4(0x0A000007u), "execInt = 99"));
    EXPECT_FALSE(console->ExecuteFromLink(KQConsolePeer::GameMessage(), "execInt = 99"));
    EXPECT_EQ(gExecInt, 6);
    EXPECT_EQ(ConsoleOutput(), "");
    EXPECT_EQ(channel0.Text(),
              "KQConsole: refused a console line from 10.0.0.7: only local development links may run console lines\n"
              "KQConsole: refused a console line from game message: only local development links may run console "
              "lines\n");

    // The line is text, never a format.
    ConsoleOutput().clear();
    // Used as a format, this line would make %s and %n reach for arguments that were never passed.
    // It has to come back from Echo unchanged.
    EXPECT_TRUE(console->ExecuteFromLink(KQConsolePeer::LocalDevelopmentLink(), "Echo %s%n%x"));
    EXPECT_EQ(ConsoleOutput(), "%s%n%x\n");
    EXPECT_FALSE(console->ExecuteFromLink(KQConsolePeer::LocalDevelopmentLink(), nullptr));
}

// In a child process: the singleton is destroyed and made again there.
#define REQUIRE(cond)                                          \
    do {                                                       \
        if (!(cond)) {                                         \
            std::fprintf(stderr, "failed: %s\n", #cond);       \
            std::_Exit(1);                                     \
        }                                                      \
    } while (0)

// At namespace scope, so the output callback can append to it without capturing anything.
std::string gChildOutput;

// GoogleTest runs suites whose names end in DeathTest before the others, so a command that
// ConsoleTest leaves pending, such as LateCommand, cannot turn up in the count of exactly one
// function below. A failed REQUIRE prints its condition and ends the child with status 1, which
// the parent sees as a failure.
TEST(ConsoleLifecycleDeathTest, DestroyEmptiesTheMapsAndCreateStartsAfresh) {
    EXPECT_EXIT(
        {
            KQConsole& first = tavrin::test::ReadyConsole();
            REQUIRE(!KQConsole::Create());
            REQUIRE(KQConsole::GetFunctionMap()->GetCount() > 0);
            first.Execute(false, "Alias gone Echo gone");
            tavrin::test::AssertRecorder asserts;

            KQConsole::Destroy();
            REQUIRE(KQConsole::GetInstancePointer() == nullptr);
            REQUIRE(KQConsole::GetFunctionMap()->GetCount() == 0);
            REQUIRE(KQConsole::GetVariableMap()->GetCount() == 0);
            REQUIRE(KQConsole::GetAliasMap()->GetCount() == 0);
            REQUIRE(KQConsole::Instance() == nullptr);
            REQUIRE(asserts.Conditions() == std::vector<std::string>{"KQConsole::Instance() != NULL"});

            REQUIRE(KQConsole::Create());
            KQConsole& fresh = *KQConsole::Instance();
            fresh.SetOutputCallback([](const char* text) { gChildOutput += text; });
            fresh.Execute(false, "Echo x");
            REQUIRE(gChildOutput == "Unknown variable/cmd: echo\n");

            // Pending until moved; moving twice changes nothing.
            static int lateCalls = 0;
            static KQConsoleFunction late("Late", [](KQConsoleVariable*, std::int32_t, char**) { ++lateCalls; }, 0,
                                          false);
            fresh.Execute(false, "late");
            REQUIRE(lateCalls == 0);
            fresh.RegisterPending(&fresh);
            fresh.RegisterPending(&fresh);
            REQUIRE(KQConsole::GetFunctionMap()->GetCount() == 1);
            fresh.Execute(false, "LATE");
            REQUIRE(lateCalls == 1);

            // A full pending set refuses further registrations instead of overrunning.
            asserts.Clear();
            std::vector<std::unique_ptr<KQConsoleFunction>> records;
            for (int i = 0; i < kConsoleMaxPending; ++i) {
                // The loop offers exactly as many records as the set can hold, so a refusal means
                // that at least one place was already taken. The vector keeps the records alive
                // until the child exits, and their null callback is never called.
                records.push_back(std::make_unique<KQConsoleFunction>("Fill", nullptr, 0, false));
            }
            REQUIRE(asserts.Conditions() == std::vector<std::string>{"set.mCount < kConsoleMaxPending"});

            // A second console is refused as the singleton.
            KQConsole other;
            KQConsole::SetInstance(&other);
            REQUIRE(KQConsole::GetInstancePointer() == &fresh);
            REQUIRE(asserts.Conditions().back() == "!s_instance");

            // Null records are refused.
            KQConsole::AddFunction(nullptr);
            REQUIRE(asserts.Conditions().back() == "func");
            KQConsole::AddVariable(nullptr);
            REQUIRE(asserts.Conditions().back() == "var");
            KQConsole::AddVarHandler(nullptr);
            REQUIRE(asserts.Conditions().back() == "varHandler");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
