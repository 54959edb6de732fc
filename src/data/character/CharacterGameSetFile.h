// CharacterGameSetFile: a ".cgs" character game set: the game-side identity of a kind of
// soldier (character type, voice and name), copied into an ActorData after the model
// set has chosen the looks. Travels by class id 160. Type and voice are indices of two
// fixed text tables, which the XML form uses by text.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/text/KQString.h"
#include "data/KQDataFile.h"

class ActorData;

inline constexpr std::uint16_t kClassID_CharacterGameSetFile = 160;

class CharacterGameSetFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;
    static constexpr std::int32_t kNumTypes = 8;
    static constexpr std::int32_t kNumVoices = 26;
    static constexpr std::int32_t kDefaultType = 0;    // "Rifleman"
    static constexpr std::int32_t kDefaultVoice = 25;  // "US Soldier"

    CharacterGameSetFile() : KQDataFile(kCurrentVersion) {}
    static CharacterGameSetFile* Create() { return new CharacterGameSetFile; }

    // The common load; the file name is left to the caller, the loaded flag alone.
    bool Load(const KQString& path) override { return LoadXML(path); }
    bool Save(const KQString& path) override { return SaveXML(path); }
    void SetDefaults() override;

    std::uint16_t GetClassID() const override { return kClassID_CharacterGameSetFile; }
    // After the base part: type (32-bit), voice (32-bit), name. A type or voice outside
    // its table is logged and read as the default.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetStreamSize() const override;

    std::int32_t GetType() const { return mCharacterType; }
    // Values outside the tables are refused (false, nothing changed).
    bool SetType(std::int32_t type);
    std::int32_t GetVoice() const { return mVoice; }
    bool SetVoice(std::int32_t voice);
    const KQString& GetName() const { return mName; }
    void SetName(const KQString& name) { mName = name; }

    // The table texts; empty for an index outside the table.
    static const char* GetTypeText(std::int32_t type);
    static const char* GetVoiceText(std::int32_t voice);

    // Sets the actor's type and voice and both its names to this set's.
    void FillActorData(ActorData& actor) const;

    // The stored fields in stored order; the XML form spells the type and voice by name.
    template <typename Self, typename Fields>
    static void ListFields(Self& self, Fields& fields);

protected:
    const char* GetDataClassName() const override { return "CharacterGameSetFile"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    std::int32_t mCharacterType = kDefaultType;
    std::int32_t mVoice = kDefaultVoice;
    KQString mName;
};
