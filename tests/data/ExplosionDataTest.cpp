// Explosion data embedded by projectiles and items: defaults, the XML elements and their
// refusals, the 149-byte binary form and a damaged visual type.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/equipment/ExplosionData.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;

// Offers every child of <Owner> to the record; answers the names it refused.
std::vector<std::string> ReadXML(ExplosionData& data, const std::string& children) {
    KQXMLFile document;
    std::istringstream in("<Owner>" + children + "</Owner>");
    EXPECT_TRUE(document.Parse(in));
    std::vector<std::string> refused;
    const KQXMLTag* root = document.GetRootTag("Owner");
    // A marker that no element name can equal, so a missing root fails the caller's comparison
    // instead of looking like a clean read.
    if (!root) return {"<no root>"};
    for (const KQXMLTag* tag = root->GetFirstChild(); tag; tag = tag->GetNext()) {
        if (!data.ReadElement(tag)) refused.push_back(tag->GetName().CStr());
    }
    return refused;
}

// Uses the same root name that the reading side asks for, so the text can be parsed again and
// walked from "Owner".
std::string WrittenXML(const ExplosionData& data) {
    KQXMLFile document("Owner");
    data.WriteXML(*document.GetRoot());
    std::ostringstream out;
    document.Write(out);
    return out.str();
}

// The shared sample with values that differ from the defaults, so a field lost on the way shows
// up. Each coefficient set gets its own V0, from 100 to 103, which also reveals sets that were
// swapped. The numbers are exact in binary, so they can be compared without a tolerance after a
// trip through text.
ExplosionData Directional() {
    ExplosionData data;
    data.SetDirectional(true);
    data.SetVisualType(3);
    data.SetBlastRadius(4.0f);
    data.SetBackBlastRadius(2.5f);
    data.SetDamageThroughWalls(0.25f);
    data.GetFrontZone().mLength = 12.0f;
    data.GetBackZone().mFarHalfWidth = 3.0f;
    for (std::uint32_t s = 0; s < ExplosionData::kNumberOfCoefficientSets; ++s) {
        data.EditCoefficients(s)->mV0 = 100.0f + static_cast<float>(s);
        data.EditCoefficients(s)->mK2 = 0.5f * static_cast<float>(s);
    }
    return data;
}

// Compares the squared radii as well as the radii, because a reader that restored the radius
// without its square would otherwise go unnoticed. Of the zones it checks the two fields that
// Directional changes.
void ExpectSame(const ExplosionData& a, const ExplosionData& b) {
    EXPECT_EQ(a.GetVersion(), b.GetVersion());
    EXPECT_EQ(a.IsDirectional(), b.IsDirectional());
    EXPECT_EQ(a.GetVisualType(), b.GetVisualType());
    EXPECT_EQ(a.GetBlastRadius(), b.GetBlastRadius());
    EXPECT_EQ(a.GetBlastRadiusSquared(), b.GetBlastRadiusSquared());
    EXPECT_EQ(a.GetBackBlastRadius(), b.GetBackBlastRadius());
    EXPECT_EQ(a.GetBackBlastRadiusSquared(), b.GetBackBlastRadiusSquared());
    EXPECT_EQ(a.GetDamageThroughWalls(), b.GetDamageThroughWalls());
    EXPECT_EQ(a.GetFrontZone().mLength, b.GetFrontZone().mLength);
    EXPECT_EQ(a.GetBackZone().mFarHalfWidth, b.GetBackZone().mFarHalfWidth);
    for (std::uint32_t s = 0; s < ExplosionData::kNumberOfCoefficientSets; ++s) {
        EXPECT_EQ(a.GetCoefficients(s).mV0, b.GetCoefficients(s).mV0) << s;
        EXPECT_EQ(a.GetCoefficients(s).mK2, b.GetCoefficients(s).mK2) << s;
    }
}

// A new record is not all zeros: the zones start with a length of 1 and a near half height of 0.5,
// so code that expects an empty zone must not rely on the defaults.
TEST(ExplosionData, Defaults) {
    const ExplosionData data;
    EXPECT_EQ(data.GetVersion(), 1u);
    EXPECT_FALSE(data.IsDirectional());
    EXPECT_EQ(data.GetVisualType(), 0);
    EXPECT_EQ(data.GetBlastRadius(), 0.0f);
    EXPECT_EQ(data.GetFrontZone().mNearHalfHeight, 0.5f);
    EXPECT_EQ(data.GetBackZone().mLength, 1.0f);
    EXPECT_EQ(data.GetCoefficients(3).mK1, 0.0f);
    EXPECT_EQ(data.GetStreamSize(), 149u);
}

// Separates two kinds of bad input. A known element with an unusable value is still accepted by
// ReadElement and leaves the default in place; an unknown name is refused. The visual type is
// valid from 0 to 13, and the directional flag needs the exact text TRUE, unlike the "1" of the
// data files.
TEST(ExplosionData, ElementsAndRefusals) {
    struct Case {
        const char* xml;
        bool directional;
        std::int32_t visualType;
        float blastSquared;
        float set1V0;
        float set0V0;
    };
    const std::vector<Case> cases = {
        {"<IsDirectional>TRUE</IsDirectional><BlastRadius>4</BlastRadius>", true, 0, 16.0f, 0.0f, 0.0f},
        {"<IsDirectional>true</IsDirectional>", false, 0, 0.0f, 0.0f, 0.0f},
        {"<VisualExplosionType>13</VisualExplosionType>", false, 13, 0.0f, 0.0f, 0.0f},
        {"<VisualExplosionType>14</VisualExplosionType>", false, 0, 0.0f, 0.0f, 0.0f},
        {"<VisualExplosionType>-1</VisualExplosionType>", false, 0, 0.0f, 0.0f, 0.0f},
        {"<CombatCoefficient><CombatCoefficientIndex>1</CombatCoefficientIndex>"
         "<CombatCoefficientV0>7</CombatCoefficientV0></CombatCoefficient>",
         false, 0, 0.0f, 7.0f, 0.0f},
        // No index yet: set 0.
        {"<CombatCoefficient><CombatCoefficientV0>5</CombatCoefficientV0></CombatCoefficient>", false, 0, 0.0f, 0.0f,
         5.0f},
        // An index beyond the four sets drops the values under it.
        {"<CombatCoefficient><CombatCoefficientIndex>4</CombatCoefficientIndex>"
         "<CombatCoefficientV0>9</CombatCoefficientV0></CombatCoefficient>",
         false, 0, 0.0f, 0.0f, 0.0f},
        {"<CombatCoefficient><CombatCoefficientIndex>-2</CombatCoefficientIndex>"
         "<CombatCoefficientV0>9</CombatCoefficientV0></CombatCoefficient>",
         false, 0, 0.0f, 0.0f, 0.0f},
    };
    // The case without an index raises an assert, as the next test shows, so a recorder must be in
    // place before the loop.
    tavrin::test::AssertRecorder asserts;
    for (const Case& c : cases) {
        ExplosionData data;
        EXPECT_TRUE(ReadXML(data, c.xml).empty()) << c.xml;
        EXPECT_EQ(data.IsDirectional(), c.directional) << c.xml;
        EXPECT_EQ(data.GetVisualType(), c.visualType) << c.xml;
        EXPECT_EQ(data.GetBlastRadiusSquared(), c.blastSquared) << c.xml;
        // Looking at both sets shows where a value landed: index 1 puts the 7 in set 1 and leaves
        // set 0 at zero, while the indices 4 and -2 change neither.
        EXPECT_EQ(data.GetCoefficients(1).mV0, c.set1V0) << c.xml;
        EXPECT_EQ(data.GetCoefficients(0).mV0, c.set0V0) << c.xml;
    }
    ExplosionData data;
    // The refused Weight is reported to the caller, and the BlastRadius after it is still taken.
    EXPECT_EQ(ReadXML(data, "<Weight>3</Weight><BlastRadius>1</BlastRadius>"), std::vector<std::string>{"Weight"});
}

// The indexed element comes first, while the recorder has seen nothing. In the other order the
// assert of the unindexed one would already be recorded when the negative check runs.
TEST(ExplosionData, CoefficientWithoutIndexAsserts) {
    tavrin::test::AssertRecorder asserts;
    ExplosionData indexed;
    ReadXML(indexed,
            "<CombatCoefficient><CombatCoefficientIndex>2</CombatCoefficientIndex>"
            "<CombatCoefficientK1>3</CombatCoefficientK1></CombatCoefficient>");
    EXPECT_FALSE(asserts.Fired("indexFound"));
    EXPECT_EQ(indexed.GetCoefficients(2).mK1, 3.0f);

    ExplosionData unindexed;
    ReadXML(unindexed, "<CombatCoefficient><CombatCoefficientK1>4</CombatCoefficientK1></CombatCoefficient>");
    EXPECT_TRUE(asserts.Fired("indexFound"));
    EXPECT_EQ(unindexed.GetCoefficients(0).mK1, 4.0f);  // set 0 is still the one used
}

TEST(ExplosionData, XMLRoundTrip) {
    const ExplosionData directional = Directional();
    const std::string text = WrittenXML(directional);
    EXPECT_NE(text.find("<IsDirectional>TRUE</IsDirectional>"), std::string::npos);
    ExplosionData back;
    KQXMLFile document;
    std::istringstream in(text);
    ASSERT_TRUE(document.Parse(in));
    for (const KQXMLTag* tag = document.GetRootTag("Owner")->GetFirstChild(); tag; tag = tag->GetNext()) {
        EXPECT_TRUE(back.ReadElement(tag)) << tag->GetName().CStr();
    }
    ExpectSame(back, directional);

    // A plain blast writes one coefficient set and no zones; reading it leaves the zones alone.
    ExplosionData plain = Directional();
    // The zone values and all four coefficient sets stay in the object; clearing the flag changes
    // what is written, not what is held.
    plain.SetDirectional(false);
    const std::string plainText = WrittenXML(plain);
    EXPECT_EQ(plainText.find("FrontZone"), std::string::npos);
    EXPECT_EQ(plainText.find("BackBlastRadius"), std::string::npos);
    // Equal first and last positions mean the element does not occur twice. That it occurs at all
    // follows from the V0 of 100 read back below.
    EXPECT_EQ(plainText.find("<CombatCoefficient>"), plainText.rfind("<CombatCoefficient>"));
    ExplosionData plainBack;
    std::istringstream plainIn(plainText);
    KQXMLFile plainDocument;
    ASSERT_TRUE(plainDocument.Parse(plainIn));
    for (const KQXMLTag* tag = plainDocument.GetRootTag("Owner")->GetFirstChild(); tag; tag = tag->GetNext()) {
        plainBack.ReadElement(tag);
    }
    // The default length, not the 12 of the source object, since the zone was not in the text.
    EXPECT_EQ(plainBack.GetFrontZone().mLength, 1.0f);
    EXPECT_EQ(plainBack.GetCoefficients(0).mV0, 100.0f);
    // Set 1 held 101 in the source, so the zero shows that the one set written was set 0.
    EXPECT_EQ(plainBack.GetCoefficients(1).mV0, 0.0f);
}

// The size is fixed: this filled record takes as many bytes as the default one in the Defaults
// test.
TEST(ExplosionData, BinaryFormIs149Bytes) {
    const ExplosionData data = Directional();
    std::stringstream stream;
    data.Write(stream);
    EXPECT_EQ(stream.str().size(), 149u);
    ExplosionData back;
    back.Read(stream);
    EXPECT_TRUE(stream);
    ExpectSame(back, data);
}

// Each case damages a copy of a good record. Reading must leave the stream failed, so the owner
// can tell, and the visual type at 0, so no out-of-range value stays in the record.
TEST(ExplosionData, DamagedBinaryForms) {
    std::ostringstream out;
    Directional().Write(out);
    const std::string good = out.str();
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string badType = good;
    // The visual type takes bytes 5 to 8, low byte first, so this turns the 3 into 14, one past
    // the last valid type.
    badType[5] = 14;
    std::string negativeType = good;
    // The top bit of the highest byte is the sign bit, so the type becomes negative while its low
    // byte still says 3.
    negativeType[8] = static_cast<char>(0x80);
    const std::vector<Case> cases = {
        {"visual type 14", badType},
        {"negative visual type", negativeType},
        {"short", good.substr(0, 148)},
        {"empty", std::string()},
    };
    ChannelCapture log;
    for (const Case& c : cases) {
        ExplosionData data;
        std::istringstream in(c.bytes);
        data.Read(in);
        EXPECT_TRUE(in.fail()) << c.what;
        // The copy cut to 148 bytes still contains a valid type of 3, yet it is not kept: one
        // missing byte at the end spoils the whole record.
        EXPECT_EQ(data.GetVisualType(), 0) << c.what;
    }
}

// Uses the sample's known values: type 3 has the name looked for here, the radius of 4 gives 16,
// and the V0 of the four sets share one row as 100 to 103.
TEST(ExplosionData, PrintNamesTheVisualType) {
    std::ostringstream out;
    Directional().Print(out);
    const std::string text = out.str();
    // The heading rule is 42 dashes plus the line end, hence 43 characters.
    EXPECT_EQ(text.substr(0, 43), std::string(42, '-') + "\n");
    EXPECT_NE(text.find("Visual Explosion Type: Claymore\n"), std::string::npos);
    EXPECT_NE(text.find("Blast Radius sq'd: 16\n"), std::string::npos);
    EXPECT_NE(text.find("Velocity Coefficients - 0: 100; 101; 102; 103; \n"), std::string::npos);
    // A type past the last valid one, 13, gets a fixed name, so it can be asked for without a
    // range check beforehand.
    EXPECT_STREQ(ExplosionData::GetVisualTypeName(14), "Unknown");
}

}  // namespace
