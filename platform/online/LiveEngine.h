// LiveEngine: the Live pages that run over the game (sign-in, friends, players) and take the
// pads while they run: the engine interface the input and Live managers call, and our engine,
// whose sign-in page signs the console's stored accounts in on the Live service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/RgbaSurface.h"
#include "platform/input/InputDevices.h"
#include "platform/online/LiveTitlePlugins.h"
#include "platform/online/OnlineLogon.h"

// The engine's features, exit reasons and properties.
inline constexpr std::uint32_t UIX_LOGON_FEATURE = 1;
inline constexpr std::uint32_t UIX_FRIENDS_FEATURE = 2;
inline constexpr std::uint32_t UIX_PLAYERS_FEATURE = 3;
inline constexpr std::uint32_t UIX_EXIT_LOGON_SUCCEEDED = 1;
inline constexpr std::uint32_t UIX_EXIT_LOGON_FAILED = 2;
inline constexpr std::uint32_t UIX_EXIT_LOGON_CANCELLED = 3;
inline constexpr std::uint32_t UIX_EXIT_BACK = 4;
inline constexpr std::uint32_t UIX_EXIT_JOIN_FRIEND = 5;
inline constexpr std::uint32_t UIX_EXIT_FRIENDS_OTHER = 6;
inline constexpr std::uint32_t UIX_PROPERTY_HOST_NO_MIGRATION = 1;
inline constexpr std::uint32_t UIX_PROPERTY_VOICE_MAIL_ENGINE = 4;
inline constexpr std::int32_t XONLINE_E_SILENT_LOGON_DISABLED = static_cast<std::int32_t>(0x80151080u);
inline constexpr std::int32_t XONLINE_E_SILENT_LOGON_PASSCODE_REQUIRED = static_cast<std::int32_t>(0x80151082u);

// DoWork's flags: 1 a page shows and is to be drawn this frame, 4 the engine asks for a
// reboot (ours never does), 8 the port's feature exited this frame, 0x10 a page took this
// frame's input.
inline constexpr std::uint32_t kLiveWorkFlag_Draw = 0x01;
inline constexpr std::uint32_t kLiveWorkFlag_Reboot = 0x04;
inline constexpr std::uint32_t kLiveWorkFlag_FeatureExited = 0x08;
inline constexpr std::uint32_t kLiveWorkFlag_InputConsumed = 0x10;

// The logon feature's parameters: 21 words, word 0 the size in bytes (84).
inline constexpr std::uint32_t kLiveLogonParamWords = 21;
inline constexpr std::uint32_t kLiveLogonMode_Page = 0;
inline constexpr std::uint32_t kLiveLogonMode_Silent = 1;
inline constexpr std::uint32_t kLiveLogonMode_Invitation = 3;

// The players feature's parameters (7 words, word 0 the size in bytes, 28) and the friends
// feature's (6 words, 24); word 1 of each is the controller of the local player.
inline constexpr std::uint32_t kLivePlayersParamWords = 7;
inline constexpr std::uint32_t kLiveFriendsParamWords = 6;

// How a feature ended: its id, the reason, the result code and a friend record to join.
struct UIXExitInfo {
    std::uint32_t FeatureID = 0;
    std::uint32_t ExitReason = 0;
    std::int32_t Result = 0;
    const std::uint8_t* FriendData = nullptr;
};

// The friends record the list gives: XUID (12 bytes), gamertag (16), state word, 8 bytes of
// the platform's, session id, title id; 86 bytes in all.
inline constexpr std::uint32_t kLiveFriendRecordSize = 86;

// A user's friends list, a copy the service keeps current: Refresh moves its fetch on (once a
// frame), HasChanged is true once after the service said it changed (and fetches it again).
class ILiveFriendsList {
public:
    virtual std::int32_t Refresh() = 0;
    virtual bool IsReady() const = 0;
    virtual std::uint32_t Count() const = 0;
    // Negative for an index past the list.
    virtual std::int32_t GetFriendByIndex(std::uint32_t index, std::uint8_t record[kLiveFriendRecordSize]) const = 0;
    virtual bool HasChanged() = 0;
    // Ends the list's use; it must not be touched after.
    virtual void Release() = 0;

protected:
    virtual ~ILiveFriendsList() = default;
};

// One entry of the players list, the title's: the engine reads it while the entry is listed.
class ITitlePlayersListItem {
public:
    // The terminated gamertag.
    virtual const char16_t* GetName() = 0;
    // Null when the entry shows nobody.
    virtual const plat::XUID* GetXUID() = 0;
    // 0 voice through a headset, 1 through the speakers, 2 no voice.
    virtual std::uint32_t GetVoiceState() = 0;
    virtual bool IsTalking() = 0;
    virtual std::uint32_t GetReserved() = 0;
    // -1, 0 or 1 as this entry sorts before, with or after the other.
    virtual std::int32_t Compare(ITitlePlayersListItem* other) = 0;

protected:
    ~ITitlePlayersListItem() = default;
};

// The players list of the players feature: the players of the current game and those who
// left it. An entry registered is read until it is unregistered, which keeps a copy of its
// name among the departed players.
class ILivePlayersList {
public:
    virtual std::int32_t RegisterPlayer(ITitlePlayersListItem* item) = 0;
    virtual std::int32_t UnregisterPlayer(ITitlePlayersListItem* item) = 0;
    // The change notice: the entries' names and voice states are read again.
    virtual void PlayersChanged() = 0;

protected:
    ~ILivePlayersList() = default;
};

class ILiveEngine {
public:
    virtual ~ILiveEngine() = default;
    // Negative on failure.
    virtual std::int32_t SetInput(std::uint32_t port, const plat::PadState& state) = 0;
    // The port's flags for this frame (kLiveWorkFlag_*).
    virtual std::int32_t DoWork(std::uint32_t& workFlags) = 0;
    virtual std::int32_t EnableFeature(std::uint32_t feature) { (void)feature; return 0; }
    // Starts a feature for a port with its parameter words; negative when it cannot start.
    virtual std::int32_t StartFeature(std::uint32_t feature, std::uint32_t port, const std::uint32_t* params,
                                      std::uint32_t count) {
        (void)feature, (void)port, (void)params, (void)count;
        return -1;
    }
    // The last exit; negative when no feature has exited.
    virtual std::int32_t GetExitInfo(UIXExitInfo& info) { (void)info; return -1; }
    virtual std::int32_t SetProperty(std::uint32_t property, std::uintptr_t value) {
        (void)property, (void)value;
        return 0;
    }
    virtual std::int32_t GetProperty(std::uint32_t property, std::uintptr_t& value) {
        (void)property;
        value = 0;
        return 0;
    }
    // The presence of a port's user.
    virtual std::int32_t NotificationSetState(std::uint32_t port, std::uint32_t state, std::uint64_t sessionID) {
        (void)port, (void)state, (void)sessionID;
        return 0;
    }
    virtual std::int32_t LogOff() { return 0; }
    virtual std::int32_t UseVoiceMail(bool use) { (void)use; return 0; }
    // The players feature's players list; negative and null without one.
    virtual std::int32_t GetPlayersList(ILivePlayersList** list) {
        if (list) *list = nullptr;
        return -1;
    }
    // The friends list of a port's signed-in user (released by its Release); negative and
    // null when there is none.
    virtual std::int32_t GetFriendsForUser(std::uint32_t port, ILiveFriendsList** list) {
        (void)port;
        if (list) *list = nullptr;
        return -1;
    }
    // The title's UI plug-in (its font renderer) and audio plug-in; null takes them away.
    virtual std::int32_t SetUIPlugin(plat::LiveUIPlugin* plugin) { (void)plugin; return 0; }
    virtual std::int32_t SetAudioPlugin(ITitleAudioPlugin* plugin) { (void)plugin; return 0; }
    // Draws the running page through the UI plug-in's font renderer, which draws onto
    // surface (the title's back buffer).
    virtual std::int32_t Render(const plat::RgbaSurface* surface) { (void)surface; return 0; }
};

namespace plat {

// One line of the console's account store: the gamertag, the user id and the key, each in
// hex, and an optional port (0-3) that a silent logon signs the account in on.
struct LiveStoredAccount {
    std::string gamertag;
    OnlineLogonAccount account;
    int port = -1;
};

// Reads the store's text; a broken line is skipped with a line naming its number (never
// its key). At most 16 accounts are kept.
std::vector<LiveStoredAccount> ParseLiveAccountStore(const char* text, std::size_t size,
                                                     void (*log)(const char* line));
// The store's line of an account, without a port, as the reader above takes it (the
// service's tool form writes it): "GAMERTAG-HEX USER-ID KEY-HEX" and a newline.
std::string FormatLiveAccountLine(const std::string& gamertag, std::uint64_t userID,
                                  const std::uint8_t key[kOnlineAccountKeySize]);

// Our engine. The sign-in page lists the stored accounts: up and down move the highlight, A
// signs the highlighted account in on the port whose pad pressed it, START ends the feature
// (reason 1 once an account was signed in, else 3), B ends it with reason 3. A silent logon
// (or an invitation's) signs in every account whose line names a port, without a page. The
// players page marks the players on its port user's mute list; A puts the highlighted player
// on the list or takes them off it, B ends the page.
class LiveEngine final : public ILiveEngine, public ILivePlayersList {
public:
    // The accounts are read from the store's host path when the logon starts.
    explicit LiveEngine(std::string accountStorePath, void (*log)(const char* line) = nullptr);
    ~LiveEngine() override;

    std::int32_t SetInput(std::uint32_t port, const PadState& state) override;
    std::int32_t DoWork(std::uint32_t& workFlags) override;
    std::int32_t EnableFeature(std::uint32_t feature) override;
    std::int32_t StartFeature(std::uint32_t feature, std::uint32_t port, const std::uint32_t* params,
                              std::uint32_t count) override;
    std::int32_t GetExitInfo(UIXExitInfo& info) override;
    std::int32_t SetProperty(std::uint32_t property, std::uintptr_t value) override;
    std::int32_t GetProperty(std::uint32_t property, std::uintptr_t& value) override;
    std::int32_t NotificationSetState(std::uint32_t port, std::uint32_t state, std::uint64_t sessionID) override;
    std::int32_t LogOff() override;
    std::int32_t UseVoiceMail(bool use) override;
    std::int32_t GetFriendsForUser(std::uint32_t port, ILiveFriendsList** list) override;
    std::int32_t GetPlayersList(ILivePlayersList** list) override;
    std::int32_t RegisterPlayer(ITitlePlayersListItem* item) override;
    std::int32_t UnregisterPlayer(ITitlePlayersListItem* item) override;
    void PlayersChanged() override;
    std::int32_t SetUIPlugin(LiveUIPlugin* plugin) override;
    std::int32_t SetAudioPlugin(ITitleAudioPlugin* plugin) override;
    std::int32_t Render(const RgbaSurface* surface) override;

    // Reads the page file: its first line "TAVRIN-UIX 1", then "key text" lines: each page's
    // "logon.title", "logon.hint", "friends.title", "friends.hint", "friends.joinable",
    // "players.title", "players.hint", "players.left" and "players.muted" (an unknown key is
    // passed over).
    // False, the pages kept, when the file is not one.
    bool LoadPages(const char* text, std::size_t size);
    const std::string& GetPageText(const char* key) const;

    // The running page: its feature (0 none), title, lines and highlighted line.
    std::uint32_t RunningFeature() const { return mFeature; }
    const std::vector<std::string>& PageLines() const { return mLines; }
    std::size_t Highlight() const { return mHighlight; }
    // The players page knows its port user's mute list (A changes it only then).
    bool PageMutesKnown() const { return mMutesReady; }
    // Each frame: moves the logon on (the input manager calls DoWork per open pad; this is for
    // a console with none).
    void Pump();

private:
    // A player as the players list shows it: the entry (null once departed) and what was
    // last read of it.
    struct ListedPlayer {
        ITitlePlayersListItem* item = nullptr;
        std::string name;
        XUID xuid{};
    };
    static constexpr std::size_t kMaxListedPlayers = 64;
    static constexpr std::size_t kMaxDepartedPlayers = 16;
    static constexpr std::size_t kPageTextCount = 9;
    static constexpr std::size_t kMaxPageMutes = 250;

    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Exit(std::uint32_t reason, std::int32_t result, const std::uint8_t* friendRecord = nullptr);
    std::string& PageText(std::size_t index) { return mPageTexts[index]; }
    void ReadPlayer(ListedPlayer& player);
    void SortPlayers();
    // The running friends or players page's lines from its list.
    void FillPlayersPage();
    void FillFriendsPage();
    void FriendsInput(bool a, bool b);
    // The players page's mute list: fetched when the page starts, changed by its A.
    void StartMuteFetch();
    void PumpMutes();
    bool IsMutedOnPage(const XUID& user) const;
    void PlayersInput(bool a, bool b);
    bool LoadAccounts();
    void StartLogon();
    void PumpLogon();

    std::string mStorePath;
    void (*mLog)(const char*);
    LiveUIPlugin* mUIPlugin = nullptr;
    ITitleAudioPlugin* mAudioPlugin = nullptr;
    // By the keys LoadPages reads, in its order.
    std::string mPageTexts[kPageTextCount];
    std::vector<ListedPlayer> mPlayers;
    // Newest first.
    std::vector<ListedPlayer> mDeparted;
    ILiveFriendsList* mFriends = nullptr;
    std::uint8_t mExitFriend[kLiveFriendRecordSize] = {};
    std::uint32_t mEnabled = 0;
    std::uintptr_t mProperties[8] = {};
    std::uint32_t mFeature = 0;
    std::uint32_t mFeaturePort = 0;
    std::vector<LiveStoredAccount> mAccounts;
    std::vector<std::string> mLines;
    std::size_t mHighlight = 0;
    std::uint32_t mInputPort = 0;
    // The last input was given to a page that showed: it is the page's even when it ended the
    // page (the game never sees the press that closed it).
    bool mInputTaken = false;
    std::uint16_t mLastButtons[4] = {};
    std::uint8_t mLastAnalog[4][kPadAnalogButtonCount] = {};
    // The accounts the page or the silent logon signs in, by port (index into mAccounts).
    int mChosen[4] = {-1, -1, -1, -1};
    bool mEndAfterLogon = false;
    OnlineTaskHandle mLogonTask = nullptr;
    bool mSignedInSome = false;
    // The exit of this frame, reported once per port through DoWork.
    bool mExited = false;
    std::uint32_t mExitPort = 0;
    UIXExitInfo mExitInfo;
    OnlineTaskHandle mPresenceTasks[4] = {};
    // The page port user's muted users (16-byte records), ready once fetched; the change
    // that A asked for, until the service answers it.
    std::uint8_t mMuteRecords[kMaxPageMutes * 16] = {};
    std::uint32_t mMuteCount = 0;
    bool mMutesReady = false;
    OnlineTaskHandle mMuteGetTask = nullptr;
    OnlineTaskHandle mMuteSetTask = nullptr;
    XUID mMuteSetUser{};
    bool mMuteSetTo = false;
};

// Makes our engine from the page file at a host path and a language (1: English) with the
// account store's host path; a failure code (out untouched) when the page file is missing or
// not one.
std::int32_t CreateLiveEngine(const char* pageFile, std::uint32_t language, std::string accountStorePath,
                              void (*log)(const char* line), LiveEngine** out);

}  // namespace plat
