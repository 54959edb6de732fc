// The data-file base: the shared XML load and save steps, the value rules, the messages
// of a failed load or save, and the base's binary form, through a small sample file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "core/debug/KQDebugger.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFile.h"
#include "data/KQDataValues.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::DataDrive;

// A data file with one field of each kind of value and a list.
class SampleFile : public KQDataFile {
public:
    // The numeric, flag and label members have no initializers of their own, so the constructor
    // body gives them their first values. The call is virtual, but inside this constructor it
    // reaches the SetDefaults below.
    SampleFile() : KQDataFile(1.5f) { SetDefaults(); }

    bool Load(const KQString& path) override { return LoadXML(path); }
    bool Save(const KQString& path) override { return SaveXML(path); }
    // Must cover each field that ReadTags can change. Load resets through here before it reads,
    // and an element missing from the XML leaves its field untouched, so a field forgotten here
    // would carry its value over from the previous load.
    void SetDefaults() override {
        ResetVersion();
        mCount = 7;
        mSpeed = 2.5f;
        mArmed = false;
        mOrigin = KQVector3(0, 0, 0);
        mLabel = "none";
        // ReadTags appends items, so without the clear a second load would add to the list of the
        // first.
        mItems.clear();
    }

    std::int32_t mCount;
    float mSpeed;
    bool mArmed;
    KQVector3 mOrigin;
    KQString mLabel;
    std::vector<std::string> mItems;

protected:
    const char* GetDataClassName() const override { return "SampleFile"; }
    // Walks the children in document order. A repeated single-value element overwrites the earlier
    // one, each Item is appended, and a name that matches nothing falls through the chain and is
    // ignored.
    void ReadTags(const KQXMLTag& root) override {
        using namespace KQDataValues;
        for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
            const KQString& name = tag->GetName();
            if (name == "VersionNumber") ReadVersion(*tag);
            else if (name == "Count") mCount = ReadInt(tag->GetContent());
            else if (name == "Speed") mSpeed = ReadFloat(tag->GetContent());
            else if (name == "Armed") mArmed = ReadFlag(tag->GetContent());
            else if (name == "Origin") mOrigin = ReadVector3(tag->GetContent());
            else if (name == "Label") mLabel = tag->GetContent();
            else if (name == "Item") mItems.push_back(tag->GetContent().CStr());
        }
    }
    // The order of these calls is the order of the elements in the saved text, which
    // SavedFormAndRoundTrip compares character by character.
    void WriteTags(KQXMLTag& root) const override {
        using namespace KQDataValues;
        WriteVersion(root);
        AddInt(root, "Count", mCount);
        // With %g the value 0.125 is written as "0.125", with no padding zeros; the version keeps
        // six decimals, as in "1.500000".
        AddFloat(root, "Speed", mSpeed, "%g");
        // Writes nothing for false. Reading still gives false back, because the defaults clear the
        // flag before the tags are read.
        AddFlagIfSet(root, "Armed", mArmed);
        AddVector3(root, "Origin", mOrigin);
        AddElement(root, "Label", mLabel.CStr());
        for (const std::string& item : mItems) AddElement(root, "Item", item.c_str());
    }
};

// One document carries the awkward inputs together: trailing letters, a repeated element, text
// that is no number, an unknown element and a missing Label. None of them makes the load fail.
TEST(DataFile, ElementsReadByTheCommonValueRules) {
    DataDrive drive({{"sample.xml",
                      "<SampleFile>\n"
                      "\t<VersionNumber>2.25abc</VersionNumber>\n"
                      "\t<Count>  -12xyz</Count>\n"
                      "\t<Count>40</Count>\n"
                      "\t<Speed>not a number</Speed>\n"
                      "\t<Armed>1</Armed>\n"
                      "\t<Origin>1.50;-2.00;3.25;</Origin>\n"
                      "\t<Unknown>skipped</Unknown>\n"
                      "\t<Item>a</Item>\n"
                      "\t<Item>b</Item>\n"
                      "</SampleFile>\n"}});
    SampleFile file;
    ASSERT_TRUE(file.Load(KQString("sample.xml")));
    EXPECT_FLOAT_EQ(file.GetVersion(), 2.25f);  // a number followed by letters keeps the number
    EXPECT_EQ(file.mCount, 40);                 // the last of two single-value elements
    // Text without a leading number reads as 0. The element was present, so the default of 2.5 is
    // overwritten and does not survive.
    EXPECT_FLOAT_EQ(file.mSpeed, 0.0f);
    EXPECT_TRUE(file.mArmed);
    EXPECT_FLOAT_EQ(file.mOrigin.x, 1.5f);
    EXPECT_FLOAT_EQ(file.mOrigin.y, -2.0f);
    EXPECT_FLOAT_EQ(file.mOrigin.z, 3.25f);
    // The document has no Label element, so this is the value SetDefaults put there.
    EXPECT_EQ(file.mLabel, "none");
    EXPECT_EQ(file.mItems, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(file.GetFileName().IsEmpty());  // the data manager names a file, not Load
}

// ReadFlag compares the whole text with "1". A leading space or a second digit makes it false, and
// so do the words for true in either case.
TEST(DataFile, OnlyTheTextOneIsTrue) {
    for (const char* text : {"true", "TRUE", "0", "", " 1", "11"}) {
        EXPECT_FALSE(KQDataValues::ReadFlag(KQString(text))) << text;
    }
    EXPECT_TRUE(KQDataValues::ReadFlag(KQString("1")));
}

// The two readers treat large numbers differently. ReadInt stops at the limits of a signed 32-bit
// value, while ReadULong keeps the low 32 bits: 99999999999 - 23 * 4294967296 = 1215752191.
// Negative text wraps the same way, so "-1" becomes 4294967295 and "-99999999999" becomes
// 4294967296 - 1215752191 = 3079215105.
TEST(DataFile, NumbersBeyondThirtyTwoBitsAndUnsignedIdentifiers) {
    struct Case {
        const char* text;
        std::int32_t asInt;
        std::uint32_t asULong;
    };
    // The smallest value is spelled -2147483647 - 1 because 2147483648 does not fit a 32-bit int,
    // and the minus sign is applied after the literal has its type.
    const Case cases[] = {
        {"4294967295", 2147483647, 4294967295u}, {"-1", -1, 4294967295u},     {"99999999999", 2147483647, 1215752191u},
        {"-99999999999", -2147483647 - 1, 3079215105u}, {"", 0, 0u},         {"+17 apples", 17, 17u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KQDataValues::ReadInt(KQString(c.text)), c.asInt) << c.text;
        EXPECT_EQ(KQDataValues::ReadULong(KQString(c.text)), c.asULong) << c.text;
    }
}

// The four cases fail at different stages: opening the file, checking the root name (an exact
// match, so "samplefile" is refused) and parsing. In each of them Load returns false with the
// object back at its defaults.
TEST(DataFile, FailedLoadsLogOneLineAndKeepTheDefaults) {
    struct Case {
        const char* name;
        const char* text;  // null: the file does not exist
        const char* line;
    };
    const Case cases[] = {
        {"missing.xml", nullptr, "SampleFile: Could not open file missing.xml\n"},
        {"wrongcase.xml", "<samplefile><Count>1</Count></samplefile>", "SampleFile: Invalid XML root node\n"},
        {"other.xml", "<Campaign/>", "SampleFile: Invalid XML root node\n"},
        {"broken.xml", "<SampleFile><Count>1</Count>", "SampleFile: XML Parse Error - unexpected end of file in broken.xml\n"},
    };
    // The first case is left out: its file has to be absent, and its text is null, from which no
    // std::string may be built. The indices tie this list to the order of the cases above.
    DataDrive drive({{"wrongcase.xml", cases[1].text}, {"other.xml", cases[2].text}, {"broken.xml", cases[3].text}});
    for (const Case& c : cases) {
        SampleFile file;
        // Differs from the default of 7, so the last check can tell a reset object from one the
        // failed load left alone.
        file.mCount = 99;
        ChannelCapture log;
        EXPECT_FALSE(file.Load(KQString(c.name))) << c.name;
        // Looks for the line anywhere in the captured text, so other output on the channel does
        // not fail the test.
        EXPECT_NE(log.Text().find(c.line), std::string::npos) << log.Text();
        EXPECT_EQ(file.mCount, 7) << c.name;
    }
}

// No ChannelCapture is created here, so the failure message has nowhere to go. The load must still
// answer false and must not use the missing channel.
TEST(DataFile, WithoutTheMainChannelAFailedLoadWritesNothing) {
    DataDrive drive;
    // The precondition of the test: a channel left behind by an earlier test would make the load
    // below prove nothing.
    ASSERT_EQ(KQDebugger::Get(0), nullptr);
    SampleFile file;
    EXPECT_FALSE(file.Load(KQString("missing.xml")));
}

// The same object loads twice. The second document has the right root but no children, which
// counts as a success, so the values seen afterwards can come from nothing but the defaults.
TEST(DataFile, AnEmptyRootLoadsAndASecondLoadStartsFromTheDefaults) {
    DataDrive drive({{"full.xml", "<SampleFile><Count>3</Count><Label>x</Label><Item>i</Item></SampleFile>"},
                     {"empty.xml", "<SampleFile></SampleFile>"}});
    SampleFile file;
    ASSERT_TRUE(file.Load(KQString("full.xml")));
    EXPECT_EQ(file.mCount, 3);
    ASSERT_TRUE(file.Load(KQString("empty.xml")));
    EXPECT_EQ(file.mCount, 7);
    EXPECT_EQ(file.mLabel, "none");
    EXPECT_TRUE(file.mItems.empty());
    EXPECT_FLOAT_EQ(file.GetVersion(), 1.5f);
}

// Compares the exact text first and then reads it back, since a writer and a reader that share a
// mistake would still agree with each other.
TEST(DataFile, SavedFormAndRoundTrip) {
    DataDrive drive;
    SampleFile file;
    file.mCount = -3;
    file.mSpeed = 0.125f;
    file.mArmed = true;
    // The vector is saved with two decimals per part and a semicolon after each, including the
    // last. These values fit two decimals and so survive the trip; 0.125 would not.
    file.mOrigin = KQVector3(1.0f, 2.5f, -3.0f);
    file.mLabel = "Fish & \"Chips\" <hot>";
    // The empty string is saved as a self-closing Item and must come back as an empty entry, not
    // vanish from the list.
    file.mItems = {"one", ""};
    ASSERT_TRUE(file.Save(KQString("z:\\sample.xml")));
    EXPECT_EQ(drive.Read('z', "sample.xml"),
              "<SampleFile>\n"
              "\t<VersionNumber>1.500000</VersionNumber>\n"
              "\t<Count>-3</Count>\n"
              "\t<Speed>0.125</Speed>\n"
              "\t<Armed>1</Armed>\n"
              "\t<Origin>1.00;2.50;-3.00;</Origin>\n"
              "\t<Label>Fish &amp; &quot;Chips&quot; &lt;hot&gt;</Label>\n"
              "\t<Item>one</Item>\n"
              "\t<Item/>\n"
              "</SampleFile>\n");

    SampleFile back;
    ASSERT_TRUE(back.Load(KQString("z:\\sample.xml")));
    EXPECT_EQ(back.mCount, -3);
    EXPECT_FLOAT_EQ(back.mSpeed, 0.125f);
    EXPECT_TRUE(back.mArmed);
    EXPECT_FLOAT_EQ(back.mOrigin.y, 2.5f);
    EXPECT_EQ(back.mLabel, file.mLabel);
    EXPECT_EQ(back.mItems, file.mItems);

    // A false flag of the common style is left out altogether.
    back.mArmed = false;
    ASSERT_TRUE(back.Save(KQString("z:\\sample2.xml")));
    EXPECT_EQ(drive.Read('z', "sample2.xml").find("Armed"), std::string::npos);
}

// Unlike Load, LoadFromStream does not call SetDefaults: the item set beforehand stays and the new
// one is added after it. A caller that wants a fresh object has to reset it first.
TEST(DataFile, LoadFromStreamParsesWithoutResetting) {
    SampleFile file;
    file.mItems = {"kept"};
    ChannelCapture log;
    std::istringstream good("<SampleFile><Item>added</Item></SampleFile>");
    EXPECT_TRUE(file.LoadFromStream(good));
    EXPECT_EQ(file.mItems, (std::vector<std::string>{"kept", "added"}));
    std::istringstream bad("<Other/>");
    EXPECT_FALSE(file.LoadFromStream(bad));
    // An exact comparison, so it also shows that the successful load wrote nothing.
    EXPECT_EQ(log.Text(), "SampleFile: Invalid XML root node\n");
}

// DataDrive creates the roots of the drives and no directories below them, so the path cannot be
// opened. Save has to return false and name the full path in its message.
TEST(DataFile, ASaveThatCannotOpenItsFileReportsIt) {
    DataDrive drive;
    ChannelCapture log;
    SampleFile file;
    EXPECT_FALSE(file.Save(KQString("z:\\no_such_dir\\sample.xml")));
    EXPECT_NE(log.Text().find("SampleFile: Could not open z:\\no_such_dir\\sample.xml for saving\n"), std::string::npos)
        << log.Text();
}

// The 15 bytes are 4 for the version, 4 for the length of the name and 7 for "abc.xml", with no
// terminating zero.
TEST(DataFile, BaseBinaryFormIsVersionThenFileName) {
    SampleFile file;
    file.SetFileName(KQString("abc.xml"));
    std::ostringstream out;
    file.Write(out);
    const std::string bytes = out.str();
    ASSERT_EQ(bytes.size(), file.GetStreamSize());
    EXPECT_EQ(bytes.size(), 15u);
    // The length goes first, low byte first. The count of 11 is needed because the literal
    // contains zero bytes, at which a plain conversion would stop. The literal is split after the
    // last escape because a, b and c are hex digits and would be taken into it.
    EXPECT_EQ(bytes.substr(4), std::string("\x07\x00\x00\x00" "abc.xml", 11));

    SampleFile back;
    std::istringstream in(bytes);
    back.Read(in);
    EXPECT_EQ(back.GetFileName(), "abc.xml");
    EXPECT_FLOAT_EQ(back.GetVersion(), 1.5f);

    // Cut inside the version, the length or the name: refused without a file error.
    for (std::size_t cut : {std::size_t{2}, std::size_t{6}, bytes.size() - 1}) {
        tavrin::test::FatalErrorRecorder fatal;
        ChannelCapture log;
        SampleFile shortened;
        // Cuts of 2, 6 and 14 bytes out of 15 land in the version, the length and the last letter
        // of the name.
        std::istringstream shortIn(bytes.substr(0, cut));
        shortened.Read(shortIn);
        EXPECT_FALSE(shortIn) << cut;
        EXPECT_TRUE(fatal.None()) << cut;
        // Holds for the cut at 14 too, where six of the seven letters arrived: a partial name is
        // not kept.
        EXPECT_TRUE(shortened.GetFileName().IsEmpty()) << cut;
    }
}

// SampleFile does not override GetClassID, so the base answers 0 and raises an assert. The
// recorder has to exist before the call to see it.
TEST(DataFile, TheBaseHasNoClassID) {
    tavrin::test::AssertRecorder asserts;
    SampleFile file;
    EXPECT_EQ(file.GetClassID(), 0);
    EXPECT_TRUE(asserts.Fired("false"));
}

}  // namespace
