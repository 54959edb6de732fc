// LiveStore: the Live service's database over SQLite: its schema and version, the accounts
// (gamertag, user id, key), presence, sessions, offerings, the mailbox, friends, statistics,
// mute lists, teams and competitions; the one file of the service that speaks SQL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

inline constexpr std::int32_t kLiveSchemaVersion = 6;
inline constexpr std::size_t kLiveAccountKeySize = 32;
inline constexpr std::size_t kLiveMaxGamertag = 15;
// The top byte of a team's id; no user id has it.
inline constexpr std::uint8_t kLiveTeamIDTopByte = 0xFE;

// The account's user flags: bit 16, the user may not use voice.
inline constexpr std::uint32_t kLiveUserFlag_VoiceBarred = 0x10000;

struct LiveAccount {
    std::string gamertag;
    std::uint64_t userID = 0;
    std::uint8_t key[kLiveAccountKeySize] = {};
    std::uint32_t userFlags = 0;
};

// A session attribute: its id and an integer or a text.
struct LiveAttribute {
    std::uint32_t id = 0;
    bool isText = false;
    std::uint64_t integer = 0;
    std::u16string text;
};

// One session: its key id and key-exchange key, the host's address and account (0 for a
// fixture's session), its slots, attributes in their order and how it answers probes.
struct LiveSessionRow {
    std::uint64_t sessionID = 0;
    std::vector<std::uint8_t> hostAddress;
    std::vector<std::uint8_t> keyExchangeKey;
    std::uint64_t hostUserID = 0;
    bool seeded = false;
    std::uint32_t slots[4] = {};  // public filled, public open, private filled, private open
    std::vector<LiveAttribute> attributes;
    std::vector<std::uint8_t> qosData;
    std::uint32_t qosFlags = 0;
};

struct LivePresenceRow {
    std::uint64_t userID = 0;
    std::uint32_t state = 0;
    std::uint64_t sessionID = 0;
};

// One message of a recipient's inbox: its id (the recipient's own, from 1), the sender, the
// platform type and flag word (0x10 read), the 64-bit context, the sent time (a file time),
// the expiry in minutes, the title, the text, the voice attachment, a game invitation's
// session and its answer (-1: none yet).
struct LiveMessageRow {
    std::uint64_t recipient = 0;
    std::uint32_t id = 0;
    std::uint64_t senderID = 0;
    std::string senderGamertag;
    std::uint8_t type = 0;
    std::uint32_t flags = 0;
    std::uint64_t context = 0;
    std::uint64_t sentTime = 0;
    std::uint16_t expireMinutes = 0;
    std::uint32_t titleID = 0;
    std::u16string text;
    std::vector<std::uint8_t> voice;
    std::uint32_t voiceDuration = 0;
    std::uint16_t voiceCodec = 0;
    std::uint64_t sessionID = 0;
    std::int32_t answer = -1;
};

// A friends row's state: the user asked the friend; both accepted; the user refused the
// friend's requests for ever.
enum class LiveFriendState : std::uint8_t { kRequested = 0, kAccepted = 1, kRefused = 2 };

// One statistic of a user on a leaderboard: its id, type (1 a 32-bit value, 2 a 64-bit one)
// and value.
struct LiveStatRow {
    std::uint64_t userID = 0;
    std::uint32_t leaderboardID = 0;
    std::uint16_t statID = 0;
    std::uint8_t type = 0;
    std::uint64_t value = 0;
};

// One team: its id (top byte kLiveTeamIDTopByte), name (at most 15 units), motto (at most 255),
// the team data (at most 100 bytes, the tag) and its creation time (a file time).
struct LiveTeamRow {
    std::uint64_t teamID = 0;
    std::u16string name;
    std::u16string motto;
    std::vector<std::uint8_t> data;
    std::uint64_t created = 0;
};

// A member row of a team: privileges (0xFFFFFFFF the General, 30 a Captain), the member flags
// (kLiveTeamMemberFlag_Recruit until a recruit answers) and the joined time.
inline constexpr std::uint32_t kLiveTeamMemberFlag_Recruit = 0x4;
inline constexpr std::uint32_t kLiveTeamGeneral = 0xFFFFFFFFu;
inline constexpr std::uint32_t kLiveMaxTeamMembers = 100;
struct LiveTeamMemberRow {
    std::uint64_t teamID = 0;
    std::uint64_t userID = 0;
    std::string gamertag;
    std::uint32_t privileges = 0;
    std::uint32_t flags = 0;
    std::uint64_t joined = 0;
};

// One attribute of a competition, by its 32-bit id: an integer, a text (at most 64 units) or a
// blob (at most 64 bytes), as the id's type says.
struct LiveCompetitionAttribute {
    std::uint32_t id = 0;
    std::uint64_t integer = 0;
    std::u16string text;
    std::vector<std::uint8_t> bytes;
};

// One competition: its id, the owner team, the creator, the creation time (a file time), the
// 72-byte default-attribute record it was made with and its other attributes by id.
struct LiveCompetitionRow {
    std::uint64_t competitionID = 0;
    std::uint64_t ownerTeamID = 0;
    std::uint64_t creatorID = 0;
    std::uint64_t created = 0;
    std::vector<std::uint8_t> record;
    std::vector<LiveCompetitionAttribute> attributes;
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

    // The account of a user id; false when there is none.
    bool FindAccount(std::uint64_t userID, LiveAccount& account);
    bool FindAccountByGamertag(const std::string& gamertag, LiveAccount& account);
    bool SetUserFlags(std::uint64_t userID, std::uint32_t flags);

    // The user's presence, replaced whole.
    bool SetPresence(const LivePresenceRow& row);
    bool FindPresence(std::uint64_t userID, LivePresenceRow& row);

    // The sessions in the order they were made (attributes included), or the one of an id.
    bool FindSessions(std::vector<LiveSessionRow>& rows);
    bool FindSession(std::uint64_t sessionID, std::vector<LiveSessionRow>& rows);
    // A new session: its id and key are drawn here (row.sessionID, row.keyExchangeKey).
    bool AddSession(LiveSessionRow& row);
    // The slots and attributes of a session.
    bool UpdateSession(const LiveSessionRow& row);
    bool SetSessionQos(std::uint64_t sessionID, const std::vector<std::uint8_t>& data, std::uint32_t flags);
    bool DeleteSession(std::uint64_t sessionID);
    // Drops the sessions hosts made (a service that stopped leaves no host to answer for them).
    bool DeleteHostedSessions();
    std::size_t CountSessions();

    // A new message: its id is the recipient's next (row.id).
    bool AddMessage(LiveMessageRow& row);
    // The recipient's messages by id, or the one of an id.
    bool ListMessages(std::uint64_t recipient, std::vector<LiveMessageRow>& rows);
    bool FindMessage(std::uint64_t recipient, std::uint32_t id, LiveMessageRow& row);
    // False when the recipient has no message of that id.
    bool SetMessageFlags(std::uint64_t recipient, std::uint32_t id, std::uint32_t set, std::uint32_t clear);
    bool SetMessageAnswer(std::uint64_t recipient, std::uint32_t id, std::int32_t answer);
    bool DeleteMessage(std::uint64_t recipient, std::uint32_t id);
    // Removes the recipient's messages whose expiry (a nonzero number of minutes) is before now.
    bool DeleteExpiredMessages(std::uint64_t recipient, std::uint64_t now);

    // The row of the user and the friend; false when there is none.
    bool FindFriend(std::uint64_t user, std::uint64_t friendID, LiveFriendState& state);
    bool SetFriend(std::uint64_t user, std::uint64_t friendID, LiveFriendState state);
    bool DeleteFriend(std::uint64_t user, std::uint64_t friendID);
    // The user's rows in the order they were made.
    bool ListFriends(std::uint64_t user, std::vector<std::pair<std::uint64_t, LiveFriendState>>& rows);
    // The users whose request to this user waits for its answer, in the order they asked.
    bool ListFriendRequestsTo(std::uint64_t user, std::vector<std::uint64_t>& requesters);

    bool AddFeedback(std::uint64_t complainant, std::uint64_t offender, std::uint32_t type, const std::u16string& text);
    std::size_t CountFeedback();

    // A statistic, replaced whole; the user's stats on a leaderboard, by stat id.
    bool SetStat(const LiveStatRow& row);
    bool DeleteStats(std::uint64_t userID, std::uint32_t leaderboardID);
    bool ListStats(std::uint64_t userID, std::uint32_t leaderboardID, std::vector<LiveStatRow>& rows);
    // The users with the rating statistic on the leaderboard, by descending rating, then by id.
    bool ListLeaderboard(std::uint32_t leaderboardID, std::uint16_t ratingStatID, std::vector<std::uint64_t>& users);

    // The user mutes the other or no longer does; the user's muted users in the order muted.
    bool SetMute(std::uint64_t userID, std::uint64_t mutedID, bool muted);
    bool ListMutes(std::uint64_t userID, std::vector<std::uint64_t>& muted);

    // A new team with its first member, none for a user id 0 (row.teamID is drawn here); false when the name is
    // taken without regard to case (`nameTaken` set) or the store fails.
    bool AddTeam(LiveTeamRow& row, const LiveTeamMemberRow& first, bool& nameTaken);
    bool FindTeam(std::uint64_t teamID, LiveTeamRow& row);
    // Name, motto and data; false when the name is another team's (`nameTaken` set).
    bool UpdateTeam(const LiveTeamRow& row, bool& nameTaken);
    // The team and its member rows.
    bool DeleteTeam(std::uint64_t teamID);
    // The user's row, in whatever team; false when there is none.
    bool FindTeamMember(std::uint64_t userID, LiveTeamMemberRow& row);
    // The team's rows in the order they were made.
    bool ListTeamMembers(std::uint64_t teamID, std::vector<LiveTeamMemberRow>& rows);
    // A new row or the user's row replaced.
    bool SetTeamMember(const LiveTeamMemberRow& row);
    bool DeleteTeamMember(std::uint64_t userID);
    std::size_t CountTeams();

    // A new competition with its attributes (row.competitionID is drawn here).
    bool AddCompetition(LiveCompetitionRow& row);
    // Every competition by id, or the one of an id, attributes included.
    bool ListCompetitions(std::vector<LiveCompetitionRow>& rows);
    bool FindCompetition(std::uint64_t competitionID, LiveCompetitionRow& row);
    std::size_t CountCompetitions();

    bool AddOffering(const std::string& name, std::string& error);
    bool ListOfferings(std::vector<std::pair<std::uint32_t, std::string>>& offerings);

private:
    bool Exec(const char* sql, std::string& error);
    bool ReadSessions(const char* sql, std::uint64_t bound, std::vector<LiveSessionRow>& rows);
    bool WriteAttributes(const LiveSessionRow& row);
    bool ReadCompetitions(const char* sql, std::uint64_t bound, std::vector<LiveCompetitionRow>& rows);

    sqlite3* mDb = nullptr;
};
