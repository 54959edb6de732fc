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

const char* const kSchema =
    "CREATE TABLE schema (version INTEGER NOT NULL);"
    "CREATE TABLE accounts (user_id INTEGER PRIMARY KEY, gamertag TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " key BLOB NOT NULL);"
    "CREATE TABLE sessions (session_id INTEGER PRIMARY KEY, host_address BLOB NOT NULL,"
    " key_exchange_key BLOB NOT NULL);";

// A prepared statement, finalised when it goes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &mStatement, nullptr) != SQLITE_OK) mStatement = nullptr;
    }
    ~Statement() { sqlite3_finalize(mStatement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return mStatement; }
    explicit operator bool() const { return mStatement != nullptr; }

private:
    sqlite3_stmt* mStatement = nullptr;
};

std::vector<std::uint8_t> Blob(sqlite3_stmt* statement, int column) {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return data && size > 0 ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>{};
}

}  // namespace

bool IsValidGamertag(const std::string& gamertag) {
    if (gamertag.empty() || gamertag.size() > kLiveMaxGamertag) return false;
    for (unsigned char c : gamertag)
        if (!std::isalnum(c) && c != ' ') return false;
    return true;
}

LiveStore::~LiveStore() { Close(); }

void LiveStore::Close() {
    if (mDb) sqlite3_close(mDb);
    mDb = nullptr;
}

bool LiveStore::Exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(mDb, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(mDb);
    sqlite3_free(message);
    return false;
}

bool LiveStore::Open(const std::string& path, std::string& error) {
    Close();
    // The file holds the accounts' keys: it is made readable by its owner only.
    bool created = false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        created = true;
        ::close(fd);
    } else if (errno != EEXIST) {
        error = std::string("cannot create ") + path + ": " + std::strerror(errno);
        return false;
    }
    ::chmod(path.c_str(), 0600);
    if (sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = std::string("cannot open ") + path + ": " + (mDb ? sqlite3_errmsg(mDb) : "out of memory");
        Close();
        return false;
    }
    sqlite3_busy_timeout(mDb, 2000);
    if (created) {
        std::string sql = std::string("BEGIN;") + kSchema + "INSERT INTO schema (version) VALUES (" +
                          std::to_string(kLiveSchemaVersion) + ");COMMIT;";
        if (!Exec(sql.c_str(), error)) {
            error = path + ": cannot write the schema: " + error;
            Close();
            return false;
        }
        return true;
    }
    const std::int32_t version = SchemaVersion();
    if (version != kLiveSchemaVersion) {
        error = path + ": schema version " + (version < 0 ? std::string("unknown") : std::to_string(version)) +
                ", this service keeps version " + std::to_string(kLiveSchemaVersion);
        Close();
        return false;
    }
    return true;
}

std::int32_t LiveStore::SchemaVersion() {
    if (!mDb) return -1;
    Statement statement(mDb, "SELECT version FROM schema");
    if (!statement) return -1;
    std::int32_t version = -1;
    int rows = 0;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        version = sqlite3_column_int(statement.get(), 0);
        ++rows;
    }
    return rows == 1 ? version : -1;
}

bool LiveStore::AddAccount(const std::string& gamertag, LiveAccount& made, std::string& error) {
    if (!mDb) {
        error = "no database";
        return false;
    }
    if (!IsValidGamertag(gamertag)) {
        error = "a gamertag is 1 to 15 letters, digits and blanks: \"" + gamertag + "\"";
        return false;
    }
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
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (!plat::CryptoRandomBytes(&account.userID, sizeof account.userID) ||
            !plat::CryptoRandomBytes(account.key, sizeof account.key)) {
            error = "no random bytes for the account";
            return false;
        }
        if ((account.userID >> 56) == kLiveTeamIDTopByte || account.userID == 0) continue;
        Statement insert(mDb, "INSERT INTO accounts (user_id, gamertag, key) VALUES (?1, ?2, ?3)");
        if (!insert) break;
        sqlite3_bind_int64(insert.get(), 1, static_cast<sqlite3_int64>(account.userID));
        sqlite3_bind_text(insert.get(), 2, gamertag.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert.get(), 3, account.key, sizeof account.key, SQLITE_TRANSIENT);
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

std::size_t LiveStore::CountAccounts() {
    if (!mDb) return 0;
    Statement statement(mDb, "SELECT COUNT(*) FROM accounts");
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return 0;
    return static_cast<std::size_t>(sqlite3_column_int64(statement.get(), 0));
}

bool LiveStore::ReadSessions(const char* sql, std::uint64_t bound, std::vector<LiveSessionRow>& rows) {
    rows.clear();
    if (!mDb) return false;
    Statement statement(mDb, sql);
    if (!statement) return false;
    sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(bound));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        LiveSessionRow& row = rows.emplace_back();
        row.sessionID = static_cast<std::uint64_t>(sqlite3_column_int64(statement.get(), 0));
        row.hostAddress = Blob(statement.get(), 1);
        row.keyExchangeKey = Blob(statement.get(), 2);
    }
    return rc == SQLITE_DONE;
}

bool LiveStore::FindSessions(std::uint32_t limit, std::vector<LiveSessionRow>& rows) {
    return ReadSessions("SELECT session_id, host_address, key_exchange_key FROM sessions ORDER BY session_id LIMIT ?1",
                        limit, rows);
}

bool LiveStore::FindSession(std::uint64_t sessionID, std::vector<LiveSessionRow>& rows) {
    return ReadSessions("SELECT session_id, host_address, key_exchange_key FROM sessions WHERE session_id = ?1",
                        sessionID, rows);
}
