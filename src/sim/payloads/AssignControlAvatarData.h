// AssignControlAvatarData: which player now controls which soldier, and which soldier that
// player controlled before, with both soldiers' display names when the sender gives them.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/object/KQObject.h"
#include "core/text/KQString.h"

inline constexpr std::uint16_t kClassID_AssignControlAvatarData = 186;

class AssignControlAvatarData : public KQObject {
public:
    AssignControlAvatarData() = default;
    static AssignControlAvatarData* Create() { return new AssignControlAvatarData; }

    std::uint16_t GetClassID() const override { return kClassID_AssignControlAvatarData; }

    // Player byte, new and old id as compact integers, the flags byte, then (with names)
    // the new and the old name as wide strings. A read that does not fit changes nothing
    // and fails the stream; without names the stored names stay as they were.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    void SetAvatarPlayerID(std::uint8_t player) { mAvatarPlayerID = player; }
    void SetNewID(std::int32_t id) { mNewID = id; }
    void SetOldID(std::int32_t id) { mOldID = id; }
    void SetNames(const KQUnicodeString& oldName, const KQUnicodeString& newName) {
        mOldDisplayName = oldName;
        mNewDisplayName = newName;
        mFlags = static_cast<std::uint8_t>(mFlags | kFlag_HasNames);
    }

    void GetAvatarPlayerID(std::uint8_t& player) const { player = mAvatarPlayerID; }
    std::int32_t GetNewID() const { return mNewID; }
    std::int32_t GetOldID() const { return mOldID; }
    // Copies both names only when the record has them, and answers whether it has.
    bool GetNames(KQUnicodeString& oldName, KQUnicodeString& newName) const {
        if (!HasNames()) return false;
        oldName = mOldDisplayName;
        newName = mNewDisplayName;
        return true;
    }
    bool HasNames() const { return (mFlags & kFlag_HasNames) != 0; }

private:
    static constexpr std::uint8_t kFlag_HasNames = 1u << 0;

    std::uint8_t mAvatarPlayerID = 255;
    std::int32_t mNewID = -1;
    std::int32_t mOldID = -1;
    KQUnicodeString mNewDisplayName;
    KQUnicodeString mOldDisplayName;
    std::uint8_t mFlags = 0;
};
