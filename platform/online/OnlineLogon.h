// OnlineLogon: the Live requests of signed-in users: the logon of up to four accounts with
// their key's proof, the users it signed in, the log-off, presence, the match session the host
// advertises, the title's offerings and the logon token the downloader is handed. Each is a
// task of the Live service (OnlineService.h), polled until it ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/KernelNetStack.h"
#include "platform/online/OnlineService.h"

namespace plat {

inline constexpr std::uint32_t kOnlineMaxLogonUsers = 4;
inline constexpr std::uint32_t kOnlineLogonUserSize = 112;
inline constexpr std::uint32_t kOnlineLogonTokenSize = 516;
inline constexpr std::uint32_t kOnlineAccountKeySize = 32;

// A stored account to sign in on a port: its user id and key (the key never leaves the
// console; only the proof of it does).
struct OnlineLogonAccount {
    std::uint64_t userID = 0;
    std::uint8_t key[kOnlineAccountKeySize] = {};
};

// Signs in the accounts given per port (null: none on that port); the task succeeds when the
// service answered, each port's own result is then OnlineGetLogonStatus's. kOnline_Ok, or a
// failure (no service, no account).
std::int32_t OnlineLogon(const OnlineLogonAccount* const accounts[kOnlineMaxLogonUsers], OnlineTaskHandle* task);
// The port's result of the last logon: 0 signed in, a failure code, or 1 when none was asked.
std::int32_t OnlineGetLogonStatus(std::uint32_t port);
// The four records of the last logon (XUID, then the gamertag in 8-bit characters within 16
// bytes); all zero for a port not signed in.
void OnlineGetLogonUsers(std::uint8_t records[kOnlineMaxLogonUsers][kOnlineLogonUserSize]);
// The first port with a signed-in user, or -1.
int OnlineFirstSignedInPort();
bool OnlineIsSignedIn(std::uint32_t port);
// Signs every user of this console out. 0, or a failure (no connection).
std::int32_t OnlineLogoff();

// The presence of a port's user: state word and session id.
std::int32_t OnlineNotificationSetState(std::uint32_t port, std::uint32_t state, std::uint64_t sessionID,
                                        OnlineTaskHandle* task);

// A session attribute as the host sends it.
struct OnlineSessionAttribute {
    std::uint32_t id = 0;
    bool isText = false;
    std::uint64_t integer = 0;
    const char16_t* text = nullptr;  // at most 64 units are sent
};
// Slot counts: public filled, public open, private filled, private open (each 0-64).
std::int32_t OnlineMatchSessionCreate(std::uint32_t publicFilled, std::uint32_t publicOpen, std::uint32_t privateFilled,
                                      std::uint32_t privateOpen, std::uint32_t numAttributes,
                                      const OnlineSessionAttribute* attributes, OnlineTaskHandle* task);
std::int32_t OnlineMatchSessionUpdate(const KeyId& sessionID, std::uint32_t publicFilled, std::uint32_t publicOpen,
                                      std::uint32_t privateFilled, std::uint32_t privateOpen,
                                      std::uint32_t numAttributes, const OnlineSessionAttribute* attributes,
                                      OnlineTaskHandle* task);
std::int32_t OnlineMatchSessionDelete(const KeyId& sessionID, OnlineTaskHandle* task);
// The key id and key-exchange key of a create that succeeded.
std::int32_t OnlineMatchSessionGetInfo(OnlineTaskHandle task, KeyId* sessionID, Key* keyExchangeKey);

// The title's offerings: the task ends with XONLINE_S_OFFERING_NEW_CONTENT when there are
// some, XONLINETASK_S_SUCCESS when there are none.
std::int32_t OnlineOfferingIsNewContentAvailable(std::uint32_t port, OnlineTaskHandle* task);
// The bytes an enumeration of at most maxOfferings needs.
std::uint32_t OnlineOfferingEnumerateMaxSize(std::uint32_t maxOfferings);
struct OnlineOffering {
    std::uint32_t id = 0;
    std::u16string name;
};
std::int32_t OnlineOfferingEnumerate(std::uint32_t port, OnlineTaskHandle* task);
std::int32_t OnlineOfferingGetResults(OnlineTaskHandle task, std::vector<OnlineOffering>& offerings);

// A one-use token of the port's signed-in user, for a program started after this one.
std::int32_t OnlineSaveLogonState(std::uint32_t port, OnlineTaskHandle* task);
std::int32_t OnlineGetLogonState(OnlineTaskHandle task, std::uint8_t token[kOnlineLogonTokenSize]);

}  // namespace plat
