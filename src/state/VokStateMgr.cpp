/*
 * Holds the packed game state word, replaces it when a change message arrives and, on a channel's
 * master, sends it out on request. The launch line takes a separate path: Initialize passes it to
 * ParseLaunchOptions, which splits it with LaunchTokens and fills the launch flags and argument
 * strings once. Create installs the single instance behind IVokStateMgr. The message handler is
 * tracked by mHandlersRegistered, which Shutdown and the destructor both consult, so either may be
 * the one to unregister it.
 */
#include "state/VokStateMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/console/KQConsoleWords.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "state/IVokRulesMgr.h"

VokStateMgr* VokStateMgr::sInstance = nullptr;

namespace {

void WriteLine(const char* text) { KQWriteChannel0(text); }

// The launch line's tokens: separated by blanks, tabs and line ends; a token that begins
// with a double quote runs to the next one; "//" and "/* */" comments are skipped.
class LaunchTokens {
public:
    // Makes one pass over the line; a null line yields no tokens, and text after the 128th token
    // is ignored. Comments and quotes are recognised only where a token would begin, so a//b stays
    // one token.
    explicit LaunchTokens(const char* line) {
        const char* p = line ? line : "";
        while (*p && mCount < kMaxTokens) {
            if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
                ++p;
            } else if (p[0] == '/' && p[1] == '/') {
                while (*p && *p != '\n') ++p;
            } else if (p[0] == '/' && p[1] == '*') {
                const char* end = std::strstr(p + 2, "*/");
                p = end ? end + 2 : p + std::strlen(p);
            } else {
                char* out = mText[mCount];
                std::size_t n = 0;
                // The quotes are not stored, and blanks between them are. An empty pair of quotes
                // still counts as a token, with empty text.
                if (*p == '"') {
                    ++p;
                    while (*p && *p != '"') Put(out, n, *p++);
                    // The closing quote is stepped over only if it is there; an unclosed one has
                    // already run to the terminator, which p must not pass.
                    if (*p == '"') ++p;
                } else {
                    while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') Put(out, n, *p++);
                }
                out[n] = '\0';
                ++mCount;
            }
        }
    }

    std::uint32_t Count() const { return mCount; }
    const char* At(std::uint32_t i) const { return i < mCount ? mText[i] : ""; }

private:
    static constexpr std::uint32_t kMaxTokens = 128;
    static constexpr std::size_t kMaxToken = VokStateMgr::kLaunchLineSize;

    static void Put(char* out, std::size_t& n, char c) {
        // Keeps the last byte free for the terminator: with 255 bytes, n stops at 254. Further
        // characters are dropped, though the caller still consumes them, so they do not start
        // another token.
        if (n + 1 < kMaxToken) out[n++] = c;
    }

    char mText[kMaxTokens][kMaxToken];
    std::uint32_t mCount = 0;
};

}  // namespace

VokStateMgr::VokStateMgr() : mLocalGameInfo(new VokGameInfo) {}

VokStateMgr* VokStateMgr::Create() {
    if (sInstance) return sInstance;
    sInstance = new VokStateMgr();
    IVokStateMgr::Set(sInstance);
    return sInstance;
}

VokStateMgr::~VokStateMgr() {
    // Covers destruction without a prior Shutdown, which clears the flag. The message manager may
    // be gone by now, hence the second test.
    if (mHandlersRegistered && IKQGameMessageMgr::Get())
        IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_ChangeGameStates, this);
    mLocalGameInfo->Release();
    // Cleared only while it still points here, so another installed implementation is left alone.
    if (IVokStateMgr::Get() == this) IVokStateMgr::Set(nullptr);
    if (sInstance == this) sInstance = nullptr;
}

std::int32_t VokStateMgr::Initialize(const char* title, const char* commandLine) {
    const std::int32_t status = KQManager::Initialize();
    if (status != 0) return status;
    ParseLaunchOptions(commandLine);
    return 0;
}

std::int32_t VokStateMgr::RegisterMessageHandlers() {
    KQGameMessageHandler<VokStateMgr>::Register(this, kMsgID_ChangeGameStates, &VokStateMgr::OnChangeGameStates, 100);
    mHandlersRegistered = true;
    return 0;
}

void VokStateMgr::Shutdown() {
    if (IsShutdown()) return;
    // Unregisters before the base class shuts down; clearing the flag afterwards keeps the
    // destructor from doing it again.
    if (mHandlersRegistered && IKQGameMessageMgr::Get())
        IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_ChangeGameStates, this);
    mHandlersRegistered = false;
    KQManager::Shutdown();
}

void VokStateMgr::OnChangeGameStates(KQGameMessage* msg) {
    // A message without a payload leaves the current state as it was.
    if (!msg || msg->GetPayloadCount() < 1) return;
    mGameState = msg->GetPayloadULong(0);
    char line[128];
    // One byte per field, highest first: 0x02010305 prints phase 2, mode 1, screen 3, status 5.
    std::snprintf(line, sizeof line, "Game state: phase %u, mode %u, screen %u, status %u\n", mGameState >> 24,
                  (mGameState >> 16) & 0xFF, (mGameState >> 8) & 0xFF, mGameState & 0xFF);
    WriteLine(line);
}

bool VokStateMgr::IsLocalPlayerActive(std::uint32_t) const { return false; }
bool VokStateMgr::IsObserver(std::uint32_t) const { return false; }
bool VokStateMgr::StartedAsObserver(std::uint32_t) const { return false; }
std::uint32_t VokStateMgr::GetAvatarID(std::uint32_t) const { return kInvalidGameObjectID; }
std::uint32_t VokStateMgr::GetObservedID(std::uint32_t) const { return kInvalidGameObjectID; }
std::uint8_t VokStateMgr::GetPrimaryLocalPlayerIndex() const { return 0; }

std::uint8_t VokStateMgr::GetControlLayout(std::uint32_t player) const {
    return player < kMaxSplitScreenViews ? mLocalPlayers[player].mControlLayout : 0;
}

bool VokStateMgr::GetVoiceFlag(std::uint32_t player) const {
    return player < kMaxSplitScreenViews && mLocalPlayers[player].mVoice != 0;
}

VokPlayerProfile& VokStateMgr::GetLocalPlayer(std::uint32_t playerNdx) {
    KQASSERT(playerNdx < kMaxSplitScreenViews);
    // An index out of range that gets past the assertion yields player 0's record, so a write
    // through the reference changes that player.
    return mLocalPlayers[playerNdx < kMaxSplitScreenViews ? playerNdx : 0];
}

void VokStateMgr::RequestStateSync(std::uint8_t channel, bool phase, bool mode, bool screen, bool status) {
    if (!IVokRulesMgr::Get()->IsMaster(channel)) return;
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_SyncState);
    if (!msg) return;
    // The payload is positional: the state word first, then phase, mode, screen and status.
    // Receivers depend on this order.
    msg->AddPayloadULong(mGameState);
    msg->AddPayload(phase);
    msg->AddPayload(mode);
    msg->AddPayload(screen);
    msg->AddPayload(status);
    IKQGameMessageMgr::MasterSendScope3(channel, msg, true);
    msg->Release();
}

void VokStateMgr::PushGameState() {
    const std::uint32_t n = mStateStack.Size();
    // n is the size before growth and so the index of the new slot. If the array cannot grow,
    // nothing is written.
    if (mStateStack.SetSize(n + 1)) mStateStack[n] = mGameState;
}

void VokStateMgr::ParseLaunchOptions(const char* launchLine) {
    // A null or empty line returns before the flag is set, so a later call with real text is still
    // parsed.
    if (mLaunchLineParsed || !launchLine || !launchLine[0]) return;
    mLaunchLineParsed = true;
    const LaunchTokens tokens(launchLine);

    // The options in the order they are compared. An option with an argument makes the
    // argument the current token, which the options further down then see.
    enum Option { kMission, kToe, kAutoServe, kServer, kClient, kPassword, kBuildBinary, kStencil, kNwMsgDump,
                  kModSet, kServerScript, kSplitScreen, kRunSpeed, kPlayerName, kNumOptions };
    struct Entry {
        const char* text;
        bool takesArgument;
        std::uint32_t flag;
    };
    // Rows must stay in the order of Option, because the row index is also the switch value below.
    // A flag of 0 sets no bit.
    static const Entry kOptions[kNumOptions] = {
        {"-mission", true, kLaunchFlag_Mission},  {"-toe", true, kLaunchFlag_Toe},
        {"-autoserve", false, kLaunchFlag_AutoServe}, {"-server", false, kLaunchFlag_Server},
        {"-client", true, kLaunchFlag_Client},    {"-password", true, 0},
        {"-buildbinary", false, kLaunchFlag_BuildBinary}, {"+stencil", false, kLaunchFlag_Stencil},
        {"-nwmsgdump", false, 0},                 {"-modset", true, kLaunchFlag_ModSet},
        {"-serverscript", true, kLaunchFlag_ServerScript}, {"-splitscreen", false, kLaunchFlag_SplitScreen},
        {"-runspeed", true, 0},                   {"-playername", true, 0},
    };

    // The longest fixed text, 30 characters, plus a 254-character argument, newline and terminator
    // takes 286 of the 319 bytes.
    char line[VokStateMgr::kLaunchLineSize + 64];
    for (std::uint32_t i = 0; i < tokens.Count(); ++i) {
        const char* current = tokens.At(i);
        for (int option = 0; option < kNumOptions; ++option) {
            if (!KQConsoleEqualsIgnoreCase(current, kOptions[option].text)) continue;
            const char* argument = "";
            if (kOptions[option].takesArgument) {
                // Advancing i consumes the argument, so the outer loop does not read it again. An
                // option at the end of the line gets an empty argument, and i stays put.
                argument = i + 1 < tokens.Count() ? tokens.At(++i) : "";
                // The scan goes on with the argument, against later rows only. With "-mission -toe
                // x" the mission name is "-toe", which then matches its own row and takes "x".
                // With "-toe -mission x" the "-mission" row has been passed, so it serves only as
                // the TOE name.
                current = argument;
            }
            mLaunchFlags |= kOptions[option].flag;
            switch (option) {
                // A repeated option overwrites the earlier argument, so the last one on the line
                // wins.
                case kMission: mMissionFileName = argument; break;
                case kToe: mTOEFileName = argument; break;
                case kClient:
                    mServerAddress = argument;
                    std::snprintf(line, sizeof line, "Reading server address: [%s]\n", argument);
                    WriteLine(line);
                    break;
                case kNwMsgDump: WriteLine("Network messages enabled. Use nwmsgdump on console to disable.\n"); break;
                case kModSet:
                    mModSetFileName = argument;
                    std::snprintf(line, sizeof line, "Mods setting file specified: %s\n", argument);
                    WriteLine(line);
                    break;
                case kServerScript:
                    mServerScriptFileName = argument;
                    std::snprintf(line, sizeof line, "Server script file specified: %s\n", argument);
                    WriteLine(line);
                    break;
                case kRunSpeed:
                    std::snprintf(line, sizeof line, "Player Run Speed: %g\n", static_cast<double>(std::strtof(argument, nullptr)));
                    WriteLine(line);
                    break;
                case kPlayerName: mLaunchPlayerName = argument; break;
                default: break;
            }
        }
    }
}
