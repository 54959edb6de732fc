#include "data/character/CharacterGameSetFile.h"

#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"
#include "data/character/ActorData.h"

namespace {

constexpr const char* kReader = "CharacterGameSetFile::Read";

constexpr const char* kTypeTexts[CharacterGameSetFile::kNumTypes] = {
    "Rifleman", "Demolitions", "Support", "Sniper", "Specialist", "Allied", "Enemy", "NonCombatant",
};

// Indices 0, 1, 2, 4, 6, 7, 8, 9 and 11 are the squad's own voices.
constexpr const char* kVoiceTexts[CharacterGameSetFile::kNumVoices] = {
    "Vane",           "Holt",          "Irre",          "German Specialist", "Ostrander",
    "French Specialist", "Kade",       "Marlow",        "Petrak",            "Sundgren",
    "British Specialist", "Tamsin",    "Dprk Airborne", "Dprk Elite",        "Dprk General",
    "Dprk Regular",   "Dprk Sniper",   "Dprk Technician", "German Soldier",  "Rifleman01",
    "SAS Soldier",    "Test Enemy",    "UN Officer",    "US Medic",          "US Pilot",
    "US Soldier",
};

// The index of the first entry equal to the text (case counts), or -1.
std::int32_t FindText(const char* const* texts, std::int32_t count, const KQString& text) {
    for (std::int32_t i = 0; i < count; ++i) {
        if (text == texts[i]) return i;
    }
    return -1;
}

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

void CharacterGameSetFile::FillActorData(ActorData& actor) const {
    actor.SetType(static_cast<std::uint32_t>(mCharacterType));
    actor.SetVoice(static_cast<std::uint32_t>(mVoice));
    actor.SetName(mName);
    actor.SetSecondName(mName);
}

void CharacterGameSetFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        const KQString& name = tag->GetName();
        if (name == "VersionNumber") {
            ReadVersion(*tag);
        } else if (name == "Type") {
            const std::int32_t type = FindText(kTypeTexts, kNumTypes, tag->GetContent());
            if (type >= 0) mCharacterType = type;
        } else if (name == "Voice") {
            const std::int32_t voice = FindText(kVoiceTexts, kNumVoices, tag->GetContent());
            if (voice >= 0) mVoice = voice;
        } else if (name == "Name") {
            mName = tag->GetContent();
        }
    }
}

void CharacterGameSetFile::WriteTags(KQXMLTag& root) const {
    WriteVersion(root);
    KQDataValues::AddElement(root, "Type", GetTypeText(mCharacterType));
    KQDataValues::AddElement(root, "Voice", GetVoiceText(mVoice));
    if (mName.LengthGreaterThanZero()) KQDataValues::AddElement(root, "Name", mName.CStr());
}

void CharacterGameSetFile::Read(std::istream& in) {
    KQDataFile::Read(in);
    if (!KQHasBytes(in, 8, kReader)) return;
    std::int32_t type = 0;
    std::int32_t voice = 0;
    KQReadInt32(in, &type);
    KQReadInt32(in, &voice);
    // Both index text tables: a value from outside is no type or voice of the game.
    if (!SetType(type)) {
        KQChannelLine(0, kReader, ": character type out of range: ", type);
        mCharacterType = kDefaultType;
    }
    if (!SetVoice(voice)) {
        KQChannelLine(0, kReader, ": voice out of range: ", voice);
        mVoice = kDefaultVoice;
    }
    KQReadString(in, mName, kReader);
}

void CharacterGameSetFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    KQWriteInt32(out, &mCharacterType);
    KQWriteInt32(out, &mVoice);
    KQString::WriteBinary(out, mName);
}

std::uint32_t CharacterGameSetFile::GetStreamSize() const { return KQDataFile::GetStreamSize() + mName.Length() + 12; }
