// DedServerScript: the dedicated-server script that lets a host run multiplayer games one
// after another unattended: a lobby kind and blocks of game settings, each with its own map
// list or a game type whose missions are played. Shipped scripts are XML text (".ass",
// found through the mod file system); a script the host saves is the same text inside a
// signed container (".but", read and written on its game path directly).
//
// The run-time (Activate, Update, Deactivate, Apply) acts only through game messages on the
// simulation channel and runs on the host, on the main thread. A pointer that
// AddScriptBlock or FindScriptBlock hands out is valid until the next change of the blocks.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#include "core/text/KQString.h"
#include "data/KQDataFile.h"

class KQXMLTag;
class VokGameInfo;

// The container's text holds at most this many bytes.
inline constexpr std::uint32_t kDedServerScriptMaxText = 20000;
// The container's fixed part: total length, 20-byte signature, text length.
inline constexpr std::uint32_t kDedServerScriptHeaderSize = 28;

class DedServerScript : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;

    // The settings of one block; every field has the element of its name.
    struct ServerSettings {
        bool mThreatIndicator = false;
        bool mCustomMapListUsed = false;
        bool mAutoStart = false;
        std::int32_t mDifficulty = 0;
        std::uint16_t mMaxPlayers = 16;
        bool mRandomZones = false;
        bool mRandomTeams = false;
        std::int32_t mIFF = 2;
        std::int32_t mVoiceSetting = 0;
        bool mRemoteServerAccess = false;
        std::int32_t mTimeLimit = 900;
        std::int32_t mSetupTime = 30;
        KQString mKitRestriction = "Kit Restriction file";
        std::int32_t mMapRotationType = 0;
        std::int32_t mNumMapIterations = 1;
        bool mAllowObservers = false;
        std::int32_t mAARTimer = 0;
        std::int32_t mVictoryCondition = 0;
        std::uint16_t mScoreLimit = 0;
        std::uint8_t mNumberOfTournamentMatches = 0;
        std::int32_t mMinRespawnTimer = 0;
        std::int32_t mMaxRespawnTimer = 0;
        std::int32_t mInvulnerabilityTimer = 0;
        bool mFriendlyFireLethal = true;
        bool mFirstPersonOnly = false;
        bool mUploadScoresToLive = false;
        bool mWeaponSwappingAllowed = true;
        KQString mBlueTeamCMSFile;
        KQString mGoldTeamCMSFile;
        std::int32_t mRadarSetting = 0;
        bool mArcadeMode = false;
        bool mAIBackup = false;
        std::int32_t mScriptType = 3;
        std::int32_t mKillLimit = -1;
        bool mValid = false;

        // The defaults, then Validate (which the defaults fail: no blue team file).
        void SetDefaults();
        // The settings of the stub script the data manager starts with.
        void SetStubValues();
        // Time or score limit set for the victory condition, respawn timers in order and a
        // blue team file; each failure writes its line.
        bool Validate();
        void ReadTags(const KQXMLTag& tag);
        void WriteTags(KQXMLTag& tag) const;
        // The settings' elements in written order.
        template <typename Self, typename Fields>
        static void ListFields(Self& self, Fields& fields);
        // Into and out of a game description (-1 and empty texts leave its own values).
        void ApplyToGameInfo(VokGameInfo& info) const;
        void ReadFromGameInfo(const VokGameInfo& info);

        std::int32_t GetNumMapIterations() const { return mNumMapIterations; }
        bool IsRandomRotation() const { return mMapRotationType == 1; }
        void SetCustomMapListUsed(bool used) { mCustomMapListUsed = used; }
        bool IsValid() const { return mValid; }
        const KQString& GetGoldTeamCMSFile() const { return mGoldTeamCMSFile; }
    };

    class ScriptBlock {
    public:
        // Settings to defaults, map list and label emptied.
        void SetDefaults();
        void MakeStub();
        // True when the block's missions exist for the lobby kind and its settings are valid.
        bool Validate(std::int32_t lobbyConfig);
        // The children of a "ScriptBlock" element; false only when the block cannot be read.
        bool ReadTags(const KQXMLTag& tag);
        void WriteTags(KQXMLTag& parent) const;

        // Writes the settings into the game description, copies the map list into `maps`
        // and answers the number of maps.
        std::uint32_t Export(VokGameInfo& info, std::vector<KQString>& maps) const;
        std::uint32_t Export(VokGameInfo& info, std::vector<KQString>& maps, KQString& label) const;

        std::int32_t FindMap(const KQString& name) const;
        bool RemoveMap(const KQString& name);
        void AddMap(const KQString& name) {
            mMapList.push_back(name);
            mSettings.mCustomMapListUsed = true;
        }

        const KQString& GetLabel() const { return mLabel; }
        void SetLabel(const KQString& label) { mLabel = label; }
        const KQString& GetGameTypeFile() const { return mGameTypeFile; }
        void SetGameTypeFile(const KQString& file) { mGameTypeFile = file; }
        ServerSettings& GetSettings() { return mSettings; }
        const ServerSettings& GetSettings() const { return mSettings; }
        const std::vector<KQString>& GetMapList() const { return mMapList; }
        const std::vector<KQString>& GetScriptedMapList() const { return mScriptedMapList; }
        std::int32_t GetCurrentMapIndex() const { return mCurrentMapIndex; }
        std::int32_t GetIterationCount() const { return mIterationCount; }
        bool IsActive() const { return mScriptActive; }
        bool IsDone() const { return mDone; }
        bool IsValid() const { return mValid; }

        // ---- run-time
        // Requests the block's server options, builds its map order and locks the first map.
        bool Activate(std::int32_t lobbyConfig);
        // One finished game: the same map again, or the next one.
        void Update();
        void Deactivate() {
            mScriptActive = false;
            mDone = true;
        }
        // Fills the block from a game description and a map list (empty: the game type's).
        void Apply(const VokGameInfo& info, const std::vector<KQString>& maps);
        void RequestServerOptions(std::int32_t lobbyConfig) const;
        void BuildScriptedMapList();
        void ShuffleMaps(const std::vector<KQString>& working);

    private:
        KQString mGameTypeFile;
        ServerSettings mSettings;
        std::vector<KQString> mMapList;
        KQString mLabel;
        std::int32_t mCurrentMapIndex = 0;
        std::int32_t mIterationCount = 0;
        std::vector<KQString> mScriptedMapList;
        bool mScriptActive = false;
        bool mDone = false;
        bool mValid = false;
    };

    // The stub script: "Stub Script", the co-operative lobby, one block.
    DedServerScript();
    ~DedServerScript() override = default;

    // ".ass": the text through the mod file system; any other extension: the signed
    // container on its game path. True when the script read is valid.
    bool Load(const KQString& path) override;
    // The signed container on a game path, written beside and renamed over the old one,
    // so a failed save keeps it. False when the text is over kDedServerScriptMaxText.
    bool Save(const KQString& path) override;
    // The container read from bytes in memory (the loader of Load, for any source).
    bool LoadContainer(const std::uint8_t* bytes, std::size_t size, const char* keyRoot);
    // Parses the XML text, reads it and validates; answers IsValid.
    bool LoadIt(std::istream& in);
    void SetDefaults() override;
    void MakeStubScript();
    bool Validate();

    bool IsActive() const { return mScriptActive; }
    bool IsValid() const { return mIsValid; }
    // A script built with Apply from settings the game already took over is not checked
    // again (the game description does not carry every setting a loaded script must name).
    void MarkValid() { mIsValid = true; }
    void Reset(const KQString& name) {
        SetDefaults();
        mScriptName = name;
    }

    const KQString& GetScriptName() const { return mScriptName; }
    void SetScriptName(const KQString& name) { mScriptName = name; }
    std::int32_t GetLobbyConfig() const { return mLobbyConfig; }
    void SetLobbyConfig(std::int32_t config) { mLobbyConfig = config; }
    std::uint32_t GetNumScriptBlocks() const { return static_cast<std::uint32_t>(mScripts.size()); }
    ScriptBlock* GetScriptBlock(std::uint32_t index) { return index < mScripts.size() ? &mScripts[index] : nullptr; }
    std::int32_t GetCurrentBlockIndex() const { return mCurrentBlock; }

    ScriptBlock* AddScriptBlock(const KQString& label);
    std::int32_t FindScriptBlockIndex(const KQString& label) const;
    ScriptBlock* FindScriptBlock(const KQString& label);
    bool RemoveScriptBlock(const KQString& label);

    // ---- run-time
    // Starts a valid, inactive script at block 0; answers whether it runs.
    bool Activate();
    // One finished game; a done block passes to the next one, cyclically.
    void Update();
    void Deactivate();
    // Appends a block made from the game description and a map list; takes its lobby kind.
    void Apply(const VokGameInfo& info, const std::vector<KQString>& maps);

    // The signing key lives on this drive unless the path names its own ("X:\...").
    static KQString KeyRootOf(const KQString& path);

protected:
    const char* GetDataClassName() const override { return "DedServerScript"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    bool ReadScript(const KQXMLTag& root);

    KQString mScriptName;
    std::int32_t mLobbyConfig = 0;
    std::vector<ScriptBlock> mScripts;
    std::int32_t mCurrentBlock = 0;
    bool mScriptActive = false;
    bool mIsValid = false;
};
