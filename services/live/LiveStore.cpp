/*
 * Keeps the service's accounts, sessions, messages, friends, teams, statistics and competitions in
 * one SQLite file, reached through the single handle mDb. Open must succeed first: it creates the
 * file or brings an older one up to date one version at a time. With no database open, the queries
 * and changes answer false, 0 or -1. Most calls prepare a local Statement, bind ?1 onwards, step
 * it and copy the columns into row structs. Changes that touch several tables mostly run between
 * BEGIN and COMMIT, and as SQLite does not nest BEGIN, a method that opens a transaction may call
 * only helpers that open none.
 */
#include "services/live/LiveStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/kernel/KernelHmac.h"

namespace {

// The tables of version 1 as a fresh file gets them, already with user_flags, which an old
// version-1 file receives by ALTER TABLE in Open. COLLATE NOCASE on gamertag makes both the UNIQUE
// rule and every = comparison on that column ignore the case of A-Z.
const char* const kSchema =
    "CREATE TABLE schema (version INTEGER NOT NULL);"
    "CREATE TABLE accounts (user_id INTEGER PRIMARY KEY, gamertag TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " key BLOB NOT NULL, user_flags INTEGER NOT NULL DEFAULT 0);";

// What version 2 added; a version-1 file had no session a host could have made (it only
// answered searches), so its sessions table is made anew.
const char* const kSchema2 =
    "DROP TABLE IF EXISTS sessions;"
    "CREATE TABLE sessions (session_id INTEGER PRIMARY KEY, host_address BLOB NOT NULL,"
    " key_exchange_key BLOB NOT NULL, host_user_id INTEGER NOT NULL DEFAULT 0, seeded INTEGER NOT NULL DEFAULT 0,"
    " public_filled INTEGER NOT NULL DEFAULT 0, public_open INTEGER NOT NULL DEFAULT 0,"
    " private_filled INTEGER NOT NULL DEFAULT 0, private_open INTEGER NOT NULL DEFAULT 0,"
    " qos_data BLOB, qos_flags INTEGER NOT NULL DEFAULT 0, made INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE session_attributes (session_id INTEGER NOT NULL, position INTEGER NOT NULL,"
    " attribute_id INTEGER NOT NULL, is_text INTEGER NOT NULL, integer_value INTEGER NOT NULL,"
    " text_value BLOB, PRIMARY KEY (session_id, position));"
    "CREATE TABLE presence (user_id INTEGER PRIMARY KEY, state INTEGER NOT NULL, session_id INTEGER NOT NULL);"
    "CREATE TABLE offerings (offering_id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);";

// What version 3 added: the mailbox, the friends and the players' feedback.
const char* const kSchema3 =
    "CREATE TABLE messages (recipient INTEGER NOT NULL, message_id INTEGER NOT NULL, sender_id INTEGER NOT NULL,"
    " sender_gamertag TEXT NOT NULL, type INTEGER NOT NULL, flags INTEGER NOT NULL, context INTEGER NOT NULL,"
    " sent_time INTEGER NOT NULL, expire_minutes INTEGER NOT NULL, title_id INTEGER NOT NULL, text BLOB,"
    " voice BLOB, voice_duration INTEGER NOT NULL, voice_codec INTEGER NOT NULL, session_id INTEGER NOT NULL,"
    " answer INTEGER NOT NULL DEFAULT -1, PRIMARY KEY (recipient, message_id));"
    "CREATE TABLE friends (user_id INTEGER NOT NULL, friend_id INTEGER NOT NULL, state INTEGER NOT NULL,"
    " made INTEGER NOT NULL, PRIMARY KEY (user_id, friend_id));"
    "CREATE TABLE feedback (complainant INTEGER NOT NULL, offender INTEGER NOT NULL, type INTEGER NOT NULL,"
    " context BLOB);";

// What version 4 added: the players' statistics by leaderboard and their mute lists.
const char* const kSchema4 =
    "CREATE TABLE stats (user_id INTEGER NOT NULL, leaderboard_id INTEGER NOT NULL, stat_id INTEGER NOT NULL,"
    " type INTEGER NOT NULL, value INTEGER NOT NULL, PRIMARY KEY (user_id, leaderboard_id, stat_id));"
    "CREATE TABLE mutes (user_id INTEGER NOT NULL, muted_id INTEGER NOT NULL, made INTEGER NOT NULL,"
    " PRIMARY KEY (user_id, muted_id));";

// What version 5 added: the teams and their members (one row a user: a user belongs to at most
// one team, as a member or a recruit who has not answered). A name is unique by its folded key.
const char* const kSchema5 =
    "CREATE TABLE teams (team_id INTEGER PRIMARY KEY, name BLOB NOT NULL, name_key BLOB NOT NULL UNIQUE,"
    " motto BLOB, data BLOB, created INTEGER NOT NULL);"
    "CREATE TABLE team_members (user_id INTEGER PRIMARY KEY, team_id INTEGER NOT NULL, gamertag TEXT NOT NULL,"
    " privileges INTEGER NOT NULL, flags INTEGER NOT NULL, joined INTEGER NOT NULL, made INTEGER NOT NULL);";

// What version 6 added: the competitions and their attributes by id.
const char* const kSchema6 =
    "CREATE TABLE competitions (competition_id INTEGER PRIMARY KEY, owner_team INTEGER NOT NULL,"
    " creator INTEGER NOT NULL, created INTEGER NOT NULL, record BLOB NOT NULL);"
    "CREATE TABLE competition_attributes (competition_id INTEGER NOT NULL, attribute_id INTEGER NOT NULL,"
    " integer_value INTEGER NOT NULL, text_value BLOB, blob_value BLOB, PRIMARY KEY (competition_id, attribute_id));";

// ReadMessages picks its columns by number, so the order here and the indexes there must change
// together. The blank at the end lets a WHERE clause be appended directly.
const char* const kMessageColumns =
    "SELECT recipient, message_id, sender_id, sender_gamertag, type, flags, context, sent_time, expire_minutes,"
    " title_id, text, voice, voice_duration, voice_codec, session_id, answer FROM messages ";

// Writes the low byte of each unit first whatever the machine's own byte order, so the stored text
// does not depend on the host: u'A' (0x0041) becomes 41 00. Surrogate pairs pass through as two
// units, with no check that they match.
std::vector<std::uint8_t> Utf16Bytes(const std::u16string& text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        // The cast keeps the low eight bits only; the next line shifts the high eight down.
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

// The inverse of Utf16Bytes: 41 00 42 00 gives "AB".
std::u16string Utf16Text(const std::vector<std::uint8_t>& bytes) {
    std::u16string text;
    // Testing i + 1 rather than size() - 1 keeps an empty vector from wrapping round to a huge
    // bound, and it leaves out an odd last byte: five bytes give two units.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return text;
}

// ReadSessions relies on this column order, with the four slot counts side by side at 5 to 8.
// Callers append their own WHERE clause.
const char* const kSessionColumns =
    "SELECT session_id, host_address, key_exchange_key, host_user_id, seeded, public_filled, public_open,"
    " private_filled, private_open, qos_data, qos_flags FROM sessions ";

// A prepared statement, finalised when it goes.
class Statement {
public:
    // A statement that fails to prepare, for instance over a missing table, leaves a null handle.
    // Callers test the object before they bind, and sqlite3_errmsg still holds the reason at that
    // point.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &mStatement, nullptr) != SQLITE_OK) mStatement = nullptr;
    }
    // Finalising null does nothing, so a failed prepare needs no special case. Statements have to
    // be gone before the connection closes, because sqlite3_close refuses while one is left;
    // keeping them as locals of the methods sees to that.
    ~Statement() { sqlite3_finalize(mStatement); }
    // Two copies would finalise the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return mStatement; }
    explicit operator bool() const { return mStatement != nullptr; }

private:
    sqlite3_stmt* mStatement = nullptr;
};

// Copies the bytes out, because SQLite's pointer holds only until the statement is stepped, reset
// or finalised. NULL and a zero-length blob both come back as an empty vector, so a reader cannot
// tell one from the other.
std::vector<std::uint8_t> Blob(sqlite3_stmt* statement, int column) {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
    // Asked after the blob itself: reading the column may convert it, and the size must be that of
    // the converted value.
    const int size = sqlite3_column_bytes(statement, column);
    return data && size > 0 ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>{};
}

}  // namespace

// Checks length and characters only; whether the name is free is AddAccount's question. A name
// made of blanks alone passes.
bool IsValidGamertag(const std::string& gamertag) {
    if (gamertag.empty() || gamertag.size() > kLiveMaxGamertag) return false;
    // Taken as unsigned char because std::isalnum is undefined for negative values, which a plain
    // char gives for bytes from 0x80 up.
    for (unsigned char c : gamertag)
        if (!std::isalnum(c) && c != ' ') return false;
    return true;
}

LiveStore::~LiveStore() { Close(); }

// May be called repeatedly, since the handle is nulled after the first time. Closing with a
// transaction still open rolls it back, which Open counts on when writing the first schema fails.
void LiveStore::Close() {
    if (mDb) sqlite3_close(mDb);
    mDb = nullptr;
}

// Runs one or more statements separated by semicolons and stops at the first that fails. A failure
// after BEGIN therefore leaves the transaction open, and the caller has to roll back or close. On
// success error is not touched.
bool LiveStore::Exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(mDb, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    // SQLite may fail without allocating a message, so the connection's own text stands in. The
    // allocated one belongs to the caller and is released below; freeing null is harmless.
    error = message ? message : sqlite3_errmsg(mDb);
    sqlite3_free(message);
    return false;
}

// Either leaves a connection at exactly kLiveSchemaVersion and returns true, or closes again,
// fills error and returns false. A later schema needs its text in the list for new files, an
// upgrade step of its own after the last one, and a raised kLiveSchemaVersion.
bool LiveStore::Open(const std::string& path, std::string& error) {
    // Opening a second path on the same object lets go of the first, so the old handle is not
    // leaked.
    Close();
    // The file holds the accounts' keys: it is made readable by its owner only.
    bool created = false;
    // O_EXCL makes the creation and the test for an existing file one step, so created is true
    // only if this call made the file. SQLite is left out of it because it would choose the file
    // mode itself.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        created = true;
        ::close(fd);
    } else if (errno != EEXIST) {
        // Anything but an existing file, such as a missing directory or no permission, ends the
        // attempt before SQLite is involved.
        error = std::string("cannot create ") + path + ": " + std::strerror(errno);
        return false;
    }
    ::chmod(path.c_str(), 0600);
    // SQLITE_OPEN_CREATE is not passed, as the file exists by now; SQLite takes an empty file as
    // an empty database.
    if (sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and that handle carries the
        // message and must still be closed. It is null only when there was no memory for it.
        error = std::string("cannot open ") + path + ": " + (mDb ? sqlite3_errmsg(mDb) : "out of memory");
        Close();
        return false;
    }
    // When another connection holds the lock, a statement keeps trying for up to 2000 ms before it
    // reports the database busy.
    sqlite3_busy_timeout(mDb, 2000);
    if (created) {
        // A new file gets all the tables and its version row in one transaction. If any statement
        // fails, the COMMIT at the end is not reached and the Close below discards the rest.
        std::string sql = std::string("BEGIN;") + kSchema + kSchema2 + kSchema3 + kSchema4 + kSchema5 + kSchema6 + "INSERT INTO schema (version) VALUES (" +
                          std::to_string(kLiveSchemaVersion) + ");COMMIT;";
        if (!Exec(sql.c_str(), error)) {
            error = path + ": cannot write the schema: " + error;
            Close();
            return false;
        }
        return true;
    }
    // The steps below are separate ifs, not an else chain: each one reads the version again when
    // it is done, so a file at version 3 passes through 4 and 5 to 6 in a single Open.
    std::int32_t version = SchemaVersion();
    if (version == 1) {
        // SQLite accepts a NOT NULL column on a table that already has rows only with a default
        // that is not null, so the existing accounts start with flags 0.
        const std::string sql = std::string("BEGIN;ALTER TABLE accounts ADD COLUMN user_flags INTEGER NOT NULL DEFAULT 0;") +
                                kSchema2 + "UPDATE schema SET version = 2;COMMIT;";
        if (!Exec(sql.c_str(), error)) {
            // The failed script left its transaction open. A ROLLBACK that succeeds does not write
            // to error, so the line below still reports what went wrong in the upgrade.
            Exec("ROLLBACK;", error);
            error = path + ": cannot bring the schema to version 2: " + error;
            Close();
            return false;
        }
        // Read back from the file rather than assumed, so the next step runs only if the new
        // number was really stored.
        version = SchemaVersion();
    }
    if (version == 2) {
        // Table creation is transactional in SQLite: the new tables and the new version number
        // appear together or not at all, and an interrupted upgrade starts again from version 2.
        const std::string sql = std::string("BEGIN;") + kSchema3 + "UPDATE schema SET version = 3;COMMIT;";
        if (!Exec(sql.c_str(), error)) {
            Exec("ROLLBACK;", error);
            error = path + ": cannot bring the schema to version 3: " + error;
            Close();
            return false;
        }
        version = SchemaVersion();
    }
    if (version == 3) {
        const std::string sql = std::string("BEGIN;") + kSchema4 + "UPDATE schema SET version = 4;COMMIT;";
        if (!Exec(sql.c_str(), error)) {
            Exec("ROLLBACK;", error);
            error = path + ": cannot bring the schema to version 4: " + error;
            Close();
            return false;
        }
        version = SchemaVersion();
    }
    if (version == 4) {
        const std::string sql = std::string("BEGIN;") + kSchema5 + "UPDATE schema SET version = 5;COMMIT;";
        if (!Exec(sql.c_str(), error)) {
            Exec("ROLLBACK;", error);
            error = path + ": cannot bring the schema to version 5: " + error;
            Close();
            return false;
        }
        version = SchemaVersion();
    }
    if (version == 5) {
        const std::string sql = std::string("BEGIN;") + kSchema6 + "UPDATE schema SET version = 6;COMMIT;";
        if (!Exec(sql.c_str(), error)) {
            Exec("ROLLBACK;", error);
            error = path + ": cannot bring the schema to version 6: " + error;
            Close();
            return false;
        }
        version = SchemaVersion();
    }
    // Catches what no step could bring up to date: a file from a newer service, say with a version
    // above kLiveSchemaVersion, or -1 for a file whose version cannot be read, which is reported
    // as "unknown".
    if (version != kLiveSchemaVersion) {
        error = path + ": schema version " + (version < 0 ? std::string("unknown") : std::to_string(version)) +
                ", this service keeps version " + std::to_string(kLiveSchemaVersion);
        Close();
        return false;
    }
    return true;
}

// Returns -1 with no database, no schema table, or any number of rows other than one, so a foreign
// SQLite file is not mistaken for a known version.
std::int32_t LiveStore::SchemaVersion() {
    if (!mDb) return -1;
    Statement statement(mDb, "SELECT version FROM schema");
    if (!statement) return -1;
    std::int32_t version = -1;
    int rows = 0;
    // All rows are walked, not just the first, so that a second one is noticed below.
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        version = sqlite3_column_int(statement.get(), 0);
        ++rows;
    }
    return rows == 1 ? version : -1;
}

// Checks the name, draws a random id and key, and stores them. made is written only on success;
// otherwise error tells why.
bool LiveStore::AddAccount(const std::string& gamertag, LiveAccount& made, std::string& error) {
    if (!mDb) {
        error = "no database";
        return false;
    }
    if (!IsValidGamertag(gamertag)) {
        error = "a gamertag is 1 to 15 letters, digits and blanks: \"" + gamertag + "\"";
        return false;
    }
    // The column's collation applies here, so "Ann" is taken once "ANN" exists. Asking first gives
    // a clear message and leaves a clash of ids as the expected reason for a constraint failure in
    // the loop.
    Statement taken(mDb, "SELECT 1 FROM accounts WHERE gamertag = ?1");
    if (!taken) {
        error = sqlite3_errmsg(mDb);
        return false;
    }
    sqlite3_bind_text(taken.get(), 1, gamertag.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(taken.get()) == SQLITE_ROW) {
        error = "the gamertag \"" + gamertag + "\" is taken";
        return false;
    }
    LiveAccount account;
    account.gamertag = gamertag;
    // Sixteen draws bound the loop. With 64-bit random ids a second draw is already rare.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The key is drawn anew together with the id, so no key from a refused attempt is carried
        // over.
        if (!plat::CryptoRandomBytes(&account.userID, sizeof account.userID) ||
            !plat::CryptoRandomBytes(account.key, sizeof account.key)) {
            error = "no random bytes for the account";
            return false;
        }
        // AddTeam puts kLiveTeamIDTopByte into the top byte of its ids. Refusing it here keeps
        // user ids and team ids apart, so one number cannot mean both. Zero is refused too, as
        // AddTeam reads user id 0 as no member.
        if ((account.userID >> 56) == kLiveTeamIDTopByte || account.userID == 0) continue;
        Statement insert(mDb, "INSERT INTO accounts (user_id, gamertag, key) VALUES (?1, ?2, ?3)");
        if (!insert) break;
        // SQLite's integers are signed, so an id with the top bit set is stored as a negative
        // number. The cast back on reading restores the same 64 bits: 0xFFFFFFFFFFFFFFFF is kept
        // as -1 and comes back unchanged. All 64-bit ids here are treated this way.
        sqlite3_bind_int64(insert.get(), 1, static_cast<sqlite3_int64>(account.userID));
        sqlite3_bind_text(insert.get(), 2, gamertag.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert.get(), 3, account.key, sizeof account.key, SQLITE_TRANSIENT);
        // Extended result codes are not switched on, so a duplicate key comes back as plain
        // SQLITE_CONSTRAINT, the one result that leads to another draw.
        const int rc = sqlite3_step(insert.get());
        if (rc == SQLITE_DONE) {
            made = account;
            return true;
        }
        // Another account drew the same id: draw again.
        if (rc != SQLITE_CONSTRAINT) break;
    }
    error = std::string("cannot store the account: ") + sqlite3_errmsg(mDb);
    return false;
}

// Gives 0 for an empty table and for a failed query alike.
std::size_t LiveStore::CountAccounts() {
    if (!mDb) return 0;
    Statement statement(mDb, "SELECT COUNT(*) FROM accounts");
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return 0;
    return static_cast<std::size_t>(sqlite3_column_int64(statement.get(), 0));
}

// False means no such account, an unreadable table or a key of the wrong length. account is
// written only after all the checks, so on false it keeps what it held.
bool LiveStore::FindAccount(std::uint64_t userID, LiveAccount& account) {
    if (!mDb) return false;
    Statement statement(mDb, "SELECT gamertag, key, user_flags FROM accounts WHERE user_id = ?1");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(userID));
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return false;
    const std::vector<std::uint8_t> key = Blob(statement.get(), 1);
    // Guards the memcpy below, which always copies kLiveAccountKeySize bytes.
    if (key.size() != kLiveAccountKeySize) return false;
    const auto* gamertag = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    account.gamertag = gamertag ? gamertag : "";
    account.userID = userID;
    std::memcpy(account.key, key.data(), kLiveAccountKeySize);
    account.userFlags = static_cast<std::uint32_t>(sqlite3_column_int64(statement.get(), 2));
    return true;
}

// Only looks up the id and leaves the rest to FindAccount, so both ways in apply the same key
// check. The account comes back with the gamertag as it was registered, not as it was typed:
// asking for "ann" can return "Ann".
bool LiveStore::FindAccountByGamertag(const std::string& gamertag, LiveAccount& account) {
    if (!mDb) return false;
    Statement statement(mDb, "SELECT user_id FROM accounts WHERE gamertag = ?1");
    if (!statement) return false;
    sqlite3_bind_text(statement.get(), 1, gamertag.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return false;
    return FindAccount(static_cast<std::uint64_t>(sqlite3_column_int64(statement.get(), 0)), account);
}

// Replaces the whole flag word; to change one bit, the caller reads the account first and combines
// the bits itself.
bool LiveStore::SetUserFlags(std::uint64_t userID, std::uint32_t flags) {
    if (!mDb) return false;
    Statement statement(mDb, "UPDATE accounts SET user_flags = ?2 WHERE user_id = ?1");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(userID));
    sqlite3_bind_int64(statement.get(), 2, flags);
    // An UPDATE that matches no row is still a success to SQLite. The count of changed rows turns
    // an unknown user into false; a row set to the value it already had counts as changed.
    return sqlite3_step(statement.get()) == SQLITE_DONE && sqlite3_changes(mDb) == 1;
}

bool LiveStore::SetPresence(const LivePresenceRow& row) {
    if (!mDb) return false;
    // user_id is the primary key, so a user has one presence row and a later state replaces the
    // earlier one.
    Statement statement(mDb, "INSERT OR REPLACE INTO presence (user_id, state, session_id) VALUES (?1, ?2, ?3)");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(row.userID));
    sqlite3_bind_int64(statement.get(), 2, row.state);
    sqlite3_bind_int64(statement.get(), 3, static_cast<sqlite3_int64>(row.sessionID));
    return sqlite3_step(statement.get()) == SQLITE_DONE;
}

// False covers a user who has never had a presence stored as well as a failed read, and row is
// then left alone.
bool LiveStore::FindPresence(std::uint64_t userID, LivePresenceRow& row) {
    if (!mDb) return false;
    Statement statement(mDb, "SELECT state, session_id FROM presence WHERE user_id = ?1");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(userID));
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return false;
    row.userID = userID;
    row.state = static_cast<std::uint32_t>(sqlite3_column_int64(statement.get(), 0));
    row.sessionID = static_cast<std::uint64_t>(sqlite3_column_int64(statement.get(), 1));
    return true;
}

// Shared by FindSessions and FindSession. sql must select kSessionColumns and use ?1, to which
// bound is tied. The session rows are read to the end first, then the attributes of each. When it
// returns false, rows may hold part of the result and should not be used.
bool LiveStore::ReadSessions(const char* sql, std::uint64_t bound, std::vector<LiveSessionRow>& rows) {
    rows.clear();
    if (!mDb) return false;
    Statement statement(mDb, sql);
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(bound));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        LiveSessionRow& row = rows.emplace_back();
        sqlite3_stmt* s = statement.get();
        row.sessionID = static_cast<std::uint64_t>(sqlite3_column_int64(s, 0));
        row.hostAddress = Blob(s, 1);
        row.keyExchangeKey = Blob(s, 2);
        row.hostUserID = static_cast<std::uint64_t>(sqlite3_column_int64(s, 3));
        row.seeded = sqlite3_column_int(s, 4) != 0;
        // Columns 5 to 8 fill slots 0 to 3 in the order public filled, public open, private
        // filled, private open. AddSession and UpdateSession bind the array in the same order.
        for (int i = 0; i < 4; ++i) row.slots[i] = static_cast<std::uint32_t>(sqlite3_column_int64(s, 5 + i));
        row.qosData = Blob(s, 9);
        row.qosFlags = static_cast<std::uint32_t>(sqlite3_column_int64(s, 10));
    }
    // The loop also ends on an error. Only SQLITE_DONE says that every row was seen.
    if (rc != SQLITE_DONE) return false;
    Statement attributes(mDb,
                         "SELECT attribute_id, is_text, integer_value, text_value FROM session_attributes"
                         " WHERE session_id = ?1 ORDER BY position");
    if (!attributes) return false;
    // One prepared statement serves all the sessions instead of being prepared again for each.
    for (LiveSessionRow& row : rows) {
        // A statement that has been stepped refuses new bindings until it is reset, so the reset
        // has to come before the bind.
        sqlite3_reset(attributes.get());
        sqlite3_bind_int64(attributes.get(), 1, static_cast<sqlite3_int64>(row.sessionID));
        while ((rc = sqlite3_step(attributes.get())) == SQLITE_ROW) {
            // Every column is filled whatever the kind of attribute: isText tells which of integer
            // and text counts, and the text of an integer attribute is normally empty.
            LiveAttribute& attribute = row.attributes.emplace_back();
            attribute.id = static_cast<std::uint32_t>(sqlite3_column_int64(attributes.get(), 0));
            attribute.isText = sqlite3_column_int(attributes.get(), 1) != 0;
            attribute.integer = static_cast<std::uint64_t>(sqlite3_column_int64(attributes.get(), 2));
            attribute.text = Utf16Text(Blob(attributes.get(), 3));
        }
        if (rc != SQLITE_DONE) return false;
    }
    return true;
}

bool LiveStore::FindSessions(std::vector<LiveSessionRow>& rows) {
    // ReadSessions always binds ?1, so the query needs one even though it wants every row; ?1 = ?1
    // is true for the 0 passed. The temporary string lives until the call returns, which keeps
    // c_str() valid. Rows come in the order the sessions were made.
    return ReadSessions((std::string(kSessionColumns) + "WHERE ?1 = ?1 ORDER BY made, session_id").c_str(), 0, rows);
}

// True only says that the read worked: an unknown id gives true with rows empty, so callers must
// look at rows.
bool LiveStore::FindSession(std::uint64_t sessionID, std::vector<LiveSessionRow>& rows) {
    return ReadSessions((std::string(kSessionColumns) + "WHERE session_id = ?1").c_str(), sessionID, rows);
}

// Replaces the whole attribute list: deletes what is stored, then inserts the row's own. It opens
// no transaction, so AddSession and UpdateSession call it inside theirs; otherwise a failed insert
// would leave the session without its old attributes.
bool LiveStore::WriteAttributes(const LiveSessionRow& row) {
    Statement clear(mDb, "DELETE FROM session_attributes WHERE session_id = ?1");
    if (!clear) return false;
    sqlite3_bind_int64(clear.get(), 1, static_cast<sqlite3_int64>(row.sessionID));
    if (sqlite3_step(clear.get()) != SQLITE_DONE) return false;
    Statement insert(mDb,
                     "INSERT INTO session_attributes (session_id, position, attribute_id, is_text, integer_value,"
                     " text_value) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (!insert) return false;
    for (std::size_t i = 0; i < row.attributes.size(); ++i) {
        const LiveAttribute& attribute = row.attributes[i];
        const std::vector<std::uint8_t> text = Utf16Bytes(attribute.text);
        sqlite3_reset(insert.get());
        sqlite3_bind_int64(insert.get(), 1, static_cast<sqlite3_int64>(row.sessionID));
        // The index is stored as the position, which is half of the primary key and the order
        // ReadSessions sorts by. The same attribute id may therefore occur twice in a list.
        sqlite3_bind_int64(insert.get(), 2, static_cast<sqlite3_int64>(i));
        sqlite3_bind_int64(insert.get(), 3, attribute.id);
        sqlite3_bind_int(insert.get(), 4, attribute.isText ? 1 : 0);
        sqlite3_bind_int64(insert.get(), 5, static_cast<sqlite3_int64>(attribute.integer));
        sqlite3_bind_blob(insert.get(), 6, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) return false;
    }
    return true;
}

// Fills in row.sessionID and row.keyExchangeKey itself, replacing whatever the caller had there,
// and draws both again on each attempt. They count only when the result is true. The QoS columns
// keep their defaults until SetSessionQos.
bool LiveStore::AddSession(LiveSessionRow& row) {
    if (!mDb) return false;
    std::string error;
    row.keyExchangeKey.resize(16);
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (!plat::CryptoRandomBytes(&row.sessionID, sizeof row.sessionID) ||
            !plat::CryptoRandomBytes(row.keyExchangeKey.data(), row.keyExchangeKey.size()))
            return false;
        // Id 0 is not given to a session. The test comes before BEGIN, so skipping leaves no
        // transaction open.
        if (row.sessionID == 0) continue;
        if (!Exec("BEGIN;", error)) return false;
        // made is one more than the highest in the table, or 1 when it is empty: with 3 and 7
        // stored the new session gets 8. It serves only to list sessions in the order they came.
        Statement insert(mDb,
                         "INSERT INTO sessions (session_id, host_address, key_exchange_key, host_user_id, seeded,"
                         " public_filled, public_open, private_filled, private_open, made)"
                         " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, (SELECT COALESCE(MAX(made), 0) + 1 FROM sessions))");
        if (!insert) {
            Exec("ROLLBACK;", error);
            return false;
        }
        sqlite3_bind_int64(insert.get(), 1, static_cast<sqlite3_int64>(row.sessionID));
        sqlite3_bind_blob(insert.get(), 2, row.hostAddress.data(), static_cast<int>(row.hostAddress.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert.get(), 3, row.keyExchangeKey.data(), static_cast<int>(row.keyExchangeKey.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert.get(), 4, static_cast<sqlite3_int64>(row.hostUserID));
        sqlite3_bind_int(insert.get(), 5, row.seeded ? 1 : 0);
        // Parameters 6 to 9 are the four slot counts, in the order of the column list above.
        for (int i = 0; i < 4; ++i) sqlite3_bind_int64(insert.get(), 6 + i, row.slots[i]);
        const int rc = sqlite3_step(insert.get());
        // The session and its attributes are committed together. If the row went in but an
        // attribute or the COMMIT failed, rc is still SQLITE_DONE, so the code below rolls back
        // and gives up instead of drawing a new id.
        if (rc == SQLITE_DONE && WriteAttributes(row) && Exec("COMMIT;", error)) return true;
        Exec("ROLLBACK;", error);
        // Another session drew the same id: draw again.
        if (rc != SQLITE_CONSTRAINT) return false;
    }
    return false;
}

// Stores the slot counts and the attributes only. Host, key exchange key and QoS data stay as they
// are, even if row holds other values for them.
bool LiveStore::UpdateSession(const LiveSessionRow& row) {
    if (!mDb) return false;
    std::string error;
    if (!Exec("BEGIN;", error)) return false;
    Statement update(mDb,
                     "UPDATE sessions SET public_filled = ?2, public_open = ?3, private_filled = ?4,"
                     " private_open = ?5 WHERE session_id = ?1");
    bool ok = static_cast<bool>(update);
    if (ok) {
        sqlite3_bind_int64(update.get(), 1, static_cast<sqlite3_int64>(row.sessionID));
        for (int i = 0; i < 4; ++i) sqlite3_bind_int64(update.get(), 2 + i, row.slots[i]);
        // The change count is read before WriteAttributes, whose own statements would overwrite
        // it. The order also stops attributes from being written for a session that does not
        // exist, since && ends at the first false.
        ok = sqlite3_step(update.get()) == SQLITE_DONE && sqlite3_changes(mDb) == 1 && WriteAttributes(row);
    }
    if (ok && Exec("COMMIT;", error)) return true;
    Exec("ROLLBACK;", error);
    return false;
}

// Sets data and flags together in a single statement, so no transaction is needed. An unknown
// session gives false. Empty data reads back as empty, whether SQLite holds it as NULL or as a
// blob without bytes.
bool LiveStore::SetSessionQos(std::uint64_t sessionID, const std::vector<std::uint8_t>& data, std::uint32_t flags) {
    if (!mDb) return false;
    Statement update(mDb, "UPDATE sessions SET qos_data = ?2, qos_flags = ?3 WHERE session_id = ?1");
    if (!update) return false;
    sqlite3_bind_int64(update.get(), 1, static_cast<sqlite3_int64>(sessionID));
    sqlite3_bind_blob(update.get(), 2, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(update.get(), 3, flags);
    return sqlite3_step(update.get()) == SQLITE_DONE && sqlite3_changes(mDb) == 1;
}

// Both statements are prepared before either runs, so a prepare failure deletes nothing. Deleting
// an id that is not stored counts as success, because the number of rows is not checked.
bool LiveStore::DeleteSession(std::uint64_t sessionID) {
    if (!mDb) return false;
    Statement attributes(mDb, "DELETE FROM session_attributes WHERE session_id = ?1");
    Statement session(mDb, "DELETE FROM sessions WHERE session_id = ?1");
    if (!attributes || !session) return false;
    sqlite3_bind_int64(attributes.get(), 1, static_cast<sqlite3_int64>(sessionID));
    sqlite3_bind_int64(session.get(), 1, static_cast<sqlite3_int64>(sessionID));
    return sqlite3_step(attributes.get()) == SQLITE_DONE && sqlite3_step(session.get()) == SQLITE_DONE;
}

bool LiveStore::DeleteHostedSessions() {
    std::string error;
    // Seeded sessions stay; the others go. The attributes must be deleted first, because the inner
    // SELECT finds their sessions through rows that the second statement removes.
    return mDb && Exec("DELETE FROM session_attributes WHERE session_id IN (SELECT session_id FROM sessions WHERE"
                       " seeded = 0);DELETE FROM sessions WHERE seeded = 0;",
                       error);
}

// Counts seeded and hosted sessions together; a failed query reads as 0.
std::size_t LiveStore::CountSessions() {
    if (!mDb) return 0;
    Statement statement(mDb, "SELECT COUNT(*) FROM sessions");
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return 0;
    return static_cast<std::size_t>(sqlite3_column_int64(statement.get(), 0));
}

// Message ids count per recipient, not across the table: a mailbox holding 1, 2 and 5 gives the
// next message 6, and an empty one gives 1. Two recipients can thus both have a message 1, which
// is why the other message calls take the recipient as well as the id.
bool LiveStore::AddMessage(LiveMessageRow& row) {
    if (!mDb) return false;
    Statement insert(mDb,
                     "INSERT INTO messages (recipient, message_id, sender_id, sender_gamertag, type, flags, context,"
                     " sent_time, expire_minutes, title_id, text, voice, voice_duration, voice_codec, session_id,"
                     " answer) VALUES (?1, (SELECT COALESCE(MAX(message_id), 0) + 1 FROM messages WHERE recipient = ?1),"
                     " ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
    // The id takes no parameter of its own, so from ?2 on the parameter numbers run one behind the
    // column positions: ?2 is the third column, sender_id.
    if (!insert) return false;
    sqlite3_stmt* s = insert.get();
    const std::vector<std::uint8_t> text = Utf16Bytes(row.text);
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(row.recipient));
    sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(row.senderID));
    // The sender's gamertag is kept in the message row itself, so a mailbox can be listed without
    // looking up accounts.
    sqlite3_bind_text(s, 3, row.senderGamertag.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 4, row.type);
    sqlite3_bind_int64(s, 5, row.flags);
    sqlite3_bind_int64(s, 6, static_cast<sqlite3_int64>(row.context));
    sqlite3_bind_int64(s, 7, static_cast<sqlite3_int64>(row.sentTime));
    sqlite3_bind_int64(s, 8, row.expireMinutes);
    sqlite3_bind_int64(s, 9, row.titleID);
    sqlite3_bind_blob(s, 10, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 11, row.voice.data(), static_cast<int>(row.voice.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 12, row.voiceDuration);
    sqlite3_bind_int64(s, 13, row.voiceCodec);
    sqlite3_bind_int64(s, 14, static_cast<sqlite3_int64>(row.sessionID));
    sqlite3_bind_int64(s, 15, row.answer);
    if (sqlite3_step(s) != SQLITE_DONE) return false;
    // The id was chosen inside the INSERT. As it was made the highest one in this mailbox, asking
    // for the maximum gives it back for row.id.
    Statement id(mDb, "SELECT MAX(message_id) FROM messages WHERE recipient = ?1");
    if (!id) return false;
    sqlite3_bind_int64(id.get(), 1, static_cast<sqlite3_int64>(row.recipient));
    if (sqlite3_step(id.get()) != SQLITE_ROW) return false;
    row.id = static_cast<std::uint32_t>(sqlite3_column_int64(id.get(), 0));
    return true;
}

namespace {

// Appends one row for each message the statement yields, reading the columns in the order of
// kMessageColumns. The caller has bound the parameters and clears rows. The result is true only if
// the statement ran to its end.
bool ReadMessages(sqlite3_stmt* s, std::vector<LiveMessageRow>& rows) {
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        LiveMessageRow& row = rows.emplace_back();
        row.recipient = static_cast<std::uint64_t>(sqlite3_column_int64(s, 0));
        row.id = static_cast<std::uint32_t>(sqlite3_column_int64(s, 1));
        row.senderID = static_cast<std::uint64_t>(sqlite3_column_int64(s, 2));
        const auto* gamertag = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
        row.senderGamertag = gamertag ? gamertag : "";
        row.type = static_cast<std::uint8_t>(sqlite3_column_int64(s, 4));
        row.flags = static_cast<std::uint32_t>(sqlite3_column_int64(s, 5));
        row.context = static_cast<std::uint64_t>(sqlite3_column_int64(s, 6));
        row.sentTime = static_cast<std::uint64_t>(sqlite3_column_int64(s, 7));
        // The columns are 64-bit integers in SQLite; the casts bring them back to the width the
        // fields had when AddMessage stored them.
        row.expireMinutes = static_cast<std::uint16_t>(sqlite3_column_int64(s, 8));
        row.titleID = static_cast<std::uint32_t>(sqlite3_column_int64(s, 9));
        row.text = Utf16Text(Blob(s, 10));
        row.voice = Blob(s, 11);
        row.voiceDuration = static_cast<std::uint32_t>(sqlite3_column_int64(s, 12));
        row.voiceCodec = static_cast<std::uint16_t>(sqlite3_column_int64(s, 13));
        row.sessionID = static_cast<std::uint64_t>(sqlite3_column_int64(s, 14));
        row.answer = static_cast<std::int32_t>(sqlite3_column_int64(s, 15));
    }
    return rc == SQLITE_DONE;
}

}  // namespace

// Oldest first, as ids grow with each message added. Expired messages are still listed until
// DeleteExpiredMessages has removed them.
bool LiveStore::ListMessages(std::uint64_t recipient, std::vector<LiveMessageRow>& rows) {
    rows.clear();
    if (!mDb) return false;
    Statement statement(mDb, (std::string(kMessageColumns) + "WHERE recipient = ?1 ORDER BY message_id").c_str());
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(recipient));
    return ReadMessages(statement.get(), rows);
}

bool LiveStore::FindMessage(std::uint64_t recipient, std::uint32_t id, LiveMessageRow& row) {
    if (!mDb) return false;
    Statement statement(mDb, (std::string(kMessageColumns) + "WHERE recipient = ?1 AND message_id = ?2").c_str());
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(recipient));
    sqlite3_bind_int64(statement.get(), 2, id);
    std::vector<LiveMessageRow> rows;
    // Recipient and id form the primary key, so there is one row or none. row is assigned only
    // when the message was found.
    if (!ReadMessages(statement.get(), rows) || rows.size() != 1) return false;
    row = std::move(rows[0]);
    return true;
}

// Sets and clears bits in one statement, so a caller need not read the flags first. Clearing comes
// last and wins when a bit is in both masks: flags 0101 with set 0010 and clear 0011 become 0111
// and then 0100.
bool LiveStore::SetMessageFlags(std::uint64_t recipient, std::uint32_t id, std::uint32_t set, std::uint32_t clear) {
    if (!mDb) return false;
    Statement update(mDb, "UPDATE messages SET flags = (flags | ?3) & ~?4 WHERE recipient = ?1 AND message_id = ?2");
    if (!update) return false;
    sqlite3_bind_int64(update.get(), 1, static_cast<sqlite3_int64>(recipient));
    sqlite3_bind_int64(update.get(), 2, id);
    sqlite3_bind_int64(update.get(), 3, set);
    sqlite3_bind_int64(update.get(), 4, clear);
    // False also when this recipient has no message with that id.
    return sqlite3_step(update.get()) == SQLITE_DONE && sqlite3_changes(mDb) == 1;
}

// Overwrites an earlier answer without asking what it was; whether a second answer is allowed is
// for the caller to decide.
bool LiveStore::SetMessageAnswer(std::uint64_t recipient, std::uint32_t id, std::int32_t answer) {
    if (!mDb) return false;
    Statement update(mDb, "UPDATE messages SET answer = ?3 WHERE recipient = ?1 AND message_id = ?2");
    if (!update) return false;
    sqlite3_bind_int64(update.get(), 1, static_cast<sqlite3_int64>(recipient));
    sqlite3_bind_int64(update.get(), 2, id);
    sqlite3_bind_int64(update.get(), 3, answer);
    return sqlite3_step(update.get()) == SQLITE_DONE && sqlite3_changes(mDb) == 1;
}

// Unlike most of the deletes here, this one reports a missing message as false.
bool LiveStore::DeleteMessage(std::uint64_t recipient, std::uint32_t id) {
    if (!mDb) return false;
    Statement statement(mDb, "DELETE FROM messages WHERE recipient = ?1 AND message_id = ?2");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(recipient));
    sqlite3_bind_int64(statement.get(), 2, id);
    return sqlite3_step(statement.get()) == SQLITE_DONE && sqlite3_changes(mDb) == 1;
}

// now must be in the same 100-nanosecond units as the stored sent_time. A message with 2 minutes
// to live goes once now is more than 1,200,000,000 ticks past its sent_time; at exactly that
// moment it stays. An expiry of 0 minutes means that it does not expire.
bool LiveStore::DeleteExpiredMessages(std::uint64_t recipient, std::uint64_t now) {
    if (!mDb) return false;
    // 600,000,000 file-time ticks a minute.
    Statement statement(mDb,
                        "DELETE FROM messages WHERE recipient = ?1 AND expire_minutes > 0 AND"
                        " sent_time + expire_minutes * 600000000 < ?2");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(recipient));
    sqlite3_bind_int64(statement.get(), 2, static_cast<sqlite3_int64>(now));
    // Finding nothing to delete is success, so this can be run before every look at a mailbox.
    return sqlite3_step(statement.get()) == SQLITE_DONE;
}

// Reads one direction only: the row that user holds about friendID. The row the other way round is
// separate and may be missing or in another state.
bool LiveStore::FindFriend(std::uint64_t user, std::uint64_t friendID, LiveFriendState& state) {
    if (!mDb) return false;
    Statement statement(mDb, "SELECT state FROM friends WHERE user_id = ?1 AND friend_id = ?2");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(user));
    sqlite3_bind_int64(statement.get(), 2, static_cast<sqlite3_int64>(friendID));
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return false;
    state = static_cast<LiveFriendState>(sqlite3_column_int(statement.get(), 0));
    return true;
}

// Writes only user's own row; a friendship that both sides are to see takes a call for each
// direction. On conflict just the state changes and made is kept, so a request that is accepted
// later does not move in ListFriends.
bool LiveStore::SetFriend(std::uint64_t user, std::uint64_t friendID, LiveFriendState state) {
    if (!mDb) return false;
    Statement statement(mDb,
                        "INSERT INTO friends (user_id, friend_id, state, made) VALUES (?1, ?2, ?3,"
                        " (SELECT COALESCE(MAX(made), 0) + 1 FROM friends))"
                        " ON CONFLICT (user_id, friend_id) DO UPDATE SET state = ?3");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(user));
    sqlite3_bind_int64(statement.get(), 2, static_cast<sqlite3_int64>(friendID));
    sqlite3_bind_int(statement.get(), 3, static_cast<int>(state));
    return sqlite3_step(statement.get()) == SQLITE_DONE;
}

// Removes one direction and succeeds even if there was no such row.
bool LiveStore::DeleteFriend(std::uint64_t user, std::uint64_t friendID) {
    if (!mDb) return false;
    Statement statement(mDb, "DELETE FROM friends WHERE user_id = ?1 AND friend_id = ?2");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(user));
    sqlite3_bind_int64(statement.get(), 2, static_cast<sqlite3_int64>(friendID));
    return sqlite3_step(statement.get()) == SQLITE_DONE;
}

// Lists the rows user holds, in whatever state, in the order they were first made. Requests from
// others appear only where user has a row of his own for them.
bool LiveStore::ListFriends(std::uint64_t user, std::vector<std::pair<std::uint64_t, LiveFriendState>>& rows) {
    rows.clear();
    if (!mDb) return false;
    Statement statement(mDb, "SELECT friend_id, state FROM friends WHERE user_id = ?1 ORDER BY made");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(user));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        rows.emplace_back(static_cast<std::uint64_t>(sqlite3_column_int64(statement.get(), 0)),
                          static_cast<LiveFriendState>(sqlite3_column_int(statement.get(), 1)));
    return rc == SQLITE_DONE;
}

// Looks from the other side: it finds the rows other users hold about this one that are still in
// state kRequested, and returns who made them, oldest first.
bool LiveStore::ListFriendRequestsTo(std::uint64_t user, std::vector<std::uint64_t>& requesters) {
    requesters.clear();
    if (!mDb) return false;
    Statement statement(mDb, "SELECT user_id FROM friends WHERE friend_id = ?1 AND state = ?2 ORDER BY made");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(user));
    sqlite3_bind_int(statement.get(), 2, static_cast<int>(LiveFriendState::kRequested));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        requesters.push_back(static_cast<std::uint64_t>(sqlite3_column_int64(statement.get(), 0)));
    return rc == SQLITE_DONE;
}

// The table has no key, so repeated complaints about the same player are all kept.
bool LiveStore::AddFeedback(std::uint64_t complainant, std::uint64_t offender, std::uint32_t type,
                            const std::u16string& text) {
    if (!mDb) return false;
    Statement insert(mDb, "INSERT INTO feedback (complainant, offender, type, context) VALUES (?1, ?2, ?3, ?4)");
    if (!insert) return false;
    const std::vector<std::uint8_t> bytes = Utf16Bytes(text);
    sqlite3_bind_int64(insert.get(), 1, static_cast<sqlite3_int64>(complainant));
    sqlite3_bind_int64(insert.get(), 2, static_cast<sqlite3_int64>(offender));
    sqlite3_bind_int64(insert.get(), 3, type);
    sqlite3_bind_blob(insert.get(), 4, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return sqlite3_step(insert.get()) == SQLITE_DONE;
}

// Counts complaints, not players, and gives 0 if the query fails.
std::size_t LiveStore::CountFeedback() {
    if (!mDb) return 0;
    Statement statement(mDb, "SELECT COUNT(*) FROM feedback");
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return 0;
    return static_cast<std::size_t>(sqlite3_column_int64(statement.get(), 0));
}

namespace {

// The key a team name is unique by: its UTF-16 bytes with A-Z folded to a-z.
std::vector<std::uint8_t> TeamNameKey(const std::u16string& name) {
    std::u16string folded = name;
    // Only A-Z are folded, so "Red Fox" and "RED fox" share a key, while names that differ in the
    // case of an accented letter count as different.
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return Utf16Bytes(folded);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call. That is what allows callers to
// pass a temporary such as Utf16Bytes(row.name), which is gone before the statement is stepped.
void BindBlob(sqlite3_stmt* s, int index, const std::vector<std::uint8_t>& bytes) {
    sqlite3_bind_blob(s, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// Asks whether a team other than the given one has this name. UpdateTeam passes the team's own id,
// so a team may keep its name or change only its case; AddTeam has no id yet and passes 0. A
// failed query answers false, but the UNIQUE name_key still makes the write itself fail.
bool NameTakenBy(sqlite3* db, const std::u16string& name, std::uint64_t other) {
    Statement statement(db, "SELECT team_id FROM teams WHERE name_key = ?1 AND team_id != ?2");
    if (!statement) return false;
    BindBlob(statement.get(), 1, TeamNameKey(name));
    sqlite3_bind_int64(statement.get(), 2, static_cast<sqlite3_int64>(other));
    return sqlite3_step(statement.get()) == SQLITE_ROW;
}

// Reads the current row in the order of kMemberColumns; the caller has already stepped the
// statement on to it.
void ReadMemberRow(sqlite3_stmt* s, LiveTeamMemberRow& row) {
    row.userID = static_cast<std::uint64_t>(sqlite3_column_int64(s, 0));
    row.teamID = static_cast<std::uint64_t>(sqlite3_column_int64(s, 1));
    const unsigned char* tag = sqlite3_column_text(s, 2);
    row.gamertag = tag ? reinterpret_cast<const char*>(tag) : "";
    row.privileges = static_cast<std::uint32_t>(sqlite3_column_int64(s, 3));
    row.flags = static_cast<std::uint32_t>(sqlite3_column_int64(s, 4));
    row.joined = static_cast<std::uint64_t>(sqlite3_column_int64(s, 5));
}

// The order is the one ReadMemberRow expects. made is left out, as it is used only for sorting.
const char* const kMemberColumns = "SELECT user_id, team_id, gamertag, privileges, flags, joined FROM team_members ";

}  // namespace

// Stores a team and its first member in one transaction, so that no team is left without the
// member it was made with. nameTaken separates a refused name from a failure of the database: both
// return false. row.teamID is set before the insert and counts only when the result is true.
bool LiveStore::AddTeam(LiveTeamRow& row, const LiveTeamMemberRow& first, bool& nameTaken) {
    nameTaken = false;
    if (!mDb) return false;
    if (NameTakenBy(mDb, row.name, 0)) {
        nameTaken = true;
        return false;
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::uint64_t id = 0;
        if (!plat::CryptoRandomBytes(&id, sizeof id)) return false;
        // Keeps 56 random bits and replaces the top byte: 0x1122334455667788 keeps
        // 0x22334455667788 below kLiveTeamIDTopByte. AddAccount refuses ids with that top byte.
        id = (id & 0x00FFFFFFFFFFFFFFull) | (static_cast<std::uint64_t>(kLiveTeamIDTopByte) << 56);
        LiveTeamRow existing;
        // An id already in use is found before BEGIN, so another draw needs no rollback.
        if (FindTeam(id, existing)) continue;
        row.teamID = id;
        std::string error;
        if (!Exec("BEGIN;", error)) return false;
        Statement insert(mDb, "INSERT INTO teams (team_id, name, name_key, motto, data, created) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        bool ok = static_cast<bool>(insert);
        if (ok) {
            sqlite3_stmt* s = insert.get();
            sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(id));
            BindBlob(s, 2, Utf16Bytes(row.name));
            BindBlob(s, 3, TeamNameKey(row.name));
            BindBlob(s, 4, Utf16Bytes(row.motto));
            BindBlob(s, 5, row.data);
            sqlite3_bind_int64(s, 6, static_cast<sqlite3_int64>(row.created));
            ok = sqlite3_step(s) == SQLITE_DONE;
        }
        // The member is copied because first is const and cannot know the team's id, which has
        // only just been drawn.
        LiveTeamMemberRow member = first;
        member.teamID = id;
        // A user id of 0 makes a team without members. SetTeamMember opens no transaction of its
        // own, so its row is committed or rolled back with the team.
        ok = ok && (first.userID == 0 || SetTeamMember(member));
        if (!ok) {
            Exec("ROLLBACK;", error);
            return false;
        }
        return Exec("COMMIT;", error);
    }
    return false;
}

// Whether a team exists can be told from the result alone, which is how AddTeam tests a new id.
// row is left untouched on false.
bool LiveStore::FindTeam(std::uint64_t teamID, LiveTeamRow& row) {
    if (!mDb) return false;
    Statement statement(mDb, "SELECT name, motto, data, created FROM teams WHERE team_id = ?1");
    if (!statement) return false;
    sqlite3_stmt* s = statement.get();
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(teamID));
    if (sqlite3_step(s) != SQLITE_ROW) return false;
    row.teamID = teamID;
    row.name = Utf16Text(Blob(s, 0));
    row.motto = Utf16Text(Blob(s, 1));
    row.data = Blob(s, 2);
    row.created = static_cast<std::uint64_t>(sqlite3_column_int64(s, 3));
    return true;
}

// Replaces name, motto and data together, so row must carry the values that are to stay as well;
// usually it comes from FindTeam. The time of creation is not written.
bool LiveStore::UpdateTeam(const LiveTeamRow& row, bool& nameTaken) {
    nameTaken = false;
    if (!mDb) return false;
    if (NameTakenBy(mDb, row.name, row.teamID)) {
        nameTaken = true;
        return false;
    }
    Statement statement(mDb, "UPDATE teams SET name = ?2, name_key = ?3, motto = ?4, data = ?5 WHERE team_id = ?1");
    if (!statement) return false;
    sqlite3_stmt* s = statement.get();
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(row.teamID));
    BindBlob(s, 2, Utf16Bytes(row.name));
    // name and name_key must always be written together. A stale key would hold on to the old name
    // and leave the new one free for another team.
    BindBlob(s, 3, TeamNameKey(row.name));
    BindBlob(s, 4, Utf16Bytes(row.motto));
    BindBlob(s, 5, row.data);
    // False with nameTaken still false when the team does not exist.
    return sqlite3_step(s) == SQLITE_DONE && sqlite3_changes(mDb) == 1;
}

// Deletes the members and then the team in one transaction, so no user is left belonging to a team
// that is gone. An unknown team id is not an error.
bool LiveStore::DeleteTeam(std::uint64_t teamID) {
    if (!mDb) return false;
    std::string error;
    if (!Exec("BEGIN;", error)) return false;
    bool ok = true;
    for (const char* sql : {"DELETE FROM team_members WHERE team_id = ?1", "DELETE FROM teams WHERE team_id = ?1"}) {
        // Declared inside the loop so that each statement is finalised before the next is prepared
        // and before the COMMIT or ROLLBACK.
        Statement statement(mDb, sql);
        ok = ok && statement;
        if (!ok) break;
        sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(teamID));
        ok = sqlite3_step(statement.get()) == SQLITE_DONE;
    }
    if (!ok) {
        Exec("ROLLBACK;", error);
        return false;
    }
    return Exec("COMMIT;", error);
}

// user_id is the table's primary key, so a user has at most one row, and its teamID tells which
// team he belongs to.
bool LiveStore::FindTeamMember(std::uint64_t userID, LiveTeamMemberRow& row) {
    if (!mDb) return false;
    Statement statement(mDb, (std::string(kMemberColumns) + "WHERE user_id = ?1").c_str());
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(userID));
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return false;
    ReadMemberRow(statement.get(), row);
    return true;
}

// In the order the rows were first made. An unknown team gives true with no rows.
bool LiveStore::ListTeamMembers(std::uint64_t teamID, std::vector<LiveTeamMemberRow>& rows) {
    rows.clear();
    if (!mDb) return false;
    Statement statement(mDb, (std::string(kMemberColumns) + "WHERE team_id = ?1 ORDER BY made").c_str());
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(teamID));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) ReadMemberRow(statement.get(), rows.emplace_back());
    return rc == SQLITE_DONE;
}

// Inserts the user's row or overwrites it. As a user has only one, storing another teamID moves
// him out of his old team. made is not updated, so a change of privileges or flags leaves the
// member's place in ListTeamMembers as it was.
bool LiveStore::SetTeamMember(const LiveTeamMemberRow& row) {
    if (!mDb) return false;
    Statement statement(mDb,
                        "INSERT INTO team_members (user_id, team_id, gamertag, privileges, flags, joined, made)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, (SELECT COALESCE(MAX(made), 0) + 1 FROM team_members))"
                        " ON CONFLICT (user_id) DO UPDATE SET team_id = ?2, gamertag = ?3, privileges = ?4,"
                        " flags = ?5, joined = ?6");
    if (!statement) return false;
    sqlite3_stmt* s = statement.get();
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(row.userID));
    sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(row.teamID));
    sqlite3_bind_text(s, 3, row.gamertag.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 4, row.privileges);
    sqlite3_bind_int64(s, 5, row.flags);
    sqlite3_bind_int64(s, 6, static_cast<sqlite3_int64>(row.joined));
    return sqlite3_step(s) == SQLITE_DONE;
}

// Needs no team id, because a user is in one team at most. A user without a team is also success.
bool LiveStore::DeleteTeamMember(std::uint64_t userID) {
    if (!mDb) return false;
    Statement statement(mDb, "DELETE FROM team_members WHERE user_id = ?1");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(userID));
    return sqlite3_step(statement.get()) == SQLITE_DONE;
}

std::size_t LiveStore::CountTeams() {
    if (!mDb) return 0;
    Statement statement(mDb, "SELECT COUNT(*) FROM teams");
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return 0;
    return static_cast<std::size_t>(sqlite3_column_int64(statement.get(), 0));
}

// The id comes from AUTOINCREMENT, which does not give the number of a deleted offering to a later
// one. Names need not be unique.
bool LiveStore::AddOffering(const std::string& name, std::string& error) {
    if (!mDb) {
        error = "no database";
        return false;
    }
    if (name.empty() || name.size() > 64) {
        error = "an offering's name is 1 to 64 characters";
        return false;
    }
    Statement insert(mDb, "INSERT INTO offerings (name) VALUES (?1)");
    if (!insert) {
        error = sqlite3_errmsg(mDb);
        return false;
    }
    sqlite3_bind_text(insert.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert.get()) == SQLITE_DONE) return true;
    error = std::string("cannot store the offering: ") + sqlite3_errmsg(mDb);
    return false;
}

// Sorted by id, which is the order in which the offerings were added.
bool LiveStore::ListOfferings(std::vector<std::pair<std::uint32_t, std::string>>& offerings) {
    offerings.clear();
    if (!mDb) return false;
    Statement statement(mDb, "SELECT offering_id, name FROM offerings ORDER BY offering_id");
    if (!statement) return false;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1));
        offerings.emplace_back(static_cast<std::uint32_t>(sqlite3_column_int64(statement.get(), 0)), name ? name : "");
    }
    return rc == SQLITE_DONE;
}

// One row for each user, leaderboard and statistic; a second write replaces type and value
// together, so a value is never left with the type of an older one.
bool LiveStore::SetStat(const LiveStatRow& row) {
    if (!mDb) return false;
    Statement statement(mDb,
                        "INSERT INTO stats (user_id, leaderboard_id, stat_id, type, value) VALUES (?1, ?2, ?3, ?4, ?5)"
                        " ON CONFLICT (user_id, leaderboard_id, stat_id) DO UPDATE SET type = ?4, value = ?5");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(row.userID));
    sqlite3_bind_int64(statement.get(), 2, row.leaderboardID);
    sqlite3_bind_int64(statement.get(), 3, row.statID);
    sqlite3_bind_int64(statement.get(), 4, row.type);
    // The value is stored as its 64 bits with no regard to type. ListStats returns the same bits
    // along with the type.
    sqlite3_bind_int64(statement.get(), 5, static_cast<sqlite3_int64>(row.value));
    return sqlite3_step(statement.get()) == SQLITE_DONE;
}

// Clears one user on one leaderboard and leaves his other boards alone. Having nothing to delete
// is success.
bool LiveStore::DeleteStats(std::uint64_t userID, std::uint32_t leaderboardID) {
    if (!mDb) return false;
    Statement statement(mDb, "DELETE FROM stats WHERE user_id = ?1 AND leaderboard_id = ?2");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(userID));
    sqlite3_bind_int64(statement.get(), 2, leaderboardID);
    return sqlite3_step(statement.get()) == SQLITE_DONE;
}

bool LiveStore::ListStats(std::uint64_t userID, std::uint32_t leaderboardID, std::vector<LiveStatRow>& rows) {
    rows.clear();
    if (!mDb) return false;
    Statement statement(mDb,
                        "SELECT stat_id, type, value FROM stats WHERE user_id = ?1 AND leaderboard_id = ?2"
                        " ORDER BY stat_id");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(userID));
    sqlite3_bind_int64(statement.get(), 2, leaderboardID);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        LiveStatRow& row = rows.emplace_back();
        // User and leaderboard are the same for every row, so they come from the arguments and are
        // not selected.
        row.userID = userID;
        row.leaderboardID = leaderboardID;
        row.statID = static_cast<std::uint16_t>(sqlite3_column_int64(statement.get(), 0));
        row.type = static_cast<std::uint8_t>(sqlite3_column_int64(statement.get(), 1));
        row.value = static_cast<std::uint64_t>(sqlite3_column_int64(statement.get(), 2));
    }
    return rc == SQLITE_DONE;
}

// Lists the users who have the rating statistic on this board, best first; a user without it is
// left out. "value < 0 DESC" puts ratings with the top bit set first, as they are the largest when
// read unsigned: 5, 2^63 and 2^64-1 are stored as 5, the lowest negative number and -1, and come
// out as 2^64-1, 2^63, 5. Equal ratings are ordered by ascending unsigned user id.
bool LiveStore::ListLeaderboard(std::uint32_t leaderboardID, std::uint16_t ratingStatID,
                                std::vector<std::uint64_t>& users) {
    users.clear();
    if (!mDb) return false;
    // Ids and ratings are unsigned 64-bit values in SQLite's signed integers: the ones with the
    // top bit set read negative and go after the others.
    Statement statement(mDb,
                        "SELECT user_id FROM stats WHERE leaderboard_id = ?1 AND stat_id = ?2"
                        " ORDER BY value < 0 DESC, value DESC, user_id < 0, user_id");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, leaderboardID);
    sqlite3_bind_int64(statement.get(), 2, ratingStatID);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        users.push_back(static_cast<std::uint64_t>(sqlite3_column_int64(statement.get(), 0)));
    return rc == SQLITE_DONE;
}

// Both statements take the user as ?1 and the muted user as ?2, so the binding below fits either.
// Muting twice keeps the first row and its place in the list, and unmuting someone who is not
// muted succeeds.
bool LiveStore::SetMute(std::uint64_t userID, std::uint64_t mutedID, bool muted) {
    if (!mDb) return false;
    Statement statement(mDb, muted ? "INSERT OR IGNORE INTO mutes (user_id, muted_id, made) VALUES (?1, ?2,"
                                     " (SELECT COALESCE(MAX(made), 0) + 1 FROM mutes))"
                                   : "DELETE FROM mutes WHERE user_id = ?1 AND muted_id = ?2");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(userID));
    sqlite3_bind_int64(statement.get(), 2, static_cast<sqlite3_int64>(mutedID));
    return sqlite3_step(statement.get()) == SQLITE_DONE;
}

// In the order in which the users were muted. Someone unmuted and muted again gets a new row and
// goes to the end.
bool LiveStore::ListMutes(std::uint64_t userID, std::vector<std::uint64_t>& muted) {
    muted.clear();
    if (!mDb) return false;
    Statement statement(mDb, "SELECT muted_id FROM mutes WHERE user_id = ?1 ORDER BY made");
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(userID));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        muted.push_back(static_cast<std::uint64_t>(sqlite3_column_int64(statement.get(), 0)));
    return rc == SQLITE_DONE;
}

// Stores a competition and its attributes in one transaction and puts the new id into
// row.competitionID. Attribute ids must differ within a competition, since they are part of the
// primary key: a repeated one fails its insert and undoes everything.
bool LiveStore::AddCompetition(LiveCompetitionRow& row) {
    if (!mDb) return false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::uint64_t id = 0;
        if (!plat::CryptoRandomBytes(&id, sizeof id)) return false;
        // Positive in SQLite's 64-bit integers, never 0.
        id &= 0x7FFFFFFFFFFFFFFFull;
        LiveCompetitionRow existing;
        // The mask above turns 0x8000000000000005 into 5, and could turn a draw into 0, which is
        // skipped here along with an id already in use. ListCompetitions depends on no id being
        // negative.
        if (id == 0 || FindCompetition(id, existing)) continue;
        std::string error;
        if (!Exec("BEGIN;", error)) return false;
        Statement insert(mDb, "INSERT INTO competitions (competition_id, owner_team, creator, created, record)"
                              " VALUES (?1, ?2, ?3, ?4, ?5)");
        bool ok = static_cast<bool>(insert);
        if (ok) {
            sqlite3_stmt* s = insert.get();
            sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(id));
            sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(row.ownerTeamID));
            sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(row.creatorID));
            sqlite3_bind_int64(s, 4, static_cast<sqlite3_int64>(row.created));
            BindBlob(s, 5, row.record);
            ok = sqlite3_step(s) == SQLITE_DONE;
        }
        for (const LiveCompetitionAttribute& attribute : row.attributes) {
            if (!ok) break;
            // Prepared for each attribute and finalised at the end of the pass, so none is left
            // when the transaction ends.
            Statement add(mDb, "INSERT INTO competition_attributes (competition_id, attribute_id, integer_value,"
                               " text_value, blob_value) VALUES (?1, ?2, ?3, ?4, ?5)");
            ok = static_cast<bool>(add);
            if (!ok) break;
            sqlite3_stmt* s = add.get();
            sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(id));
            sqlite3_bind_int64(s, 2, attribute.id);
            sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(attribute.integer));
            BindBlob(s, 4, Utf16Bytes(attribute.text));
            BindBlob(s, 5, attribute.bytes);
            ok = sqlite3_step(s) == SQLITE_DONE;
        }
        if (!ok) {
            Exec("ROLLBACK;", error);
            return false;
        }
        row.competitionID = id;
        return Exec("COMMIT;", error);
    }
    return false;
}

// Shared by ListCompetitions and FindCompetition. sql must select the five columns in the order
// read here and take ?1. On false, rows may be incomplete.
bool LiveStore::ReadCompetitions(const char* sql, std::uint64_t bound, std::vector<LiveCompetitionRow>& rows) {
    rows.clear();
    if (!mDb) return false;
    Statement statement(mDb, sql);
    if (!statement) return false;
    sqlite3_stmt* s = statement.get();
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(bound));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        LiveCompetitionRow& row = rows.emplace_back();
        row.competitionID = static_cast<std::uint64_t>(sqlite3_column_int64(s, 0));
        row.ownerTeamID = static_cast<std::uint64_t>(sqlite3_column_int64(s, 1));
        row.creatorID = static_cast<std::uint64_t>(sqlite3_column_int64(s, 2));
        row.created = static_cast<std::uint64_t>(sqlite3_column_int64(s, 3));
        row.record = Blob(s, 4);
    }
    if (rc != SQLITE_DONE) return false;
    // A second pass fetches the attributes, one query for each competition, sorted by attribute id
    // and not by the order in which AddCompetition was given them.
    for (LiveCompetitionRow& row : rows) {
        Statement attributes(mDb, "SELECT attribute_id, integer_value, text_value, blob_value FROM"
                                  " competition_attributes WHERE competition_id = ?1 ORDER BY attribute_id");
        if (!attributes) return false;
        sqlite3_stmt* a = attributes.get();
        sqlite3_bind_int64(a, 1, static_cast<sqlite3_int64>(row.competitionID));
        while ((rc = sqlite3_step(a)) == SQLITE_ROW) {
            LiveCompetitionAttribute& attribute = row.attributes.emplace_back();
            attribute.id = static_cast<std::uint32_t>(sqlite3_column_int64(a, 0));
            attribute.integer = static_cast<std::uint64_t>(sqlite3_column_int64(a, 1));
            // An attribute always carries integer, text and bytes; those that were not set come
            // back as 0 or empty.
            attribute.text = Utf16Text(Blob(a, 2));
            attribute.bytes = Blob(a, 3);
        }
        if (rc != SQLITE_DONE) return false;
    }
    return true;
}

bool LiveStore::ListCompetitions(std::vector<LiveCompetitionRow>& rows) {
    // With 0 bound the condition holds for every competition, as AddCompetition stores only
    // positive ids; it is there because ReadCompetitions always binds ?1.
    return ReadCompetitions("SELECT competition_id, owner_team, creator, created, record FROM competitions"
                            " WHERE competition_id >= ?1 ORDER BY competition_id",
                            0, rows);
}

// False for an unknown id as well as for a failed read, and row is changed only when the
// competition was found. AddCompetition uses it to see whether a drawn id is free.
bool LiveStore::FindCompetition(std::uint64_t competitionID, LiveCompetitionRow& row) {
    std::vector<LiveCompetitionRow> rows;
    if (!ReadCompetitions("SELECT competition_id, owner_team, creator, created, record FROM competitions"
                          " WHERE competition_id = ?1",
                          competitionID, rows) ||
        rows.size() != 1)
        return false;
    row = std::move(rows[0]);
    return true;
}

// As with the other counts, 0 can also mean that the query failed.
std::size_t LiveStore::CountCompetitions() {
    if (!mDb) return 0;
    Statement statement(mDb, "SELECT COUNT(*) FROM competitions");
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return 0;
    return static_cast<std::size_t>(sqlite3_column_int64(statement.get(), 0));
}
