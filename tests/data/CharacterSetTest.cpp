// Character sets and the actor data they fill: the model set's seeded rolls (bodies,
// attachment sets, faces, "null" entries, chances that miss), its artist warnings, its
// saved and binary forms; the game set's tables and range checks; the actor record's
// own binary form and helpers.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "core/math/KQRandom.h"
#include "data/character/ActorData.h"
#include "data/character/CharacterGameSetFile.h"
#include "data/character/CharacterModelSetFile.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "ui/IKQStringTable.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::DataDrive;

// Wraps the body in the root element the loader expects and resets the set first, so the result
// depends on the given text alone.
bool LoadCms(CharacterModelSetFile& set, const std::string& body) {
    std::istringstream in("<CharacterModelSetFile>" + body + "</CharacterModelSetFile>");
    set.SetDefaults();
    return set.LoadFromStream(in);
}

// Builds one body element. The text in more goes inside the element after the model name, which is
// where attachment sets and a face belong.
std::string Body(int chance, const char* model, const std::string& more = "") {
    return "<Body><PercentageChance>" + std::to_string(chance) + "</PercentageChance><ModelName>" + model +
           "</ModelName>" + more + "</Body>";
}

// Writes each chance ahead of its name, because the reader gives a name the chance that came
// before it. An empty list produces an element with no children, which the tests use for a set
// that has nothing to roll.
std::string Set(const char* element, const std::vector<std::pair<int, const char*>>& names) {
    std::string text = std::string("<") + element + ">";
    for (const auto& [chance, name] : names) {
        text += "<PercentageChance>" + std::to_string(chance) + "</PercentageChance><Name>" + name + "</Name>";
    }
    return text + "</" + element + ">";
}

// Joins finished Attachment elements under one parent. Their order is kept, and it matters,
// because the rolls are made in that order.
std::string Attachments(const std::vector<std::string>& sets) {
    std::string text = "<AttachmentSet>";
    for (const std::string& set : sets) text += set;
    return text + "</AttachmentSet>";
}

// Lists the attachments in stored order as key=value, with a space after each one. Expected
// strings therefore end in a space, and an actor without attachments gives an empty text.
std::string AttachmentText(const ActorData& actor) {
    std::string text;
    for (std::uint32_t i = 0; i < actor.GetNumAttachments(); ++i) {
        text += std::string(actor.GetAttachment(i).mKey.CStr()) + "=" + actor.GetAttachment(i).mValue.CStr() + " ";
    }
    return text;
}

// The roll the model set makes next on a generator in this state.
std::uint32_t NextRoll(KQRandom& twin) { return twin.Next() % 100 + 1; }

TEST(CharacterModelSet, BodyRollFollowsTheRunningSumOfChances) {
    struct Case {
        std::vector<int> chances;
        // The body each roll value from 1 to 100 takes; -1 marks a miss (warning, body 0).
        std::vector<int> firstRollOf;
    };
    // With chances 30 and 70, rolls 1 to 30 take body 0 and 31 to 100 take body 1. With 20 and 20,
    // rolls from 41 up miss. With 100 and 50 the sum covers all rolls at body 0, so body 1 is out
    // of reach. With 0 and 100 the first sum is 0, below the lowest roll of 1, so body 1 takes
    // them all.
    const std::vector<Case> cases = {
        {{30, 70}, {1, 31}},
        {{20, 20}, {1, 21, 41}},
        {{100, 50}, {1}},
        {{0, 100}, {1}},
    };
    for (const Case& c : cases) {
        std::string bodies;
        for (int chance : c.chances) bodies += Body(chance, "body_a.mdl");
        CharacterModelSetFile set;
        ASSERT_TRUE(LoadCms(set, bodies));
        ASSERT_EQ(set.GetNumOfBodyModels(), c.chances.size());
        // Two generators with the same seed produce the same numbers. The set consumes one while
        // the test reads the other, so the test knows each roll without looking inside the set.
        KQRandom random, twin;
        random.Seed(1234);
        twin.Seed(1234);
        std::set<std::uint32_t> seen;
        ChannelCapture artists(2);
        int misses = 0;
        // 3000 draws give about 30 for each of the 100 roll values, enough for the check below
        // that all of them came up. The seed is fixed, so that check cannot pass on one run and
        // fail on the next.
        for (int draw = 0; draw < 3000; ++draw) {
            // The twin must advance exactly once for each RollBody call. One roll more or less
            // would shift the two sequences against each other and make the later expectations
            // meaningless.
            const std::uint32_t roll = NextRoll(twin);
            seen.insert(roll);
            // Starts at 0 because a roll that no body covers still returns body 0, together with a
            // warning.
            std::uint32_t expected = 0;
            int sum = 0;
            bool found = false;
            for (std::size_t i = 0; i < c.chances.size() && !found; ++i) {
                sum += c.chances[i];
                // The bound is inclusive: with chances 30 and 70, a roll of 30 meets the first sum
                // of 30 and takes body 0, while 31 needs the second sum of 100.
                if (sum >= static_cast<int>(roll)) {
                    expected = static_cast<std::uint32_t>(i);
                    found = true;
                }
            }
            misses += found ? 0 : 1;
            ASSERT_EQ(set.RollBody(&random), expected) << "roll " << roll;
        }
        EXPECT_EQ(seen.size(), 100u);  // every roll value was tried
        const std::string warning =
            "ARTIST_OUT: Warning: CMS file wacky. the roll didn't find a model. Check your chances\n";
        std::size_t warnings = 0;
        // Counts the warnings by searching on from one character past the last hit. The total must
        // equal the misses, so each miss warns once and a hit stays silent.
        for (std::size_t at = artists.Text().find(warning); at != std::string::npos;
             at = artists.Text().find(warning, at + 1)) {
            ++warnings;
        }
        EXPECT_EQ(warnings, static_cast<std::size_t>(misses));
        // Of the four cases just 20 and 20 add up to less than 100, so that is the one where
        // misses must occur. This keeps the warning check from passing with nothing to count.
        EXPECT_EQ(misses != 0, c.chances == std::vector<int>({20, 20}));
    }
}

TEST(CharacterModelSet, GenerateFillsBodyAttachmentsAndFace) {
    CharacterModelSetFile set;
    // The five sets each test one rule: a real choice, an entry that stands for nothing, a set
    // without entries, a model that can collide with the first choice, and a name in mixed case.
    ASSERT_TRUE(LoadCms(
        set, Body(100, "body_woods.mdl",
                  Attachments({Set("Attachment", {{60, "gear\\pack_large.mdl"}, {40, "gear\\pack_small.mdl"}}),
                               Set("Attachment", {{100, "NULL"}}),
                               Set("Attachment", {}),
                               Set("Attachment", {{100, "gear\\pack_small.mdl"}}),
                               Set("Attachment", {{100, "Helmet_Mesh.mdl"}})}) +
                      Set("Face", {{50, "face_a.mdl"}, {50, "NULL"}}))));
    KQRandom random, twin;
    random.Seed(99);
    twin.Seed(99);
    bool sawFace = false, sawNoFace = false;
    for (int draw = 0; draw < 200; ++draw) {
        ActorData actor;
        set.GenerateActorData(actor, &random);
        // One actor takes six rolls in a fixed order: the body, four for the attachment sets that
        // have entries, and the face. A body or entry with a chance of 100 still uses up a roll,
        // so the twin has to skip those as well.
        NextRoll(twin);  // the body
        const std::uint32_t pack = NextRoll(twin);
        NextRoll(twin);  // the "NULL" set rolls but adds nothing
        NextRoll(twin);  // the second pack set; the empty set takes no roll
        NextRoll(twin);  // the helmet
        const std::uint32_t face = NextRoll(twin);
        EXPECT_EQ(actor.GetModelName(), "body_woods.mdl");
        // A second model on the pack helper point is kept out when the first was the small pack.
        const std::string packs = pack <= 60 ? "pack_large=gear\\pack_large.mdl pack_small=gear\\pack_small.mdl "
                                             : "pack_small=gear\\pack_small.mdl ";
        ASSERT_EQ(AttachmentText(actor), packs + "helmet_mesh=helmet_mesh.mdl ") << pack;
        // Rolls 51 to 100 land on the "NULL" entry, which leaves the face name empty instead of
        // storing the word.
        EXPECT_EQ(actor.GetFaceName(), face <= 50 ? "face_a.mdl" : "") << face;
        (face <= 50 ? sawFace : sawNoFace) = true;
    }
    // Both outcomes must have turned up in the 200 draws, or the face check would have tested just
    // one side.
    EXPECT_TRUE(sawFace && sawNoFace);
}

TEST(CharacterModelSet, BodiesByIndexAndSetsWithoutBodies) {
    CharacterModelSetFile set;
    // The third body is an empty element. It still counts as a body and gets the default model
    // name.
    ASSERT_TRUE(LoadCms(set, Body(10, "one.mdl") + Body(20, "two.mdl") + "<Body/>"));
    ASSERT_EQ(set.GetNumOfBodyModels(), 3u);
    EXPECT_EQ(set.GetBodyModel(1).mBodyModelName, "two.mdl");
    EXPECT_EQ(set.GetBodyModel(2).mBodyModelName, BodyModel::kDefaultBodyModelName);
    ActorData actor;
    // This overload takes the body by index instead of rolling for it, so the chance of 20 plays
    // no part.
    set.GenerateActorData(1, actor);
    EXPECT_EQ(actor.GetModelName(), "two.mdl");
    {
        tavrin::test::AssertRecorder asserts;
        ChannelCapture log;
        // Index 3 is one past the last body. The call asserts, logs and returns with the actor as
        // it was, which is why the model name from the previous call is still expected.
        set.GenerateActorData(3, actor);
        EXPECT_TRUE(asserts.Fired("bodyIndex < GetNumOfBodyModels()"));
        EXPECT_EQ(log.Text(), "CharacterModelSetFile::GenerateActorData - Invalid index passed in\n");
        EXPECT_EQ(actor.GetModelName(), "two.mdl");
    }

    CharacterModelSetFile empty;
    // A set without bodies loads successfully; the lack of bodies is reported when an actor is
    // generated.
    ASSERT_TRUE(LoadCms(empty, "<IconName>woods</IconName>"));
    KQRandom random;
    random.Seed(5);
    ActorData untouched;
    // A name is put in beforehand so that a record left alone can be told apart from one
    // overwritten with an empty name.
    untouched.SetModelName(KQString("kept.mdl"));
    ChannelCapture artists(2);
    empty.GenerateActorData(untouched, &random);
    EXPECT_EQ(untouched.GetModelName(), "kept.mdl");
    EXPECT_EQ(untouched.GetNumAttachments(), 0u);
    EXPECT_NE(artists.Text().find("no body models"), std::string::npos);
}

TEST(CharacterModelSet, ArtistMistakesAreReportedAndReadingGoesOn) {
    ChannelCapture artists(2);
    CharacterModelSetFile set;
    // The name early.mdl comes before any chance and is stored with 0. The 70 that follows then
    // belongs to late.mdl. The two unknown elements are reported and passed over, so the set keeps
    // two entries and the body keeps one attachment set.
    ASSERT_TRUE(LoadCms(set, Body(100, "b.mdl",
                                  "<AttachmentSet><Attachment><Name>early.mdl</Name><PercentageChance>70</PercentageChance>"
                                  "<Name>late.mdl</Name><Colour>red</Colour></Attachment><Extra/></AttachmentSet>")));
    const RandomStringSet& attachment = set.GetBodyModel(0).mAttachmentSets[0];
    ASSERT_EQ(attachment.Size(), 2u);
    EXPECT_EQ(attachment.GetString(0), "early.mdl");
    EXPECT_EQ(attachment.GetChance(0), 0);
    EXPECT_EQ(attachment.GetChance(1), 70);
    EXPECT_EQ(set.GetBodyModel(0).mAttachmentSets.Size(), 1u);
    // Compares the whole text, so the messages must come in document order and nothing else may be
    // reported.
    EXPECT_EQ(artists.Text(),
              "ARTIST_OUT: BAD CMS file! Chance of a model must appear before the model name\n"
              "ARTIST_OUT: Bad CMS file. ProcessRandomStringSet has weird node. Colour\n"
              "ARTIST_OUT: Bad CMS file. Attachments has weird node. Not 'Attachment'\n");
}

TEST(CharacterModelSet, SavedAndBinaryFormsKeepEverySet) {
    // The drive holds the file with the wrong root from the start; the saved set is written to z:
    // and read back from there.
    DataDrive drive({{"wrong.cms", "<CharacterModelSet/>"}});
    CharacterModelSetFile set;
    ASSERT_TRUE(LoadCms(set, "<IconName>icon_woods</IconName>" +
                                 Body(70, "body_a.mdl",
                                      Attachments({Set("Attachment", {{50, "Pack.mdl"}, {50, "NULL"}})}) +
                                          Set("Face", {{100, "face_b.mdl"}})) +
                                 Body(30, "body_b.mdl")));
    ASSERT_TRUE(set.Save(KQString("z:\\woods.cms")));
    const std::string text = drive.Read('z', "woods.cms");
    // Searching backwards from position 0 can match at the very start alone, so this tests how the
    // file begins. The saver puts the model name before the chance, the reverse of the Body
    // helper, and the reload below still finds the chance of 70.
    EXPECT_EQ(text.rfind("<CharacterModelSetFile>\n\t<VersionNumber>2.000000</VersionNumber>\n"
                         "\t<IconName>icon_woods</IconName>\n\t<Body>\n\t\t<ModelName>body_a.mdl</ModelName>\n"
                         "\t\t<PercentageChance>70</PercentageChance>\n",
                         0),
              0u)
        << text;
    CharacterModelSetFile back;
    ASSERT_TRUE(back.Load(KQString("z:\\woods.cms")));
    EXPECT_EQ(back.GetFileName(), "z:\\woods.cms");
    ASSERT_EQ(back.GetNumOfBodyModels(), 2u);
    const BodyModel& body = back.GetBodyModel(0);
    EXPECT_EQ(body.mChanceOfUsing, 70);
    ASSERT_EQ(body.mAttachmentSets.Size(), 1u);
    // Names come back in lower case, including the "NULL" entry, so code that looks for that entry
    // in a loaded set has to expect "null".
    EXPECT_EQ(body.mAttachmentSets[0].GetString(0), "pack.mdl");
    EXPECT_EQ(body.mAttachmentSets[0].GetString(1), "null");
    ASSERT_EQ(body.mFace.Size(), 1u);
    EXPECT_EQ(body.mFace.GetString(0), "face_b.mdl");
    EXPECT_EQ(back.GetBodyModel(1).mAttachmentSets.Size(), 0u);

    std::stringstream stream;
    set.Write(stream);
    // GetStreamSize must match the bytes Write produces, with the texts of all nested sets counted
    // in.
    ASSERT_EQ(stream.str().size(), set.GetStreamSize());
    CharacterModelSetFile streamed;
    streamed.Read(stream);
    ASSERT_TRUE(stream);
    EXPECT_EQ(streamed.GetIconName(), "icon_woods");
    ASSERT_EQ(streamed.GetNumOfBodyModels(), 2u);
    EXPECT_EQ(streamed.GetBodyModel(0).mFace.GetString(0), "face_b.mdl");
    EXPECT_EQ(streamed.GetBodyModel(0).mAttachmentSets[0].GetChance(1), 50);
    EXPECT_EQ(streamed.GetStreamSize(), set.GetStreamSize());

    // Chances that do not match the names, and streams cut short, fail without the file error.
    tavrin::test::FatalErrorRecorder fatal;
    ChannelCapture log;
    // The buffer still holds the full form after the read above, because reading moves the
    // position and removes nothing.
    std::string bytes = stream.str();
    const std::size_t faceCounts = 4 + 4 + 2 + 1 + 4 + 10;  // base part, body count, chance, model name
    // The offset comes to 25 + 2 + 4 + 10 = 41, where the last 10 is the length of face_b.mdl. The
    // face then claims two chances for its single name, and the read must fail the stream and
    // leave no bodies behind.
    bytes[faceCounts + 2 + 4 + 10] = 2;                        // the face's chance count
    std::istringstream mismatched(bytes);
    streamed.Read(mismatched);
    EXPECT_FALSE(mismatched);
    EXPECT_EQ(streamed.GetNumOfBodyModels(), 0u);
    // Tries each shorter length, from an empty stream to one byte short of the full form, so a cut
    // inside any field has to fail the stream.
    for (std::size_t cut = 0; cut < stream.str().size(); ++cut) {
        std::istringstream in(stream.str().substr(0, cut));
        CharacterModelSetFile cutShort;
        cutShort.Read(in);
        EXPECT_FALSE(in) << cut;
    }
    EXPECT_TRUE(fatal.None());
    EXPECT_FALSE(back.Load(KQString("wrong.cms")));
    EXPECT_NE(log.Text().find("CharacterModelSetFile: Invalid XML root node\n"), std::string::npos);
}

TEST(CharacterGameSet, TablesDefaultsAndTheActorRecord) {
    DataDrive drive;
    CharacterGameSetFile set;
    EXPECT_EQ(set.GetClassID(), 160);
    // A root without children leaves type and voice at their defaults, index 0 and index 25, whose
    // texts are checked next.
    std::istringstream empty("<CharacterGameSetFile/>");
    ASSERT_TRUE(set.LoadFromStream(empty));
    EXPECT_STREQ(CharacterGameSetFile::GetTypeText(set.GetType()), "Rifleman");
    EXPECT_STREQ(CharacterGameSetFile::GetVoiceText(set.GetVoice()), "US Soldier");
    ASSERT_TRUE(set.Save(KQString("z:\\plain.cgs")));
    // Type and voice are saved as their texts, not as numbers, so the texts in the tables are part
    // of the file format.
    EXPECT_EQ(drive.Read('z', "plain.cgs"),
              "<CharacterGameSetFile>\n\t<VersionNumber>1.000000</VersionNumber>\n\t<Type>Rifleman</Type>\n"
              "\t<Voice>US Soldier</Voice>\n</CharacterGameSetFile>\n");

    struct Case {
        const char* body;
        std::int32_t type;
        std::int32_t voice;
    };
    // Type texts must match in case: "sniper" is not recognised and leaves 0, while "Sniper" gives
    // 3. The elements may come in either order, and in the last case the unknown "Nobody" leaves
    // the 6 that "Enemy" set just before.
    const std::vector<Case> cases = {
        {"<Type>sniper</Type>", 0, 25},
        {"<Type>Sniper</Type><Voice>Dprk Elite</Voice>", 3, 13},
        {"<Type>NonCombatant</Type><Voice>us soldier</Voice>", 7, 25},
        {"<Voice>Piet Oduya</Voice>", 0, 11},
        // A text that is no voice keeps the index the set had.
        {"<Voice>Vane</Voice>", 0, 25},
        {"<Voice>Tobin Varga</Voice><Type>Enemy</Type><Type>Nobody</Type>", 6, 0},
    };
    for (const Case& c : cases) {
        std::istringstream in(std::string("<CharacterGameSetFile>") + c.body + "</CharacterGameSetFile>");
        // The same set serves all the cases, so it has to be reset each time. Without this the
        // fourth case, which names no type, would still show the 7 of the third.
        set.SetDefaults();
        ASSERT_TRUE(set.LoadFromStream(in)) << c.body;
        EXPECT_EQ(set.GetType(), c.type) << c.body;
        EXPECT_EQ(set.GetVoice(), c.voice) << c.body;
    }

    // The set still holds the last case, type 6 and voice 0, and these are the values expected in
    // the actor below. The one name fills both the actor's name and its second name.
    set.SetName(KQString("Sgt. Ora Vane"));
    ActorData actor;
    set.FillActorData(actor);
    EXPECT_EQ(actor.GetName(), "Sgt. Ora Vane");
    EXPECT_EQ(actor.GetSecondName(), "Sgt. Ora Vane");
    EXPECT_EQ(actor.GetType(), 6u);
    EXPECT_EQ(actor.GetVoice(), 0u);
}

TEST(CharacterGameSet, BinaryFormChecksTypeAndVoice) {
    CharacterGameSetFile set;
    set.SetType(3);
    set.SetVoice(12);
    set.SetName(KQString("Irre"));
    // Types run from 0 to 7 and voices from 0 to 25, so 8 and -1 are just outside and the setters
    // refuse them.
    EXPECT_FALSE(set.SetType(8));
    EXPECT_FALSE(set.SetVoice(-1));
    std::stringstream stream;
    set.Write(stream);
    ASSERT_EQ(stream.str().size(), set.GetStreamSize());
    const std::size_t typeAt = 8;
    struct Case {
        std::int32_t type, voice, readType, readVoice;
    };
    // The limits 7 and 25 are read as they are. One step outside, a type of 8 or -1 falls back to
    // 0, and a voice of 26 or 1000 falls back to 25. Each field is corrected by itself, so a bad
    // type leaves a good voice of 12 alone.
    const std::vector<Case> cases = {
        {3, 12, 3, 12}, {7, 25, 7, 25}, {8, 12, 0, 12}, {-1, 26, 0, 25}, {2, 1000, 2, 25},
    };
    ChannelCapture log;
    for (const Case& c : cases) {
        std::string bytes = stream.str();
        // Overwrites the two numbers byte by byte, lowest byte first. A voice of 1000 is 0x3E8 and
        // becomes E8 03 00 00; a type of -1 becomes four FF bytes.
        for (int i = 0; i < 4; ++i) {
            bytes[typeAt + i] = static_cast<char>((c.type >> (8 * i)) & 0xFF);
            bytes[typeAt + 4 + i] = static_cast<char>((c.voice >> (8 * i)) & 0xFF);
        }
        std::istringstream in(bytes);
        CharacterGameSetFile back;
        back.Read(in);
        // A value out of range is replaced and does not fail the stream, unlike a form that is cut
        // short. The name must still come back intact.
        EXPECT_TRUE(in);
        EXPECT_EQ(back.GetType(), c.readType) << c.type;
        EXPECT_EQ(back.GetVoice(), c.readVoice) << c.voice;
        EXPECT_EQ(back.GetName(), "Irre");
    }
    EXPECT_NE(log.Text().find("CharacterGameSetFile::Read: Voice out of range: 1000\n"), std::string::npos);
}

TEST(ActorData, BinaryFormAndHelpers) {
    ActorData actor;
    EXPECT_EQ(actor.GetClassID(), 112);
    EXPECT_EQ(actor.GetType(), 0u);
    EXPECT_EQ(actor.GetVoice(), 25u);
    actor.SetName(KQString("Ora Vane II"));
    actor.SetSecondName(KQString("Ora Vane II"));
    std::stringstream stream;
    actor.Write(stream);
    // The two names have 11 characters each, 22 together, which leaves 37 bytes for the rest of a
    // record without models or attachments.
    EXPECT_EQ(stream.str().size(), 59u);
    EXPECT_EQ(actor.GetStreamSize(), 59u);

    actor.SetModelName(KQString("body.mdl"));
    actor.SetFaceName(KQString("face.mdl"));
    actor.AddAttachment(KQString("pack"), KQString("gear\\pack.mdl"));
    // A key that is already present keeps its first value, so this call changes nothing. Keys are
    // compared with case, which is why "Pack" below counts as a new one.
    actor.AddAttachment(KQString("pack"), KQString("gear\\other.mdl"));
    actor.AddAttachment(KQString("Pack"), KQString("gear\\upper.mdl"));
    EXPECT_EQ(AttachmentText(actor), "pack=gear\\pack.mdl Pack=gear\\upper.mdl ");
    actor.SetActorFlag(3);
    // Empties the buffer, so that the size compared below covers the second write alone.
    stream.str("");
    actor.Write(stream);
    ASSERT_EQ(stream.str().size(), actor.GetStreamSize());
    ActorData back;
    // Reading must replace the attachment list, not add to it; an entry left over from before
    // would show up in the comparison below.
    back.AddAttachment(KQString("stale"), KQString("stale.mdl"));
    back.Read(stream);
    ASSERT_TRUE(stream);
    EXPECT_EQ(back.GetModelName(), "body.mdl");
    EXPECT_EQ(back.GetFaceName(), "face.mdl");
    EXPECT_EQ(back.GetActorFlag(), 3);
    EXPECT_EQ(AttachmentText(back), AttachmentText(actor));

    // A count beyond the bytes left fails without the file error.
    std::string bytes = stream.str();
    const std::size_t countAt = bytes.size() - (2 * 8 + 4 + 13 + 4 + 15) - 4;
    bytes[countAt + 3] = 0x40;
    tavrin::test::FatalErrorRecorder fatal;
    ChannelCapture log;
    std::istringstream damaged(bytes);
    // The record still holds two attachments from the good read above, so the count of 0 expected
    // below shows that a failed read also clears the old list.
    back.Read(damaged);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(back.GetNumAttachments(), 0u);
    EXPECT_TRUE(fatal.None());

    // The short name is the first letter, a dot, a space and whatever follows the first space. "A
    // B C" therefore gives "A. B C", a single word such as "Holt" leaves nothing after "H. ", and
    // an empty name stays empty.
    for (const auto& [name, shortName] : std::vector<std::pair<const char*, const char*>>{
             {"Ora Vane", "O. Vane"}, {"Holt", "H. "}, {"", ""}, {"A B C", "A. B C"}}) {
        actor.SetName(KQString(name));
        EXPECT_EQ(actor.GetShortName(), shortName) << name;
    }
    // The body model's character file: directory and extension dropped, lower case.
    EXPECT_EQ(ActorData().GetCharacterFileName(), "");
    // Both kinds of slash end the directory, and just the last dot starts the extension, so
    // models/x.y.mdl keeps x.y. A name without an extension is taken whole.
    for (const auto& [model, file] : std::vector<std::pair<const char*, const char*>>{
             {"body_woods_a.mdl", "character\\body_woods_a.chr"},
             {"gear\\Pack.MDL", "character\\pack.chr"},
             {"models/x.y.mdl", "character\\x.y.chr"},
             {"plain", "character\\plain.chr"}}) {
        actor.SetModelName(KQString(model));
        EXPECT_EQ(actor.GetCharacterFileName(), file) << model;
    }
    tavrin::test::AssertRecorder asserts;
    // Loading and saving by file name are both refused for an actor record; it is stored through
    // its binary form.
    EXPECT_FALSE(actor.Load(KQString("x")));
    EXPECT_FALSE(actor.Save(KQString("x")));
    // The actor still carries attachments from earlier, so this also shows that the defaults empty
    // the list.
    actor.SetDefaults();
    EXPECT_EQ(actor.GetType(), ActorData::kDefaultType);
    EXPECT_EQ(actor.GetNumAttachments(), 0u);
}

// Answers "<table>.<entry>" for any id of table 14.
class EntryNamingTable : public IKQStringTable {
public:
    // Installs itself as the global string table and remembers the one it replaced. The destructor
    // puts that one back, so a test that returns early does not leave a dangling table behind for
    // the next test.
    EntryNamingTable() : mPrevious(IKQStringTable::Set(this)) {}
    ~EntryNamingTable() override { IKQStringTable::Set(mPrevious); }
    // The bits above the lowest 20 hold the table and the lowest 20 the entry. Entry 522 of table
    // 14 has the id 14 * 1048576 + 522 = 14680586 and gives "14.522". Other tables return false
    // and leave the text alone.
    bool GetText(std::int32_t id, KQUnicodeString& text) const override {
        if ((id >> 20) != 14) return false;
        const std::string name = "14." + std::to_string(id & 0xFFFFF);
        text = std::u16string(name.begin(), name.end()).c_str();
        return true;
    }

private:
    // The table to restore, or null if none was installed before.
    IKQStringTable* mPrevious;
};

TEST(ActorData, TypeTextComesFromTableFourteen) {
    ActorData actor;
    // Has to run before the naming table below is constructed, since it checks the answer when no
    // table is installed.
    EXPECT_EQ(actor.GetTypeText(), u"") << "no string table yet";
    EntryNamingTable table;
    // Types 0, 1 and 3 have entries of their own, and the entry numbers do not follow the type
    // order. The other types tried, including 1000, which is no valid type, share entry 524.
    for (const auto& [type, text] : std::vector<std::pair<std::uint32_t, const char16_t*>>{
             {0, u"14.522"}, {1, u"14.521"}, {2, u"14.524"}, {3, u"14.523"}, {7, u"14.524"}, {1000, u"14.524"}}) {
        actor.SetType(type);
        EXPECT_EQ(actor.GetTypeText(), text) << type;
    }
}

}  // namespace
