// CampaignStateFile: the player's progress through the campaign: difficulty, the mission
// to play and the last one won, the squad now and as it was when each mission was reached,
// the save name and the options of a cooperative campaign. It has no XML form (Load and
// Save do nothing); it travels inside saved games in its binary form.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "data/KQDataFile.h"
#include "data/campaign/PersistentActor.h"

enum CampaignDifficulty : std::int32_t {
    kDifficultyNormal = 0,
    kDifficultyHard = 1,
};

// Bits of the flags byte.
inline constexpr std::uint8_t kCampaignFlag_Coop = 0x01;
inline constexpr std::uint8_t kCampaignFlag_FirstPersonOnly = 0x02;
inline constexpr std::uint8_t kCampaignFlag_ObserversAllowed = 0x04;
inline constexpr std::uint8_t kCampaignFlag_FriendlyFireLethal = 0x08;
inline constexpr std::uint8_t kCampaignFlag_WeaponSwapping = 0x20;

class CampaignStateFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;
    static constexpr const char* kDefaultKitRestriction = "kr_01_no_restrictions.wsf";
    // A state whose file name begins with this is a cooperative campaign.
    static constexpr const char* kCoopPrefix = "mc_";

    CampaignStateFile();
    ~CampaignStateFile() override;

    bool Load(const KQString&) override { return true; }
    bool Save(const KQString&) override { return true; }
    bool LoadFromStream(std::istream&) override { return true; }
    // Every default; the mission rosters are emptied, the current roster is kept. The
    // coop flag follows the file name.
    void SetDefaults() override;

    // Binary form: extra text, save name, difficulty, last completed, current mission,
    // the mission rosters, the current roster, the flags and, for a coop campaign, the
    // options. A failed read fails the stream with a line on channel 0: a count the
    // stream cannot hold, a refused actor name, or a soldier whose character files the
    // data manager cannot load.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetStreamSize() const override;

    std::int32_t GetCurrentMissionNumber() const { return mCurrentMissionNumber; }
    void SetCurrentMissionNumber(std::int32_t number) { mCurrentMissionNumber = number; }
    std::int32_t GetLastMissionCompleted() const { return mLastMissionCompleted; }
    std::int32_t GetDifficulty() const { return mDifficulty; }
    // Asserts normal or hard; stores the value anyway.
    void SetDifficulty(std::int32_t difficulty);
    const KQUnicodeString& GetSaveName() const { return mSaveName; }
    void SetSaveName(const char16_t* name) { mSaveName = name ? name : u""; }
    const KQUnicodeString& GetExtraText() const { return mExtraText; }

    // The options of a cooperative campaign, as the multiplayer host screen sets them.
    std::int32_t GetIFFType() const { return mIFFType; }
    void SetIFFType(std::int32_t type) { mIFFType = type; }
    std::int32_t GetVoiceSetting() const { return mVoiceSetting; }
    void SetVoiceSetting(std::int32_t setting) { mVoiceSetting = setting; }
    std::int32_t GetAfterActionTimer() const { return mAfterActionTimer; }
    void SetAfterActionTimer(std::int32_t seconds) { mAfterActionTimer = seconds; }
    std::int32_t GetSetupTime() const { return mSetupTime; }
    void SetSetupTime(std::int32_t seconds) { mSetupTime = seconds; }
    const KQString& GetKitRestriction() const { return mKitRestriction; }
    void SetKitRestriction(const KQString& name) { mKitRestriction = name; }
    std::uint8_t GetMaxPlayers() const { return mMaxPlayers; }
    void SetMaxPlayers(std::uint8_t count) { mMaxPlayers = count; }
    std::uint8_t GetFlags() const { return mFlags; }
    bool IsCoop() const { return (mFlags & kCampaignFlag_Coop) != 0; }
    bool IsFirstPersonOnly() const { return (mFlags & kCampaignFlag_FirstPersonOnly) != 0; }
    void SetFirstPersonOnly(bool on) { SetFlag(kCampaignFlag_FirstPersonOnly, on); }
    bool AreObserversAllowed() const { return (mFlags & kCampaignFlag_ObserversAllowed) != 0; }
    void SetObserversAllowed(bool on) { SetFlag(kCampaignFlag_ObserversAllowed, on); }
    bool IsFriendlyFireLethal() const { return (mFlags & kCampaignFlag_FriendlyFireLethal) != 0; }
    void SetFriendlyFireLethal(bool on) { SetFlag(kCampaignFlag_FriendlyFireLethal, on); }
    bool IsWeaponSwappingAllowed() const { return (mFlags & kCampaignFlag_WeaponSwapping) != 0; }
    void SetWeaponSwappingAllowed(bool on) { SetFlag(kCampaignFlag_WeaponSwapping, on); }

    // The mission rosters: entry N is the squad as it was when mission N was reached.
    std::uint32_t NumberOfMissions() const { return mMissionRosters.Size(); }
    void EnsureFirstMission();
    // The roster of a mission; an index out of range asserts and gives mission 0's; a
    // state without mission rosters gives null.
    PersistentRoster* GetMissionRoster(std::int32_t index);
    PersistentRoster& GetCurrentRoster() { return mCurrentRoster; }
    const PersistentRoster& GetCurrentRoster() const { return mCurrentRoster; }

    // The current squad's fields into another roster (no actor data).
    void CopyCurrentRosterTo(PersistentRoster& roster) const;
    // Every current entry gives its actor data back, is reset and gets a fresh record.
    void ResetCurrentRoster();
    // The current squad becomes a copy of the roster, each active soldier loaded again;
    // false when a soldier could not be loaded.
    bool RestoreCurrentRoster(const PersistentRoster& roster);
    // The first current entry with actor data whose character file name is `name`.
    PersistentActor* FindPersistentActor(const KQString& name);
    // A won mission: the next one becomes current and the squad is kept as that
    // mission's roster.
    void SuccessfulMissionUpdate();

protected:
    const char* GetDataClassName() const override { return "CampaignStateFile"; }

private:
    void SetFlag(std::uint8_t bit, bool on) { mFlags = on ? (mFlags | bit) : (mFlags & ~bit); }
    void ClearMissionRosters();
    PersistentRoster* AddMissionRoster();
    bool ReadRoster(std::istream& in, PersistentRoster& roster);
    static void WriteRoster(std::ostream& out, const PersistentRoster& roster);
    static std::uint32_t RosterStreamSize(const PersistentRoster& roster);

    std::int32_t mDifficulty;
    std::int32_t mCurrentMissionNumber;
    std::int32_t mLastMissionCompleted;
    KQUnicodeString mExtraText;
    PersistentRoster mCurrentRoster;
    KQArray<PersistentRoster*> mMissionRosters;
    KQUnicodeString mSaveName;
    std::int32_t mIFFType;
    std::int32_t mVoiceSetting;
    std::int32_t mAfterActionTimer;
    std::int32_t mSetupTime;
    KQString mKitRestriction;
    std::uint8_t mMaxPlayers;
    std::uint8_t mFlags;
};
