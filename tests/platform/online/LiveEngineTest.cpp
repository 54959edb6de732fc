/*
 * Checks the reading of the account file and drives the engine's logon and players pages the way a
 * title does. A feature is enabled, started with a parameter record for one port, fed pad states
 * through SetInput, and advanced by DoWork, whose flags tell the title what happened; the exit
 * record can be read once the feature has ended. Drawing needs a plug-in made from the title's
 * font renderer, and the tests supply one that records the texts it receives.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/online/LiveEngine.h"

namespace {

// Keep is handed over as a plain function and has no object to write to, so the lines live in one
// list for the whole process. A test that looks at them has to clear it first.
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}
void Keep(const char* line) { Lines().push_back(line); }

// 64 hex digits for 32 bytes. The last byte, 0f, differs from the rest so that a test can tell the
// end of the key was read, and the run of a's is easy to find in a message.
const std::string kKey = std::string(62, 'a') + "0f";
// "Kessa1" and "Kessa2" in hex.
const std::string kKessa1 = "4b6573736131";
// The account file holds gamertags as hex: 4b 65 73 73 61 32 is "Kessa2". The pages show the
// decoded name.
const std::string kKessa2 = "4b6573736132";

// An empty port leaves out the fourth word together with its space.
std::string Line(const std::string& gamertag, const std::string& id, const std::string& key, const std::string& port = "") {
    return gamertag + " " + id + " " + key + (port.empty() ? "" : " " + port) + "\n";
}

// A font renderer that keeps the texts it is asked to draw.
class TextKeeper final : public ITitleFontRenderer {
public:
    std::int32_t Release() override { return 0; }
    std::int32_t SetTextHeight(std::uint32_t) override { return 0; }
    std::int32_t SetTextColor(std::uint32_t) override { return 0; }
    // Keeps the texts in the order they are drawn, which is what the tests compare, and ignores
    // position and flags. The cast keeps the low byte of each character, enough for the ASCII
    // texts used here.
    std::int32_t DrawText(const char16_t* text, std::int32_t, std::int32_t, std::uint32_t) override {
        std::string narrow;
        for (; *text; ++text) narrow += static_cast<char>(*text);
        texts.push_back(narrow);
        return 0;
    }
    // Gives every text a size of zero, so nothing in these tests may depend on the layout.
    std::int32_t MeasureText(const char16_t*, std::uint32_t* width, std::uint32_t* height) override {
        *width = *height = 0;
        return 0;
    }
    std::vector<std::string> texts;
};

}  // namespace

TEST(LiveAccountStore, AWrittenLineReadsBackAsItsAccount) {
    std::uint8_t key[plat::kOnlineAccountKeySize];
    // The values run from F0 to FF and go on from 00 after the wrap at i = 16. The key so holds
    // both high bytes and a zero, which would show a sign error or a copy that stops at zero.
    for (std::size_t i = 0; i < sizeof key; ++i) key[i] = static_cast<std::uint8_t>(0xF0 + i);
    // The space in the name would split the line into too many words if it were written as it is;
    // in hex it is part of one word.
    const std::string line = plat::FormatLiveAccountLine("Kessa 2", 0x0123456789ABCDEFull, key);
    EXPECT_EQ(line.back(), '\n');
    Lines().clear();
    const auto accounts = plat::ParseLiveAccountStore(line.data(), line.size(), Keep);
    ASSERT_EQ(accounts.size(), 1u) << (Lines().empty() ? "" : Lines()[0]);
    EXPECT_EQ(accounts[0].gamertag, "Kessa 2");
    EXPECT_EQ(accounts[0].account.userID, 0x0123456789ABCDEFull);
    EXPECT_EQ(std::memcmp(accounts[0].account.key, key, sizeof key), 0);
    // -1 stands for an account whose line names no port.
    EXPECT_EQ(accounts[0].port, -1);
}

TEST(LiveAccountStore, BrokenLinesAreSkippedWithTheirNumberAndNeverTheKey) {
    struct Case {
        const char* what;
        std::string line;
        const char* why;
    };
    // Each line breaks one rule, and the last field is a part of the message expected for it. The
    // long gamertag has 34 digits, so 17 characters; 4b21 is "K!", refused for its second
    // character; the short key has 62 digits.
    const Case cases[] = {
        {"too few words", kKessa1 + " 0123456789abcdef\n", "not gamertag, user id and key"},
        {"gamertag over 15", Line(std::string(32, '4') + "41", "0123456789abcdef", kKey), "1 to 15"},
        {"gamertag not hex", Line("Kessa1", "0123456789abcdef", kKey), "1 to 15"},
        {"gamertag with a bad character", Line("4b21", "0123456789abcdef", kKey), "not allowed"},
        {"short user id", Line(kKessa1, "0123456789abcde", kKey), "16 hex digits"},
        {"user id not hex", Line(kKessa1, "0123456789abcdeg", kKey), "16 hex digits"},
        {"short key", Line(kKessa1, "0123456789abcdef", kKey.substr(2)), "64 hex digits"},
        {"port out of range", Line(kKessa1, "0123456789abcdef", kKey, "4"), "port"},
    };
    for (const Case& c : cases) {
        Lines().clear();
        const std::string text = "# accounts\n" + c.line + Line(kKessa2, "00000000000000ff", kKey, "1");
        const auto accounts = plat::ParseLiveAccountStore(text.data(), text.size(), Keep);
        ASSERT_EQ(accounts.size(), 1u) << c.what;
        EXPECT_EQ(accounts[0].gamertag, "Kessa2");
        EXPECT_EQ(accounts[0].account.userID, 0xFFu);
        EXPECT_EQ(accounts[0].account.key[31], 0x0F);
        EXPECT_EQ(accounts[0].port, 1);
        // One message in all, so the comment line and the good line must stay silent.
        ASSERT_EQ(Lines().size(), 1u) << c.what;
        EXPECT_NE(Lines()[0].find("line 2 skipped"), std::string::npos) << Lines()[0];
        EXPECT_NE(Lines()[0].find(c.why), std::string::npos) << c.what << ": " << Lines()[0];
        EXPECT_EQ(Lines()[0].find("aaaa"), std::string::npos);
    }
}

TEST(LiveEngineTest, TheLogonPageMovesWithThePadAndEndsOnItsPort) {
    // An array and not a pointer to a literal, because mkstemp writes the real name over the X's.
    char path[] = "/tmp/tavrin-live-store-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = Line(kKessa1, "0000000000000001", kKey) + Line(kKessa2, "0000000000000002", kKey);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    plat::LiveEngine engine(path, Keep);
    // The first word is the record's size in bytes, four for each word; the second is the logon
    // mode, which the test changes below.
    std::uint32_t params[kLiveLogonParamWords] = {kLiveLogonParamWords * 4, kLiveLogonMode_Silent, 1};
    // Not enabled yet; then a silent logon without an account that names a port.
    EXPECT_LT(engine.StartFeature(UIX_LOGON_FEATURE, 0, params, kLiveLogonParamWords), 0);
    ASSERT_EQ(engine.EnableFeature(UIX_LOGON_FEATURE), 0);
    // Both accounts are in the file, but neither line names a port, so a silent logon has none to
    // choose.
    EXPECT_EQ(engine.StartFeature(UIX_LOGON_FEATURE, 0, params, kLiveLogonParamWords),
              XONLINE_E_SILENT_LOGON_NO_ACCOUNTS);
    UIXExitInfo exit;
    // There is nothing to report until a feature has run and ended.
    EXPECT_LT(engine.GetExitInfo(exit), 0);

    params[1] = kLiveLogonMode_Page;
    ASSERT_EQ(engine.StartFeature(UIX_LOGON_FEATURE, 1, params, kLiveLogonParamWords), 0);
    EXPECT_EQ(engine.PageLines(), (std::vector<std::string>{"Kessa1", "Kessa2"}));
    plat::PadState pad;
    std::uint32_t flags = 0;
    // One turn of a title's loop: input first, then work. The pad is shared between calls, so both
    // the buttons and B are set each time and nothing stays pressed from the call before.
    const auto frame = [&](std::uint32_t port, std::uint16_t buttons, std::uint8_t b) {
        pad.buttons = buttons;
        pad.analogButtons[plat::kPadB] = b;
        engine.SetInput(port, pad);
        engine.DoWork(flags);
        return flags;
    };
    EXPECT_EQ(frame(1, 0, 0), kLiveWorkFlag_InputConsumed | kLiveWorkFlag_Draw);
    frame(1, plat::kPadDPadDown, 0);
    frame(1, 0, 0);
    frame(1, plat::kPadDPadDown, 0);  // no third line
    EXPECT_EQ(engine.Highlight(), 1u);
    frame(1, plat::kPadDPadUp, 0);
    EXPECT_EQ(engine.Highlight(), 0u);
    // Every pad works the page: B on pad 0 ends it (the press is the page's, not the game's),
    // and the exit is reported once, for the port the page was started for.
    EXPECT_EQ(frame(0, 0, 200), kLiveWorkFlag_InputConsumed);
    // The feature has stopped already, although the title has not yet been told of the exit.
    EXPECT_EQ(engine.RunningFeature(), 0u);
    // The B came from pad 0 and the page belongs to port 1, so the exit flag waits for the turn
    // that feeds port 1. The turn after that is empty, yet the exit record can still be read.
    EXPECT_EQ(frame(1, 0, 0), kLiveWorkFlag_FeatureExited);
    EXPECT_EQ(frame(1, 0, 0), 0u);
    ASSERT_EQ(engine.GetExitInfo(exit), 0);
    EXPECT_EQ(exit.FeatureID, UIX_LOGON_FEATURE);
    EXPECT_EQ(exit.ExitReason, UIX_EXIT_LOGON_CANCELLED);

    // The page is drawn only through the title's font renderer, with the page file's texts.
    static const char kPages[] = "TAVRIN-UIX 1\n# texts\nlogon.title Sign In to Live\n";
    // The size leaves out the literal's closing zero. In a line of the file the first space ends
    // the name, and the rest is the text.
    ASSERT_TRUE(engine.LoadPages(kPages, sizeof kPages - 1));
    // A refused file leaves the texts loaded before in place, as the next check shows.
    EXPECT_FALSE(engine.LoadPages("NOT-UIX\n", 8));
    EXPECT_EQ(engine.GetPageText("logon.title"), "Sign In to Live");
    TextKeeper fonts;
    plat::LiveUIPlugin* plugin = nullptr;
    ASSERT_EQ(plat::CreateLiveUIPlugin(&fonts, &plugin), 0);
    plat::RgbaSurface surface;
    EXPECT_LT(engine.Render(&surface), 0);  // no plug-in yet
    engine.SetUIPlugin(plugin);
    // The B above ended the page, so it has to be started again before there is anything to draw.
    ASSERT_EQ(engine.StartFeature(UIX_LOGON_FEATURE, 1, params, kLiveLogonParamWords), 0);
    ASSERT_EQ(engine.Render(&surface), 0);
    ASSERT_GE(fonts.texts.size(), 3u);
    EXPECT_EQ(fonts.texts[0], "Sign In to Live");
    EXPECT_EQ(fonts.texts[1], "Kessa1");
    EXPECT_EQ(fonts.texts[2], "Kessa2");
    // The plug-in is taken away from the engine before it is deleted, so the engine is not left
    // with a pointer to a dead object.
    engine.SetUIPlugin(nullptr);
    delete plugin;
    std::remove(path);
}

namespace {

// A title's players-list entry: a name, an id (none without one) and its order by name.
class Entry final : public ITitlePlayersListItem {
public:
    Entry(const char16_t* name, std::uint64_t id) : mName(name), mXUID{id, 0} {}
    const char16_t* GetName() override { return mName.c_str(); }
    // An id of 0 gives no XUID at all, and this is how the list recognises an entry without a
    // player and refuses it.
    const plat::XUID* GetXUID() override { return mXUID.qwUserID ? &mXUID : nullptr; }
    std::uint32_t GetVoiceState() override { return 2; }
    bool IsTalking() override { return false; }
    std::uint32_t GetReserved() override { return 0; }
    // Orders by name, character by character. A null entry counts as an empty name, so any named
    // entry comes after it.
    std::int32_t Compare(ITitlePlayersListItem* other) override {
        const std::u16string theirs = other ? other->GetName() : u"";
        return mName == theirs ? 0 : mName > theirs ? 1 : -1;
    }
    std::u16string mName;
    plat::XUID mXUID;
};

}  // namespace

TEST(LiveEngineTest, ThePlayersPageListsTheGamesPlayersInOrderThenThoseWhoLeft) {
    // The players page works from the registered entries and gets by without an account file.
    plat::LiveEngine engine("/nonexistent", Keep);
    ILivePlayersList* list = nullptr;
    ASSERT_EQ(engine.GetPlayersList(&list), 0);
    ASSERT_NE(list, nullptr);
    // Kessa2 is registered before Kessa1, so the page's order shows sorting and not the order of
    // arrival.
    Entry kessa2(u"Kessa2", 2), kessa1(u"Kessa1", 1), nobody(u"", 0);
    EXPECT_EQ(list->RegisterPlayer(&kessa2), 0);
    EXPECT_EQ(list->RegisterPlayer(&kessa1), 0);
    EXPECT_LT(list->RegisterPlayer(&nobody), 0);  // an entry without a player
    EXPECT_LT(list->RegisterPlayer(nullptr), 0);
    EXPECT_LT(list->UnregisterPlayer(&nobody), 0);

    // The record must be the players feature's: 7 words, 28 bytes; and the feature enabled.
    std::uint32_t params[kLivePlayersParamWords] = {28, 0, 0, 0, 1, 0, 3};
    EXPECT_LT(engine.StartFeature(UIX_PLAYERS_FEATURE, 0, params, kLivePlayersParamWords), 0);
    ASSERT_EQ(engine.EnableFeature(UIX_PLAYERS_FEATURE), 0);
    // The number of words passed and the size in the first word are checked separately: six words
    // fail here with a size of 28, and a size of 24 fails below with seven words.
    EXPECT_LT(engine.StartFeature(UIX_PLAYERS_FEATURE, 0, params, kLivePlayersParamWords - 1), 0);
    params[0] = 24;
    EXPECT_LT(engine.StartFeature(UIX_PLAYERS_FEATURE, 0, params, kLivePlayersParamWords), 0);
    params[0] = 28;
    ASSERT_EQ(engine.StartFeature(UIX_PLAYERS_FEATURE, 2, params, kLivePlayersParamWords), 0);
    EXPECT_EQ(engine.PageLines(), (std::vector<std::string>{"Kessa1", "Kessa2"}));

    // One leaves while the page shows; a renamed entry is read again on the change notice.
    EXPECT_EQ(list->UnregisterPlayer(&kessa1), 0);
    // A player who has already left cannot leave again.
    EXPECT_LT(list->UnregisterPlayer(&kessa1), 0);
    // The players still present come first, so Kessa1 moves behind Kessa2 in spite of its name,
    // with the default mark for those who left.
    EXPECT_EQ(engine.PageLines(), (std::vector<std::string>{"Kessa2", "Kessa1 - left"}));
    kessa2.mName = u"Kessa2 (G)";
    list->PlayersChanged();
    EXPECT_EQ(engine.PageLines(), (std::vector<std::string>{"Kessa2 (G)", "Kessa1 - left"}));
    // Coming back takes the player off the departed lines.
    EXPECT_EQ(list->RegisterPlayer(&kessa1), 0);
    EXPECT_EQ(engine.PageLines(), (std::vector<std::string>{"Kessa1", "Kessa2 (G)"}));

    // The page takes every pad; B ends it with reason 4, reported once for its port.
    plat::PadState pad;
    std::uint32_t flags = 0;
    engine.SetInput(2, pad);
    engine.DoWork(flags);
    EXPECT_EQ(flags, kLiveWorkFlag_InputConsumed | kLiveWorkFlag_Draw);
    pad.buttons = plat::kPadDPadDown;
    engine.SetInput(2, pad);
    // The highlight has moved with SetInput alone, before any DoWork.
    EXPECT_EQ(engine.Highlight(), 1u);
    pad.buttons = 0;
    pad.analogButtons[plat::kPadB] = 200;
    engine.SetInput(2, pad);
    engine.DoWork(flags);
    // This time the B came from the port the page was started for, so the exit and the consumed
    // press are reported in the same turn.
    EXPECT_EQ(flags, kLiveWorkFlag_FeatureExited | kLiveWorkFlag_InputConsumed) << "the B is the page's";
    engine.DoWork(flags);
    EXPECT_EQ(flags, 0u);
    UIXExitInfo exit;
    ASSERT_EQ(engine.GetExitInfo(exit), 0);
    EXPECT_EQ(exit.FeatureID, UIX_PLAYERS_FEATURE);
    EXPECT_EQ(exit.ExitReason, UIX_EXIT_BACK);
    EXPECT_EQ(exit.FriendData, nullptr);

    // The page file's texts title the page and mark the departed.
    static const char kPages[] = "TAVRIN-UIX 1\nplayers.title Recent Players\nplayers.left  (gone)\n";
    // After players.left come two spaces: the first ends the name and the second belongs to the
    // text, which gives "Kessa2 (G) (gone)" below.
    ASSERT_TRUE(engine.LoadPages(kPages, sizeof kPages - 1));
    // Nobody is showing the page now, yet the departure is remembered and appears when the page
    // starts again.
    list->UnregisterPlayer(&kessa2);
    // B is let go first, so the new page does not begin with the button that closed the last one
    // still pressed.
    pad.analogButtons[plat::kPadB] = 0;
    engine.SetInput(2, pad);
    ASSERT_EQ(engine.StartFeature(UIX_PLAYERS_FEATURE, 2, params, kLivePlayersParamWords), 0);
    EXPECT_EQ(engine.PageLines(), (std::vector<std::string>{"Kessa1", "Kessa2 (G) (gone)"}));
    TextKeeper fonts;
    plat::LiveUIPlugin* plugin = nullptr;
    ASSERT_EQ(plat::CreateLiveUIPlugin(&fonts, &plugin), 0);
    engine.SetUIPlugin(plugin);
    plat::RgbaSurface surface;
    ASSERT_EQ(engine.Render(&surface), 0);
    // The title, two players and the line of button hints make four texts, with the hints after
    // the list.
    ASSERT_GE(fonts.texts.size(), 4u);
    EXPECT_EQ(fonts.texts[0], "Recent Players");
    EXPECT_EQ(fonts.texts[3], "A: mute   B: back");
    engine.SetUIPlugin(nullptr);
    delete plugin;
}
