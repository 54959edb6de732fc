// Arbitrary bytes as the system-link answers of a few hosts into the session records and the
// game list's rows: shown, refreshed, stepped through row by row and joined. An answer is a
// whole game-info reply (type 1014) or the game description's object stream it carries, read
// as the reply's decoder reads it (the class id looked at first). Nothing may reach the
// fatal-error handler; every row's texts stay cut to the row and its counts clamped.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/streams/KQCommBuffer.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "netgame/info/IKQLanGameInfoMgr.h"
#include "netgame/info/KQGEGameInfoMessage.h"
#include "netgame/info/KQGameInfoMgr.h"
#include "screens/MPGameList.h"
#include "state/IVokNetworkMgr.h"
#include "state/records/VokGameInfo.h"
#include "ui/text/KQTextComponent.h"

namespace {

// A system-link network: nothing leaves the console.
class LinkNetwork : public IVokNetworkMgr {
public:
    void SendRemote(KQGameMessage*, bool) override {}
    bool IsSystemLinkGame() const override { return true; }
};

// The session records the answers land in, as the system-link manager keeps them.
class FoundGames : public KQGameInfoMgr, public IKQLanGameInfoMgr {
public:
    FoundGames() : KQGameInfoMgr(kInfoMgrType_SystemLink) {}
    void RefreshGameList() override {}
    void RequestGameInfo() override {}
    bool IsClientActive() const override { return true; }
    void Answer(std::uint8_t host, const VokGameInfo& info) {
        XNADDR address{};
        address.bytes[0] = host;
        UpdateGameInfo(address, XNKEY{}, XNKID{}, info);
    }
    void Stale(std::int32_t index) { MarkGameInfoStale(index); }
};

template <typename T>
T* Child(KQContainer* parent, const std::string& name) {
    auto* child = new T();
    child->SetName(KQString(name.c_str()));
    parent->AddChild(child);
    return child;
}

// The list's tree as the layout has it: ten rows of every column and the ping and rank groups.
void BuildLayout(MPGameList& screen) {
    auto* area = Child<KQContainer>(&screen, "MAIN_AREA");
    Child<KQComponent>(area, "PREV");
    Child<KQComponent>(area, "NEXT");
    for (const char* title : {"TITLES0", "TITLES3"}) Child<KQTextComponent>(area, title);
    for (const char* column : {"SESSION", "NUMBER_PLAYERS", "TIME", "GAME_TYPE", "GAME_MODE"})
        for (int r = 0; r < MPGameList::kRows; ++r) Child<KQTextComponent>(area, column + std::to_string(r));
    for (int r = 0; r < MPGameList::kRows; ++r) Child<KQComponent>(area, "ROW" + std::to_string(r));
    for (const char* group : {"PING", "RANK"})
        for (int r = 0; r < MPGameList::kRows; ++r) {
            auto* g = Child<KQContainer>(area, group + std::to_string(r));
            for (int b = 0; b < MPGameList::kBoxes; ++b) Child<KQComponent>(g, std::string(group) + "_BOX" + std::to_string(b));
        }
}

// A description from the object stream a reply carries: a game description or nothing.
VokGameInfo* ReadDescription(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || static_cast<std::uint16_t>(data[0] | data[1] << 8) != kClassID_VokGameInfo) return nullptr;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    KQStreamable* made = IKQClassUtils::Get()->ReadStreamable(in);
    auto* info = dynamic_cast<VokGameInfo*>(made);
    if (info && !in.fail()) return info;
    if (auto* object = dynamic_cast<KQObject*>(made)) object->Release();
    return nullptr;
}

void Navigate(MPGameList& screen, std::int32_t direction) {
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
    msg->AddPayload(1);
    msg->AddPayload(direction);
    screen.ProcessMessage(msg);
    msg->Release();
}

std::size_t Length(const KQTextComponent* text) { return text ? text->GetText().Length() : 0; }

// Every shown row names a valid record and keeps to its width: "16/16" at most for the counts,
// "24:00" for the time.
void CheckRows(const MPGameList& screen, const FoundGames& games) {
    for (std::int32_t r = 0; r < MPGameList::kRows; ++r) {
        const std::int32_t session = screen.GetRowSession(r);
        if (session >= games.GetNumGameInfos()) __builtin_trap();
        if (Length(screen.GetNameText(r)) > MPGameList::kMaxRowTextChars) __builtin_trap();
        if (Length(screen.GetPlayersText(r)) > 5) __builtin_trap();
        if (Length(screen.GetTimeText(r)) > 5) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static LinkNetwork network;
    static MPGameList* screen = [] {
        KQClassUtils::Create()->Initialize();
        IKQClassUtils::Get()->RegisterWireClass(kClassID_VokGameInfo,
                                                [] { return static_cast<KQStreamable*>(VokGameInfo::Create()); });
        IVokNetworkMgr::Set(&network);
        auto* made = new MPGameList();
        BuildLayout(*made);
        made->Finish();
        return made;
    }();
    tavrin::fuzz::FatalErrorCount() = 0;

    FoundGames games;
    IKQLanGameInfoMgr::Set(&games);
    screen->Show(true);
    // Each answer: its host (so that a later answer can refresh an earlier host's record; the
    // top bit: the host then stops answering), the kind (bit 0: a whole reply), a 16-bit length
    // and that many bytes.
    std::size_t at = 0;
    for (int answers = 0; answers < 24 && at + 4 <= size; ++answers) {
        const std::uint8_t host = data[at];
        const bool whole = (data[at + 1] & 1) != 0;
        std::size_t length = static_cast<std::size_t>(data[at + 2] | data[at + 3] << 8);
        at += 4;
        if (length > size - at) length = size - at;
        const std::uint8_t* bytes = data + at;
        at += length;
        if (whole) {
            KQCommBuffer buffer;
            buffer.Set(bytes, static_cast<std::uint16_t>(length), true);
            KQMessage* message = KQGEGameInfoMessage::CreateFromCommBuffer(kUnknownNetworkID, new KQAddress(), &buffer);
            auto* reply = static_cast<KQGEGameInfoMessage*>(message);
            if (reply && reply->GetInfoRec()) games.Answer(host, *reply->GetInfoRec());
            delete reply;
        } else if (VokGameInfo* info = ReadDescription(bytes, length)) {
            games.Answer(host, *info);
            info->Release();
        }
        if (host & 0x80) games.Stale(host % 16);
        screen->HandleResults(nullptr);
        CheckRows(*screen, games);
    }
    // Down past the last game and back up, a join tried on the way.
    for (std::int32_t i = 0; i < games.GetNumGameInfos() + 2; ++i) {
        Navigate(*screen, 3);
        CheckRows(*screen, games);
    }
    screen->OnAccept();
    for (std::int32_t i = 0; i < games.GetNumGameInfos() + 2; ++i) Navigate(*screen, 2);
    screen->Refresh();
    CheckRows(*screen, games);
    screen->Show(false);
    IKQLanGameInfoMgr::Set(nullptr);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
