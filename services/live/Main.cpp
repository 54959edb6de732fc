// tavrin-live: the Live service program. Serves consoles from a SQLite database until SIGTERM,
// or, in its tool form, adds one account and appends it to a console's account store.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/kernel/KernelSignals.h"
#include "platform/kernel/KernelSockets.h"
#include "services/live/LiveSeed.h"
#include "services/live/LiveService.h"
#include "services/live/LiveStore.h"

namespace {

// Kept by hand beside the option chain in main, so an option added there has to be added here too.
// It goes to stdout with exit code 0 when asked for, and to stderr with exit code 2 when the
// command line is wrong.
const char* const kUsage =
    "usage: tavrin-live --db FILE [--listen ADDRESS:PORT] [--port-file FILE] [--log FILE] [--seed FILE]\n"
    "                   [--console-accounts FILE] [--blocked-words FILE]\n"
    "       tavrin-live --db FILE --add-account GAMERTAG --console-accounts FILE\n"
    "       tavrin-live --db FILE --add-offering NAME\n"
    "Serves the Live service from the database FILE (created when missing) on 127.0.0.1 and a free\n"
    "port unless --listen names another; --port-file receives the port once listening. The tool\n"
    "form adds an account and appends its line to the console's account store, or adds an\n"
    "offering of new content for the title.\n";

bool WritePortFile(const std::string& path, std::uint16_t port) {
    // Whole or not at all: a reader polling for the file never sees half a number.
    const std::string temporary = path + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out) return false;
    // The number may sit in the stdio buffer until fclose, so a failed write can first show there.
    // The rename is then skipped and path keeps whatever it held before.
    std::fprintf(out, "%u\n", port);
    const bool ok = std::fclose(out) == 0;
    return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string db, listen, portFile, logPath, seed, addAccount, consoleAccounts, addOffering, blockedWords;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Points at the string the next argument will fill, or null for an unknown option. An
        // option given twice keeps its last value.
        std::string* value = arg == "--db"                 ? &db
                             : arg == "--listen"           ? &listen
                             : arg == "--port-file"        ? &portFile
                             : arg == "--log"              ? &logPath
                             : arg == "--seed"             ? &seed
                             : arg == "--add-account"      ? &addAccount
                             : arg == "--console-accounts" ? &consoleAccounts
                             : arg == "--add-offering"     ? &addOffering
                             : arg == "--blocked-words"    ? &blockedWords
                                                           : nullptr;
        // Tested before the null check below, because the help options are not in the chain and
        // would otherwise be reported as unknown.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!value || i + 1 >= argc) {
            std::fprintf(stderr, "tavrin-live: %s \"%s\"\n%s", value ? "missing value for" : "unknown option",
                         arg.c_str(), kUsage);
            // Exit code 2 means a wrong command line; 1 means that something failed while running.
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
        // Opened for appending, so a restart keeps the lines of earlier runs.
        log = std::fopen(logPath.c_str(), "a");
        if (!log) {
            std::fprintf(stderr, "tavrin-live: cannot open the log %s\n", logPath.c_str());
            return 1;
        }
    }
    std::FILE* out = log ? log : stderr;
    // Declared before the service, so it is destroyed after it.
    LiveStore store;
    std::string error;
    if (!store.Open(db, error)) {
        std::fprintf(out, "tavrin-live: %s\n", error.c_str());
        return 1;
    }

    // Tested before the account form: with both options given, only the offering is added and the
    // program ends.
    if (!addOffering.empty()) {
        if (!store.AddOffering(addOffering, error)) {
            std::fprintf(out, "tavrin-live: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(out, "tavrin-live: offering \"%s\" added\n", addOffering.c_str());
        return 0;
    }
    if (!addAccount.empty()) {
        // Checked before the database is touched, so a missing option adds no account.
        if (consoleAccounts.empty()) {
            std::fprintf(stderr, "tavrin-live: --add-account needs --console-accounts FILE\n");
            return 2;
        }
        LiveAccount account;
        // AddAccount fills account, which AppendConsoleAccount then writes out. The || stops at
        // the first failure, so an account the database refuses gets no line in the console's
        // store.
        if (!store.AddAccount(addAccount, account, error) ||
            !AppendConsoleAccount(consoleAccounts, account, error)) {
            std::fprintf(out, "tavrin-live: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(out, "tavrin-live: account \"%s\" added\n", account.gamertag.c_str());
        return 0;
    }
    if (!seed.empty() && !LoadLiveSeedFile(seed, store, consoleAccounts, error)) {
        std::fprintf(out, "tavrin-live: %s\n", error.c_str());
        return 1;
    }

    std::uint32_t address = plat::kLoopbackAddress;
    // Port 0 asks the system for any free port; service.Port() tells which one it gave.
    std::uint16_t port = 0;
    if (!listen.empty() && !plat::ParseTcpEndpoint(listen.c_str(), address, port)) {
        std::fprintf(out, "tavrin-live: --listen takes ADDRESS:PORT, not \"%s\"\n", listen.c_str());
        return 2;
    }
    std::vector<std::u16string> words;
    if (!blockedWords.empty() && !LoadBlockedWords(blockedWords, words, error)) {
        std::fprintf(out, "tavrin-live: %s\n", error.c_str());
        return 1;
    }
    // Installed before the port file appears, so a script that reads the port and sends SIGTERM at
    // once still gets an orderly stop.
    plat::InstallQuitSignals();
    LiveService service(store, log);
    // Set before Listen, so the list is in place before the first console can connect. Without
    // --blocked-words it is empty.
    service.SetBlockedWords(std::move(words));
    if (!service.Listen(address, port)) return 1;
    // Written only after Listen has succeeded, since with port 0 there is no number to publish
    // until then.
    if (!portFile.empty() && !WritePortFile(portFile, service.Port())) {
        std::fprintf(out, "tavrin-live: cannot write the port file %s\n", portFile.c_str());
        return 1;
    }
    while (!plat::IsQuitRequested()) service.Poll(200);
    service.Close();
    std::fprintf(out, "tavrin-live: stopped\n");
    // Closed last, because out is this same stream when a log was named.
    if (log) std::fclose(log);
    return 0;
}
