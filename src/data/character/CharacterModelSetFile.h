// CharacterModelSetFile: a ".cms" character model set: the body models a kind of soldier
// may wear, each with a percentage chance, and per body the attachment sets and faces
// that may go with it. GenerateActorData rolls one look into an ActorData. Travels by
// class id 161. A set name "null" (written "NULL") means the roll gives no model.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "data/KQDataFile.h"

class ActorData;
class KQRandom;

inline constexpr std::uint16_t kClassID_CharacterModelSetFile = 161;

// Names with percentage chances; the two lists always have the same length.
class RandomStringSet {
public:
    // The most names a set holds (its binary form counts them in 16 bits).
    static constexpr std::uint32_t kMaxNames = 0xFFFF;

    // Appends the name lower-cased with its chance; false (nothing added) when full.
    bool Add(const KQString& name, std::uint8_t chance);
    void Clear();
    std::uint32_t Size() const { return mStrings.Size(); }
    const KQString& GetString(std::uint32_t index) const { return mStrings.Get(index); }
    std::uint8_t GetChance(std::uint32_t index) const { return mChanceOfUsingString.Get(index); }
    // The percentage roll over the names; an empty set answers an empty name.
    const KQString& Roll(KQRandom* random = nullptr) const;

    // A 16-bit count and the names, then a 16-bit count and the chance bytes. A count
    // the stream cannot hold, or chances that do not match the names, fail the stream.
    void Read(std::istream& in, const char* who);
    void Write(std::ostream& out) const;
    std::uint32_t GetStreamSize() const;

private:
    KQArray<KQString> mStrings{2};
    KQArray<std::uint8_t> mChanceOfUsingString{2};
};

struct BodyModel {
    // The model name a body holds until its "ModelName" is read.
    static constexpr const char* kDefaultBodyModelName = "body_rifleman_base";

    BodyModel() { Reset(); }
    // Chance 0, the default model name, no attachment sets, an empty face.
    void Reset();

    std::uint8_t mChanceOfUsing = 0;
    KQString mBodyModelName;
    KQArray<RandomStringSet> mAttachmentSets{2};
    RandomStringSet mFace;
};

class CharacterModelSetFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 2.0f;
    static constexpr std::uint32_t kMaxBodies = 0xFFFF;

    CharacterModelSetFile() : KQDataFile(kCurrentVersion) {}
    static CharacterModelSetFile* Create() { return new CharacterModelSetFile; }

    // The common load; a file that was read keeps the path as its file name. The
    // loaded flag is left alone.
    bool Load(const KQString& path) override;
    bool Save(const KQString& path) override { return SaveXML(path); }
    void SetDefaults() override;

    std::uint16_t GetClassID() const override { return kClassID_CharacterModelSetFile; }
    // After the base part: a 16-bit body count, per body its chance, model name, face
    // set, a 16-bit attachment-set count and the sets; then the icon name.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetStreamSize() const override;

    std::uint32_t GetNumOfBodyModels() const { return mBodyModels.Size(); }
    const BodyModel& GetBodyModel(std::uint32_t index) const { return mBodyModels.Get(index); }
    // Appends a body (false when the set is full) and answers whether it was added.
    bool AddBodyModel(const BodyModel& body);
    const KQString& GetIconName() const { return mIconName; }
    void SetIconName(const KQString& name) { mIconName = name; }

    // Rolls a body, sets the actor's body model, then rolls each non-empty attachment set
    // (adding what is not "null" on the helper point named by the model's base name)
    // and the face. A set without bodies leaves the actor untouched. The game's shared
    // generator unless one is given.
    void GenerateActorData(ActorData& actor, KQRandom* random = nullptr) const;
    // Sets only the actor's body model name to the given body's; an index past the
    // bodies is logged and changes nothing.
    void GenerateActorData(std::uint32_t bodyIndex, ActorData& actor) const;
    // The percentage roll over the bodies' chances (0 when it reaches none).
    std::uint32_t RollBody(KQRandom* random = nullptr) const;

    // The shared roll: r = next draw mod 100 + 1; the first entry whose running sum of
    // chances reaches r. When none does, the artists' warning and entry 0.
    static std::uint32_t RollIndex(const std::uint8_t* chances, std::uint32_t count, KQRandom* random);

    // The bodies and their sets on channel 0.
    void Dump() const;

protected:
    const char* GetDataClassName() const override { return "CharacterModelSetFile"; }
    // The XML form's own fields (the bodies follow), in written order.
    template <typename Self, typename Fields>
    static void ListXMLFields(Self& self, Fields& fields);
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    void ReadBody(const KQXMLTag& tag, BodyModel& body) const;
    static void ProcessRandomStringSet(const KQXMLTag& tag, RandomStringSet& set);

    KQArray<BodyModel> mBodyModels{2};
    KQString mIconName;
};
