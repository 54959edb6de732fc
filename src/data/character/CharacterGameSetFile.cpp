/*
 * Holds a character type, a voice and a name, moves them between XML, the binary stream and
 * memory, and stamps them on an actor. Type and voice are kept as indices into two text tables,
 * and the setters and the range handed to NamedEnum keep them inside those tables. ListFields is
 * the shared description of the stored fields, so a field added there has to suit both the XML and
 * the binary form.
 */
#include "data/character/CharacterGameSetFile.h"

#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/character/ActorData.h"

namespace {

constexpr const char* kReader = "CharacterGameSetFile::Read";

// The position of a text is the stored index, so inserting or reordering entries changes what
// existing binary data means, while changing a text affects XML that names it.
constexpr const char* kTypeTexts[CharacterGameSetFile::kNumTypes] = {
    "Rifleman", "Demolitions", "Support", "Sniper", "Specialist", "Allied", "Enemy", "NonCombatant",
};

// Indices 0, 1, 2, 4, 6, 7, 8, 9 and 11 are the squad's own voices.
constexpr const char* kVoiceTexts[CharacterGameSetFile::kNumVoices] = {
    "Tobin Varga",     "Lisette Haro",  "Renata Quill",    "German Specialist", "Oskar Lundt",
    "French Specialist", "Teo Haldane", "Anselm Ruiz",     "Cal Whitby",        "Emory Vance",
    "British Specialist", "Piet Oduya", "Dprk Airborne",   "Dprk Elite",        "Dprk General",
    "Dprk Regular",    "Dprk Sniper",   "Dprk Technician", "German Soldier",    "Rifleman01",
    "SAS Soldier",     "Test Enemy",    "UN Officer",      "US Medic",          "US Pilot",
    "US Soldier",
};

}  // namespace

void CharacterGameSetFile::SetDefaults() {
    ResetVersion();
    mCharacterType = kDefaultType;
    mVoice = kDefaultVoice;
    mName.Clear();
}

bool CharacterGameSetFile::SetType(std::int32_t type) {
    if (type < 0 || type >= kNumTypes) return false;
    mCharacterType = type;
    return true;
}

bool CharacterGameSetFile::SetVoice(std::int32_t voice) {
    if (voice < 0 || voice >= kNumVoices) return false;
    mVoice = voice;
    return true;
}

const char* CharacterGameSetFile::GetTypeText(std::int32_t type) {
    return type >= 0 && type < kNumTypes ? kTypeTexts[type] : "";
}

const char* CharacterGameSetFile::GetVoiceText(std::int32_t voice) {
    return voice >= 0 && voice < kNumVoices ? kVoiceTexts[voice] : "";
}

// The casts to unsigned rely on both indices being inside their tables: a -1 would arrive as
// 4294967295.
void CharacterGameSetFile::FillActorData(ActorData& actor) const {
    actor.SetType(static_cast<std::uint32_t>(mCharacterType));
    actor.SetVoice(static_cast<std::uint32_t>(mVoice));
    actor.SetName(mName);
    actor.SetSecondName(mName);
}

template <typename Self, typename Fields>
void CharacterGameSetFile::ListFields(Self& self, Fields& fields) {
    fields.Version(self.mVersion, "%f");
    // Both index text tables: a value from outside is no type or voice of the game.
    fields.NamedEnum("Type", nullptr, self.mCharacterType, KQEnumRange{kNumTypes, kDefaultType, &GetTypeText});
    fields.NamedEnum("Voice", nullptr, self.mVoice, KQEnumRange{kNumVoices, kDefaultVoice, &GetVoiceText});
    fields.OptionalText("Name", nullptr, self.mName);
}

void CharacterGameSetFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        // The whole field list is tried against each child tag, so the tags may come in any order,
        // and a field without a tag keeps the value it had before.
        KQFieldXMLReader fields(*tag, GetDataClassName(), GetReadName());
        ListFields(*this, fields);
    }
}

void CharacterGameSetFile::WriteTags(KQXMLTag& root) const { KQWriteFields(*this, root); }

void CharacterGameSetFile::Read(std::istream& in) {
    KQDataFile::Read(in);
    KQReadFields(*this, in, kReader);
}

void CharacterGameSetFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    KQWriteFields(*this, out);
}

std::uint32_t CharacterGameSetFile::GetStreamSize() const { return KQDataFile::GetStreamSize() + KQFieldBytes(*this); }
