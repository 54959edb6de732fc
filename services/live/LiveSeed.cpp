#include "services/live/LiveSeed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/kernel/KernelSockets.h"
#include "platform/online/LiveEngine.h"
#include "platform/online/LiveWire.h"
#include "platform/online/OnlineService.h"

// Appends "gamertag user-id key", each in hex (the id as 16 digits, most significant first),
// and the port a silent logon signs it in on when one is given, to the console's store, which
// only its owner may read.
bool AppendConsoleAccount(const std::string& path, const LiveAccount& account, std::string& error, int port) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0600);
    static_assert(sizeof account.key == plat::kOnlineAccountKeySize);
    std::string line = plat::FormatLiveAccountLine(account.gamertag, account.userID, account.key);
    if (port >= 0 && !line.empty() && line.back() == '\n') line.insert(line.size() - 1, " " + std::to_string(port));
    const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (!ok) error = "cannot write " + path;
    return ok;
}


namespace {

// A fixture's session: "session GAMERTAG PUBLIC-FILLED PUBLIC-OPEN PRIVATE-FILLED PRIVATE-OPEN
// HOST-ADDRESS [probed] [ATTRIBUTE...]", the host an account of the fixture, its address a.b.c.d,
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
    // "probed" after the address: the service answers the searchers' probes for this host.
    std::size_t first = 7;
    if (word.size() > 7 && word[7] == "probed") {
        row.qosFlags = 1;  // kept by SetSessionQos once the session is stored
        first = 8;
    }
    for (std::size_t i = first; i < word.size() && row.attributes.size() < 64; ++i) {
        const std::size_t equals = word[i].find('=');
        char* end = nullptr;
        // The id's text lives while its end is looked at.
        const std::string idText = equals == std::string::npos ? std::string() : word[i].substr(0, equals);
        const unsigned long id = idText.empty() ? 0 : std::strtoul(idText.c_str(), &end, 16);
        if (equals == std::string::npos || idText.empty() || !end || *end) {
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
    if (!store.AddSession(row) || (row.qosFlags != 0 && !store.SetSessionQos(row.sessionID, {}, row.qosFlags))) {
        error = "cannot store the session";
        return false;
    }
    return true;
}

std::string ReadWholeFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ok = static_cast<bool>(in) || in.eof();
    return text.str();
}

bool FindSeedAccount(LiveStore& store, const std::string& gamertag, LiveAccount& account, std::string& error) {
    if (store.FindAccountByGamertag(gamertag, account)) return true;
    error = "unknown account \"" + gamertag + "\"";
    return false;
}

// A fixture's friends row: "friend GAMERTAG FRIEND requested|accepted|refused".
bool SeedFriend(const std::vector<std::string>& word, LiveStore& store, std::string& error) {
    LiveAccount user, other;
    if (word.size() != 4) {
        error = "friend takes two gamertags and a state";
        return false;
    }
    if (!FindSeedAccount(store, word[1], user, error) || !FindSeedAccount(store, word[2], other, error)) return false;
    const LiveFriendState state = word[3] == "requested"  ? LiveFriendState::kRequested
                                  : word[3] == "accepted" ? LiveFriendState::kAccepted
                                                          : LiveFriendState::kRefused;
    if (word[3] != "requested" && word[3] != "accepted" && word[3] != "refused") {
        error = "a friend's state is requested, accepted or refused";
        return false;
    }
    if (!store.SetFriend(user.userID, other.userID, state)) {
        error = "cannot store the friend";
        return false;
    }
    return true;
}

// A fixture's mute row: "mute GAMERTAG MUTED": the user has muted the other.
bool SeedMute(const std::vector<std::string>& word, LiveStore& store, std::string& error) {
    LiveAccount user, other;
    if (word.size() != 3) {
        error = "mute takes two gamertags";
        return false;
    }
    if (!FindSeedAccount(store, word[1], user, error) || !FindSeedAccount(store, word[2], other, error)) return false;
    if (!store.SetMute(user.userID, other.userID, true)) {
        error = "cannot store the mute";
        return false;
    }
    return true;
}

// A whole word as an unsigned number (decimal, or hex after "0x") no greater than max.
bool SeedNumber(const std::string& text, std::uint64_t max, std::uint64_t& value) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 0);
    return errno == 0 && end && *end == '\0' && value <= max;
}

// A fixture's team: "team NAME TAG [MOTTO...]" (the name one word of at most 15 characters,
// the tag at most 5), made with no member; its id goes into `teams` under its name.
bool SeedTeam(const std::vector<std::string>& word, LiveStore& store, std::map<std::string, std::uint64_t>& teams,
              std::string& error) {
    if (word.size() < 3 || word[1].size() > 15 || word[2].size() > 5) {
        error = "team takes a name of at most 15 characters, a tag of at most 5 and a motto";
        return false;
    }
    LiveTeamRow team;
    team.name.assign(word[1].begin(), word[1].end());
    for (char c : word[2]) {
        team.data.push_back(static_cast<std::uint8_t>(c));
        team.data.push_back(0);
    }
    team.data.push_back(0);
    team.data.push_back(0);
    for (std::size_t i = 3; i < word.size(); ++i) {
        if (i > 3) team.motto.push_back(u' ');
        team.motto.append(word[i].begin(), word[i].end());
    }
    bool taken = false;
    if (!store.AddTeam(team, LiveTeamMemberRow(), taken)) {
        error = taken ? "the team name is taken" : "cannot store the team";
        return false;
    }
    teams[word[1]] = team.teamID;
    return true;
}

// A fixture's team member: "member TEAM GAMERTAG PRIVILEGES member|recruit" (privileges
// 0xFFFFFFFF the General, 30 a Captain, 0 a full member), of a team seeded above.
bool SeedTeamMember(const std::vector<std::string>& word, LiveStore& store,
                    const std::map<std::string, std::uint64_t>& teams, std::string& error) {
    LiveAccount user;
    std::uint64_t privileges = 0;
    if (word.size() != 5 || (word[4] != "member" && word[4] != "recruit") ||
        !SeedNumber(word[3], 0xFFFFFFFFu, privileges)) {
        error = "member takes a team, a gamertag, privileges and member or recruit";
        return false;
    }
    const auto team = teams.find(word[1]);
    if (team == teams.end()) {
        error = "no team " + word[1] + " seeded before";
        return false;
    }
    if (!FindSeedAccount(store, word[2], user, error)) return false;
    LiveTeamMemberRow row;
    if (store.FindTeamMember(user.userID, row)) {
        error = word[2] + " is in a team already";
        return false;
    }
    row.teamID = team->second;
    row.userID = user.userID;
    row.gamertag = user.gamertag;
    row.privileges = static_cast<std::uint32_t>(privileges);
    row.flags = word[4] == "recruit" ? kLiveTeamMemberFlag_Recruit : 0;
    if (!store.SetTeamMember(row)) {
        error = "cannot store the member";
        return false;
    }
    return true;
}

// A fixture's statistic: "stat GAMERTAG LEADERBOARD STAT TYPE VALUE": type 1 (a 32-bit value)
// or 2 (a 64-bit one); the rank statistic 0xFFFF is the service's own and is refused.
bool SeedStat(const std::vector<std::string>& word, LiveStore& store, std::string& error) {
    LiveAccount user;
    if (word.size() != 6) {
        error = "stat takes a gamertag, a leaderboard, a stat id, a type and a value";
        return false;
    }
    if (!FindSeedAccount(store, word[1], user, error)) return false;
    std::uint64_t board = 0, id = 0, type = 0, value = 0;
    if (!SeedNumber(word[2], 0xFFFFFFFFu, board) || !SeedNumber(word[3], 0xFFFEu, id) ||
        !SeedNumber(word[4], 2, type) || type == 0 ||
        !SeedNumber(word[5], type == 1 ? 0xFFFFFFFFu : ~std::uint64_t{0}, value)) {
        error = "a stat's leaderboard, id (below 0xFFFF), type (1 or 2) and value are numbers in range";
        return false;
    }
    LiveStatRow row;
    row.userID = user.userID;
    row.leaderboardID = static_cast<std::uint32_t>(board);
    row.statID = static_cast<std::uint16_t>(id);
    row.type = static_cast<std::uint8_t>(type);
    row.value = value;
    if (!store.SetStat(row)) {
        error = "cannot store the stat";
        return false;
    }
    return true;
}

// A fixture's message: "message SENDER RECIPIENT TYPE FLAGS SESSION read|unread VOICE [TEXT...]":
// the platform type (1-7), the flag word and the session id in hex, VOICE "-" or a file of
// 16-bit 8 kHz samples beside the fixture (at most 18842 bytes), the text the rest of the line.
// A recipient's messages get the ids 1, 2, ... in the fixture's order.
bool SeedMessage(const std::vector<std::string>& word, const std::string& line, const std::string& directory,
                 LiveStore& store, std::string& error) {
    if (word.size() < 8) {
        error = "message takes a sender, a recipient, a type, flags, a session id, read or unread and a voice file";
        return false;
    }
    LiveAccount sender, recipient;
    if (!FindSeedAccount(store, word[1], sender, error) || !FindSeedAccount(store, word[2], recipient, error))
        return false;
    LiveMessageRow row;
    char* end = nullptr;
    const unsigned long type = std::strtoul(word[3].c_str(), &end, 10);
    if (!end || *end || type < 1 || type > 7) {
        error = "a message's type is 1 to 7";
        return false;
    }
    const unsigned long long flags = std::strtoull(word[4].c_str(), &end, 16);
    if (!end || *end || flags > 0xFFFFFFFFull) {
        error = "a message's flags are a 32-bit hex word";
        return false;
    }
    const unsigned long long session = std::strtoull(word[5].c_str(), &end, 16);
    if (!end || *end || (word[6] != "read" && word[6] != "unread")) {
        error = "a message's session id is hex, then read or unread";
        return false;
    }
    row.type = static_cast<std::uint8_t>(type);
    row.flags = static_cast<std::uint32_t>(flags) & ~0x1Cu;
    if (word[6] == "read") row.flags |= 0x10;
    row.sessionID = session;
    if (word[7] != "-") {
        // A file beside the fixture: a name, not a path.
        if (word[7].find('/') != std::string::npos || word[7] == "." || word[7] == "..") {
            error = "the voice file " + word[7] + " is not a file name beside the fixture";
            return false;
        }
        bool ok = false;
        const std::string voice = ReadWholeFile(directory + word[7], ok);
        if (!ok || voice.empty() || voice.size() > plat::kLiveMaxVoiceBytes || voice.size() % 2 != 0) {
            error = "the voice file " + word[7] + " is missing, empty, odd or longer than 18842 bytes";
            return false;
        }
        row.voice.assign(voice.begin(), voice.end());
        // 16 bytes a millisecond.
        row.voiceDuration = static_cast<std::uint32_t>(voice.size() / 16);
        row.voiceCodec = 1;
        row.flags |= 0x04;
    }
    // The text is the rest of the line after the eighth word, as written.
    std::size_t at = 0;
    for (int w = 0; w < 8; ++w) {
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
    }
    if (at != std::string::npos) at = line.find_first_not_of(" \t", at);
    if (at != std::string::npos) {
        std::string text = line.substr(at);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
        if (text.size() > plat::kLiveMaxMessageText) {
            error = "a message's text is at most 2047 characters";
            return false;
        }
        for (unsigned char c : text) row.text.push_back(static_cast<char16_t>(c));
        if (!row.text.empty()) row.flags |= 0x08;
    }
    const std::uint16_t expire[8] = {0, 10080, 43200, 1440, 43200, 0, 0, 0};
    row.expireMinutes = expire[type];
    row.recipient = recipient.userID;
    row.senderID = sender.userID;
    row.senderGamertag = sender.gamertag;
    row.titleID = plat::kLiveTitleID;
    plat::FileTime now{};
    plat::OnlineGetSystemTimeAsFileTime(&now);
    row.sentTime = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    if (!store.AddMessage(row)) {
        error = "cannot store the message";
        return false;
    }
    return true;
}

}  // namespace

// The service's blocked words: one a line; blank lines and "#" comments are skipped.
bool LoadBlockedWords(const std::string& path, std::vector<std::u16string>& words, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        words.emplace_back(line.begin(), line.end());
    }
    return true;
}


// The fixture's rows: "account GAMERTAG [console-store PORT]", "session ..." (SeedSession),
// "offering NAME", "friend ..." (SeedFriend), "message ..." (SeedMessage), "mute ..." (SeedMute)
// "stat ..." (SeedStat), "team ..." (SeedTeam) and "member ..." (SeedTeamMember); blank lines and
// "#" comments are skipped. The first bad line stops the load.
bool LoadLiveSeed(std::istream& in, const std::string& path, const std::string& directory, LiveStore& store,
                  const std::string& consoleAccounts, std::string& error) {
    std::string line;
    int number = 0;
    std::map<std::string, std::uint64_t> teams;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::vector<std::string> word;
        for (std::string w; words >> w;) word.push_back(w);
        if (word.empty() || word[0][0] == '#') continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (word[0] == "friend" || word[0] == "message") {
            if (!(word[0] == "friend" ? SeedFriend(word, store, error)
                                      : SeedMessage(word, line, directory, store, error))) {
                error = where + error;
                return false;
            }
            continue;
        }
        if (word[0] == "mute" || word[0] == "stat") {
            if (!(word[0] == "mute" ? SeedMute(word, store, error) : SeedStat(word, store, error))) {
                error = where + error;
                return false;
            }
            continue;
        }
        if (word[0] == "team" || word[0] == "member") {
            if (!(word[0] == "team" ? SeedTeam(word, store, teams, error) : SeedTeamMember(word, store, teams, error))) {
                error = where + error;
                return false;
            }
            continue;
        }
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
            if (!AppendConsoleAccount(consoleAccounts, account, why, port)) {
                error = where + why;
                return false;
            }
        }
    }
    return true;
}

bool LoadLiveSeedFile(const std::string& path, LiveStore& store, const std::string& consoleAccounts, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    const std::size_t slash = path.find_last_of('/');
    return LoadLiveSeed(in, path, slash == std::string::npos ? "" : path.substr(0, slash + 1), store, consoleAccounts,
                        error);
}
