// GameTypeFile: a ".gtf" game type that a lobby offers: its display name and comment (text
// or string-table ids), the lobby kind it belongs to, its leaderboard, respawn and
// insertion settings, and the script it runs (an owned ScriptData). Travels by class id 133.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/text/KQString.h"
#include "data/KQDataFile.h"

class ScriptData;

inline constexpr std::uint16_t kClassID_GameTypeFile = 133;

// The lobby kinds of the game description; kLobbyLast bounds the valid values.
enum GameTypeLobby : std::int32_t {
    kLobbyNone = 0,
    kLobbySinglePlayer = 1,
    kLobbyMultiplayerCoop = 2,
    kLobbyMultiplayerSolo = 3,
    kLobbyMultiplayerTeam = 4,
    kLobbyLast = 6,
};

// Leaderboard ids at or below this one are no game type's board.
inline constexpr std::int32_t kLeaderBoard_UsageTracker = 2;

class GameTypeFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;

    GameTypeFile();
    ~GameTypeFile() override;
    GameTypeFile(const GameTypeFile&) = delete;
    GameTypeFile& operator=(const GameTypeFile&) = delete;
    static GameTypeFile* Create() { return new GameTypeFile; }

    // Clears the loaded flag, then the common load; the flag is set when the file was read.
    bool Load(const KQString& path) override;
    bool Save(const KQString& path) override { return SaveXML(path); }
    // Every field to its default and the script emptied; the extra text stays.
    void SetDefaults() override;

    std::uint16_t GetClassID() const override { return kClassID_GameTypeFile; }
    // After the base part: name, name id, lobby, leaderboard, has-dependencies, comment,
    // comment id, insertion, then the script data's full form. Respawn and the extra text
    // do not travel. A lobby kind outside 0..5 reads as kLobbyNone; a damaged stream
    // fails and leaves the loaded flag clear.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetStreamSize() const override;

    const KQString& GetName() const { return mName; }
    void SetName(const KQString& name) { mName = name; }
    std::int32_t GetNameId() const { return mNameId; }
    void SetNameId(std::int32_t id) { mNameId = id; }
    const KQString& GetComment() const { return mComment; }
    void SetComment(const KQString& comment) { mComment = comment; }
    std::int32_t GetCommentId() const { return mCommentId; }
    void SetCommentId(std::int32_t id) { mCommentId = id; }
    const KQString& GetExtraText() const { return mExtraText; }
    std::int32_t GetLobbyConfig() const { return mLobbyConfig; }
    void SetLobbyConfig(std::int32_t lobby) { mLobbyConfig = lobby; }
    std::int32_t GetLeaderBoardId() const { return mLeaderBoardId; }
    void SetLeaderBoardId(std::int32_t id) { mLeaderBoardId = id; }
    bool GetRespawn() const { return mRespawn; }
    void SetRespawn(bool respawn) { mRespawn = respawn; }
    std::int32_t GetInsertion() const { return mInsertion; }
    void SetInsertion(std::int32_t insertion) { mInsertion = insertion; }
    // True when a load or stream read found at least one script dependency.
    bool HasDependencies() const { return mHasDependencies; }
    ScriptData& GetScriptData() { return *mScriptData; }
    const ScriptData& GetScriptData() const { return *mScriptData; }

    // The name as wide text when the name id is -1; else the string-table text of the id
    // (the text name when no string table is installed or none holds the id).
    KQUnicodeString GetDisplayName() const;

protected:
    const char* GetDataClassName() const override { return "GameTypeFile"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    // The binary form's own fields, written and sized from this one list; the script follows.
    // The XML form's own fields (the script's elements follow), in written order.
    template <typename Self, typename Fields>
    static void ListXMLFields(Self& self, Fields& fields);
    template <typename Self, typename Fields>
    static void ListBinaryFields(Self& self, Fields& fields);

    KQString mName;
    std::int32_t mNameId = -1;
    KQString mComment;
    std::int32_t mCommentId = -1;
    KQString mExtraText;
    std::int32_t mLobbyConfig = kLobbySinglePlayer;
    std::int32_t mLeaderBoardId = -1;
    bool mRespawn = false;
    std::int32_t mInsertion = 0;
    bool mHasDependencies = false;
    ScriptData* mScriptData;
};
