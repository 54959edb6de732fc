// MissionFile: one mission (".mis"): what the menus list, the map's companion files,
// weather and fog, the briefing, the default kits, and the owned setup and script data.
// Loading goes to a depth (Shell < Lobby < Engine < Editor) and interprets only the
// sections up to it; the depth reached decides what the binary form (class id 119)
// carries. Saving needs an Editor-depth mission: a shallower one lacks its units.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/text/KQString.h"
#include "data/KQDataFile.h"

class KQXMLTag;
class ScriptData;
class SetupFileData;

inline constexpr std::uint16_t kClassID_MissionFile = 119;

class MissionFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 2.0f;
    static constexpr std::int32_t kMaxTeammateCount = 3;

    enum LoadDepth : std::int32_t {
        kLoadDepth_None = 0,
        kLoadDepth_Shell = 1,
        kLoadDepth_Lobby = 2,
        kLoadDepth_Engine = 3,
        kLoadDepth_Editor = 4,
    };

    MissionFile();
    ~MissionFile() override;
    MissionFile(const MissionFile&) = delete;
    MissionFile& operator=(const MissionFile&) = delete;

    std::uint16_t GetClassID() const override { return kClassID_MissionFile; }
    std::uint16_t GetTypeID() const { return kClassID_MissionFile; }

    // Each loader starts from SetDefaults and answers true when the file was read; the
    // depth is then the loader's, else 0 with the defaults kept.
    bool LoadShell(const KQString& path);
    bool LoadLobby(const KQString& path);
    bool LoadLobby(std::istream& in);
    bool LoadEngine(const KQString& path);
    bool LoadEngine(std::istream& in);
    bool LoadEditor(const KQString& path);
    bool Load(const KQString& path) override { return LoadEditor(path); }
    bool LoadFromStream(std::istream& in) override { return LoadAt(&in, KQString(), kLoadDepth_Editor); }
    // Recomputes the game-type flags, then writes the XML form. A mission loaded below
    // Editor depth is refused (false, a log line): it would lose its units and script.
    bool Save(const KQString& path) override;
    void SetDefaults() override;

    // The binary form: the base part, the depth, the lobby fields and, at Engine depth
    // or deeper, the map's files, the briefing texts and the setup and script data. A
    // depth outside 0..4 or a damaged part fails the stream and leaves the defaults.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetStreamSize() const override;

    std::int32_t GetLoadDepth() const { return mLoadDepth; }
    bool IsEngineLoaded() const { return mLoadDepth > kLoadDepth_Lobby; }
    // "Points", "Bases", "CentralArea" and "Vale" from the setup's zones.
    void UpdateGameTypeFlags();

    SetupFileData& GetSetupFileData() { return *mSetupFileData; }
    const SetupFileData& GetSetupFileData() const { return *mSetupFileData; }
    ScriptData& GetScriptData() { return *mScriptData; }
    const ScriptData& GetScriptData() const { return *mScriptData; }

    const KQString& GetVehicleGridFile() const { return mVehicleGridFile; }
    const KQString& GetSoundFile() const { return mSoundFile; }
    const KQString& GetEnvironment() const { return mEnvironment; }
    const KQString& GetMapShots() const { return mMapShots; }
    const KQString& GetDestructibleObjects() const { return mDestructibleObjects; }
    const KQString& GetMapName() const { return mMapName; }
    std::int32_t GetMapNameId() const { return mMapNameId; }
    bool GetGameTypes() const { return mGameTypes; }
    float GetFogSpot() const { return mFogSpot; }
    bool GetRain() const { return mRain; }
    bool GetSnow() const { return mSnow; }
    float GetWeather() const { return mWeather; }
    float GetWind() const { return mWind; }
    bool GetFogOverride() const { return mFogOverride; }
    float GetFogNear() const { return mFogNear; }
    float GetFogFar() const { return mFogFar; }
    std::int32_t GetFogRed() const { return mFogRed; }
    std::int32_t GetFogGreen() const { return mFogGreen; }
    std::int32_t GetFogBlue() const { return mFogBlue; }
    bool GetPoints() const { return mPoints; }
    bool GetBases() const { return mBases; }
    bool GetCentralArea() const { return mCentralArea; }
    bool GetVale() const { return mVale; }
    bool GetSinglePlayer() const { return mSinglePlayer; }
    bool GetCoop() const { return mCoop; }
    bool GetSolo() const { return mSolo; }
    bool GetTeam() const { return mTeam; }
    bool GetRequiresUnlocking() const { return mRequiresUnlocking; }
    bool GetLiveOnly() const { return mLiveOnly; }
    const KQString& GetName() const { return mName; }
    std::int32_t GetNameId() const { return mNameId; }
    const KQString& GetGTFName() const { return mGTFName; }
    std::int32_t GetRecommendedMinPlayers() const { return mRecommendedMinPlayers; }
    std::int32_t GetRecommendedMaxPlayers() const { return mRecommendedMaxPlayers; }
    const KQString& GetBriefingMovieName() const { return mBriefingMovieName; }
    const KQString& GetLocationText() const { return mLocationText; }
    std::int32_t GetLocationId() const { return mLocationId; }
    const KQString& GetDateText() const { return mDateText; }
    std::int32_t GetDateId() const { return mDateId; }
    const KQString& GetTimeText() const { return mTimeText; }
    std::int32_t GetTimeId() const { return mTimeId; }
    const KQString& GetBriefingText() const { return mBriefingText; }
    std::int32_t GetBriefingId() const { return mBriefingId; }
    // No briefing: id -1 and no text (a mission played under a game type).
    void ClearBriefing() {
        mBriefingId = -1;
        mBriefingText.Clear();
    }
    const KQString& GetBriefingCycleImage() const { return mBriefingCycleImage; }
    const KQString& GetBriefingImage() const { return mBriefingImage; }
    std::int32_t GetBriefingImageX() const { return mBriefingImageX; }
    std::int32_t GetBriefingImageY() const { return mBriefingImageY; }
    std::int32_t GetWeatherIndex() const { return mWeatherIndex; }
    const KQString& GetPlayerCGS() const { return mPlayerCGS; }
    const KQString& GetPlayerCMS() const { return mPlayerCMS; }
    const KQString& GetPlayerWSF() const { return mPlayerWSF; }
    // Index 0 to 2 (others assert and answer an empty name).
    const KQString& GetTeammateCGS(std::int32_t index) const;
    const KQString& GetTeammateCMS(std::int32_t index) const;
    const KQString& GetTeammateWSF(std::int32_t index) const;
    const KQString& GetLoneWolfProjectile() const { return mLoneWolfProjectile; }

protected:
    const char* GetDataClassName() const override { return "MissionFile"; }

private:
    bool LoadAt(std::istream* in, const KQString& path, std::int32_t depth);
    // The shell's and the briefing's fields, in the XML form's order (KQDataFields.h).
    template <typename Self, typename Fields>
    static void ListShellFields(Self& self, Fields& fields);
    template <typename Self, typename Fields>
    static void ListBriefingFields(Self& self, Fields& fields);
    // The engine section's own fields (the briefing's among them), in written order.
    template <typename Self, typename Fields>
    static void ListEngineFields(Self& self, Fields& fields);
    // The binary form's own fields, written and sized from this one list; past the lobby
    // depth the setup and the script follow.
    template <typename Self, typename Fields>
    static void ListBinaryFields(Self& self, Fields& fields);
    // source names the file in log lines.
    void ReadShell(const KQXMLTag& section, const char* source);
    // Takes a name of another game data file, or refuses it with a line (empty stays).
    void ReadDataName(const KQString& text, const char* field, const char* source, KQString& target) const;
    bool HasOnlyGameDataNames() const;
    void ReadLobby(const KQXMLTag& section);
    void ReadEngine(const KQXMLTag& section);
    void ReadEditor(const KQXMLTag& section);
    void WriteShell(KQXMLTag& section) const;
    void WriteEngine(KQXMLTag& section) const;
    void WriteEditor(KQXMLTag& section) const;

    std::int32_t mLoadDepth = kLoadDepth_None;
    KQString mVehicleGridFile;
    KQString mSoundFile;
    KQString mEnvironment;
    KQString mMapShots;
    KQString mDestructibleObjects;
    KQString mMapName;
    std::int32_t mMapNameId = -1;
    bool mGameTypes = false;
    float mFogSpot = 90.0f;
    bool mRain = false;
    bool mSnow = false;
    float mWeather = 0.5f;
    float mWind = 0.5f;
    bool mFogOverride = false;
    float mFogNear = 80.0f;
    float mFogFar = 100.0f;
    std::int32_t mFogRed = 170;
    std::int32_t mFogGreen = 170;
    std::int32_t mFogBlue = 170;
    bool mPoints = false;
    bool mBases = false;
    bool mCentralArea = false;
    bool mVale = false;
    bool mSinglePlayer = false;
    bool mCoop = false;
    bool mSolo = false;
    bool mTeam = false;
    bool mRequiresUnlocking = false;
    bool mLiveOnly = false;
    KQString mName;
    std::int32_t mNameId = -1;
    KQString mGTFName;
    std::int32_t mRecommendedMinPlayers = 2;
    std::int32_t mRecommendedMaxPlayers = 16;
    KQString mBriefingMovieName;
    KQString mLocationText;
    std::int32_t mLocationId = -1;
    KQString mDateText;
    std::int32_t mDateId = -1;
    KQString mTimeText;
    std::int32_t mTimeId = -1;
    KQString mBriefingText;
    std::int32_t mBriefingId = -1;
    KQString mBriefingCycleImage;
    KQString mBriefingImage;
    std::int32_t mBriefingImageX = 0;
    std::int32_t mBriefingImageY = 0;
    std::int32_t mWeatherIndex = 0;
    KQString mPlayerCGS;
    KQString mPlayerCMS;
    KQString mPlayerWSF;
    KQString mTeammateCGS[kMaxTeammateCount];
    KQString mTeammateCMS[kMaxTeammateCount];
    KQString mTeammateWSF[kMaxTeammateCount];
    KQString mLoneWolfProjectile;
    SetupFileData* mSetupFileData;
    ScriptData* mScriptData;
};
