/*
 * Runs the sign-in, friends and players pages as one state machine: mFeature names the running
 * feature, 0 means none, and a second one cannot start before the first has ended. StartFeature
 * sets the state up, SetInput turns pad states into presses for the page, DoWork continues the
 * online tasks and answers with flags, and Render draws the text lines the page last filled. A
 * feature ends through Exit, which stores the result for GetExitInfo and leaves a mark that DoWork
 * reports once. The account store and the page texts are parsed here too, and the friends page
 * reads from a list object that fetches its own data.
 */
#include "platform/online/LiveEngine.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>

#include "platform/online/LiveWire.h"
#include "platform/online/OnlineMessages.h"
#include "platform/online/OnlineMatch.h"
#include "platform/online/OnlineStats.h"

namespace plat {

namespace {

constexpr std::size_t kMaxStoredAccounts = 16;
// An analog button counts as down from this value on; SetInput looks for the step from below it to
// it or above.
constexpr std::uint8_t kAnalogPressed = 30;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two digits make one byte, high digit first: "4a6F" gives 0x4a, 0x6f. An odd length or a foreign
// character fails, and out may then hold the bytes converted so far, so callers use it only after
// true.
bool FromHex(const std::string& text, std::vector<std::uint8_t>& out) {
    out.clear();
    if (text.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return true;
}

void LogToStandardError(const char* line) { std::fprintf(stderr, "%s\n", line); }

}  // namespace

// Writes one line that ParseLiveAccountStore reads back. The gamertag goes in hex because the
// parser splits at spaces and a gamertag may contain them. No port is written, so the account
// comes back with port -1.
std::string FormatLiveAccountLine(const std::string& gamertag, std::uint64_t userID,
                                  const std::uint8_t key[kOnlineAccountKeySize]) {
    static const char kDigits[] = "0123456789abcdef";
    const auto hex = [](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        std::string text;
        for (std::size_t i = 0; i < size; ++i) {
            text += kDigits[bytes[i] >> 4];
            text += kDigits[bytes[i] & 15];
        }
        return text;
    };
    char id[17];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(userID));
    return hex(gamertag.data(), gamertag.size()) + " " + id + " " + hex(key, kOnlineAccountKeySize) + "\n";
}

// Turns the store's text into accounts. A bad line is logged with its number and skipped, and the
// lines after it are still read, so one damaged entry does not cost the others.
std::vector<LiveStoredAccount> ParseLiveAccountStore(const char* text, std::size_t size, void (*log)(const char*)) {
    if (!log) log = LogToStandardError;
    std::vector<LiveStoredAccount> accounts;
    std::istringstream in(std::string(text ? text : "", text ? size : 0));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::vector<std::string> word;
        // Reading stops after five words: four is the most a line may have, so a fifth is enough
        // to refuse it.
        for (std::string w; words >> w && word.size() < 5;) word.push_back(w);
        if (word.empty() || word[0][0] == '#') continue;
        char why[160];
        why[0] = 0;
        std::vector<std::uint8_t> gamertag, id, key;
        LiveStoredAccount account;
        // The word count is tested first, because the later tests index word[0] to word[2]. The
        // tests form one chain, so the first thing wrong is the reason logged.
        if (word.size() < 3 || word.size() > 4) {
            std::snprintf(why, sizeof why, "it is not gamertag, user id and key");
        } else if (!FromHex(word[0], gamertag) || gamertag.empty() || gamertag.size() > kLiveMaxGamertagText) {
            std::snprintf(why, sizeof why, "the gamertag is not 1 to 15 characters in hex");
        } else if (word[1].size() != 16 || !FromHex(word[1], id)) {
            std::snprintf(why, sizeof why, "the user id is not 16 hex digits");
        } else if (word[2].size() != 64 || !FromHex(word[2], key)) {
            std::snprintf(why, sizeof why, "the key is not 64 hex digits");
        } else if (word.size() == 4 && (word[3].size() != 1 || word[3][0] < '0' || word[3][0] > '3')) {
            std::snprintf(why, sizeof why, "the port is not 0 to 3");
        } else {
            // Runs only once all fields have parsed. The bytes are unsigned, as std::isalnum
            // needs: a negative char would be outside its range.
            for (std::uint8_t c : gamertag)
                if (!std::isalnum(c) && c != ' ') std::snprintf(why, sizeof why, "the gamertag has a character not allowed");
        }
        if (why[0]) {
            char out[256];
            std::snprintf(out, sizeof out, "Live account store: line %d skipped: %s", number, why);
            log(out);
            continue;
        }
        // Tested after the line has proved valid, so skipped lines take up none of the places.
        if (accounts.size() >= kMaxStoredAccounts) {
            char out[128];
            std::snprintf(out, sizeof out, "Live account store: line %d skipped: more than %zu accounts", number,
                          kMaxStoredAccounts);
            log(out);
            continue;
        }
        account.gamertag.assign(gamertag.begin(), gamertag.end());
        // The first byte ends up highest, matching the %016llx of FormatLiveAccountLine: an id
        // ending in the bytes 01 02 ends in 0x0102.
        for (std::uint8_t byte : id) account.account.userID = (account.account.userID << 8) | byte;
        std::memcpy(account.account.key, key.data(), sizeof account.account.key);
        // With -1 the account can be picked on the sign-in page but takes no part in a silent
        // logon.
        account.port = word.size() == 4 ? word[3][0] - '0' : -1;
        accounts.push_back(account);
    }
    return accounts;
}

namespace {

// The page file's keys, in the order of LiveEngine::mPageTexts, and the texts without a file.
constexpr const char* kPageKeys[] = {"logon.title",   "logon.hint",    "friends.title", "friends.hint",
                                     "friends.joinable", "players.title", "players.hint",  "players.left",
                                     "players.muted"};
constexpr const char* kPageDefaults[] = {"Sign In",  "A: sign in   START: done   B: back",
                                         "Friends",  "A: join   B: back",
                                         " - joinable", "Players", "A: mute   B: back", " - left",
                                         " - muted"};
// These index mPageTexts, so their order must be that of kPageKeys and kPageDefaults. Each hint
// has to follow its title directly, because Render finds it at title + 1.
enum PageText : std::size_t {
    kLogonTitle,
    kLogonHint,
    kFriendsTitle,
    kFriendsHint,
    kFriendsJoinable,
    kPlayersTitle,
    kPlayersHint,
    kPlayersLeft,
    kPlayersMuted,
};

// The page-file index of a key, or -1.
int PageKeyIndex(const char* key) {
    for (std::size_t i = 0; key && i < sizeof kPageKeys / sizeof kPageKeys[0]; ++i)
        if (std::strcmp(key, kPageKeys[i]) == 0) return static_cast<int>(i);
    return -1;
}

// A gamertag of the players list in 8 bits (the pages' texts are ASCII), at most 30 units.
std::string Narrow(const char16_t* text) {
    std::string out;
    // Stops at the terminator or after 30 units. A unit outside printable ASCII becomes one '?',
    // so a surrogate pair shows as two.
    for (std::size_t i = 0; text && text[i] && i < 30; ++i)
        out += text[i] >= 0x20 && text[i] < 0x7F ? static_cast<char>(text[i]) : '?';
    return out;
}

// A friend whose game can be joined: the joinable state bit and a session.
bool FriendIsJoinable(const std::uint8_t record[kLiveFriendRecordSize]) {
    std::uint32_t state = 0;
    std::uint64_t session = 0;
    // The offsets are those LiveFriendsList::GetFriendByIndex writes to. The values are copied out
    // because a byte array promises no alignment for wider types.
    std::memcpy(&state, record + 28, sizeof state);
    std::memcpy(&session, record + 40, sizeof session);
    return (state & 0x10u) != 0 && session != 0;
}

}  // namespace

LiveEngine::LiveEngine(std::string accountStorePath, void (*log)(const char* line))
    : mStorePath(std::move(accountStorePath)), mLog(log ? log : LogToStandardError) {
    static_assert(sizeof kPageKeys / sizeof kPageKeys[0] == kPageTextCount);
    static_assert(sizeof kPageDefaults / sizeof kPageDefaults[0] == kPageTextCount);
    // The defaults go in first, so a key that the page file leaves out keeps its text.
    for (std::size_t i = 0; i < kPageTextCount; ++i) mPageTexts[i] = kPageDefaults[i];
}

LiveEngine::~LiveEngine() {
    if (mFriends) mFriends->Release();
    OnlineTaskClose(mLogonTask);
    OnlineTaskClose(mMuteGetTask);
    OnlineTaskClose(mMuteSetTask);
    for (OnlineTaskHandle task : mPresenceTasks) OnlineTaskClose(task);
    for (LiveStoredAccount& account : mAccounts) std::memset(account.account.key, 0, sizeof account.account.key);
}

void LiveEngine::Log(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    mLog(line);
}

// Reads the store afresh for each sign-in. The old accounts go before the file is opened, so a
// missing file leaves the list empty. Indices kept in mChosen mean nothing after this call and
// must be reset, as StartFeature does.
bool LiveEngine::LoadAccounts() {
    for (LiveStoredAccount& account : mAccounts) std::memset(account.account.key, 0, sizeof account.account.key);
    mAccounts.clear();
    std::ifstream in(mStorePath, std::ios::binary);
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    mAccounts = ParseLiveAccountStore(text.data(), text.size(), mLog);
    std::memset(text.data(), 0, text.size());
    return true;
}

std::int32_t LiveEngine::EnableFeature(std::uint32_t feature) {
    if (feature < UIX_LOGON_FEATURE || feature > UIX_PLAYERS_FEATURE) return -1;
    mEnabled |= 1u << feature;
    return 0;
}

std::int32_t LiveEngine::SetProperty(std::uint32_t property, std::uintptr_t value) {
    if (property >= 8) return -1;
    mProperties[property] = value;
    return 0;
}

std::int32_t LiveEngine::GetProperty(std::uint32_t property, std::uintptr_t& value) {
    if (property >= 8) return -1;
    value = mProperties[property];
    return 0;
}

std::int32_t LiveEngine::UseVoiceMail(bool) { return 0; }

// Starts a feature if none runs and it was enabled. The first parameter word must give the block's
// size in bytes, four for each word. Clearing mExited drops an earlier feature's exit that DoWork
// has not reported yet.
std::int32_t LiveEngine::StartFeature(std::uint32_t feature, std::uint32_t port, const std::uint32_t* params,
                                      std::uint32_t count) {
    if (mFeature != 0 || port > 3 || !(mEnabled & (1u << feature))) return -1;
    if (feature == UIX_PLAYERS_FEATURE) {
        if (!params || count != kLivePlayersParamWords || params[0] != kLivePlayersParamWords * 4) return -1;
        mExited = false;
        mFeaturePort = port;
        mFeature = feature;
        mEndAfterLogon = false;
        mHighlight = 0;
        // mFeaturePort and mFeature must be set by now: the fetch asks for that port's list, and
        // FillPlayersPage does nothing while another feature or none is current.
        StartMuteFetch();
        FillPlayersPage();
        return 0;
    }
    if (feature == UIX_FRIENDS_FEATURE) {
        if (!params || count != kLiveFriendsParamWords || params[0] != kLiveFriendsParamWords * 4) return -1;
        ILiveFriendsList* list = nullptr;
        // The list is obtained before any state changes, so a port that is not signed in leaves
        // the engine as it was.
        if (GetFriendsForUser(port, &list) < 0 || !list) return -1;
        if (mFriends) mFriends->Release();
        mFriends = list;
        mExited = false;
        mFeaturePort = port;
        mFeature = feature;
        mEndAfterLogon = false;
        mHighlight = 0;
        FillFriendsPage();
        return 0;
    }
    if (!params || count < 3 || params[0] != kLiveLogonParamWords * 4) return -1;
    LoadAccounts();
    for (int& chosen : mChosen) chosen = -1;
    mSignedInSome = false;
    mExited = false;
    mFeaturePort = port;
    const std::uint32_t mode = params[1];
    // A silent logon gives each stored account its own port. The first account in the file wins a
    // port, and a user already placed is not placed twice: with three different users on ports 0,
    // 0 and 1, the first and the third are chosen.
    if (mode == kLiveLogonMode_Silent || mode == kLiveLogonMode_Invitation) {
        for (std::size_t i = 0; i < mAccounts.size(); ++i) {
            const int p = mAccounts[i].port;
            if (p < 0 || mChosen[p] >= 0) continue;
            bool taken = false;
            for (int c : mChosen) taken = taken || (c >= 0 && mAccounts[c].account.userID == mAccounts[i].account.userID);
            if (!taken) mChosen[p] = static_cast<int>(i);
        }
        bool any = false;
        for (int c : mChosen) any = any || c >= 0;
        // mFeature is still 0 here, so the caller can start another feature at once, and no exit
        // is reported.
        if (!any) return XONLINE_E_SILENT_LOGON_NO_ACCOUNTS;
        mFeature = feature;
        mLines.clear();
        mEndAfterLogon = true;
        // This may fail immediately and call Exit. StartFeature still answers 0, and the caller
        // learns of the failure through DoWork and GetExitInfo.
        StartLogon();
        return 0;
    }
    mFeature = feature;
    mEndAfterLogon = false;
    mHighlight = 0;
    mLines.clear();
    for (const LiveStoredAccount& account : mAccounts) mLines.push_back(account.gamertag);
    return 0;
}

// Asks for all chosen ports in one logon, so a player joining on the page is sent together with
// those chosen before. Ports without a choice stay null.
void LiveEngine::StartLogon() {
    const OnlineLogonAccount* ports[4] = {};
    for (int p = 0; p < 4; ++p)
        if (mChosen[p] >= 0) ports[p] = &mAccounts[mChosen[p]].account;
    OnlineTaskClose(mLogonTask);
    mLogonTask = nullptr;
    const std::int32_t rc = OnlineLogon(ports, &mLogonTask);
    // The general error says nothing a caller could show, so it is reported as the service being
    // out of reach; other codes pass through.
    if (rc < 0) Exit(UIX_EXIT_LOGON_FAILED, rc == kOnline_Error ? XONLINE_E_LOGON_CANNOT_ACCESS_SERVICE : rc);
}

void LiveEngine::PumpLogon() {
    if (!mLogonTask) return;
    const std::int32_t status = OnlineTaskContinue(mLogonTask);
    if (status == XONLINETASK_S_RUNNING) return;
    OnlineTaskClose(mLogonTask);
    mLogonTask = nullptr;
    // A negative status means the logon as a whole failed. Otherwise the task is done, but each
    // port may still have been refused and is asked for its own result below.
    if (status < 0) {
        Exit(UIX_EXIT_LOGON_FAILED, status);
        return;
    }
    // The first refusal of a port asked for is the feature's result when nobody signed in.
    std::int32_t refused = 0;
    for (std::uint32_t p = 0; p < 4; ++p) {
        if (mChosen[p] < 0) continue;
        if (OnlineIsSignedIn(p)) {
            mSignedInSome = true;
        } else if (refused == 0) {
            refused = OnlineGetLogonStatus(p);
            Log("Live sign-in of %s on port %u refused", mAccounts[mChosen[p]].gamertag.c_str(), p);
        }
    }
    if (mEndAfterLogon) {
        // A silent logon that signed someone in succeeded; the refusals were logged.
        if (mSignedInSome)
            Exit(UIX_EXIT_LOGON_SUCCEEDED, 0);
        else
            Exit(UIX_EXIT_LOGON_FAILED, refused < 0 ? refused : XONLINE_E_LOGON_INVALID_USER);
        return;
    }
    // Without a refusal the page stays open, so that another port can pick an account until START
    // ends it.
    if (refused < 0) Exit(UIX_EXIT_LOGON_FAILED, refused);
}

// Ends the running feature. mFeature has to be copied into mExitInfo before it is cleared, and the
// friend's record is copied into the engine because FriendsInput passes a local array while
// mExitInfo keeps a pointer. Mute tasks are left alone; Pump goes on with them.
void LiveEngine::Exit(std::uint32_t reason, std::int32_t result, const std::uint8_t* friendRecord) {
    if (friendRecord) std::memcpy(mExitFriend, friendRecord, sizeof mExitFriend);
    mExitInfo = UIXExitInfo{mFeature, reason, result, friendRecord ? mExitFriend : nullptr};
    if (mFriends) {
        mFriends->Release();
        mFriends = nullptr;
    }
    mFeature = 0;
    mLines.clear();
    mExited = true;
    mExitPort = mFeaturePort;
}

std::int32_t LiveEngine::GetExitInfo(UIXExitInfo& info) {
    // FeatureID is 0 until a feature has ended. After that the last result stays readable until
    // the next exit replaces it.
    if (mExitInfo.FeatureID == 0) return -1;
    info = mExitInfo;
    return 0;
}

void LiveEngine::Pump() {
    OnlineServiceUpdate();
    PumpLogon();
    PumpMutes();
    if (mFriends) {
        // Refresh goes before HasChanged, so a list that has just arrived reaches the page in the
        // same pump. HasChanged clears its mark when asked, so its answer must be used here.
        mFriends->Refresh();
        if (mFriends->HasChanged()) FillFriendsPage();
    }
    // Nobody waits for the result of a presence change; a finished task is just closed.
    for (OnlineTaskHandle& task : mPresenceTasks) {
        if (!task || OnlineTaskContinue(task) == XONLINETASK_S_RUNNING) continue;
        OnlineTaskClose(task);
        task = nullptr;
    }
}

// Works with new presses, not held buttons: if the last state was 0x01 and this one is 0x03,
// pressed is 0x02. The state is stored even while no page shows, so a button held when a page
// opens does not count as pressed on it.
std::int32_t LiveEngine::SetInput(std::uint32_t port, const PadState& state) {
    if (port > 3) return -1;
    const std::uint16_t pressed = static_cast<std::uint16_t>(state.buttons & ~mLastButtons[port]);
    const bool a = state.analogButtons[kPadA] >= kAnalogPressed && mLastAnalog[port][kPadA] < kAnalogPressed;
    const bool b = state.analogButtons[kPadB] >= kAnalogPressed && mLastAnalog[port][kPadB] < kAnalogPressed;
    mLastButtons[port] = state.buttons;
    std::memcpy(mLastAnalog[port], state.analogButtons, sizeof mLastAnalog[port]);
    mInputPort = port;
    // Noted before the input is handled, because a press that closes the page clears mFeature and
    // DoWork must still report that input as consumed.
    mInputTaken = mFeature != 0 && !mEndAfterLogon;
    // A silent logon shows no page, and a sign-in under way takes no input.
    if (mFeature == 0 || mEndAfterLogon || mLogonTask) return 0;
    // Adding to the highlight instead of subtracting from the size keeps an empty list from
    // wrapping around.
    if ((pressed & kPadDPadDown) && mHighlight + 1 < mLines.size()) ++mHighlight;
    if ((pressed & kPadDPadUp) && mHighlight > 0) --mHighlight;
    if (mFeature == UIX_FRIENDS_FEATURE) {
        FriendsInput(a, b);
        return 0;
    }
    if (mFeature == UIX_PLAYERS_FEATURE) {
        PlayersInput(a, b);
        return 0;
    }
    // The lines were filled from mAccounts in order, so the highlight is also the account's index.
    // A user signs in on one port only, and a port that already has an account takes no second
    // one.
    if (a && mHighlight < mAccounts.size()) {
        bool taken = false;
        for (int c : mChosen)
            taken = taken || (c >= 0 && mAccounts[c].account.userID == mAccounts[mHighlight].account.userID);
        if (!taken && mChosen[port] < 0) {
            mChosen[port] = static_cast<int>(mHighlight);
            // The exit belongs to the port that chose last, since Exit copies this into mExitPort.
            mFeaturePort = port;
            StartLogon();
        }
    } else if (pressed & kPadStart) {
        Exit(mSignedInSome ? UIX_EXIT_LOGON_SUCCEEDED : UIX_EXIT_LOGON_CANCELLED, 0);
    } else if (b) {
        Exit(UIX_EXIT_LOGON_CANCELLED, 0);
    }
    return 0;
}

// Does one round of work and tells the caller what it meant. The flags follow the pump, so a logon
// that finishes in this call already counts as ended.
std::int32_t LiveEngine::DoWork(std::uint32_t& workFlags) {
    Pump();
    workFlags = 0;
    // A page that shows takes the input and asks to be drawn.
    if (mFeature != 0 && !mEndAfterLogon) workFlags |= kLiveWorkFlag_InputConsumed | kLiveWorkFlag_Draw;
    if (mInputTaken) workFlags |= kLiveWorkFlag_InputConsumed;
    mInputTaken = false;
    // The exit is reported once, and only when the latest SetInput was for the port the feature
    // ended on. Until then mExited stays set, so a caller that goes through the ports gets the
    // flag at the right one.
    if (mExited && mInputPort == mExitPort) {
        workFlags |= kLiveWorkFlag_FeatureExited;
        mExited = false;
    }
    return 0;
}

std::int32_t LiveEngine::NotificationSetState(std::uint32_t port, std::uint32_t state, std::uint64_t sessionID) {
    if (port > 3 || !OnlineIsSignedIn(port)) return -1;
    // Each port has one presence task. A newer state replaces one still under way, and Pump closes
    // the task when it is done.
    OnlineTaskClose(mPresenceTasks[port]);
    mPresenceTasks[port] = nullptr;
    return OnlineNotificationSetState(port, state, sessionID, &mPresenceTasks[port]) < 0 ? -1 : 0;
}

// --- The players list

std::int32_t LiveEngine::GetPlayersList(ILivePlayersList** list) {
    // The engine is itself the players list, so the pointer lasts only as long as the engine.
    if (!list) return -1;
    *list = this;
    return 0;
}

// Keeps copies of the id and the name, so a player can still be listed after leaving, when the
// item is gone. An item without an id gets a zero one, which counts as not muted.
void LiveEngine::ReadPlayer(ListedPlayer& player) {
    const XUID* xuid = player.item->GetXUID();
    player.xuid = xuid ? *xuid : XUID{};
    player.name = Narrow(player.item->GetName());
}

// Swaps only when the left entry compares greater, so entries that compare equal keep the order
// they were registered in.
void LiveEngine::SortPlayers() {
    // Insertion by the entries' own order; the list is a game's players.
    for (std::size_t i = 1; i < mPlayers.size(); ++i)
        for (std::size_t j = i; j > 0 && mPlayers[j - 1].item->Compare(mPlayers[j].item) > 0; --j)
            std::swap(mPlayers[j - 1], mPlayers[j]);
}

std::int32_t LiveEngine::RegisterPlayer(ITitlePlayersListItem* item) {
    if (!item || !item->GetXUID()) return -1;
    // Registering a known item again refreshes its name, id and place instead of listing it twice.
    for (ListedPlayer& player : mPlayers)
        if (player.item == item) {
            ReadPlayer(player);
            SortPlayers();
            FillPlayersPage();
            return 0;
        }
    // A full list refuses the player before the departed are touched, so a failed call changes
    // nothing.
    if (mPlayers.size() >= kMaxListedPlayers) return -1;
    ListedPlayer player;
    player.item = item;
    ReadPlayer(player);
    // A player who comes back is no longer among the departed.
    for (std::size_t i = 0; i < mDeparted.size();)
        if (mDeparted[i].xuid.qwUserID == player.xuid.qwUserID &&
            (mDeparted[i].xuid.dwUserFlags & 3u) == (player.xuid.dwUserFlags & 3u))
            mDeparted.erase(mDeparted.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    mPlayers.push_back(player);
    SortPlayers();
    FillPlayersPage();
    return 0;
}

std::int32_t LiveEngine::UnregisterPlayer(ITitlePlayersListItem* item) {
    for (std::size_t i = 0; item && i < mPlayers.size(); ++i) {
        if (mPlayers[i].item != item) continue;
        ListedPlayer gone = mPlayers[i];
        // The item belongs to the game and may go away after this call, so the departed entry
        // lives on its copied name and id alone.
        gone.item = nullptr;
        mPlayers.erase(mPlayers.begin() + static_cast<std::ptrdiff_t>(i));
        // The latest to leave stands first, and when there are too many the one gone longest drops
        // off the end.
        mDeparted.insert(mDeparted.begin(), gone);
        if (mDeparted.size() > kMaxDepartedPlayers) mDeparted.pop_back();
        FillPlayersPage();
        return 0;
    }
    return -1;
}

// The items must be read again before sorting and filling, since the page shows the copies and not
// the items.
void LiveEngine::PlayersChanged() {
    for (ListedPlayer& player : mPlayers) ReadPlayer(player);
    SortPlayers();
    FillPlayersPage();
}

// Rebuilds the lines: present players first, then the departed. PlayersInput maps the highlight
// back by this order, so the two must change together.
void LiveEngine::FillPlayersPage() {
    if (mFeature != UIX_PLAYERS_FEATURE) return;
    mLines.clear();
    const auto muted = [this](const ListedPlayer& player) {
        return IsMutedOnPage(player.xuid) ? mPageTexts[kPlayersMuted] : std::string();
    };
    for (const ListedPlayer& player : mPlayers) mLines.push_back(player.name + muted(player));
    for (const ListedPlayer& player : mDeparted)
        mLines.push_back(player.name + mPageTexts[kPlayersLeft] + muted(player));
    if (mHighlight >= mLines.size()) mHighlight = mLines.empty() ? 0 : mLines.size() - 1;
}

// Asks for the mute list of the page's user. Until PumpMutes has the answer, mMutesReady is false,
// so no line is marked as muted and A has no effect.
void LiveEngine::StartMuteFetch() {
    OnlineTaskClose(mMuteGetTask);
    mMuteGetTask = nullptr;
    mMutesReady = false;
    mMuteCount = 0;
    // Without a signed-in user the page shows no mutes and A changes none.
    if (OnlineMutelistGet(mFeaturePort, kMaxPageMutes, mMuteRecords, &mMuteCount, &mMuteGetTask) < 0)
        mMuteGetTask = nullptr;
}

void LiveEngine::PumpMutes() {
    if (mMuteGetTask) {
        const std::int32_t status = OnlineTaskContinue(mMuteGetTask);
        if (status != XONLINETASK_S_RUNNING) {
            OnlineTaskClose(mMuteGetTask);
            mMuteGetTask = nullptr;
            // A count above the array's size is treated like a failed fetch, because the entries
            // past the end are not there to be read.
            mMutesReady = status >= 0 && mMuteCount <= kMaxPageMutes;
            if (!mMutesReady) mMuteCount = 0;
            FillPlayersPage();
        }
    }
    if (!mMuteSetTask) return;
    const std::int32_t status = OnlineTaskContinue(mMuteSetTask);
    if (status == XONLINETASK_S_RUNNING) return;
    OnlineTaskClose(mMuteSetTask);
    mMuteSetTask = nullptr;
    if (status < 0) {
        Log("Live players page: the mute change was refused (0x%08x)", static_cast<unsigned>(status));
        return;
    }
    // The page's copy follows what the service now holds.
    std::uint32_t at = 0;
    // Looks the user up by id alone, in records 16 bytes apart. If there is no match, at ends
    // equal to mMuteCount, which the two cases below test for.
    for (; at < mMuteCount; ++at) {
        XUID entry{};
        std::memcpy(&entry, mMuteRecords + at * 16, sizeof entry);
        if (entry.qwUserID == mMuteSetUser.qwUserID) break;
    }
    if (mMuteSetTo && at == mMuteCount && mMuteCount < kMaxPageMutes) {
        std::memset(mMuteRecords + mMuteCount * 16, 0, 16);
        const XUID entry{mMuteSetUser.qwUserID, 0};
        std::memcpy(mMuteRecords + mMuteCount * 16, &entry, sizeof entry);
        ++mMuteCount;
    } else if (!mMuteSetTo && at < mMuteCount) {
        // Closes the gap: with 5 records and at 1, the 3 after it move down, 48 bytes, and 4
        // remain. For the last record nothing moves.
        std::memmove(mMuteRecords + at * 16, mMuteRecords + (at + 1) * 16, (mMuteCount - at - 1) * 16);
        --mMuteCount;
    }
    FillPlayersPage();
}

bool LiveEngine::IsMutedOnPage(const XUID& user) const {
    if (!mMutesReady || user.qwUserID == 0) return false;
    for (std::uint32_t i = 0; i < mMuteCount; ++i) {
        XUID entry{};
        std::memcpy(&entry, mMuteRecords + i * 16, sizeof entry);
        if (entry.qwUserID == user.qwUserID) return true;
    }
    return false;
}

void LiveEngine::PlayersInput(bool a, bool b) {
    if (b) {
        Exit(UIX_EXIT_BACK, 0);
        return;
    }
    // One change at a time, once the list is known.
    if (!a || !mMutesReady || mMuteSetTask || mHighlight >= mPlayers.size() + mDeparted.size()) return;
    // Present players come first on the page: with 3 present and 2 departed, highlight 4 is
    // mDeparted[1].
    const ListedPlayer& player =
        mHighlight < mPlayers.size() ? mPlayers[mHighlight] : mDeparted[mHighlight - mPlayers.size()];
    // The page's own user is on nobody's list of theirs.
    std::uint8_t records[kOnlineMaxLogonUsers][kOnlineLogonUserSize];
    OnlineGetLogonUsers(records);
    XUID self{};
    std::memcpy(&self, records[mFeaturePort], sizeof self);
    if (player.xuid.qwUserID == 0 || player.xuid.qwUserID == self.qwUserID) return;
    // The user and the wish are remembered, because the highlight or the list may have changed by
    // the time the task ends. The line shows the new state only after PumpMutes has seen the
    // service accept it.
    mMuteSetUser = player.xuid;
    mMuteSetTo = !IsMutedOnPage(player.xuid);
    if (OnlineMutelistSet(mFeaturePort, mMuteSetUser, mMuteSetTo, &mMuteSetTask) < 0) {
        OnlineTaskClose(mMuteSetTask);
        mMuteSetTask = nullptr;
        Log("Live players page: the mute change could not be sent");
    }
}

// --- The friends page

void LiveEngine::FillFriendsPage() {
    // Besides its own page, this needs the list, which Exit gives back.
    if (mFeature != UIX_FRIENDS_FEATURE || !mFriends) return;
    mLines.clear();
    std::uint8_t record[kLiveFriendRecordSize];
    for (std::uint32_t i = 0; i < mFriends->Count(); ++i) {
        if (mFriends->GetFriendByIndex(i, record) < 0) break;
        // One byte more than the record's 16, so a gamertag that fills them all still ends in a
        // zero.
        char gamertag[17] = {};
        std::memcpy(gamertag, record + 12, 16);
        std::string line;
        for (const char* c = gamertag; *c; ++c) line += *c >= 0x20 && *c < 0x7F ? *c : '?';
        if (FriendIsJoinable(record)) line += mPageTexts[kFriendsJoinable];
        mLines.push_back(line);
    }
    if (mHighlight >= mLines.size()) mHighlight = mLines.empty() ? 0 : mLines.size() - 1;
}

void LiveEngine::FriendsInput(bool a, bool b) {
    if (b) {
        Exit(UIX_EXIT_BACK, 0);
        return;
    }
    std::uint8_t record[kLiveFriendRecordSize];
    // Lines and friends share one index, as FillFriendsPage adds a line for each friend in order.
    if (!a || !mFriends || mHighlight >= mLines.size() ||
        mFriends->GetFriendByIndex(static_cast<std::uint32_t>(mHighlight), record) < 0)
        return;
    // A on a friend who cannot be joined does nothing, and the page stays.
    if (FriendIsJoinable(record)) Exit(UIX_EXIT_JOIN_FRIEND, 0, record);
}

std::int32_t LiveEngine::LogOff() { return OnlineLogoff() < 0 ? -1 : 0; }

namespace {

// The friends list of one port: fetched at once, again whenever the service says it changed.
class LiveFriendsList final : public ILiveFriendsList {
public:
    explicit LiveFriendsList(std::uint32_t port) : mPort(port) { Fetch(); }
    // Moves the running fetch along. A finished one replaces the friends only if it succeeded, so
    // a failed refetch leaves the older list in use. With no fetch running the answer is 0 once a
    // list has arrived and -1 before that.
    std::int32_t Refresh() override {
        if (!mTask) return mReady ? 0 : -1;
        const std::int32_t status = OnlineTaskContinue(mTask);
        if (status == XONLINETASK_S_RUNNING) return 0;
        std::vector<OnlineFriend> friends;
        if (status >= 0 && OnlineFriendsGetResults(mTask, friends) == kOnline_Ok) {
            mFriends.swap(friends);
            mReady = true;
            mChanged = true;
        }
        OnlineTaskClose(mTask);
        mTask = nullptr;
        return status < 0 ? status : 0;
    }
    bool IsReady() const override { return mReady; }
    std::uint32_t Count() const override { return mReady ? static_cast<std::uint32_t>(mFriends.size()) : 0; }
    std::int32_t GetFriendByIndex(std::uint32_t index, std::uint8_t record[kLiveFriendRecordSize]) const override {
        if (!record) return -1;
        // Cleared first, so the bytes no field covers are zero and a bad index leaves an empty
        // record.
        std::memset(record, 0, kLiveFriendRecordSize);
        if (!mReady || index >= mFriends.size()) return -1;
        const OnlineFriend& entry = mFriends[index];
        // This layout is shared: FillFriendsPage reads the gamertag at 12, and FriendIsJoinable
        // reads the state at 28 and the session at 40. Moving a field here means moving it there.
        std::memcpy(record, &entry.xuid, sizeof entry.xuid);
        std::memcpy(record + 12, entry.gamertag, sizeof entry.gamertag);
        std::memcpy(record + 28, &entry.state, sizeof entry.state);
        std::memcpy(record + 40, &entry.sessionID, sizeof entry.sessionID);
        std::memcpy(record + 48, &entry.titleID, sizeof entry.titleID);
        return 0;
    }
    bool HasChanged() override {
        // No second fetch starts while one runs, since Fetch would overwrite its task handle.
        if (OnlineFriendsHasChanged(mPort) && !mTask) Fetch();
        const bool changed = mChanged;
        mChanged = false;
        return changed;
    }
    // The object deletes itself, so it must come from new and may not be used after this call.
    void Release() override { delete this; }

private:
    ~LiveFriendsList() override {
        if (mTask) OnlineTaskClose(mTask);
    }
    void Fetch() {
        // A failed start leaves no task; the next attempt comes when the service reports a change.
        if (OnlineFriendsEnumerate(mPort, &mTask) < 0) mTask = nullptr;
    }

    std::uint32_t mPort;
    OnlineTaskHandle mTask = nullptr;
    std::vector<OnlineFriend> mFriends;
    bool mReady = false;
    bool mChanged = false;
};

}  // namespace

// The caller owns the list it gets and ends it with Release. On failure with a valid list pointer,
// the result is null.
std::int32_t LiveEngine::GetFriendsForUser(std::uint32_t port, ILiveFriendsList** list) {
    if (!list) return -1;
    *list = nullptr;
    if (port >= kOnlineMaxLogonUsers || !OnlineIsSignedIn(port)) return -1;
    *list = new (std::nothrow) LiveFriendsList(port);
    return *list ? 0 : -1;
}

}  // namespace plat

namespace plat {

namespace {

// The console's E_FAIL.
constexpr std::int32_t kLiveFailed = static_cast<std::int32_t>(0x80004005u);
constexpr std::size_t kMaxPageFileBytes = 64 * 1024;

}  // namespace

std::int32_t CreateLiveUIPlugin(ITitleFontRenderer* fonts, LiveUIPlugin** out) {
    if (!fonts || !out) return kLiveFailed;
    auto* plugin = new (std::nothrow) LiveUIPlugin(fonts);
    if (!plugin) return kLiveFailed;
    *out = plugin;
    return 0;
}

std::int32_t LiveEngine::SetUIPlugin(LiveUIPlugin* plugin) {
    // Only the pointer is kept, and the engine never deletes it, so the plugin must stay alive
    // while Render can use it. With null, Render fails.
    mUIPlugin = plugin;
    return 0;
}

std::int32_t LiveEngine::SetAudioPlugin(ITitleAudioPlugin* plugin) {
    mAudioPlugin = plugin;
    return 0;
}

// Reads the page texts: the header line, then lines of a key, one space and the text. Blank lines,
// '#' lines, lines without a space and unknown keys are passed over. A repeated key takes its last
// text, and the header alone is a valid file.
bool LiveEngine::LoadPages(const char* text, std::size_t size) {
    static const char kHeader[] = "TAVRIN-UIX 1";
    if (!text || size > kMaxPageFileBytes) return false;
    const std::string file(text, size);
    std::size_t at = file.find('\n');
    std::string first = file.substr(0, at);
    // Files with CR LF line ends are accepted; without this the header would not match.
    if (!first.empty() && first.back() == '\r') first.pop_back();
    if (first != kHeader) return false;
    while (at != std::string::npos) {
        const std::size_t start = at + 1;
        at = file.find('\n', start);
        std::string line = file.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t space = line.find(' ');
        if (line.empty() || line[0] == '#' || space == std::string::npos) continue;
        const std::string key = line.substr(0, space);
        const int index = PageKeyIndex(key.c_str());
        // Just the first space is dropped, so a text may start with one: "players.left" followed
        // by two spaces and "- left" keeps its leading space. The text is cut at 120 characters,
        // which fits the buffer of DrawLine.
        if (index >= 0) mPageTexts[index] = line.substr(space + 1, 120);
    }
    return true;
}

const std::string& LiveEngine::GetPageText(const char* key) const {
    // Gives an unknown key something that outlives the call, since the answer is a reference.
    static const std::string kNone;
    const int index = PageKeyIndex(key);
    return index < 0 ? kNone : mPageTexts[index];
}

namespace {

// Draws 8-bit text through the font renderer (the pages' texts are ASCII).
void DrawLine(ITitleFontRenderer& fonts, const std::string& text, std::int32_t x, std::int32_t y, std::uint32_t width) {
    char16_t wide[128];
    std::size_t n = 0;
    // Copies at most 127 characters, leaving room for the zero. Going through unsigned char keeps
    // a byte such as 0xE9 at 0x00E9 instead of extending its sign to 0xFFE9.
    for (; n < text.size() && n + 1 < sizeof wide / sizeof wide[0]; ++n)
        wide[n] = static_cast<char16_t>(static_cast<unsigned char>(text[n]));
    wide[n] = 0;
    fonts.DrawText(wide, x, y, width);
}

}  // namespace

std::int32_t LiveEngine::Render(const RgbaSurface* surface) {
    // Checked before the feature, so a missing plugin or surface is an error even when there is no
    // page to draw.
    if (!mUIPlugin || !mUIPlugin->GetFontRenderer() || !surface) return kLiveFailed;
    if (mFeature == 0 || mEndAfterLogon) return 0;
    const std::size_t title = mFeature == UIX_LOGON_FEATURE     ? kLogonTitle
                              : mFeature == UIX_FRIENDS_FEATURE ? kFriendsTitle
                                                                : kPlayersTitle;
    ITitleFontRenderer& fonts = *mUIPlugin->GetFontRenderer();
    fonts.SetTextHeight(28);
    fonts.SetTextColor(0xFFFFFFFFu);
    DrawLine(fonts, mPageTexts[title], 96, 96, 448);
    fonts.SetTextHeight(20);
    std::int32_t y = 150;
    // Up to eight rows, 28 apart: the last is at y 346, clear of the hint at 380.
    for (std::size_t i = 0; i < mLines.size() && i < 8; ++i, y += 28) {
        fonts.SetTextColor(i == mHighlight ? 0xFFFFD040u : 0xFFC0C0C0u);
        DrawLine(fonts, mLines[i], 112, y, 416);
    }
    fonts.SetTextColor(0xFFA0A0A0u);
    DrawLine(fonts, mPageTexts[title + 1], 96, 380, 448);
    return 0;
}

std::int32_t CreateLiveEngine(const char* pageFile, std::uint32_t language, std::string accountStorePath,
                              void (*log)(const char* line), LiveEngine** out) {
    if (!pageFile || !out || language != 1) return kLiveFailed;
    std::ifstream file(pageFile, std::ios::binary);
    if (!file) return kLiveFailed;
    // One byte more than the limit, so a file that is too large shows: it fills all 65537 bytes
    // and LoadPages refuses it, where a buffer of the exact limit would cut it off unnoticed.
    std::string text(kMaxPageFileBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    auto* engine = new (std::nothrow) LiveEngine(std::move(accountStorePath), log);
    if (!engine) return kLiveFailed;
    // The engine is handed out only once its texts are loaded; a bad page file deletes it again
    // and leaves out untouched.
    if (!engine->LoadPages(text.data(), text.size())) {
        delete engine;
        return kLiveFailed;
    }
    *out = engine;
    return 0;
}

}  // namespace plat
