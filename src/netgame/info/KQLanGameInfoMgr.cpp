/*
 * Runs both sides of system-link discovery: a client that searches and lists the hosts that reply,
 * and a server that answers other consoles' searches. Each side refuses to start while the other
 * is active, and both need the local network info first. ProcessInput and ProcessOutput pump
 * whichever side runs, while Update drops hosts the client no longer lists, announces the end of
 * the search and repeats the request. A host can only be selected while the client runs, because
 * the address to join comes from the client's own list of games.
 */
#include "netgame/info/KQLanGameInfoMgr.h"

#include <cstdlib>
#include <new>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/info/KQGEGameInfoMessage.h"
#include "state/records/VokGameInfo.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

constexpr const char* kActivateWho = "KQLanGameInfoMgr::ActivateInfoClient";
constexpr const char* kSelectHostFailed = "KQLanGameInfoMgr::SelectHost - Could not select the indicated host";
constexpr const char* kSelectLastFailed = "KQLanGameInfoMgr::SelectLastHost - Could not select the last host";

// The optional payloads of kMsgID_ActivateInfoClient, read in order: a missing flag counts as
// false; a flag that is set without its value, or a payload of another class, is malformed.
class ActivationReader {
public:
    explicit ActivationReader(const KQGameMessage* msg) : mMsg(msg) {}
    bool Flag(bool& value) {
        if (mIndex >= mMsg->GetPayloadCount()) {
            value = false;
            return true;
        }
        return Take(kClassID_KQBool, [&](const KQObject* load) { value = load->GetBool(); });
    }
    bool Float(float& value) {
        return Take(kClassID_KQFloat, [&](const KQObject* load) { value = load->GetFloat(); });
    }
    bool Int(std::int32_t& value) {
        return Take(kClassID_KQInt, [&](const KQObject* load) { value = load->GetInt(); });
    }

private:
    template <typename Store>
    bool Take(std::uint16_t classID, Store&& store) {
        // The index moves on only after a payload of the right class, so the log line names the
        // one that failed.
        const KQObject* load = mMsg->GetPayloadChecked(mIndex, classID);
        if (!load) {
            // The checked accessor's line: the message as far as it holds, then the class missing.
            static bool logged = false;
            // The static belongs to each instantiation of this template, so a bad flag, a bad
            // float and a bad int are each logged once, however many such messages arrive.
            if (!logged) KQChannelLine(0, kActivateWho, " - malformed kMsgID_ActivateInfoClient (88), payload ", mIndex,
                                       " is not of class ", classID, ", ignored");
            logged = true;
            return false;
        }
        store(load);
        ++mIndex;
        return true;
    }
    const KQGameMessage* mMsg;
    std::uint32_t mIndex = 0;
};

// The records "duplicateNetGames" may fill when the list itself has no limit.
constexpr long kDuplicateRoom = 1024;

void PrintDuplicateHelp(KQConsole* console, bool inactive) {
    if (inactive)
        console->Print("duplicateNetGames is only effective while a client search for LAN games is active\n ");
    console->Print("duplicateNetGames will duplicate all entries within the gameInfo records the number of times "
                   "indicated\n ");
    console->Print("Usage: duplicateNetGames parm1 \n");
    console->Print("parm1 - number of times to duplicate the current gameInfo records\n");
}

// Before the network manager has made the system-link manager, there is nothing to duplicate.
void DuplicateNetGames(KQConsoleVariable*, std::int32_t argc, char** argv) {
    if (KQLanGameInfoMgr* lan = KQLanGameInfoMgr::Get()) lan->DuplicateNetGamesCommand(argc, argv);
}

}  // namespace

KQConsoleFunction gDuplicateNetGames("duplicateNetGames", DuplicateNetGames, 0, false);

KQLanGameInfoMgr* KQLanGameInfoMgr::Create() {
    return IKQLanGameInfoMgr::Fill<KQLanGameInfoMgr>([] { return new KQLanGameInfoMgr(); });
}

KQLanGameInfoMgr::KQLanGameInfoMgr()
    : KQGameInfoMgr(kInfoMgrType_SystemLink),
      mReplyDecoder(&KQGEGameInfoMessage::CreateFromCommBuffer),
      mReplyBuilder(&KQGEGameInfoMessage::Build) {}

KQLanGameInfoMgr::~KQLanGameInfoMgr() {
    // These are the two messages the base registers and the two added here. An id registered later
    // has to join this list, or the bus would keep a processor that no longer exists.
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get())
        for (std::uint16_t id : {kMsgID_GameStateChanged, kMsgID_Reset, kMsgID_ActivateInfoClient,
                                 kMsgID_DeactivateInfoClient})
            bus->UnregisterProcessor(id, this);
    // Both calls do no harm after Shutdown: by then the client pointer is null and the server flag
    // is 0.
    DeactivateInfoClient();
    DeactivateInfoServer();
    IKQLanGameInfoMgr::Vacate(this);
}

std::int32_t KQLanGameInfoMgr::RegisterMessageHandlers() {
    KQGameInfoMgr::RegisterMessageHandlers();
    using Handler = KQGameMessageHandler<KQLanGameInfoMgr>;
    Handler::Register(this, kMsgID_ActivateInfoClient, &KQLanGameInfoMgr::ActivateInfoClient);
    Handler::Register(this, kMsgID_DeactivateInfoClient, &KQLanGameInfoMgr::OnDeactivateInfoClient);
    return 0;
}

// True also means that the network manager exists, which is why both activations use
// VokNetworkMgr::Get() unchecked after it.
bool KQLanGameInfoMgr::NetworkInfoReady() {
    VokNetworkMgr* network = VokNetworkMgr::Get();
    if (!network) return false;
    return network->GetLocalNetworkInfo() || network->ActivateNetworkInfo();
}

// --- The searching side

void KQLanGameInfoMgr::ActivateInfoClient(KQGameMessage* msg) {
    if (mServerActive) {
        KQChannelLine(1, kActivateWho, " - refused while the information server runs");
        return;
    }
    // A running search keeps its settings; to change them it has to be deactivated first.
    if (mClientActive) return;
    if (!NetworkInfoReady()) {
        KQChannelLine(1, "KQLanGameInfoMgr::ActivateInfoClient - failed due to network info not activating");
        return;
    }
    // Only the first two flags are required; everything after them is optional.
    if (!KQHasPayloads(msg, {kClassID_KQBool, kClassID_KQBool}, kActivateWho)) return;
    ActivationReader reader(msg);
    bool sendNow = false, repeat = false, hasLimit = false, hasPurge = false;
    float interval = mSearchInterval, purge = mPurgeInterval;
    std::int32_t limit = 0;
    // The order is send now, repeat, interval if repeating, has limit, limit, has purge, purge
    // time. So true, true, 5.0, false, true, 20.0 searches every 5 seconds with the default limit
    // and purges after 20. All values go to locals first, so a malformed message changes no
    // setting.
    if (!reader.Flag(sendNow) || !reader.Flag(repeat) || (repeat && !reader.Float(interval)) ||
        !reader.Flag(hasLimit) || (hasLimit && !reader.Int(limit)) || !reader.Flag(hasPurge) ||
        (hasPurge && !reader.Float(purge)))
        return;
    const float now = Now();
    mAutoRefresh = repeat ? 1 : 0;
    if (repeat) {
        mSearchInterval = interval;
        mLastSearchTime = now;
    }
    // Replies come from anyone on the network: the list never grows past its limit.
    const std::uint32_t asked = hasLimit && limit >= 0 ? static_cast<std::uint32_t>(limit) : kLanInfoRecLimit;
    // A limit of -1 counts as none given and yields kLanInfoRecLimit, as does a larger one; a
    // smaller one is kept, and 0 lets AddGameInfo take no game.
    mMaxInfoRecs = asked < kLanInfoRecLimit ? asked : kLanInfoRecLimit;
    if (hasPurge) mPurgeInterval = purge;
    // Restarts the purge timer, so the first pass comes a full interval after activation.
    mLastPurgeTime = now;

    KQASSERT_TEXT(mGameInfoClient == nullptr, "mGameInfoClient == NULL");
    VokNetworkMgr* network = VokNetworkMgr::Get();
    auto* client = new (std::nothrow) KQXbLinkGameInfoClient(static_cast<std::uint32_t>(network->GetGameCode()),
                                                             network->GetLocalNetworkInfo(), mReplyDecoder, sendNow);
    if (!KQVERIFY_TEXT(client, "mGameInfoClient")) return;
    // A client that did not start is deleted before anything is stored, so the manager stays
    // inactive and a later message can try again.
    if (!client->IsActive()) {
        KQChannelLine(1, kActivateWho, " - the discovery client could not start");
        delete client;
        return;
    }
    mGameInfoClient = client;
    // The end of the search is announced once per activation, not once per repeated request.
    mSearchDoneSent = 0;
    mClientActive = 1;
}

void KQLanGameInfoMgr::OnDeactivateInfoClient(KQGameMessage* msg) {
    DeactivateInfoClient();
}

void KQLanGameInfoMgr::DeactivateInfoClient() {
    mClientActive = 0;
    if (mGameInfoClient) {
        mGameInfoClient->Shutdown();
        delete mGameInfoClient;
        mGameInfoClient = nullptr;
    }
    // Runs even when there was no client. The last game joined is kept, so a later search that
    // finds its host again can still select it.
    KQGameInfoMgr::ClearGameInfos();
}

void KQLanGameInfoMgr::RequestGameInfo() {
    // Hosts that answer get their info flag back through UpdateGameInfo; silent ones age towards
    // the purge. Records already stale are skipped, since marking them again would restart their
    // age: with a search every 5 seconds and a 30 second purge, a silent host would never leave
    // the list.
    for (std::int32_t i = GetNumGameInfos() - 1; i >= 0; --i)
        if (HasGameInfo(i)) MarkGameInfoStale(i);
    if (mClientActive && KQVERIFY_TEXT(mGameInfoClient, "mGameInfoClient")) mGameInfoClient->SendRequest();
    mLastSearchTime = Now();
}

void KQLanGameInfoMgr::Update() {
    if (mClientActive && KQVERIFY_TEXT(mGameInfoClient, "mGameInfoClient")) {
        if (mGameInfoClient->HasGameListChanged()) {
            for (std::uint32_t i = 0; i < mInfoRecCount; ++i) {
                InfoRec& record = mInfoRecArray[i];
                // SelectHost needs the client's entry for the address, so a record without one
                // could not be joined.
                if (record.InUse() && !mGameInfoClient->HasGame(record.mAddress)) record.Clear();
            }
        }
        const float now = Now();
        // Has to come before the repeat below, which resets mLastSearchTime: in the other order an
        // auto-refreshing search would never see the interval pass here and would never announce
        // its end.
        if (now - mLastSearchTime > mSearchInterval && !mSearchDoneSent) {
            mSearchDoneSent = 1;
            KQSendMessage(kMsgID_InitGameSearchDone, KQMessageRoute::PostLocal());
        }
        if (mAutoRefresh && now - mLastSearchTime > mSearchInterval) RequestGameInfo();
    }
    // The purge also runs while no client is active.
    KQGameInfoMgr::Update();
}

// --- The answering side

bool KQLanGameInfoMgr::ActivateInfoServer() {
    if (mClientActive) {
        KQChannelLine(1, "KQLanGameInfoMgr::ActivateInfoServer - refused while a client search runs");
        return false;
    }
    // Already running counts as success, unlike the refusal above.
    if (mServerActive) return true;
    if (!NetworkInfoReady()) {
        KQChannelLine(1, "KQLanGameInfoMgr::ActivateInfoServer - failed due to network info not activating");
        return false;
    }
    KQASSERT_TEXT(mGameInfoServer == nullptr, "mGameInfoServer == NULL");
    VokNetworkMgr* network = VokNetworkMgr::Get();
    auto* server = new (std::nothrow) KQXbLinkGameInfoServer(static_cast<std::uint32_t>(network->GetGameCode()),
                                                             mReplyBuilder, network->GetLocalNetworkInfo());
    if (!KQVERIFY_TEXT(server, "mGameInfoServer")) return false;
    if (!server->IsActive()) {
        KQChannelLine(1, "KQLanGameInfoMgr::ActivateInfoServer - the discovery server could not start");
        delete server;
        return false;
    }
    // Pointer and flag are set together only once the server has started, and DeactivateInfoServer
    // clears them together.
    mGameInfoServer = server;
    mServerActive = 1;
    return true;
}

void KQLanGameInfoMgr::DeactivateInfoServer() {
    if (!mServerActive) return;
    mServerActive = 0;
    if (mGameInfoServer) {
        mGameInfoServer->Shutdown();
        delete mGameInfoServer;
        mGameInfoServer = nullptr;
    }
}

void KQLanGameInfoMgr::ProcessInput() {
    // The two sides exclude each other, so at most one is pumped; with neither active the call
    // does nothing.
    if (mClientActive && mGameInfoClient) mGameInfoClient->ProcessIncoming();
    else if (mServerActive && mGameInfoServer) mGameInfoServer->ProcessIncoming();
}

void KQLanGameInfoMgr::ProcessOutput() {
    if (mClientActive && mGameInfoClient) mGameInfoClient->ProcessOutgoing();
    else if (mServerActive && mGameInfoServer) mGameInfoServer->ProcessOutgoing();
}

// --- Joining

const GameInformationData* KQLanGameInfoMgr::FindListedHost(const XNADDR& address) {
    // The entry found belongs to the discovery client, so callers use it at once and do not keep
    // it. Null means no client or a host it does not list.
    if (!mGameInfoClient) return nullptr;
    XNADDRIDX key;
    key.address = address;
    GameInformationData* listed = nullptr;
    return mGameInfoClient->GetGames().Lookup(key, listed) ? listed : nullptr;
}

void KQLanGameInfoMgr::SelectHost(std::int32_t index) {
    // IsIndexInArray also accepts empty slots, hence the InUse() test after it.
    if (!mClientActive || !IsIndexInArray(mInfoRecArray, index) ||
        !mInfoRecArray[static_cast<std::uint32_t>(index)].InUse()) {
        KQChannelLine(1, kSelectHostFailed);
        return;
    }
    const InfoRec& record = mInfoRecArray[static_cast<std::uint32_t>(index)];
    // Unlike the base, which builds the address from the game port, this joins by the server
    // address the discovery client holds.
    const GameInformationData* listed = FindListedHost(record.mAddress);
    if (!listed) {
        KQChannelLine(1, kSelectHostFailed);
        return;
    }
    if (VokNetworkMgr* network = VokNetworkMgr::Get())
        network->SetSelectedHost(record.mHost.mName, record.mHost.mHostAddress.mKey, listed->serverAddress);
    // Reached only when the host is listed, so a failed selection leaves the previous last game in
    // place.
    SetLastGameJoined(record.mHost);
}

bool KQLanGameInfoMgr::SelectLastHost() {
    KQASSERT_TEXT(mLastGameJoined.mIsValid, "mLastGameJoined.mIsValid");
    if (!mLastGameJoined.mIsValid) {
        KQChannelLine(0, "KQLanGameInfoMgr::SelectLastHost - Not valid operation");
        return false;
    }
    if (!mGameInfoClient || !mGameInfoClient->IsActive()) {
        KQChannelLine(1, kSelectLastFailed);
        return false;
    }
    // Looked up afresh by the saved host address, so this works without the record the host was
    // first chosen from, as long as the running client lists it.
    const GameInformationData* listed = FindListedHost(mLastGameJoined.mHostAddress.mAddress);
    if (!listed) {
        KQChannelLine(1, kSelectLastFailed);
        return false;
    }
    if (VokNetworkMgr* network = VokNetworkMgr::Get())
        network->SetSelectedHost(mLastGameJoined.mName, mLastGameJoined.mHostAddress.mKey, listed->serverAddress);
    return true;
}

// --- Life and the console

void KQLanGameInfoMgr::Shutdown() {
    if (IsShutdown()) return;
    // Client and server are taken down before the base manager shuts down; the guard above makes a
    // second call do nothing.
    DeactivateInfoClient();
    DeactivateInfoServer();
    KQManager::Shutdown();
}

void KQLanGameInfoMgr::DuplicateNetGamesCommand(std::int32_t argc, char** argv) {
    KQConsole* console = KQConsole::GetInstancePointer();
    if (!console) return;
    if (!mClientActive || argc < 2 || !argv || !argv[1]) {
        PrintDuplicateHelp(console, !mClientActive);
        return;
    }
    // Each pass adds one copy of every record found so far: a count below 1, or one whose
    // copies the list has no room for, is answered with the usage and duplicates nothing.
    const long asked = std::strtol(argv[1], nullptr, 10);
    const long found = GetNumGameInfos();
    const long limit = GetMaxInfoRecs() == kNoInfoRecLimit ? kDuplicateRoom : static_cast<long>(GetMaxInfoRecs());
    // With 3 records and a limit of 16, (16 - 3) / 3 allows 4 passes, ending at 15; a fifth would
    // need 18. Dividing avoids the overflow that multiplying a huge count could cause, and the
    // found > 0 test keeps the division from a zero. Text that is not a number reads as 0 and gets
    // the usage.
    if (asked < 1 || (found > 0 && asked > (limit - found) / found)) {
        PrintDuplicateHelp(console, false);
        return;
    }
    const std::int32_t count = DuplicateGameInfos(static_cast<std::int32_t>(asked));
    // Another refresh would mark every record stale, but replies only reach the first record of
    // each address, so the copies would soon be purged.
    if (count > 0) mAutoRefresh = 0;
    console->Print("%d game info records now available\n", count);
}
