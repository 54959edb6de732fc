// Game types: the elements and their defaults, the saved form, what the script data
// contributes, the binary form (no respawn; an unknown lobby kind reads as none) and
// the display name through the string table.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/gametype/GameTypeFile.h"
#include "data/script/ScriptData.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "ui/IKQStringTable.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::DataDrive;

// The fragment is wrapped in the root element, so a case lists only the children it is about.
// SetDefaults runs before the load because a test can reuse one object for many bodies, and a
// value from an earlier body must not pass for a default in the next.
bool LoadText(GameTypeFile& type, const std::string& body) {
    std::istringstream in("<GameTypeFile>" + body + "</GameTypeFile>");
    type.SetDefaults();
    return type.LoadFromStream(in);
}

// CStr() can be null, and building a std::u16string from a null pointer is undefined, so null text
// becomes an empty string before the comparison.
std::u16string Wide(const KQUnicodeString& text) { return text.CStr() ? std::u16string(text.CStr()) : u""; }

TEST(GameTypeFile, ElementsAndDefaults) {
    GameTypeFile type;
    EXPECT_EQ(type.GetClassID(), 133);
    ASSERT_TRUE(LoadText(type, "<Name>Sweep</Name>"));
    EXPECT_TRUE(type.IsLoaded());
    EXPECT_EQ(type.GetName(), "Sweep");
    EXPECT_EQ(type.GetNameId(), -1);
    EXPECT_EQ(type.GetLobbyConfig(), kLobbySinglePlayer);
    EXPECT_EQ(type.GetLeaderBoardId(), -1);
    EXPECT_FALSE(type.GetRespawn());
    EXPECT_EQ(type.GetInsertion(), 0);
    EXPECT_FALSE(type.HasDependencies());

    struct Case {
        const char* body;
        bool respawn;
        std::int32_t lobby;
        bool dependencies;
    };
    // Respawn takes "1" but not "TRUE" or "true". Lobby text that is no number gives 0, not the
    // default 1, and of two LobbyCfg elements the last one counts, so 2 then 3 gives 3. A compiled
    // script alone is not a dependency, and an unknown element does not fail the load.
    const std::vector<Case> cases = {
        {"<Respawn>1</Respawn><LobbyCfg>4</LobbyCfg>", true, 4, false},
        {"<Respawn>TRUE</Respawn>", false, 1, false},
        {"<Respawn>true</Respawn><LobbyCfg>two</LobbyCfg>", false, 0, false},
        {"<DependencyList><Zone Tag=\"north\" Id=\"3\"/></DependencyList>", false, 1, true},
        {"<ScriptCompiled>go</ScriptCompiled><Unknown>1</Unknown>", false, 1, false},
        {"<LobbyCfg>2</LobbyCfg><LobbyCfg>3</LobbyCfg>", false, 3, false},
        // A lobby kind no lobby has is refused as the binary form refuses it.
        {"<LobbyCfg>5</LobbyCfg>", false, 5, false},
        {"<LobbyCfg>6</LobbyCfg>", false, 0, false},
        {"<LobbyCfg>-1</LobbyCfg>", false, 0, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadText(type, c.body)) << c.body;
        EXPECT_EQ(type.GetRespawn(), c.respawn) << c.body;
        EXPECT_EQ(type.GetLobbyConfig(), c.lobby) << c.body;
        EXPECT_EQ(type.HasDependencies(), c.dependencies) << c.body;
    }
}

TEST(GameTypeFile, SaveAndLoad) {
    DataDrive drive({{"wrong.gtf", "<gametypefile/>"}, {"cut.gtf", "<GameTypeFile><Name>"}});
    GameTypeFile type;
    type.SetName(KQString("Sweep"));
    ASSERT_TRUE(type.Save(KQString("z:\\sweep.gtf")));
    const std::string text = drive.Read('z', "sweep.gtf");
    // The match must start at 15, the length of the root tag and its line break, so the block has
    // to follow the root directly and in this order.
    EXPECT_EQ(text.find("\t<VersionNumber>1.000000</VersionNumber>\n\t<Name>Sweep</Name>\n\t<Comment/>\n"
                        "\t<LobbyCfg>1</LobbyCfg>\n\t<LeaderBoardID>-1</LeaderBoardID>\n\t<Insertion>0</Insertion>\n"),
              std::string("<GameTypeFile>\n").size())
        << text;
    // When unset, the two ids and the respawn flag are left out, while the leaderboard id is
    // written even as -1.
    for (const char* absent : {"NameId", "CommentId", "Respawn"}) EXPECT_EQ(text.find(absent), std::string::npos) << absent;

    type.SetNameId(IKQStringTable::MakeId(3, 12));
    type.SetComment(KQString("Clear & hold <all>"));
    type.SetCommentId(7);
    type.SetLobbyConfig(kLobbyMultiplayerTeam);
    type.SetLeaderBoardId(9);
    type.SetRespawn(true);
    type.SetInsertion(2);
    type.GetScriptData().AddDependency(kScriptDep_Team, KQString("blue"), 4);
    ASSERT_TRUE(type.Save(KQString("z:\\sweep.gtf")));
    GameTypeFile back;
    ASSERT_TRUE(back.Load(KQString("z:\\sweep.gtf")));
    EXPECT_EQ(back.GetComment(), "Clear & hold <all>");
    EXPECT_EQ(back.GetNameId(), type.GetNameId());
    EXPECT_EQ(back.GetCommentId(), 7);
    EXPECT_EQ(back.GetLobbyConfig(), kLobbyMultiplayerTeam);
    EXPECT_EQ(back.GetLeaderBoardId(), 9);
    EXPECT_TRUE(back.GetRespawn());
    EXPECT_EQ(back.GetInsertion(), 2);
    EXPECT_TRUE(back.HasDependencies());
    EXPECT_EQ(back.GetScriptData().GetTeamDependencyId(0), 4u);

    ChannelCapture log;
    // back still holds the good file here, so the empty name and the cleared flag show that a
    // failed load drops the old values instead of keeping them.
    EXPECT_FALSE(back.Load(KQString("wrong.gtf")));
    EXPECT_FALSE(back.IsLoaded());
    EXPECT_EQ(back.GetName(), "");
    EXPECT_FALSE(back.Load(KQString("cut.gtf")));
    EXPECT_FALSE(back.Load(KQString("missing.gtf")));
    EXPECT_NE(log.Text().find("GameTypeFile: Invalid XML root node\n"), std::string::npos);
    EXPECT_NE(log.Text().find("GameTypeFile: XML Parse Error"), std::string::npos);
    EXPECT_NE(log.Text().find("GameTypeFile: Could not open file missing.gtf\n"), std::string::npos);
}

TEST(GameTypeFile, BinaryFormDropsRespawnAndRefusesUnknownLobbies) {
    GameTypeFile type;
    type.SetFileName(KQString("assault.gtf"));
    type.SetName(KQString("Assault"));
    type.SetNameId(44);
    type.SetComment(KQString("Two teams"));
    type.SetLobbyConfig(kLobbyMultiplayerTeam);
    type.SetLeaderBoardId(12);
    // Set to true on purpose: the false read back further down can then only mean that the flag
    // does not travel in the stream.
    type.SetRespawn(true);
    type.SetInsertion(3);
    type.GetScriptData().SetScriptCompiled(KQString("run"));
    std::stringstream stream;
    type.Write(stream);
    // GetStreamSize has to count every byte Write puts out, so a field added to one must be added
    // to the other.
    ASSERT_EQ(stream.str().size(), type.GetStreamSize());

    GameTypeFile back;
    back.Read(stream);
    ASSERT_TRUE(stream);
    EXPECT_TRUE(back.IsLoaded());
    EXPECT_EQ(back.GetFileName(), "assault.gtf");
    EXPECT_EQ(back.GetName(), "Assault");
    EXPECT_EQ(back.GetNameId(), 44);
    EXPECT_EQ(back.GetComment(), "Two teams");
    EXPECT_EQ(back.GetLobbyConfig(), kLobbyMultiplayerTeam);
    EXPECT_EQ(back.GetLeaderBoardId(), 12);
    EXPECT_EQ(back.GetInsertion(), 3);
    EXPECT_FALSE(back.GetRespawn());
    EXPECT_EQ(back.GetScriptData().GetScriptCompiled(), "run");

    // The lobby kind sits after the base part, the name and the name id.
    const std::size_t lobbyAt = 8 + 11 + 4 + 7 + 4;
    // The offset is 34. The 11 and the 7 are the lengths of "assault.gtf" and "Assault", so
    // changing either string above moves the field and the sum must change too. 5 is still
    // accepted; 6, 1000 and -1 are replaced by kLobbyNone without failing the stream.
    for (const auto& [lobby, expected] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {5, 5}, {6, kLobbyNone}, {1000, kLobbyNone}, {-1, kLobbyNone}}) {
        std::string bytes = stream.str();
        // Low byte first, as the stream stores it: 1000 is 0x3E8 and goes in as E8 03 00 00, and
        // -1 as four FF bytes.
        for (int i = 0; i < 4; ++i) bytes[lobbyAt + i] = static_cast<char>((lobby >> (8 * i)) & 0xFF);
        tavrin::test::AssertRecorder asserts;
        std::istringstream in(bytes);
        GameTypeFile odd;
        odd.Read(in);
        EXPECT_TRUE(in) << lobby;
        EXPECT_EQ(odd.GetLobbyConfig(), expected) << lobby;
    }

    // A stream cut anywhere fails without the file error and leaves the flag clear.
    tavrin::test::FatalErrorRecorder fatal;
    ChannelCapture log;
    // Begins with an empty stream and stays below the full length, which would load. The step of 3
    // also cuts inside four-byte fields.
    for (std::size_t cut = 0; cut < stream.str().size(); cut += 3) {
        std::istringstream in(stream.str().substr(0, cut));
        GameTypeFile cutShort;
        cutShort.Read(in);
        EXPECT_FALSE(in) << cut;
        EXPECT_FALSE(cutShort.IsLoaded()) << cut;
    }
    EXPECT_TRUE(fatal.None());
}

// Makes itself the current string table for as long as it lives and puts the earlier one back at
// the end, so nested instances must go away in reverse order. It knows a single id; for others it
// returns false and leaves the text untouched.
class FakeStringTable : public IKQStringTable {
public:
    FakeStringTable() : mPrevious(IKQStringTable::Set(this)) {}
    ~FakeStringTable() override { IKQStringTable::Set(mPrevious); }
    bool GetText(std::int32_t id, KQUnicodeString& text) const override {
        if (id != IKQStringTable::MakeId(3, 12)) return false;
        text = u"Balayage";
        return true;
    }

private:
    IKQStringTable* mPrevious;
};

TEST(GameTypeFile, DisplayNameComesFromTheStringTableWhenItHasAnId) {
    GameTypeFile type;
    type.SetName(KQString("Sweep"));
    EXPECT_EQ(Wide(type.GetDisplayName()), u"Sweep");
    type.SetNameId(IKQStringTable::MakeId(3, 12));
    // This check has to come before the fake table is built, and needs a process where no other
    // test left a table behind.
    EXPECT_EQ(Wide(type.GetDisplayName()), u"Sweep");  // no string table yet
    FakeStringTable table;
    EXPECT_EQ(Wide(type.GetDisplayName()), u"Balayage");
    type.SetNameId(IKQStringTable::MakeId(3, 13));
    EXPECT_EQ(Wide(type.GetDisplayName()), u"Sweep");
    type.SetNameId(-1);
    EXPECT_EQ(Wide(type.GetDisplayName()), u"Sweep");
}

}  // namespace
