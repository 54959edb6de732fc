// KQCharacterInfo: the local character: the actor file it is built from, its name, its start
// position and three small values. The state manager keeps one; the character-data
// messages fill it. It has no stream form: Read and Write transfer nothing.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/math/KQVector.h"
#include "core/object/KQObject.h"
#include "core/text/KQString.h"

class KQGameMessage;

inline constexpr std::uint16_t kClassID_KQCharacterInfo = 23;

class KQCharacterInfo : public KQObject {
public:
    KQCharacterInfo() { Reset(); }
    static KQCharacterInfo* Create() { return new KQCharacterInfo; }

    std::uint16_t GetClassID() const override { return kClassID_KQCharacterInfo; }
    std::uint16_t GetTypeID() const { return kClassID_KQCharacterInfo; }
    void Read(std::istream&) override {}
    void Write(std::ostream&) const override {}

    // Index -1, value and flag 0, both texts empty, position at the origin.
    void Reset();
    std::int16_t GetCharacterIndex() const { return mCharacterIndex; }
    void SetCharacterIndex(std::int16_t index) { mCharacterIndex = index; }
    std::uint8_t GetCharacterValue() const { return mCharacterValue; }
    void SetCharacterValue(std::uint8_t value) { mCharacterValue = value; }
    bool IsCharacterFlagSet() const { return mCharacterFlag != 0; }
    bool IsCharacterFlagClear() const { return mCharacterFlag == 0; }
    std::uint8_t GetCharacterFlag() const { return mCharacterFlag; }
    void SetCharacterFlag(std::uint8_t flag) { mCharacterFlag = flag; }
    const KQString& GetActorFile() const { return mActorFile; }
    const KQString& GetName() const { return mName; }
    const KQVector3& GetStartPosition() const { return mStartPosition; }

    // The actor file (138), name (139) or start position (140) from the message's first
    // payload; other ids, and payloads of the wrong kind (with a line), change nothing.
    void HandleMessage(const KQGameMessage* msg);
    void HandleCharacterData(const KQGameMessage* msg) { HandleMessage(msg); }
    // Takes the actor file, name and start position; index, value and flag stay.
    void CopyFrom(const KQCharacterInfo& other);

private:
    std::int16_t mCharacterIndex = -1;
    std::uint8_t mCharacterValue = 0;
    std::uint8_t mCharacterFlag = 0;
    KQString mActorFile;
    KQString mName;
    KQVector3 mStartPosition{0.0f, 0.0f, 0.0f};
};
