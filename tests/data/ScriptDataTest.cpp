// Mission script data: the script elements of a mission or game type in XML, the full and
// the objective binary forms with their exact sizes, objective editing, and damaged streams.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/script/ScriptData.h"
#include "support/AssertRecorder.h"
#include "support/TestBytes.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::Bytes;

// Offers every child of the parsed root to ReadElement; answers the names it refused.
std::vector<std::string> ReadXML(ScriptData& script, const char* xml) {
    // The document and its tags end with this call, so whatever the script keeps has to outlive
    // them; the tests read its texts afterwards.
    KQXMLFile document;
    std::istringstream in(xml);
    EXPECT_TRUE(document.Parse(in));
    std::vector<std::string> refused;
    const KQXMLTag* root = document.GetRootTag("Owner");
    // A marker that cannot be an element name takes the place of an empty list, which would look
    // as if every element had been accepted.
    if (!root) return {"<no root>"};
    for (const KQXMLTag* tag = root->GetFirstChild(); tag; tag = tag->GetNext()) {
        if (!script.ReadElement(tag)) refused.push_back(tag->GetName().CStr());
    }
    return refused;
}

// The tags and the source are written by separate calls, and the source is appended last. The
// expected XML texts below depend on that order.
std::string WrittenXML(const ScriptData& script) {
    KQXMLFile document("Owner");
    script.WriteTags(*document.GetRoot());
    script.WriteScriptSource(*document.GetRoot());
    std::ostringstream out;
    document.Write(out);
    return out.str();
}

// Puts the entries of one kind into a single string such as "alpha/7 noid/0 ", so that one
// comparison covers count, order, tags and ids.
std::string Dependencies(const ScriptData& script, ScriptDependencyKind kind) {
    std::string out;
    for (std::uint32_t i = 0; i < script.GetNumDependencies(kind); ++i) {
        out += std::string(script.GetDependency(kind, i).mTag.CStr()) + "/" + std::to_string(script.GetDependencyId(kind, i)) + " ";
    }
    return out;
}

ScriptData Sample() {
    ScriptData script;
    script.AddDependency(kScriptDep_Actor, KQString("sgt_vane"), 3);
    // 4000000000 is above 2147483647, the largest signed 32-bit number, so this id survives only
    // where it is treated as unsigned all the way through.
    script.AddDependency(kScriptDep_Zone, KQString("pier"), 4000000000u);
    script.AddDependency(kScriptDep_Barrage, KQString("mortars"), 0);
    // The space after \x01 is needed: a hex escape takes in every hex digit that follows, so the
    // "c" of "compiled" would otherwise become part of it. The markup characters are there to
    // force escaping in the XML.
    script.SetScriptCompiled(KQString("\x01 compiled <text> & more"));
    script.SetScriptSource(KQString("on start { hold(\"pier\"); }"));
    script.SetTable(12);
    script.AddObjective(1, KQString("Secure the pumping station"), true, false, 40, 100, KQString("pumps"));
    script.AddObjective(2, KQString("Keep the radio operator alive"), false, true, -1, 0);
    // Only the second objective gets a string id, so the sample covers both kinds. The value is 3
    // * 1048576 + 905 = 3146633, the number that appears in the XML below.
    script.GetObjective(1)->mStringId = (3 << 20) | 905;
    return script;
}

TEST(ScriptData, ReadsOnlyItsFiveElements) {
    ScriptData script;
    const std::vector<std::string> refused = ReadXML(script,
        "<Owner>"
        "<DependencyList><Actor Tag=\"sgt_vane\" Id=\"3\"/><Trigger Tag=\"t\" Id=\"1\"/>"
        "<Zone Tag=\"alpha\" Id=\"7\"/><Zone Tag=\"noid\"/><Zone Id=\"4294967295\" Colour=\"red\"/></DependencyList>"
        "<Table>5</Table><ScriptCompiled>code</ScriptCompiled><ScriptSource>src</ScriptSource>"
        "<Objectives>"
        "<Objective ScriptId=\"4\" Text=\"Hold\" AddPregame=\"1\" Secondary=\"true\" Score=\"25\" Name=\"n\"/>"
        "<Note/><Objective ScriptId=\"4\" StringId=\"17\"/><Objective/>"
        "</Objectives>"
        "<Engine/></Owner>");
    // The unknown Engine element is handed back to the caller. Unknown names inside a known list,
    // such as Trigger and Note, are dropped without a word and do not show up here.
    EXPECT_EQ(refused, (std::vector<std::string>{"Engine"}));
    EXPECT_EQ(Dependencies(script, kScriptDep_Actor), "sgt_vane/3 ");
    // A missing Id reads as 0 and a missing Tag as an empty text, and the entry is kept either
    // way. 4294967295 is the largest id that fits in 32 bits, and the extra Colour attribute is
    // ignored.
    EXPECT_EQ(Dependencies(script, kScriptDep_Zone), "alpha/7 noid/0 /4294967295 ");
    EXPECT_EQ(script.GetNumZoneDependencies(), 3u);
    EXPECT_EQ(script.GetZoneDependencyId(0), 7u);
    EXPECT_EQ(script.GetZoneDependency(1).mTag, "noid");
    EXPECT_EQ(script.GetNumTeamDependencies(), 0u);
    EXPECT_EQ(script.GetTable(), 5);
    EXPECT_EQ(script.GetScriptCompiled(), "code");
    EXPECT_EQ(script.GetScriptSource(), "src");
    // The empty Objective counts as an entry with default values, while the Note between them does
    // not.
    ASSERT_EQ(script.GetNumObjectives(), 3u);
    const ScriptObjective& first = *script.GetObjective(0);
    EXPECT_EQ(first.mScriptId, 4);
    EXPECT_EQ(first.mText, "Hold");
    EXPECT_TRUE(first.mAddPregame);
    EXPECT_FALSE(first.mSecondary);  // only "1" is true
    EXPECT_EQ(first.mScore, 25);
    EXPECT_EQ(first.mName, "n");
    EXPECT_EQ(first.mStringId, -1);
    EXPECT_EQ(script.GetObjective(1)->mStringId, 17);
    EXPECT_EQ(script.GetObjective(2)->mScriptId, -1);
    EXPECT_EQ(script.FindObjective(4), script.GetObjective(0));  // the first of two

    tavrin::test::AssertRecorder asserts;
    EXPECT_FALSE(script.ReadElement(nullptr));
    EXPECT_EQ(script.FindObjective(99), nullptr);
    // Exactly two asserts are expected, one for the null tag and one for the lookup of id 99, so a
    // silent failure of either would be noticed.
    EXPECT_EQ(asserts.Count(), 2u);
}

TEST(ScriptData, AnEmptyScriptWritesItsEmptyElements) {
    ScriptData script;
    // Nothing is left out when the script is empty, and the table shows its default of -1.
    EXPECT_EQ(WrittenXML(script),
              "<Owner>\n"
              "\t<DependencyList/>\n"
              "\t<Table>-1</Table>\n"
              "\t<ScriptCompiled/>\n"
              "\t<Objectives/>\n"
              "\t<ScriptSource/>\n"
              "</Owner>\n");
}

TEST(ScriptData, XMLFormAndRoundTrip) {
    const ScriptData script = Sample();
    const std::string xml = WrittenXML(script);
    // Attributes that hold their default are left out: the first objective has no StringId and no
    // Secondary, the second no AddPregame, Score or Name. The elements themselves are written in
    // any case.
    EXPECT_EQ(xml,
              "<Owner>\n"
              "\t<DependencyList>\n"
              "\t\t<Actor Tag = \"sgt_vane\" Id = \"3\"/>\n"
              "\t\t<Zone Tag = \"pier\" Id = \"4000000000\"/>\n"
              "\t\t<Barrage Tag = \"mortars\" Id = \"0\"/>\n"
              "\t</DependencyList>\n"
              "\t<Table>12</Table>\n"
              "\t<ScriptCompiled>\x01 compiled &lt;text&gt; &amp; more</ScriptCompiled>\n"
              "\t<Objectives>\n"
              "\t\t<Objective ScriptId = \"1\" Text = \"Secure the pumping station\" AddPregame = \"1\" "
              "Score = \"100\" Name = \"pumps\"/>\n"
              "\t\t<Objective ScriptId = \"2\" Text = \"Keep the radio operator alive\" StringId = \"3146633\" "
              "Secondary = \"1\"/>\n"
              "\t</Objectives>\n"
              "\t<ScriptSource>on start { hold(&quot;pier&quot;); }</ScriptSource>\n"
              "</Owner>\n");

    ScriptData back;
    ReadXML(back, xml.c_str());
    EXPECT_EQ(WrittenXML(back), xml);
    // The sample's first objective had 40 here; after the trip through XML it is back at the
    // default.
    EXPECT_EQ(back.GetObjective(0)->mTargetScriptId, -1);  // not part of the XML form
}

TEST(ScriptData, FullStreamDropsStringIdsAndNames) {
    const ScriptData script = Sample();
    std::ostringstream out;
    script.Write(out);
    EXPECT_EQ(out.str().size(), script.GetStreamSize());
    // The stream begins with the objective count, 2, followed by a dependency count of 1. The
    // sample holds three dependencies in all, so this counts a single kind and not the total.
    EXPECT_EQ(out.str().substr(0, 8), Bytes({2, 0, 0, 0, 1, 0, 0, 0}));

    ScriptData back;
    // The sample has no dependency of this kind, so the entry disappears only if Read clears the
    // lists before filling them.
    back.AddDependency(kScriptDep_Plan, KQString("stale"), 1);
    std::istringstream in(out.str());
    back.Read(in);
    ASSERT_TRUE(in);
    // Nothing may be left over: a reader that stopped early would still have a good stream but
    // would find another byte here.
    EXPECT_EQ(in.peek(), EOF);
    EXPECT_EQ(Dependencies(back, kScriptDep_Plan), "");
    EXPECT_EQ(Dependencies(back, kScriptDep_Zone), "pier/4000000000 ");
    EXPECT_EQ(back.GetScriptCompiled(), script.GetScriptCompiled());
    EXPECT_EQ(back.GetScriptSource(), script.GetScriptSource());
    EXPECT_EQ(back.GetTable(), 12);
    ASSERT_EQ(back.GetNumObjectives(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.GetObjective(i)->mStringId, -1);
        EXPECT_TRUE(back.GetObjective(i)->mName.IsEmpty());
        EXPECT_EQ(back.GetObjective(i)->mText, script.GetObjective(i)->mText);
    }
    EXPECT_EQ(back.GetObjective(0)->mTargetScriptId, 40);
    EXPECT_EQ(back.GetObjective(0)->mScore, 100);
    EXPECT_TRUE(back.GetObjective(1)->mSecondary);
}

TEST(ScriptData, ObjectiveStreamCarriesTextOnlyWithoutAStringId) {
    const ScriptData script = Sample();
    std::ostringstream out;
    script.WriteObjectiveStream(out);
    // 4 + 18 per objective + the first text (4 + 26); the second has a string id.
    EXPECT_EQ(script.GetObjectiveStreamSize(), 4u + 18u + 30u + 18u);
    EXPECT_EQ(out.str().size(), script.GetObjectiveStreamSize());

    // The target starts out filled, so that the checks below can tell clearing from never having
    // had any data.
    ScriptData back = Sample();
    std::istringstream in(out.str());
    back.ReadObjectiveStream(in);
    ASSERT_TRUE(in);
    EXPECT_EQ(back.GetNumDependencies(kScriptDep_Actor), 0u);  // everything else is cleared
    EXPECT_TRUE(back.GetScriptCompiled().IsEmpty());
    ASSERT_EQ(back.GetNumObjectives(), 2u);
    EXPECT_EQ(back.GetObjective(0)->mText, "Secure the pumping station");
    // An objective with a string id travels without its text, so the receiver has to look it up by
    // that id.
    EXPECT_TRUE(back.GetObjective(1)->mText.IsEmpty());
    EXPECT_EQ(back.GetObjective(1)->mStringId, (3 << 20) | 905);
    EXPECT_TRUE(back.GetObjective(0)->mName.IsEmpty());

    // One objective alone, field by field.
    ScriptData one;
    one.AddObjective(9, KQString("go"), true, false, 7, -2);
    std::ostringstream single;
    one.WriteObjectiveStream(single);
    // The whole form is 28 bytes: 4 for the count, 18 fixed and 6 for "go" with its length. The
    // absent string id is -1, four bytes of 0xFF, and the score of -2 begins with 0xFE because the
    // lowest byte comes first.
    EXPECT_EQ(single.str(), Bytes({1, 0, 0, 0, 9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'g', 'o', 1, 0, 7, 0, 0, 0,
                                   0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(ScriptData, OneObjectiveStreamsAllItsFields) {
    ScriptObjective objective;
    objective.mScriptId = 5;
    objective.mText = "t";
    objective.mStringId = 6;
    objective.mAddPregame = true;
    objective.mName = "nm";
    objective.mTargetScriptId = 8;
    objective.mScore = 9;
    std::ostringstream out;
    objective.Write(out);
    // The order differs from the objective form above: here the text comes before the string id
    // and is written even though an id is set, and the name is included. The two forms cannot be
    // read by each other's reader.
    EXPECT_EQ(out.str(), Bytes({5, 0, 0, 0, 1, 0, 0, 0, 't', 6, 0, 0, 0, 1, 0, 2, 0, 0, 0, 'n', 'm', 8, 0, 0, 0, 9, 0, 0, 0}));
    ScriptObjective back;
    std::istringstream in(out.str());
    back.Read(in);
    EXPECT_EQ(back.mName, "nm");
    EXPECT_EQ(back.mStringId, 6);
    EXPECT_TRUE(back.mAddPregame);
    EXPECT_EQ(back.mScore, 9);
}

TEST(ScriptData, EditingObjectives) {
    auto ids = [](const ScriptData& script) {
        std::vector<int> out;
        for (std::uint32_t i = 0; i < script.GetNumObjectives(); ++i) out.push_back(script.GetObjective(i)->mScriptId);
        return out;
    };
    ScriptData script;
    for (int id : {1, 2, 3}) script.AddObjective(id, KQString("o"), false, false, -1, 0);
    // Positions are indexes, not script ids. Moving index 1 up swaps it with index 0, so 1 2 3
    // becomes 2 1 3; moving index 1 down then gives 2 3 1, and removing index 0 leaves 3 1.
    script.MoveObjectiveUp(1);
    EXPECT_EQ(ids(script), (std::vector<int>{2, 1, 3}));
    script.MoveObjectiveDown(1);
    EXPECT_EQ(ids(script), (std::vector<int>{2, 3, 1}));
    script.RemoveObjective(0);
    EXPECT_EQ(ids(script), (std::vector<int>{3, 1}));

    // The three calls below go over the edges: up from the first place, down from the last, and a
    // removal one past the end. Each fires one assert and leaves the list as it was.
    tavrin::test::AssertRecorder asserts;
    script.MoveObjectiveUp(0);
    script.MoveObjectiveDown(1);
    script.RemoveObjective(2);
    EXPECT_EQ(ids(script), (std::vector<int>{3, 1}));
    EXPECT_EQ(asserts.Count(), 3u);
    script.ClearObjectives();
    EXPECT_EQ(script.GetNumObjectives(), 0u);
}

TEST(ScriptData, DamagedStreamsFailAndLeaveNothing) {
    std::ostringstream full;
    Sample().Write(full);
    std::ostringstream objectives;
    Sample().WriteObjectiveStream(objectives);
    struct Case {
        const char* what;
        std::string bytes;
        bool objectiveForm;
    };
    // Some counts promise far more than the bytes can hold: 0x01000000 is 16777216 dependencies
    // with 16 bytes behind them, and 0x00010000 is 65536 objectives with 40. Such a count has to
    // be refused without a fatal error.
    std::vector<Case> cases = {
        {"empty", "", false},
        {"objective count beyond the bytes", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), false},
        {"dependency count beyond the bytes",
         Bytes({0, 0, 0, 0, 0x00, 0x00, 0x00, 0x01}) + std::string(16, '\0'), false},
        {"empty objective form", "", true},
        {"objective form count beyond the bytes", Bytes({0x00, 0x00, 0x01, 0x00}) + std::string(40, '\0'), true},
    };
    // Six bytes end in the middle of the second count, half the size ends somewhere inside the
    // data, and the last cut lacks only the final byte.
    for (std::size_t cut : {std::size_t{6}, full.str().size() / 2, full.str().size() - 1}) {
        cases.push_back({"full form cut short", full.str().substr(0, cut), false});
    }
    // Ten bytes are the count, the first script id and half of the first string id, so the cut
    // falls inside an objective.
    for (std::size_t cut : {std::size_t{10}, objectives.str().size() - 1}) {
        cases.push_back({"objective form cut short", objectives.str().substr(0, cut), true});
    }
    for (const Case& c : cases) {
        tavrin::test::FatalErrorRecorder fatal;
        tavrin::test::ChannelCapture log;
        // A filled script is used so that both old contents and partly read ones would be visible
        // after the failure; neither may remain.
        ScriptData script = Sample();
        std::istringstream in(c.bytes);
        if (c.objectiveForm) {
            script.ReadObjectiveStream(in);
        } else {
            script.Read(in);
        }
        EXPECT_FALSE(in) << c.what;
        EXPECT_TRUE(fatal.None()) << c.what;  // refused, never a file error
        EXPECT_EQ(script.GetNumObjectives(), 0u) << c.what;
        EXPECT_EQ(script.GetNumDependencies(kScriptDep_Actor), 0u) << c.what;
        EXPECT_TRUE(script.GetScriptCompiled().IsEmpty()) << c.what;
    }
}

}  // namespace
