// A set of players by system: for each of the systems 0 to 17, which of its four
// controllers' players are included, plus the 64-bit set of the included systems.
// It is the destination of a game message. The journal's pseudo systems (61 and 62)
// are held as consoles without players; other ids above 17 are refused.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "frame/system/KQPlayerID.h"
#include "frame/system/KQSystemID.h"

// The systems a player set can hold with their players: ids 0 to 17.
inline constexpr std::int32_t kPlayerIDSetSystemCount = 18;

class KQPlayerIDSet {
public:
    // A new set is empty.
    KQPlayerIDSet() = default;

    static constexpr bool IsStorableID(std::int32_t id) { return id >= 0 && id < kPlayerIDSetSystemCount; }
    static constexpr bool IsPseudoSystemID(std::int32_t id) {
        return id == kSystemID_JournalRecorder || id == kSystemID_JournalPlayer;
    }
    // A system the set can include: a console with players or a pseudo system.
    static constexpr bool IsMemberID(std::int32_t id) { return IsStorableID(id) || IsPseudoSystemID(id); }
    // The set of one system with these player bits, as SetSystemPlayers makes it; the id
    // must be storable. Usable at compile time.
    static constexpr KQPlayerIDSet OfSystem(KQSystemIDValue id, std::uint8_t bits) {
        KQPlayerIDSet set;
        set.mEntries[id].mPlayers = bits;
        set.mEntries[id].mPresent = true;
        set.mSystemList = KQSystemIDSet{1} << id;
        return set;
    }

    void Clear();
    bool IsEmpty() const { return mSystemList == kSystemIDSet_Empty; }
    KQSystemIDSet GetSystemIDSet() const { return mSystemList; }

    // Makes the system present with exactly these player bits (0 is allowed); a pseudo
    // system is made present and takes no bits.
    void SetSystemPlayers(KQSystemIDValue id, std::uint8_t bits);
    // Makes the system absent, whatever its player bits; other ids change nothing.
    void RemoveSystem(KQSystemIDValue id);
    // The system's player bits; 0 for an absent system, a pseudo system and any other id.
    std::uint8_t GetSystemPlayers(KQSystemIDValue id) const;

    // A player of a pseudo system stands for the whole console: adding one makes the
    // system present, and removing one makes it absent.
    void AddPlayer(KQPlayerID id);
    // Clears the player's bit; the system leaves the set with its last bit.
    void RemovePlayer(KQPlayerID id);
    bool IncludesPlayer(KQPlayerID id) const;
    bool HasPlayer(KQSystemIDValue id, std::uint32_t controller) const;
    // How many of the system's four controller bits are set.
    std::uint32_t CountPlayers(KQSystemIDValue id) const;

    // Every system of a or b; a system in both takes b's bits (they are not merged).
    static KQPlayerIDSet Union(const KQPlayerIDSet& a, const KQPlayerIDSet& b);
    // Removes from set every player that other includes.
    static void Subtract(const KQPlayerIDSet& other, KQPlayerIDSet& set);
    // The set's entry of one system alone; empty when it is absent or has no bits.
    static KQPlayerIDSet ExtractSystem(const KQPlayerIDSet& set, KQSystemIDValue id);
    // OR of (1 << controller) over at most kMaxSplitScreenViews players of one system;
    // 0 for more players.
    static std::uint8_t GetControllerMask(std::uint32_t numPlayers, const KQPlayerID* players);

    // Binary form: for each present system 0 to 17 in ascending id its id (signed byte) and
    // its player bits (byte), then the byte 0xFF. The journal's systems join only on this
    // console and are not written. Read skips, with a log line, pairs whose system id is
    // outside 0 to 17 (the journal's too: no file or peer names them); a failed read leaves
    // the set empty and returns false.
    void Write(std::ostream& out) const;
    bool Read(std::istream& in);

    bool operator==(const KQPlayerIDSet&) const = default;

private:
    struct SystemEntry {
        std::uint8_t mPlayers = 0;  // bit k: the player on controller k
        bool mPresent = false;
        bool operator==(const SystemEntry&) const = default;
    };

    // Refusal of an id that cannot be stored: a line on channel 0 naming the caller.
    static void LogRefusedSystemID(const char* operation, std::int32_t id);

    // The pseudo systems' bits of a system set.
    static constexpr KQSystemIDSet kPseudoSystems =
        KQSystemIDSet{1} << kSystemID_JournalRecorder | KQSystemIDSet{1} << kSystemID_JournalPlayer;

    SystemEntry mEntries[kPlayerIDSetSystemCount];
    // Bit n set exactly when entry n is present, or pseudo system n is.
    KQSystemIDSet mSystemList = kSystemIDSet_Empty;
};
