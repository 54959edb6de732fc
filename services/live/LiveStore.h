// LiveStore: the Live service's database over SQLite: its schema and version, the accounts
// (gamertag, user id, key) and the match sessions; the one file of the service that speaks SQL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

inline constexpr std::int32_t kLiveSchemaVersion = 1;
inline constexpr std::size_t kLiveAccountKeySize = 32;
inline constexpr std::size_t kLiveMaxGamertag = 15;
// The top byte of a team's id; no user id has it.
inline constexpr std::uint8_t kLiveTeamIDTopByte = 0xFE;

struct LiveAccount {
    std::string gamertag;
    std::uint64_t userID = 0;
    std::uint8_t key[kLiveAccountKeySize] = {};
};

// One session a search finds.
struct LiveSessionRow {
    std::uint64_t sessionID = 0;
    std::vector<std::uint8_t> hostAddress;
    std::vector<std::uint8_t> keyExchangeKey;
};

// 1-15 letters, digits and blanks.
bool IsValidGamertag(const std::string& gamertag);

class LiveStore {
public:
    LiveStore() = default;
    ~LiveStore();
    LiveStore(const LiveStore&) = delete;
    LiveStore& operator=(const LiveStore&) = delete;

    // Opens the database, creating it (mode 0600) with its schema when the file is missing.
    // False and the reason for a file that cannot be opened or has another schema version.
    bool Open(const std::string& path, std::string& error);
    void Close();
    std::int32_t SchemaVersion();

    // A new account of a fresh random user id and key; false and the reason for a bad or
    // taken gamertag (compared without regard to case) or a store that fails.
    bool AddAccount(const std::string& gamertag, LiveAccount& made, std::string& error);
    std::size_t CountAccounts();

    // The sessions, at most limit of them, or the one of an id.
    bool FindSessions(std::uint32_t limit, std::vector<LiveSessionRow>& rows);
    bool FindSession(std::uint64_t sessionID, std::vector<LiveSessionRow>& rows);

private:
    bool Exec(const char* sql, std::string& error);
    bool ReadSessions(const char* sql, std::uint64_t bound, std::vector<LiveSessionRow>& rows);

    sqlite3* mDb = nullptr;
};
