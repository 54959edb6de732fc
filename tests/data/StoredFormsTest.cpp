// The XML and binary forms of every data-file kind agree: what the XML reader accepts
// writes a binary form that reads back to the same bytes, and the XML written from that
// reads back to the same XML. Over the samples in data/ and over the edges of each kind
// (the longest name, the largest count, an enumeration one past its end, a tag left open),
// and a value that is not a finite number is refused with a line naming file and field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/KQStringStorage.h"
#include "data/campaign/CampaignFile.h"
#include "data/character/CharacterGameSetFile.h"
#include "data/character/CharacterModelSetFile.h"
#include "data/equipment/CombatModelFile.h"
#include "data/equipment/GunFile.h"
#include "data/equipment/HandHeldItemFile.h"
#include "data/equipment/ProjectileFile.h"
#include "data/equipment/SpecialEffectsFile.h"
#include "data/equipment/VehicleFile.h"
#include "data/equipment/WeaponAttachmentFile.h"
#include "data/equipment/WeaponSetFile.h"
#include "data/gametype/GameTypeFile.h"
#include "data/mission/MissionFile.h"
#include "support/TestDrives.h"

namespace {

namespace fs = std::filesystem;

template <typename File>
std::string XMLOf(const File& file) {
    std::ostringstream out;
    file.WriteXML(out);
    return out.str();
}

// Each call also checks that the size the object announces equals the bytes it wrote, so a field
// added to the writer but not to GetStreamSize fails here for any text that goes through this
// helper.
template <typename File>
std::string BinaryOf(const File& file) {
    std::ostringstream out;
    file.Write(out);
    EXPECT_EQ(out.str().size(), file.GetStreamSize());
    return out.str();
}

// Reads the XML text; answers whether it was taken. Then checks both directions.
template <typename File>
bool FormsAgree(const std::string& text, const std::string& what, File* result = nullptr) {
    File file;
    std::istringstream in(text);
    // A refused text is no test failure at this point; the caller compares the answer with what it
    // expects.
    if (!file.LoadFromStream(in)) return false;
    const std::string binary = BinaryOf(file);
    File streamed;
    std::istringstream back(binary);
    // The binary reader reports trouble through the stream state, which is why the stream is
    // tested next. Reading even one byte more than was written would set the fail bit too.
    streamed.Read(back);
    EXPECT_TRUE(back) << what << ": the binary reader refuses what the XML reader took";
    // Comparing bytes instead of fields needs no equality operator on the file types and covers
    // whatever the binary form holds.
    EXPECT_EQ(BinaryOf(streamed), binary) << what;
    // The XML is written from the object that came through the binary form, then read and written
    // once more. The input text itself is never compared, since it may be laid out differently
    // from what the writer produces; the first written XML is the reference.
    const std::string xml = XMLOf(streamed);
    File again;
    std::istringstream xmlIn(xml);
    EXPECT_TRUE(again.LoadFromStream(xmlIn)) << what;
    EXPECT_EQ(XMLOf(again), xml) << what;
    if (result) *result = file;
    // True means that the text was taken, not that the forms agreed: the EXPECT checks above
    // record a failure and carry on.
    return true;
}

// The shorter check, for a kind tested in its XML form alone. The first written XML is the
// reference, and reading and writing it again must reproduce it.
template <typename File>
bool XMLReadsBack(const std::string& text, const std::string& what) {
    File file;
    std::istringstream in(text);
    if (!file.LoadFromStream(in)) return false;
    const std::string xml = XMLOf(file);
    File again;
    std::istringstream xmlIn(xml);
    EXPECT_TRUE(again.LoadFromStream(xmlIn)) << what;
    EXPECT_EQ(XMLOf(again), xml) << what;
    return true;
}

std::string ReadText(const fs::path& path) {
    // Binary mode hands line ends over unconverted. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(StoredForms, EverySampleAgreesInBothForms) {
    const char* source = std::getenv("TAVRIN_SOURCE_DIR");
    // This has to stop the test, because a path cannot be built from a null pointer.
    ASSERT_NE(source, nullptr);
    const fs::path data = fs::path(source) / "data";
    // One capture spans the whole walk, so the empty log at the end means that no sample caused a
    // line.
    tavrin::test::ChannelCapture log;
    int checked = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        const std::string text = ReadText(entry.path());
        bool read = true;
        // The kind follows from the extension, or from the full name for the .xml files, which
        // share one extension. Comparisons are exact, so a name in other letter case falls through
        // to the last branch and is neither read nor counted. A new kind needs a branch here, or
        // its samples are skipped silently.
        if (extension == ".gun") read = FormsAgree<GunFile>(text, name);
        else if (extension == ".prj") read = FormsAgree<ProjectileFile>(text, name);
        else if (extension == ".itm") read = FormsAgree<HandHeldItemFile>(text, name);
        else if (extension == ".vcl") read = FormsAgree<VehicleFile>(text, name);
        else if (extension == ".wsf") read = FormsAgree<WeaponSetFile>(text, name);
        else if (extension == ".waf") read = FormsAgree<WeaponAttachmentFile>(text, name);
        else if (extension == ".cgs") read = FormsAgree<CharacterGameSetFile>(text, name);
        else if (extension == ".cms") read = FormsAgree<CharacterModelSetFile>(text, name);
        else if (name == "cmbtmodl.xml") read = FormsAgree<CombatModelFile>(text, name);
        else if (name == "campaign.xml") read = FormsAgree<CampaignFile>(text, name);
        else if (name == "special_effects.xml") read = XMLReadsBack<SpecialEffectsFile>(text, name);
        else continue;
        EXPECT_TRUE(read) << name;
        ++checked;
    }
    // Without a lower bound, a data folder with no matching files would pass with nothing checked.
    // Removing samples may mean lowering this number.
    EXPECT_GE(checked, 20);
    EXPECT_EQ(log.Text(), "");
}

TEST(StoredForms, EdgesOfEachKindAgree) {
    const std::string longest(kMaxStringLength, 'n');
    struct Case {
        const char* what;
        // A std::function lets one table hold checks for different file types, each lambda fixing
        // the template argument and the label used in failure messages.
        std::function<bool(const std::string&)> check;
        std::string text;
        // The answer the check must give. It is true in every row below: an enumeration value past
        // its end, for example, does not refuse the text.
        bool taken;
    };
    const auto projectile = [](const std::string& text) { return FormsAgree<ProjectileFile>(text, "projectile"); };
    const auto item = [](const std::string& text) { return FormsAgree<HandHeldItemFile>(text, "item"); };
    const auto vehicle = [](const std::string& text) { return FormsAgree<VehicleFile>(text, "vehicle"); };
    const auto gun = [](const std::string& text) { return FormsAgree<GunFile>(text, "gun"); };
    const auto set = [](const std::string& text) { return FormsAgree<WeaponSetFile>(text, "weapon set"); };
    const auto attachments = [](const std::string& text) {
        return FormsAgree<WeaponAttachmentFile>(text, "attachments");
    };
    const auto model = [](const std::string& text) { return FormsAgree<CombatModelFile>(text, "combat model"); };
    const auto campaign = [](const std::string& text) { return FormsAgree<CampaignFile>(text, "campaign"); };
    const auto effects = [](const std::string& text) { return XMLReadsBack<SpecialEffectsFile>(text, "effects"); };
    // The count element says 64 but 65 weapons follow, so the reader meets one more than
    // announced. The text must still be taken, and both forms must agree on the result.
    std::string weapons = "<WeaponCount>64</WeaponCount>";
    for (int i = 0; i < 65; ++i) weapons += "<Weapon WeaponType=\"1\" WeaponFilename=\"w.prj\"/>";
    std::string options;
    for (int i = 0; i < 256; ++i) options += "<SelectiveOption RateOfFire=\"600\"/>";
    // In the row with the open tag, NameToken closes only after Weight and DelayTime, so those two
    // become its children and its text is followed by elements. The weapon set and attachment rows
    // use elements named 100 and 1; standard XML allows no name that starts with a digit, but
    // these files use them and the reader has to take them.
    const std::vector<Case> cases = {
        {"projectile, longest name", projectile, "<ProjectileFile><NameToken>" + longest + "</NameToken></ProjectileFile>",
         true},
        {"projectile, type one past the end", projectile, "<ProjectileFile><Type>2</Type></ProjectileFile>", true},
        {"projectile, tag left open", projectile,
         "<ProjectileFile>\n\t<NameToken>PRJ_LOBBER\n\t<Weight>0.25</Weight>\n\t<DelayTime>3</DelayTime>\n"
         "</NameToken></ProjectileFile>\n",
         true},
        {"projectile, visual type one past the end", projectile,
         "<ProjectileFile><VisualExplosionType>14</VisualExplosionType></ProjectileFile>", true},
        {"item, longest model", item, "<HandHeldItemFile><ModelFileName>" + longest + "</ModelFileName></HandHeldItemFile>",
         true},
        {"vehicle, largest weapon count", vehicle, "<VehicleFile>" + weapons + "</VehicleFile>", true},
        {"vehicle, type one past the end", vehicle, "<VehicleFile><Type>11</Type></VehicleFile>", true},
        {"vehicle, type beyond none", vehicle, "<VehicleFile><Type>12</Type></VehicleFile>", true},
        {"vehicle, weapon type beyond none", vehicle,
         "<VehicleFile><WeaponCount>1</WeaponCount><Weapon WeaponType=\"3\"/></VehicleFile>", true},
        {"gun, most fire modes", gun, "<GunFile><Selective>" + options + "</Selective></GunFile>", true},
        {"gun, longest name", gun,
         "<GunFile><NameToken>" + longest + "</NameToken><Selective><SelectiveOption/></Selective></GunFile>", true},
        {"weapon set", set, "<WeaponSetFile><Primary><100 name=\"a.gun\" count=\"1\"/></Primary></WeaponSetFile>", true},
        {"attachments", attachments, "<WeaponAttachmentFile><g><1 Name=\"s\" Point=\"p\"/></g></WeaponAttachmentFile>",
         true},
        {"combat model", model, "<CombatModelFile><BallisticHeadFactor>150</BallisticHeadFactor></CombatModelFile>",
         true},
        {"campaign", campaign, "<Campaign><Mission><Filename>m.mis</Filename></Mission></Campaign>", true},
        {"special effects", effects, "<SpecialEffectsFile><ComboEffect0>a</ComboEffect0></SpecialEffectsFile>", true},
    };
    tavrin::test::ChannelCapture log;
    // The log is captured but not compared here, unlike in the sample test, so an edge case may
    // cause a line and still pass.
    for (const Case& c : cases) EXPECT_EQ(c.check(c.text), c.taken) << c.what;
}

// A value that is not a finite number is refused in either form: the XML field keeps its
// value and a line names the file and the field; the binary read fails.
TEST(StoredForms, NonFiniteValuesAreRefused) {
    struct Case {
        const char* text;
        std::function<float(const std::string&)> read;
        // What the getter must answer after the refusal, which is the value a new object starts
        // with: 1000 for the body mass, 0.5 for the wind.
        float kept;
        const char* line;
    };
    const auto load = [](auto& file, const std::string& text) {
        // The file name must be set before reading, since the expected lines contain it: "sample"
        // stands between the kind and the field. The callers ignore the load's answer and look
        // only at the field and the log.
        file.SetFileName(KQString("sample"));
        std::istringstream in(text);
        return file.LoadFromStream(in);
    };
    const auto projectileWeight = [&](const std::string& text) {
        ProjectileFile file;
        load(file, "<ProjectileFile>" + text + "</ProjectileFile>");
        return file.GetWeight();
    };
    const auto projectileBlast = [&](const std::string& text) {
        ProjectileFile file;
        load(file, "<ProjectileFile>" + text + "</ProjectileFile>");
        // The radius sits in the nested explosion data, yet the expected line names the projectile
        // file.
        return file.GetExplosionData().GetBlastRadius();
    };
    const auto itemWeight = [&](const std::string& text) {
        HandHeldItemFile file;
        load(file, "<HandHeldItemFile>" + text + "</HandHeldItemFile>");
        return file.GetWeight();
    };
    const auto vehicleMass = [&](const std::string& text) {
        VehicleFile file;
        load(file, "<VehicleFile>" + text + "</VehicleFile>");
        return file.GetBodyMass();
    };
    const auto gunRecoil = [&](const std::string& text) {
        GunFile file;
        load(file, "<GunFile><Selective><SelectiveOption/></Selective>" + text + "</GunFile>");
        return file.GetRecoil();
    };
    const auto modelHead = [&](const std::string& text) {
        CombatModelFile file;
        load(file, "<CombatModelFile>" + text + "</CombatModelFile>");
        return file.GetValue(CombatModelFile::kHeadFactor);
    };
    // A mission is read through LoadEngine, with the field inside an Engine section, so it cannot
    // use the shared helper and sets its file name itself.
    const auto missionWind = [](const std::string& text) {
        MissionFile mission;
        mission.SetFileName(KQString("sample"));
        std::istringstream in("<MissionFile><Engine>" + text + "</Engine></MissionFile>");
        mission.LoadEngine(in);
        return mission.GetWind();
    };
    const auto gameTypeVersion = [&](const std::string& text) {
        GameTypeFile file;
        load(file, "<GameTypeFile>" + text + "</GameTypeFile>");
        return file.GetVersion();
    };
    // The words nan, inf and infinity, in any letter case, are spellings the C number conversions
    // accept, so the result has to be checked and not just whether the conversion worked. 1e39 is
    // an ordinary number as text, but it is beyond the largest float, about 3.4e38, and must be
    // refused like an infinity.
    const std::vector<Case> cases = {
        {"<VersionNumber>nan</VersionNumber>", gameTypeVersion, GameTypeFile::kCurrentVersion,
         "GameTypeFile: sample: VersionNumber is not a finite number"},
        {"<Weight>nan</Weight>", projectileWeight, 0.0f, "ProjectileFile: sample: Weight is not a finite number"},
        {"<Weight>inf</Weight>", itemWeight, 0.0f, "HandHeldItemFile: sample: Weight is not a finite number"},
        {"<BlastRadius>-inf</BlastRadius>", projectileBlast, 0.0f,
         "ProjectileFile: sample: BlastRadius is not a finite number"},
        {"<BodyMass>1e39</BodyMass>", vehicleMass, 1000.0f, "VehicleFile: sample: BodyMass is not a finite number"},
        {"<Recoil>NAN</Recoil>", gunRecoil, 1.0f, "GunFile: sample: Recoil is not a finite number"},
        {"<BallisticHeadFactor>infinity</BallisticHeadFactor>", modelHead, 0.0f,
         "CombatModelFile: sample: BallisticHeadFactor is not a finite number"},
        {"<Wind>nan</Wind>", missionWind, 0.5f, "MissionFile: sample: Wind is not a finite number"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps a line from an earlier case from satisfying the
        // search.
        tavrin::test::ChannelCapture log;
        // Exact comparison works because the kept value is an untouched constant. A NaN that got
        // through would fail as well, since it equals nothing.
        EXPECT_EQ(c.read(c.text), c.kept) << c.text;
        EXPECT_NE(log.Text().find(c.line), std::string::npos) << log.Text();
    }

    // The binary form: a NaN weight fails the read.
    ProjectileFile file;
    // The setter and the writer let the NaN pass; the refusal belongs to the reader. The log is
    // captured only after the write, so the line found below comes from reading.
    file.SetWeight(std::numeric_limits<float>::quiet_NaN());
    std::stringstream stream;
    file.Write(stream);
    tavrin::test::ChannelCapture log;
    ProjectileFile back;
    back.Read(stream);
    EXPECT_TRUE(stream.fail());
    EXPECT_NE(log.Text().find("ProjectileFile::Read: not a finite number: Weight"), std::string::npos) << log.Text();
}

// Binary texts the XML form cannot carry are refused by the binary reader.
TEST(StoredForms, BinaryTextsTheXMLFormCannotHoldAreRefused) {
    // The escape in the second name ends at the full stop because that is no hexadecimal digit. A
    // letter from a to f right after it would be taken into the escape.
    for (const std::string& name : {std::string("  lead.mis"), std::string("a\xFF.mis"), std::string("\r\n"),
                                    std::string("/01.mis"), std::string("'q.mis")}) {
        std::ostringstream out;
        // The bytes are put together by hand, without the writer: a four-byte mission count, a
        // four-byte length, then the name with no terminator. For "'q.mis" that is 1, 6 and six
        // characters, 14 bytes in all. Both numbers are in the byte order of the machine running
        // the test.
        const std::uint32_t one = 1;
        const std::uint32_t length = static_cast<std::uint32_t>(name.size());
        out.write(reinterpret_cast<const char*>(&one), 4);
        out.write(reinterpret_cast<const char*>(&length), 4);
        out << name;
        tavrin::test::ChannelCapture log;
        CampaignFile campaign;
        std::istringstream in(out.str());
        campaign.Read(in);
        EXPECT_TRUE(in.fail()) << name;
        // The stream announced one mission, but the refused name must not leave an entry behind.
        EXPECT_EQ(campaign.GetNumMissions(), 0u) << name;
        EXPECT_NE(log.Text().find("CampaignFile::Read: text an XML data file cannot hold"), std::string::npos) << name;
    }
}

}  // namespace
