// ActorData: how one character looks and sounds: its names, body model, face, attached
// models, character type and voice. A data-file record without a file of its own (Load
// and Save always fail): the character sets fill it, setup actor entries embed it, and
// it travels by class id 112 inside object streams.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "data/KQDataFile.h"

inline constexpr std::uint16_t kClassID_ActorData = 112;

// A model attached to the body: the helper point it hangs on (the model file's base
// name) and the model's path as the character model set gives it.
struct ActorAttachment {
    KQString mKey;
    KQString mValue;
};

class ActorData : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;
    // The character type that SetDefaults gives ("NonCombatant"); a new record has 0.
    static constexpr std::uint32_t kDefaultType = 7;
    static constexpr std::uint32_t kDefaultVoice = 25;

    ActorData() : KQDataFile(kCurrentVersion) {}
    ActorData(const ActorData& other) = default;
    ActorData& operator=(const ActorData& other) = default;
    static ActorData* Create() { return new ActorData; }

    // The record has no XML form: both assert and answer false.
    bool Load(const KQString& path) override;
    bool Save(const KQString& path) override;
    void SetDefaults() override;

    std::uint16_t GetClassID() const override { return kClassID_ActorData; }
    // After the base part: name, second name, model name, flag byte, type, voice, face
    // name, then a 32-bit attachment count and the key-value pairs. Reading starts from
    // an empty attachment list; a count the stream cannot hold fails the stream.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetStreamSize() const override;

    const KQString& GetName() const { return mName; }
    void SetName(const KQString& name) { mName = name; }
    const KQString& GetSecondName() const { return mSecondName; }
    void SetSecondName(const KQString& name) { mSecondName = name; }
    const KQString& GetModelName() const { return mModelName; }
    // Both assert a non-empty name and copy it.
    void SetModelName(const KQString& name);
    const KQString& GetFaceName() const { return mFaceName; }
    void SetFaceName(const KQString& name);
    std::uint32_t GetType() const { return mCharacterType; }
    void SetType(std::uint32_t type) { mCharacterType = type; }
    std::uint32_t GetVoice() const { return mVoice; }
    void SetVoice(std::uint32_t voice) { mVoice = voice; }
    std::uint8_t GetActorFlag() const { return mActorFlag; }
    void SetActorFlag(std::uint8_t flag) { mActorFlag = flag; }

    std::uint32_t GetNumAttachments() const { return mAttachments.Size(); }
    const ActorAttachment& GetAttachment(std::uint32_t index) const { return mAttachments.Get(index); }
    // The first attachment with exactly that key (case counts).
    bool FindAttachment(const KQString& key, std::uint32_t& index) const;
    // Appends the pair unless the key is already there (the first one stays).
    void AddAttachment(const KQString& key, const KQString& value);

    // The character file of the body model, lower case: "character\\", the model's base name
    // without directory and extension, and ".chr" (gear\pack.mdl gives character\pack.chr);
    // empty without a model name.
    KQString GetCharacterFileName() const;

    // The name's first letter, ". ", and the text after its first blank, when it has one.
    KQString GetShortName() const;
    // The string-table text of the type (table 14); empty without a string table.
    KQUnicodeString GetTypeText() const;

protected:
    const char* GetDataClassName() const override { return "ActorData"; }

private:
    KQString mName;
    KQString mSecondName;
    KQString mModelName;
    std::uint32_t mCharacterType = 0;
    std::uint32_t mVoice = kDefaultVoice;
    std::uint8_t mActorFlag = 0;
    KQString mFaceName;
    KQArray<ActorAttachment> mAttachments{2};
};
