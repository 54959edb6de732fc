// tavrin-live: the Live service program. Serves consoles from a SQLite database until SIGTERM,
// or, in its tool form, adds one account and appends it to a console's account store.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/KernelSignals.h"
#include "platform/kernel/KernelSockets.h"
#include "platform/online/LiveEngine.h"
#include "services/live/LiveService.h"
#include "services/live/LiveStore.h"

namespace {

const char* const kUsage =
    "usage: tavrin-live --db FILE [--listen ADDRESS:PORT] [--port-file FILE] [--log FILE] [--seed FILE]\n"
    "                   [--console-accounts FILE]\n"
    "       tavrin-live --db FILE --add-account GAMERTAG --console-accounts FILE\n"
    "       tavrin-live --db FILE --add-offering NAME\n"
    "Serves the Live service from the database FILE (created when missing) on 127.0.0.1 and a free\n"
    "port unless --listen names another; --port-file receives the port once listening. The tool\n"
    "form adds an account and appends its line to the console's account store, or adds an\n"
    "offering of new content for the title.\n";

// Appends "gamertag user-id key", each in hex (the id as 16 digits, most significant first),
// to the console's store, which only its owner may read.
bool AppendConsoleAccount(const std::string& path, const LiveAccount& account, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0600);
    static_assert(sizeof account.key == plat::kOnlineAccountKeySize);
    const std::string line = plat::FormatLiveAccountLine(account.gamertag, account.userID, account.key);
    const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (!ok) error = "cannot write " + path;
    return ok;
}

// A fixture's session: "session GAMERTAG PUBLIC-FILLED PUBLIC-OPEN PRIVATE-FILLED PRIVATE-OPEN
// HOST-ADDRESS [ATTRIBUTE...]", the host an account of the fixture, its address a.b.c.d,
// each attribute ID=INTEGER or ID="TEXT" (id in hex, the text without blanks, "_" for one).
bool SeedSession(const std::vector<std::string>& word, LiveStore& store, std::string& error) {
    if (word.size() < 7) {
        error = "session takes a gamertag, four slot counts and a host address";
        return false;
    }
    LiveAccount host;
    if (!store.FindAccountByGamertag(word[1], host)) {
        error = "session of an unknown account \"" + word[1] + "\"";
        return false;
    }
    LiveSessionRow row;
    row.hostUserID = host.userID;
    row.seeded = true;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(word[2 + i].c_str(), &end, 10);
        if (!end || *end || value > 64) {
            error = "a slot count is 0 to 64";
            return false;
        }
        row.slots[i] = static_cast<std::uint32_t>(value);
    }
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    if (!plat::ParseTcpEndpoint((word[6] + ":0").c_str(), address, port) || address == 0) {
        error = "the host address is a.b.c.d";
        return false;
    }
    // The console address form of the network stack: the IPv4 address in network order.
    row.hostAddress.assign(36, 0);
    for (int i = 0; i < 4; ++i) row.hostAddress[i] = static_cast<std::uint8_t>(address >> (24 - 8 * i));
    for (std::size_t i = 7; i < word.size() && row.attributes.size() < 64; ++i) {
        const std::size_t equals = word[i].find('=');
        char* end = nullptr;
        const unsigned long id = equals == std::string::npos ? 0 : std::strtoul(word[i].substr(0, equals).c_str(), &end, 16);
        if (equals == std::string::npos || !end || *end) {
            error = "an attribute is ID=INTEGER or ID=\"TEXT\"";
            return false;
        }
        LiveAttribute attribute;
        attribute.id = static_cast<std::uint32_t>(id);
        const std::string value = word[i].substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            attribute.isText = true;
            for (std::size_t c = 1; c + 1 < value.size() && attribute.text.size() < 64; ++c)
                attribute.text.push_back(value[c] == '_' ? u' ' : static_cast<char16_t>(static_cast<unsigned char>(value[c])));
        } else {
            attribute.integer = std::strtoull(value.c_str(), &end, 0);
            if (value.empty() || !end || *end) {
                error = "an attribute is ID=INTEGER or ID=\"TEXT\"";
                return false;
            }
        }
        row.attributes.push_back(attribute);
    }
    if (!store.AddSession(row)) {
        error = "cannot store the session";
        return false;
    }
    return true;
}

// The fixture's rows: "account GAMERTAG [console-store PORT]", "session ..." (SeedSession) and
// "offering NAME"; blank lines and "#" comments are skipped. The first bad line stops the load.
bool LoadSeed(const std::string& path, LiveStore& store, const std::string& consoleAccounts, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::vector<std::string> word;
        for (std::string w; words >> w;) word.push_back(w);
        if (word.empty() || word[0][0] == '#') continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (word[0] == "session") {
            if (!SeedSession(word, store, error)) {
                error = where + error;
                return false;
            }
            continue;
        }
        if (word[0] == "offering") {
            std::string name;
            for (std::size_t i = 1; i < word.size(); ++i) name += (i > 1 ? " " : "") + word[i];
            if (!store.AddOffering(name, error)) {
                error = where + error;
                return false;
            }
            continue;
        }
        if (word[0] != "account") {
            error = where + "unknown row kind \"" + word[0] + "\"";
            return false;
        }
        int port = -1;
        std::size_t last = word.size();
        if (word.size() >= 4 && word[word.size() - 2] == "console-store") {
            const std::string& p = word.back();
            if (p.size() != 1 || p[0] < '0' || p[0] > '3') {
                error = where + "console-store takes a controller port 0 to 3";
                return false;
            }
            port = p[0] - '0';
            last -= 2;
        }
        if (last < 2) {
            error = where + "account takes a gamertag";
            return false;
        }
        std::string gamertag = word[1];
        for (std::size_t i = 2; i < last; ++i) gamertag += " " + word[i];
        LiveAccount account;
        std::string why;
        if (!store.AddAccount(gamertag, account, why)) {
            error = where + why;
            return false;
        }
        if (port >= 0) {
            if (consoleAccounts.empty()) {
                error = where + "console-store needs --console-accounts FILE";
                return false;
            }
            if (!AppendConsoleAccount(consoleAccounts, account, why)) {
                error = where + why;
                return false;
            }
        }
    }
    return true;
}

bool WritePortFile(const std::string& path, std::uint16_t port) {
    // Whole or not at all: a reader polling for the file never sees half a number.
    const std::string temporary = path + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out) return false;
    std::fprintf(out, "%u\n", port);
    const bool ok = std::fclose(out) == 0;
    return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string db, listen, portFile, logPath, seed, addAccount, consoleAccounts, addOffering;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* value = arg == "--db"                 ? &db
                             : arg == "--listen"           ? &listen
                             : arg == "--port-file"        ? &portFile
                             : arg == "--log"              ? &logPath
                             : arg == "--seed"             ? &seed
                             : arg == "--add-account"      ? &addAccount
                             : arg == "--console-accounts" ? &consoleAccounts
                             : arg == "--add-offering"     ? &addOffering
                                                           : nullptr;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!value || i + 1 >= argc) {
            std::fprintf(stderr, "tavrin-live: %s \"%s\"\n%s", value ? "missing value for" : "unknown option",
                         arg.c_str(), kUsage);
            return 2;
        }
        *value = argv[++i];
    }
    if (db.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::FILE* log = nullptr;
    if (!logPath.empty()) {
        log = std::fopen(logPath.c_str(), "a");
        if (!log) {
            std::fprintf(stderr, "tavrin-live: cannot open the log %s\n", logPath.c_str());
            return 1;
        }
    }
    std::FILE* out = log ? log : stderr;
    LiveStore store;
    std::string error;
    if (!store.Open(db, error)) {
        std::fprintf(out, "tavrin-live: %s\n", error.c_str());
        return 1;
    }

    if (!addOffering.empty()) {
        if (!store.AddOffering(addOffering, error)) {
            std::fprintf(out, "tavrin-live: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(out, "tavrin-live: offering \"%s\" added\n", addOffering.c_str());
        return 0;
    }
    if (!addAccount.empty()) {
        if (consoleAccounts.empty()) {
            std::fprintf(stderr, "tavrin-live: --add-account needs --console-accounts FILE\n");
            return 2;
        }
        LiveAccount account;
        if (!store.AddAccount(addAccount, account, error) ||
            !AppendConsoleAccount(consoleAccounts, account, error)) {
            std::fprintf(out, "tavrin-live: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(out, "tavrin-live: account \"%s\" added\n", account.gamertag.c_str());
        return 0;
    }
    if (!seed.empty() && !LoadSeed(seed, store, consoleAccounts, error)) {
        std::fprintf(out, "tavrin-live: %s\n", error.c_str());
        return 1;
    }

    std::uint32_t address = plat::kLoopbackAddress;
    std::uint16_t port = 0;
    if (!listen.empty() && !plat::ParseTcpEndpoint(listen.c_str(), address, port)) {
        std::fprintf(out, "tavrin-live: --listen takes ADDRESS:PORT, not \"%s\"\n", listen.c_str());
        return 2;
    }
    plat::InstallQuitSignals();
    LiveService service(store, log);
    if (!service.Listen(address, port)) return 1;
    if (!portFile.empty() && !WritePortFile(portFile, service.Port())) {
        std::fprintf(out, "tavrin-live: cannot write the port file %s\n", portFile.c_str());
        return 1;
    }
    while (!plat::IsQuitRequested()) service.Poll(200);
    service.Close();
    std::fprintf(out, "tavrin-live: stopped\n");
    if (log) std::fclose(log);
    return 0;
}
