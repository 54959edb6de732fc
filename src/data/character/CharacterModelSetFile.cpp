/*
 * Keeps a weighted list of body models with their attachment sets and faces, and draws one look
 * from it for an actor. Bodies arrive through the XML reader, the binary reader or AddBodyModel.
 * Generation then picks a body by its chance and one name from each non-empty set of that body,
 * with RollIndex making both kinds of pick. Names and chances sit in parallel arrays, so an index
 * is good for both. Read, Write and GetStreamSize describe the same byte layout and have to be
 * changed together.
 */
#include "data/character/CharacterModelSetFile.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQPath.h"
#include "core/math/KQRandom.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"
#include "data/character/ActorData.h"

namespace {

constexpr const char* kReader = "CharacterModelSetFile::Read";
// The fewest bytes of a set (two 16-bit counts) and of a body (chance, model name
// length, an empty face set, the attachment-set count).
constexpr std::uint32_t kSetMinBytes = 4;
// The terms are the chance byte, the shortest possible string, an empty face set of 4 bytes and
// the 2-byte attachment-set count. It has to follow any change to the body layout in Write,
// because Read uses it to reject impossible counts.
constexpr std::uint32_t kBodyMinBytes = 1 + kStringMinBytes + kSetMinBytes + 2;

void ArtistLine(const char* text, const KQString& more = KQString()) {
    KQChannelLine(2, "ARTIST_OUT: ", text, more.CStr());
}

// A 16-bit count whose items take at least minItemBytes each; false fails the stream.
bool ReadCount16(std::istream& in, std::uint16_t& count, std::uint32_t minItemBytes, const char* who) {
    count = 0;
    if (!KQHasBytes(in, 2, who)) return false;
    KQReadUInt16(in, &count);
    if (!in) return false;
    // Checking the smallest possible total before the caller resizes its array stops a corrupt
    // count from reserving memory for items the stream cannot contain. With chances of one byte
    // each, a count of 500 needs at least 500 more bytes.
    return KQHasBytes(in, static_cast<std::uint64_t>(count) * minItemBytes, who);
}

// The comparison is with lower case because Add lower-cases what it stores, so "NULL" from the XML
// form is matched here too.
bool IsNull(const KQString& name) { return name == "null"; }

}  // namespace

// ------------------------------------------------------------------------- random string set

bool RandomStringSet::Add(const KQString& name, std::uint8_t chance) {
    if (mStrings.Size() >= kMaxNames) return false;
    KQString lower = name;
    lower.ToLower();
    // Name and chance are appended as a pair, which keeps entry i of one array belonging to entry
    // i of the other.
    mStrings.Add(lower);
    mChanceOfUsingString.Add(chance);
    return true;
}

void RandomStringSet::Clear() {
    mStrings.Clear();
    mChanceOfUsingString.Clear();
}

const KQString& RandomStringSet::Roll(KQRandom* random) const {
    // Static, because Roll returns a reference and the empty answer has to outlive the call. Other
    // answers refer into mStrings and hold only while the set is unchanged.
    static const KQString kNone;
    if (mStrings.Size() == 0) return kNone;
    return mStrings[CharacterModelSetFile::RollIndex(mChanceOfUsingString.Ptr(), mStrings.Size(), random)];
}

// Errors are reported through the stream state alone, so callers test the stream after the call.
// When the stream has failed, the set is left empty.
void RandomStringSet::Read(std::istream& in, const char* who) {
    Clear();
    std::uint16_t names = 0;
    if (!ReadCount16(in, names, kStringMinBytes, who)) return;
    if (names != 0 && !mStrings.Resize(names)) return;
    for (KQString& name : mStrings) {
        if (!KQReadString(in, name, who)) {
            Clear();
            return;
        }
    }
    std::uint16_t chances = 0;
    if (!ReadCount16(in, chances, 1, who)) {
        Clear();
        return;
    }
    // Roll walks the chances by the number of names, so unequal lengths would make it read past
    // the chances or ignore some of them.
    if (chances != names) {
        Clear();
        KQFailStream(in, who, "a model set's chances do not match its names");
        return;
    }
    if (chances != 0 && mChanceOfUsingString.Resize(chances)) KQReadData(in, mChanceOfUsingString.Ptr(), chances);
    if (!in) Clear();
}

void RandomStringSet::Write(std::ostream& out) const {
    KQASSERT_TEXT(mStrings.Size() == mChanceOfUsingString.Size(),
                  "cms.mStrings.Size() == cms.mChanceOfUsingString.Size()");
    // The narrowing to 16 bits loses nothing as long as the set was filled through Add, which
    // stops at kMaxNames, or through Read, whose count is 16 bits wide.
    const std::uint16_t names = static_cast<std::uint16_t>(mStrings.Size());
    KQWriteUInt16(out, &names);
    for (const KQString& name : mStrings) KQString::WriteBinary(out, name);
    const std::uint16_t chances = static_cast<std::uint16_t>(mChanceOfUsingString.Size());
    KQWriteUInt16(out, &chances);
    if (chances != 0) KQWriteData(out, mChanceOfUsingString.Ptr(), chances);
}

// Has to agree with Write byte for byte. An empty set gives 2 + 2 = 4 bytes, the figure
// kSetMinBytes relies on, and each name adds its text and one chance byte.
std::uint32_t RandomStringSet::GetStreamSize() const {
    KQFieldSizer size;
    size.U16();  // the names' count
    for (const KQString& name : mStrings) size.Text(name);
    size.U16();  // the chances' count
    for (std::uint32_t i = 0; i < mChanceOfUsingString.Size(); ++i) size.U8();
    return size.Bytes();
}

void BodyModel::Reset() {
    mChanceOfUsing = 0;
    mBodyModelName = kDefaultBodyModelName;
    mAttachmentSets.Clear();
    mFace.Clear();
}

// ------------------------------------------------------------------------- the file

bool CharacterModelSetFile::Load(const KQString& path) {
    const bool loaded = LoadXML(path);
    // Set only after success, so a failed load leaves the earlier file name in place for the
    // warning in GenerateActorData and for Dump.
    if (loaded) SetFileName(path);
    return loaded;
}

void CharacterModelSetFile::SetDefaults() {
    ResetVersion();
    mBodyModels.Clear();
    mIconName.Clear();
}

bool CharacterModelSetFile::AddBodyModel(const BodyModel& body) {
    if (mBodyModels.Size() >= kMaxBodies) return false;
    return mBodyModels.Add(body) != kKQInvalidIndex;
}

// Chances are meant to add up to 100. With 50, 30 and 20, a draw of 1679 gives the roll 80; the
// running sums are 50 and then 80, so entry 1 is taken. Rolls 1 to 50 take entry 0 and 81 to 100
// take entry 2. Entries after the sum has reached 100 cannot be picked.
std::uint32_t CharacterModelSetFile::RollIndex(const std::uint8_t* chances, std::uint32_t count, KQRandom* random) {
    KQRandom& generator = random ? *random : gRandom;
    // The range is 1 to 100, not 0 to 99: a roll of 0 would be met by a leading entry whose chance
    // is 0.
    const std::uint32_t roll = generator.Next() % 100 + 1;
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        sum += chances[i];
        if (sum >= roll) return i;
    }
    ArtistLine("Warning: CMS file wacky. the roll didn't find a model. Check your chances");
    // A shortfall goes to the first entry: with chances 40 and 40, rolls 81 to 100 end here, and
    // entry 0 is taken for 60 rolls of 100. The same 0 comes back for an empty list, so a caller
    // has to rule that out before indexing.
    return 0;
}

// RollIndex wants the chances as one run of bytes, but here they are spread over the bodies, so
// they are gathered first. Up to 64 bodies fit the local buffer, which avoids an allocation for
// each roll.
std::uint32_t CharacterModelSetFile::RollBody(KQRandom* random) const {
    const std::uint32_t count = mBodyModels.Size();
    std::uint8_t chances[64];
    // The sizeof equals the number of elements only because each element is one byte.
    if (count <= sizeof chances) {
        for (std::uint32_t i = 0; i < count; ++i) chances[i] = mBodyModels[i].mChanceOfUsing;
        return RollIndex(chances, count, random);
    }
    KQArray<std::uint8_t> many(count);
    many.Resize(count);
    for (std::uint32_t i = 0; i < count; ++i) many[i] = mBodyModels[i].mChanceOfUsing;
    return RollIndex(many.Ptr(), count, random);
}

// Draws are taken in a fixed order: the body, its non-empty attachment sets in stored order, then
// the face. Changing that order, or adding a draw, changes the look that a given generator
// sequence produces.
void CharacterModelSetFile::GenerateActorData(ActorData& actor, KQRandom* random) const {
    if (mBodyModels.Size() == 0) {
        ArtistLine("Bad CMS file. It has no body models: ", GetFileName());
        return;
    }
    const BodyModel& body = mBodyModels[RollBody(random)];
    actor.SetModelName(body.mBodyModelName);
    for (const RandomStringSet& set : body.mAttachmentSets) {
        // Roll would answer an empty name here, which is not "null" and would therefore be added
        // as an attachment without a model.
        if (set.Size() == 0) continue;
        const KQString& name = set.Roll(random);
        if (!IsNull(name)) actor.AddAttachment(KQGetFileBaseName(name), name);
    }
    // The same guard as for attachments: without it a body that lists no faces would overwrite the
    // actor's face name with an empty one.
    if (body.mFace.Size() != 0) {
        const KQString& face = body.mFace.Roll(random);
        if (!IsNull(face)) actor.SetFaceName(face);
    }
}

void CharacterModelSetFile::GenerateActorData(std::uint32_t bodyIndex, ActorData& actor) const {
    KQASSERT_TEXT(bodyIndex < GetNumOfBodyModels(), "bodyIndex < GetNumOfBodyModels()");
    // Tested again after the assertion, so that a bad index does not reach the array even where
    // the assertion lets the program go on.
    if (bodyIndex >= GetNumOfBodyModels()) {
        KQChannelLine(0, "CharacterModelSetFile::GenerateActorData - Invalid index passed in");
        return;
    }
    actor.SetModelName(mBodyModels[bodyIndex].mBodyModelName);
}

void CharacterModelSetFile::Dump() const {
    KQChannelWrite(0, [&](KQDebugger& out) {
        out << "-------------------------------\n";
        out << "CMS. Body set: " << GetFileName().CStr() << '\n';
        for (const BodyModel& body : mBodyModels) {
            // The cast makes the byte print as a number and not as a character.
            out << "ChanceOfUsing: " << static_cast<int>(body.mChanceOfUsing) << '\n';
            out << "Body file name: " << body.mBodyModelName.CStr() << '\n';
            auto dumpSet = [&](const RandomStringSet& set) {
                for (std::uint32_t i = 0; i < set.Size(); ++i) {
                    out << "CMRMS. Model: " << set.GetString(i).CStr() << ". Chance: " << static_cast<int>(set.GetChance(i))
                        << '\n';
                }
            };
            for (const RandomStringSet& set : body.mAttachmentSets) dumpSet(set);
            dumpSet(body.mFace);
        }
        out << "-------------------------------\n";
    });
}

// ------------------------------------------------------------------------- XML form

void CharacterModelSetFile::ProcessRandomStringSet(const KQXMLTag& tag, RandomStringSet& set) {
    // A chance waits here until the next name takes it. The tags chance 30, name a, name b
    // therefore give a 30 and b 0, with a warning for b, which is still added.
    std::uint8_t chance = 0;
    bool chanceSeen = false;
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        const KQString& name = child->GetName();
        if (name == "PercentageChance") {
            chance = static_cast<std::uint8_t>(KQDataValues::ReadInt(child->GetContent()));
            chanceSeen = true;
        } else if (name == "Name") {
            if (!chanceSeen) ArtistLine("BAD CMS file! Chance of a model must appear before the model name");
            const KQString& model = child->GetContent();
            KQASSERT_TEXT(model.IsLowerCase() || model == "NULL", "name.IsLowerCase()");
            set.Add(model, chance);
            // Cleared after use so that one chance cannot serve two names and a missing one is
            // noticed.
            chance = 0;
            chanceSeen = false;
        } else {
            ArtistLine("Bad CMS file. ProcessRandomStringSet has weird node. ", name);
        }
    }
}

// Tags may come in any order, and those that are absent leave the defaults set by BodyModel's
// constructor. Unknown tags are passed over without a message.
void CharacterModelSetFile::ReadBody(const KQXMLTag& tag, BodyModel& body) const {
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        const KQString& name = child->GetName();
        if (name == "PercentageChance") {
            body.mChanceOfUsing = static_cast<std::uint8_t>(KQDataValues::ReadInt(child->GetContent()));
        } else if (name == "ModelName") {
            body.mBodyModelName = child->GetContent();
            KQASSERT_TEXT(body.mBodyModelName.IsLowerCase() || body.mBodyModelName == "NULL",
                          "mBodyModelName.IsLowerCase()");
        } else if (name == "AttachmentSet") {
            // The AttachmentSet tag is only a wrapper: each Attachment inside it becomes a set of
            // its own and so gets its own roll. A body with three non-empty Attachment tags can
            // receive three attachments.
            for (const KQXMLTag* set = child->GetFirstChild(); set; set = set->GetNext()) {
                if (set->GetName() != "Attachment") {
                    ArtistLine("Bad CMS file. Attachments has weird node. Not 'Attachment'");
                    continue;
                }
                // The number of sets is written in 16 bits, so further ones are dropped here.
                if (body.mAttachmentSets.Size() >= RandomStringSet::kMaxNames) continue;
                // An empty set is added first and filled in place, which saves copying a finished
                // one.
                const std::uint32_t index = body.mAttachmentSets.Add(RandomStringSet());
                if (index != kKQInvalidIndex) ProcessRandomStringSet(*set, body.mAttachmentSets[index]);
            }
        } else if (name == "Face") {
            // Face holds its chance and name tags directly, without a wrapper, and a second Face
            // tag adds to the same set.
            ProcessRandomStringSet(*child, body.mFace);
        }
    }
}

template <typename Self, typename Fields>
void CharacterModelSetFile::ListXMLFields(Self& self, Fields& fields) {
    fields.Version(self.mVersion, "%f");
    fields.OptionalText("IconName", nullptr, self.mIconName);
}

void CharacterModelSetFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        KQFieldXMLReader fields(*tag, GetDataClassName(), GetReadName());
        ListXMLFields(*this, fields);
        // Skips instead of stopping, so an icon name that follows surplus bodies or unknown tags
        // is still read.
        if (fields.Matched() || tag->GetName() != "Body" || mBodyModels.Size() >= kMaxBodies) continue;
        const std::uint32_t index = mBodyModels.Add(BodyModel());
        if (index != kKQInvalidIndex) ReadBody(*tag, mBodyModels[index]);
    }
}

namespace {

void WriteSet(KQXMLTag& parent, const char* name, const RandomStringSet& set) {
    KQXMLTag* tag = KQDataValues::AddElement(parent, name);
    if (!tag) return;
    for (std::uint32_t i = 0; i < set.Size(); ++i) {
        // The chance has to precede its name, because ProcessRandomStringSet gives a chance to the
        // next name it meets.
        KQDataValues::AddInt(*tag, "PercentageChance", set.GetChance(i));
        KQDataValues::AddElement(*tag, "Name", set.GetString(i).CStr());
    }
}

}  // namespace

void CharacterModelSetFile::WriteTags(KQXMLTag& root) const {
    KQFieldXMLWriter fields(root);
    ListXMLFields(*this, fields);
    for (const BodyModel& body : mBodyModels) {
        KQXMLTag* tag = KQDataValues::AddElement(root, "Body");
        if (!tag) continue;
        KQDataValues::AddElement(*tag, "ModelName", body.mBodyModelName.CStr());
        KQDataValues::AddInt(*tag, "PercentageChance", body.mChanceOfUsing);
        if (body.mAttachmentSets.Size() != 0) {
            if (KQXMLTag* sets = KQDataValues::AddElement(*tag, "AttachmentSet")) {
                for (const RandomStringSet& set : body.mAttachmentSets) WriteSet(*sets, "Attachment", set);
            }
        }
        // The faces are written too, so that a saved set keeps them.
        if (body.mFace.Size() != 0) WriteSet(*tag, "Face", body.mFace);
    }
}

// ------------------------------------------------------------------------- binary form

void CharacterModelSetFile::Read(std::istream& in) {
    KQDataFile::Read(in);
    // Dropped before anything is read, so the resized array starts with default bodies and nothing
    // is mixed with an earlier load.
    mBodyModels.Clear();
    std::uint16_t bodies = 0;
    if (!ReadCount16(in, bodies, kBodyMinBytes, kReader)) return;
    if (bodies != 0 && !mBodyModels.Resize(bodies)) return;
    for (BodyModel& body : mBodyModels) {
        if (!KQHasBytes(in, 1, kReader)) break;
        KQReadByte(in, &body.mChanceOfUsing);
        if (!KQReadString(in, body.mBodyModelName, kReader)) break;
        body.mFace.Read(in, kReader);
        std::uint16_t sets = 0;
        // The face read returns nothing, so its failure shows only in the stream and has to be
        // tested before going on to the count.
        if (!in || !ReadCount16(in, sets, kSetMinBytes, kReader)) break;
        if (sets != 0 && !body.mAttachmentSets.Resize(sets)) break;
        for (RandomStringSet& set : body.mAttachmentSets) {
            set.Read(in, kReader);
            if (!in) break;
        }
        if (!in) break;
    }
    if (in) KQReadString(in, mIconName, kReader);
    // A failed stream leaves no bodies at all instead of a partly filled list. If the failure came
    // before the icon name, that name keeps its earlier value.
    if (!in) mBodyModels.Clear();
}

void CharacterModelSetFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    const std::uint16_t bodies = static_cast<std::uint16_t>(mBodyModels.Size());
    KQWriteUInt16(out, &bodies);
    for (const BodyModel& body : mBodyModels) {
        KQWriteByte(out, &body.mChanceOfUsing);
        KQString::WriteBinary(out, body.mBodyModelName);
        // The face precedes the attachment sets in the binary form, the reverse of the XML order,
        // and Read depends on it.
        body.mFace.Write(out);
        const std::uint16_t sets = static_cast<std::uint16_t>(body.mAttachmentSets.Size());
        KQWriteUInt16(out, &sets);
        for (const RandomStringSet& set : body.mAttachmentSets) set.Write(out);
    }
    KQString::WriteBinary(out, mIconName);
}

// Follows Write field by field. A body with an empty face and no attachment sets adds 1 byte, its
// name, 4 bytes and 2 bytes.
std::uint32_t CharacterModelSetFile::GetStreamSize() const {
    KQFieldSizer size;
    size.Add(KQDataFile::GetStreamSize());
    size.U16();  // the bodies' count
    for (const BodyModel& body : mBodyModels) {
        size.U8();  // the chance of using it
        size.Text(body.mBodyModelName);
        size.Add(body.mFace.GetStreamSize());
        size.U16();  // the attachment sets' count
        for (const RandomStringSet& set : body.mAttachmentSets) size.Add(set.GetStreamSize());
    }
    size.Text(mIconName);
    return size.Bytes();
}
