/*
 * Carries a change of control between soldiers over a stream, with a flag bit telling the reader
 * whether two names follow.
 */
#include "sim/payloads/AssignControlAvatarData.h"

#include "sim/payloads/SimWireForms.h"
#include "frame/messages/VokStreamReader.h"

void AssignControlAvatarData::Write(std::ostream& out) const {
    VokPut<std::uint8_t>(out, mAvatarPlayerID);
    // The default id -1 goes in as 0xFFFFFFFF, which the cast in Read turns back into -1.
    VokPutCompactInt(out, static_cast<std::uint32_t>(mNewID));
    VokPutCompactInt(out, static_cast<std::uint32_t>(mOldID));
    VokPut<std::uint8_t>(out, mFlags);
    if (!HasNames()) return;
    SimWriteWideName(out, mNewDisplayName);
    SimWriteWideName(out, mOldDisplayName);
}

void AssignControlAvatarData::Read(std::istream& in) {
    VokStreamReader r(in, "AssignControlAvatarData::Read");
    const auto player = r.Get<std::uint8_t>();
    const auto newID = static_cast<std::int32_t>(r.CompactInt());
    const auto oldID = static_cast<std::int32_t>(r.CompactInt());
    const auto flags = r.Get<std::uint8_t>();
    KQUnicodeString newName;
    KQUnicodeString oldName;
    // The flags are tested only once they are known to have arrived; otherwise name lengths would
    // be read from a stream that has already failed.
    if (r.Ok() && (flags & kFlag_HasNames)) {
        newName = SimReadWideName(r, "new name length");
        oldName = SimReadWideName(r, "old name length");
    }
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    mAvatarPlayerID = player;
    mNewID = newID;
    mOldID = oldID;
    mFlags = flags;
    if (!(flags & kFlag_HasNames)) return;
    mNewDisplayName = newName;
    mOldDisplayName = oldName;
}
