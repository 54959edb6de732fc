// VokGameInfo: the description of one game session (the game being set up, hosted or
// joined): its name, message of the day and option flags. Setters mark what changed.
// Only what the game manager's hosting set-up needs exists yet.
#pragma once

#include <cstdint>

#include "core/object/KQObject.h"
#include "core/text/KQString.h"

inline constexpr std::uint16_t kClassID_VokGameInfo = 129;

// Option flags of a game description.
inline constexpr std::uint32_t kGameInfoFlag_Private = 0x8;       // only invited players may join
inline constexpr std::uint32_t kGameInfoFlag_ServerLocked = 0x20; // nobody may join
inline constexpr std::uint32_t kGameInfoFlag_AutoServe = 0x40;   // an unattended host
inline constexpr std::uint32_t kGameInfoFlag_HostFlag = 0x100;   // taken from the host player's profile flag
inline constexpr std::uint32_t kGameInfoFlag_Arcade = 0x800;
inline constexpr std::uint32_t kGameInfoFlag_ThreatIndicatorAllowed = 0x4000;
// The host's launch countdown runs: set and cleared without a changed mark.
inline constexpr std::uint32_t kGameInfoFlag_Launching = 0x10000;

// Bits of the changed-fields mask.
inline constexpr std::uint64_t kGameInfoChanged_GameName = 0x1;
inline constexpr std::uint64_t kGameInfoChanged_MOTD = 0x2;
inline constexpr std::uint64_t kGameInfoChanged_IFFType = 0x8000;

class VokGameInfo : public KQObject {
public:
    VokGameInfo();
    ~VokGameInfo() override = default;

    std::uint16_t GetClassID() const override { return kClassID_VokGameInfo; }

    // Takes every setting of the other description; the change masks are copied too.
    void Copy(const VokGameInfo& other);
    // Every setting back to its default (the threat indicator allowed), nothing marked
    // changed.
    void SetDefaults();

    void SetGameName(const KQString& name);
    const KQString& GetGameName() const { return mGameName; }
    void SetMOTD(const KQString& motd);
    const KQString& GetMOTD() const { return mMOTD; }

    // Sets or clears the flag's bits; the bits whose value changes are marked changed.
    void SetFlag(std::uint32_t flag, bool on);
    bool IsFlagSet(std::uint32_t flag) const { return (mFlags & flag) != 0; }
    std::uint32_t GetFlags() const { return mFlags; }

    // The players connected to the game, as the game list shows them.
    std::int32_t GetConnectedPlayerCount() const { return mConnectedPlayers; }
    void SetConnectedPlayerCount(std::int32_t count) { mConnectedPlayers = count; }

    // Places of the game: public ones, private ones (for invited friends) and the private
    // ones taken.
    std::int32_t GetMaxPublicPlayers() const { return mMaxPublicPlayers; }
    void SetMaxPublicPlayers(std::int32_t count) { mMaxPublicPlayers = count; }
    std::int32_t GetMaxPrivatePlayers() const { return mMaxPrivatePlayers; }
    void SetMaxPrivatePlayers(std::int32_t count) { mMaxPrivatePlayers = count; }
    std::int32_t GetPrivatePlayersFilled() const { return mPrivatePlayersFilled; }
    void SetPrivatePlayersFilled(std::int32_t count) { mPrivatePlayersFilled = count; }

    // Friend-or-foe display: 0 off, 1 reticule, 2 names.
    void SetIFFType(std::int32_t type);
    std::int32_t GetIFFType() const { return mIFFType; }
    bool IsLaunching() const { return IsFlagSet(kGameInfoFlag_Launching); }
    void SetLaunching(bool on) { mFlags = on ? (mFlags | kGameInfoFlag_Launching) : (mFlags & ~kGameInfoFlag_Launching); }

    // The lobby kind (kLobbyNone .. kLobbyMultiplayerTeam), the selected mission lobby, the
    // script type (1 system-link script, 2 named after the lobby) and the map rotation
    // (2: only the chosen mission).
    void SetLobbyConfig(std::int32_t config) { mLobbyConfig = config; }
    std::int32_t GetLobbyConfig() const { return mLobbyConfig; }
    void SetMissionLobbyIndex(std::uint16_t index) { mMissionLobbyIndex = index; }
    std::uint16_t GetMissionLobbyIndex() const { return mMissionLobbyIndex; }
    void SetScriptType(std::int32_t type) { mScriptType = type; }
    std::int32_t GetScriptType() const { return mScriptType; }
    void SetMapRotationType(std::int32_t type) { mMapRotationType = type; }
    std::int32_t GetMapRotationType() const { return mMapRotationType; }

    // The changes the online session must still learn (the game name's bit 0 among them).
    std::uint64_t GetAttributeChanges() const { return mAttributeChanges; }
    void ClearSessionAttributeChanges() { mAttributeChanges = 0; }

    std::uint64_t GetChangedFields() const { return mChangedFields; }
    std::uint32_t GetChangedFlags() const { return mChangedFlags; }
    void ClearChanges() {
        mChangedFields = 0;
        mChangedFlags = 0;
    }

private:
    std::uint64_t mChangedFields = 0;
    std::uint32_t mChangedFlags = 0;
    KQString mGameName;
    KQString mMOTD;
    std::uint32_t mFlags = 0;
    std::int32_t mConnectedPlayers = 0;
    std::int32_t mMaxPublicPlayers = 0;
    std::int32_t mMaxPrivatePlayers = 0;
    std::int32_t mPrivatePlayersFilled = 0;
    std::int32_t mIFFType = 2;
    std::int32_t mLobbyConfig = 0;
    std::uint16_t mMissionLobbyIndex = 0xFFFF;
    std::int32_t mScriptType = 0;
    std::int32_t mMapRotationType = 0;
    std::uint64_t mAttributeChanges = 0;
};
