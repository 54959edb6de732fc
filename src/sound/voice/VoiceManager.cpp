/*
 * Runs voice chat, speech recognition and voice mail for the local ports on one voice engine.
 * Outgoing chat is collected per port by LocalChatDataReady and sent by Update; incoming chat is
 * unpacked by HandleRemoteVoiceChat and given to the engine. Messages about logical systems switch
 * local ports to chat and register remote talkers. SetPortMode is the common path for changing
 * what a port does, and voice mail borrows a port through it and later gives the former mode back.
 * Initialize has to succeed before Update, recording or playback do anything.
 */
#include "sound/voice/VoiceManager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/object/KQPrimitives.h"
#include "core/text/KQString.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "frame/system/KQPlayerID.h"
#include "frame/system/KQPlayerIDSet.h"
#include "frame/system/KQSystemID.h"
#include "platform/kernel/KernelDrives.h"
#include "sim/IVokSimulationMgr.h"
#include "sound/SoundTrace.h"
#include "sound/VokSoundMgr.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"

namespace {

// Set by Create and cleared by the destructor, so GetInstance returns null before and after; the
// console commands test for that.
VoiceManager* gTheVoiceManager = nullptr;

// The two states CommunicatorStatusUpdate accepts for a headset; another value is asserted on and
// changes nothing.
constexpr std::uint32_t kStatusInserted = 0;
constexpr std::uint32_t kStatusRemoved = 1;
// The priority a talker gets on a local port whose player is not among a message's listeners; a
// listening port gets 0.
constexpr std::uint32_t kNeverPriority = 0xFFFFFFFFu;
// The one codec PlayVoiceClip accepts. It is tied to the clip's default, so clips recorded here
// and the playback test stay in step.
constexpr std::uint16_t kCodecOpus = VoiceClip::kDefaultCodec;

// Result codes follow the HRESULT convention: negative is failure, while zero and positive values
// both count as success.
bool Succeeded(std::int32_t hr) { return hr >= 0; }

const char* ModeName(plat::VoiceMode mode) {
    switch (mode) {
    case plat::VoiceMode::Chat: return "chat";
    case plat::VoiceMode::SpeechRecognition: return "speech";
    case plat::VoiceMode::VoiceMail: return "mail";
    default: return "inactive";
    }
}

// A player's id as the voice wrapper keeps it.
XUID ToXUID(const plat::XUID& user) {
    XUID xuid;
    // The 64-bit id is split low word first: 0x0000000500000007 gives mWords[0] = 7 and mWords[1]
    // = 5. HandleRemoteVoiceChat joins the words in the same order, so both places must change
    // together.
    xuid.mWords[0] = static_cast<std::uint32_t>(user.qwUserID);
    xuid.mWords[1] = static_cast<std::uint32_t>(user.qwUserID >> 32);
    xuid.mUserFlags = user.dwUserFlags;
    return xuid;
}

// Null when there is no network manager or it knows no such player, so callers test the result
// before they take an online id from it.
VokPlayerInfo* FindPlayerInfo(KQPlayerID player) {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    return network ? network->GetPlayerInfo(player) : nullptr;
}

// Falls back to 0 without a state manager or a game description. Update treats 0 as voice off and
// discards the queued chat.
std::int32_t GameVoiceSetting() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const VokGameInfo* game = state ? state->GetGameDescription() : nullptr;
    return game ? game->GetVoiceSetting() : 0;
}

// The player bits of a system in the directory's set of every channel and scope.
std::uint8_t SystemPlayers(KQSystemIDValue system) {
    // Bit n stands for port n, which is how the handlers test it: a result of 0x05 means players
    // on ports 0 and 2.
    return IKQSystemDirectory::Get()->GetSystemSet(system).GetSystemPlayers(system);
}

void ConsoleText(const char* text) {
    // The text goes in as an argument of "%s", so a percent sign in it is printed and not read as
    // a format. Without a console it is dropped.
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text);
}

// The voice-mail console commands, on port 0.
void CreateRecordingBufferCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VoiceManager* voice = VoiceManager::GetInstance()) voice->CreateRecordingBuffer();
}
void PlayRecordingBufferCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VoiceManager* voice = VoiceManager::GetInstance()) voice->PlayRecordingBuffer(0);
}
void AcceptRecordingBufferCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VoiceManager* voice = VoiceManager::GetInstance()) voice->AcceptRecordingBuffer();
}
void RecordCommand(KQConsoleVariable*, std::int32_t, char**) {
    VoiceManager* voice = VoiceManager::GetInstance();
    // A missing manager is reported as a failed start, the same as a refused recording.
    ConsoleText(voice && voice->StartRecording(0) ? "Recording!\n" : "Failed to start recording\n");
}
void StopRecordingCommand(KQConsoleVariable*, std::int32_t, char**) {
    VoiceManager* voice = VoiceManager::GetInstance();
    ConsoleText(voice && voice->StopRecording() ? "Stopped recording!\n" : "Failed to stop recording\n");
}
void StopPlayingCommand(KQConsoleVariable*, std::int32_t, char**) {
    VoiceManager* voice = VoiceManager::GetInstance();
    ConsoleText(voice && voice->StopPlaying() ? "Stopped playing!\n" : "Failed to stop playing\n");
}
void PlayCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (VoiceManager* voice = VoiceManager::GetInstance()) voice->PlayAcceptedVoiceClip(0);
}

// These commands exist whether or not a manager does, which is why each handler looks the manager
// up when it runs. vmRecord needs a buffer from vmCreateRecordingBuffer; vmPlay plays the copy
// that vmAcceptRecordingBuffer made, not the buffer itself.
KQConsoleFunction gCreateRecordingBufferFunction("vmCreateRecordingBuffer", CreateRecordingBufferCommand, 0, false);
KQConsoleFunction gPlayRecordingBufferFunction("vmPlayRecordingBuffer", PlayRecordingBufferCommand, 0, false);
KQConsoleFunction gAcceptRecordingBufferFunction("vmAcceptRecordingBuffer", AcceptRecordingBufferCommand, 0, false);
KQConsoleFunction gRecordFunction("vmRecord", RecordCommand, 0, false);
KQConsoleFunction gStopRecordingFunction("vmStopRecording", StopRecordingCommand, 0, false);
KQConsoleFunction gStopPlayingFunction("vmStopPlaying", StopPlayingCommand, 0, false);
KQConsoleFunction gPlayFunction("vmPlay", PlayCommand, 0, false);

}  // namespace

// Appends one packet as a length byte followed by its bytes, or nothing at all if it does not fit.
// Into an empty queue, 20 bytes give mData[0] = 20, data at 1 to 20 and mSize = 21, where the next
// packet begins. HandleRemoteVoiceChat walks this same layout.
bool ChatDataQueue::addData(std::uint32_t size, const std::uint8_t* data) {
    KQASSERT(size <= 255);
    // The size is bounded first, so the unsigned sum cannot wrap. kMaxFill must stay at 255 or
    // less, because mSize is stored back through a cast to one byte.
    if (size > 255 || !data || mSize + 1u + size > kMaxFill) {
        KQChannelLine(0, "ChatDataQueue overflow in addData");
        return false;
    }
    mData[mSize] = static_cast<std::uint8_t>(size);
    std::memcpy(mData + mSize + 1, data, size);
    mSize = static_cast<std::uint8_t>(mSize + 1 + size);
    return true;
}

void ChatDataQueue::Clear() {
    std::memset(mData, 0, sizeof mData);
    mSize = 0;
}

// Returns the existing manager on a repeated call. Creation does not start the engine; that is
// left to Initialize.
VoiceManager* VoiceManager::Create() {
    if (!gTheVoiceManager) gTheVoiceManager = new VoiceManager();
    return gTheVoiceManager;
}

VoiceManager* VoiceManager::GetInstance() { return gTheVoiceManager; }

VoiceManager::VoiceManager() : mXHVVoiceManager(std::make_unique<XHVVoiceManager>()) {}

// Shutdown runs here even if Initialize never succeeded, so it has to cope with a manager that was
// not started. The global is cleared only if it points to this object.
VoiceManager::~VoiceManager() {
    Shutdown();
    if (gTheVoiceManager == this) gTheVoiceManager = nullptr;
}

// Brings voice up in a fixed order: engine, local talkers, grammar, vocabulary, message handlers.
// There is no return value; success shows in mInitialized, which is set last, and a failed start
// may be tried again by another call. The handlers come after everything that can fail, so no
// message reaches a half-started manager.
void VoiceManager::Initialize() {
    if (mInitialized) return;
    XHV_INIT_PARAMS params;
    params.maxRemoteTalkers = 12;
    params.maxLocalTalkers = 4;
    params.useMicrophone = false;
    // A device set on this manager wins over the sound manager's. If neither exists, a null device
    // is passed on and the engine's answer decides.
    plat::AudioDevice* device = mAudioDevice;
    if (!device) {
        const VokSoundMgr* sound = VokSoundMgr::Get();
        device = sound ? sound->GetDirectSound() : nullptr;
    }
    // Without an engine there is nothing to register talkers on: the manager stays off.
    if (!Succeeded(mXHVVoiceManager->Initialize(device, &params, this)) || !Engine()) {
        KQChannelLine(0, "VoiceManager: the voice engine did not start; voice is off");
        return;
    }
    // A start that fails part-way gives the engine back, so that the next start begins anew.
    const auto fail = [this](const char* why) {
        KQChannelLine(0, "VoiceManager: ", why, "; voice is off");
        mXHVVoiceManager->Shutdown();
        FreeGrammar();
    };
    for (std::uint32_t port = 0; port < kPorts; ++port) {
        if (!Succeeded(mXHVVoiceManager->RegisterLocalTalker(port))) return fail("a local talker was refused");
        // The engine reports a headset's coming and going; one already there is read here.
        mSRPortData[port].mHasCommunicator = Engine()->GetLocalTalkerStatus(port) == 0 ? 1 : 0;
        // Ports start inactive whatever headset is present; chat is switched on by
        // HandleAddLogicalSystem once the local system joins the chat channel.
        SetPortMode(port, plat::VoiceMode::Inactive);
    }
    // No grammar, no voice at all: data without the build's sound files has none.
    LoadSpeechGrammar();
    // LoadSpeechGrammar returns nothing, so the presence of the buffer is how its outcome is read.
    if (!mGrammarBuffer) return fail("no speech grammar");
    if (!SelectSpeechVocabulary()) return fail("the speech vocabulary was refused");
    RegisterHandlers();
    mInitialized = 1;
    KQChannelLine(0, "VoiceManager: the voice engine runs, speech grammar ", mGrammarSize, " bytes");
}

// The ports go quiet while the engine still exists. The grammar and the recording buffer are freed
// after the engine is shut down, because it was given their addresses. The accepted clip is kept
// and outlasts a restart of voice.
void VoiceManager::Shutdown() {
    for (std::uint32_t port = 0; port < kPorts; ++port) SetPortMode(port, plat::VoiceMode::Inactive);
    mXHVVoiceManager->Shutdown();
    FreeGrammar();
    UnregisterHandlers();
    mInitialized = 0;
    mRecordingBuffer.reset();
    mVoiceMailState.Reset();
    for (ChatDataQueue& queue : mLocalChatDataQueue) queue.Clear();
}

void VoiceManager::RegisterHandlers() {
    using Handler = KQGameMessageHandler<VoiceManager>;
    // Initialize and Shutdown may alternate, so the flag keeps the processors from being
    // registered twice.
    if (mHandlersRegistered) return;
    // The logical systems come from the master of every channel; remote voice only from the
    // master of the voice channel, which relays it.
    const KQSenderRights fromMaster(KQSenderRight::MasterOf(kSystemChannel_All));
    Handler::Register(this, kMsgID_AddLogicalSystem, &VoiceManager::HandleAddLogicalSystem, fromMaster);
    Handler::Register(this, kMsgID_RemoveLogicalSystem, &VoiceManager::HandleRemoveLogicalSystem, fromMaster);
    Handler::Register(this, kMsgID_ActivateSpeechRecognition, &VoiceManager::HandleActivateSpeechRecognition);
    Handler::Register(this, kMsgID_RemoteVoiceChat, &VoiceManager::HandleRemoteVoiceChat,
                      KQSenderRights(KQSenderRight::MasterOf(kSystemChannel_Chat)));
    mHandlersRegistered = true;
}

void VoiceManager::UnregisterHandlers() {
    if (!mHandlersRegistered) return;
    // The flag drops even when the message manager is already gone, so a later start registers
    // anew.
    mHandlersRegistered = false;
    IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get();
    if (!mgr) return;
    // This list has to name the same messages as RegisterHandlers; the assertion below catches one
    // that was left out.
    for (std::uint16_t id : {kMsgID_AddLogicalSystem, kMsgID_RemoveLogicalSystem, kMsgID_ActivateSpeechRecognition,
                             kMsgID_RemoteVoiceChat}) {
        mgr->UnregisterProcessor(id, this);
    }
    KQASSERT(!mgr->IsProcessorRegistered(this));
}

// Runs the engine for the frame's time, then sends one message for each port with queued chat. The
// bytes go out exactly as addData packed them, with their total as a separate payload.
void VoiceManager::Update() {
    if (!mInitialized) return;
    plat::VoiceEngine* engine = Engine();
    if (engine) engine->DoWork(FrameMilliseconds());
    const std::int32_t setting = GameVoiceSetting();
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    for (std::uint32_t port = 0; port < kPorts; ++port) {
        ChatDataQueue& queue = mLocalChatDataQueue[port];
        if (queue.mSize == 0) continue;
        if (setting != 0) {
            // The send runs at once and the network copies the bytes: the queue is free after.
            KQSendMessage(kMsgID_LocalVoiceChat, KQMessageRoute::SendScope2(kSystemChannel_Chat),
                          [&](KQGameMessage* msg) {
                              msg->SetSenderPlayerNdx(static_cast<std::uint8_t>(port));
                              msg->AddPayload(KQPlayerID::Make(local, port).GetByte());
                              msg->AddPayload(queue.mSize);
                              msg->AddPayload(static_cast<void*>(queue.mData));
                          });
        }
        // Cleared whether or not it was sent. With the voice setting at 0 the speech is thrown
        // away, so old words do not go out when voice is turned on later.
        queue.Clear();
    }
}

std::uint32_t VoiceManager::FrameMilliseconds() const {
    // A non-zero mFrameMilliseconds replaces the measured time, so the engine then advances by the
    // same step in each frame.
    if (mFrameMilliseconds) return mFrameMilliseconds;
    // A long stall is not a long phrase: the engine takes at most a quarter second a frame.
    constexpr float kMaxFrameSeconds = 0.25f;
    const KQClockMgr* clock = KQClockMgr::Get();
    const float seconds = clock ? clock->GetRealFrameTime() : 0.0f;
    // Written as a negated test so that a NaN is caught along with zero and negative times.
    if (!(seconds > 0.0f)) return 0;
    // Limits first, then rounds to the nearest millisecond: 0.0167 s becomes 16.7 + 0.5, cut to
    // 17, and a stall of 2 s becomes 250.
    return static_cast<std::uint32_t>((seconds < kMaxFrameSeconds ? seconds : kMaxFrameSeconds) * 1000.0f + 0.5f);
}

// mEnabledMode is the mode chosen for the port, mIsActive whether it runs now. They differ for a
// port without a headset: a request for speech is remembered while the engine stays inactive, and
// CommunicatorStatusUpdate starts it when a headset arrives. Out-of-range ports are ignored.
void VoiceManager::SetPortMode(std::uint32_t port, plat::VoiceMode mode) {
    if (port >= kPorts) return;
    SRPortData& p = mSRPortData[port];
    plat::VoiceEngine* engine = Engine();
    switch (mode) {
    case plat::VoiceMode::SpeechRecognition:
        // Asking again for speech recognition does not reset the port; the reset belongs to the
        // change from another mode.
        if (p.mEnabledMode != plat::VoiceMode::SpeechRecognition) {
            p.Reset();
            p.mEnabledMode = mode;
        }
        if (p.mHasCommunicator) {
            p.mIsActive = 1;
            if (engine) engine->SetProcessingMode(port, mode);
        } else {
            p.mIsActive = 0;
            if (engine) engine->SetProcessingMode(port, plat::VoiceMode::Inactive);
        }
        break;
    case plat::VoiceMode::Inactive:
        // mEnabledMode is not assigned here, which is what lets a returning headset resume the
        // earlier mode.
        p.Reset();
        p.mIsActive = 0;
        if (engine) engine->SetProcessingMode(port, plat::VoiceMode::Inactive);
        break;
    case plat::VoiceMode::Chat:
    case plat::VoiceMode::VoiceMail:
        // Unlike speech recognition, these two modes run without a headset, since their sound can
        // go through the speakers.
        p.Reset();
        p.mEnabledMode = mode;
        p.mIsActive = 1;
        if (engine) engine->SetProcessingMode(port, mode);
        break;
    default:
        KQASSERT(false);
        // An unknown mode leaves before the trace, with neither the port nor the engine changed.
        return;
    }
    if (IsSoundTraceOn()) TraceVoiceMode(port, ModeName(mode), p.mIsActive != 0);
}

// Gives a port back after voice mail, whose SetPortMode call overwrote mEnabledMode. For a port
// that was inactive, SetPortMode alone would leave VoiceMail there, and the next headset inserted
// would put the port into that mode. The port is tested here because the array is indexed before
// SetPortMode makes its own check.
void VoiceManager::RestorePortMode(std::uint32_t port, plat::VoiceMode mode) {
    // Inactive keeps the chosen mode for a headset's return; the mode voice mail took the port
    // from was inactive itself.
    if (mode == plat::VoiceMode::Inactive && port < kPorts) mSRPortData[port].mEnabledMode = mode;
    SetPortMode(port, mode);
}

// Silences the ports that have a chosen mode and later resumes them. mEnabledMode is left as it
// is, because the resume reads from it what to hand the engine.
void VoiceManager::SuspendPorts(bool suspend) {
    plat::VoiceEngine* engine = Engine();
    for (std::uint32_t port = 0; port < kPorts; ++port) {
        SRPortData& p = mSRPortData[port];
        if (p.mEnabledMode == plat::VoiceMode::Inactive) continue;
        p.mIsActive = suspend ? 0 : 1;
        if (engine) engine->SetProcessingMode(port, suspend ? plat::VoiceMode::Inactive : p.mEnabledMode);
    }
}

void VoiceManager::EnableSpeechRecognition(bool on) {
    for (std::uint32_t port = 0; port < kPorts; ++port) {
        SetPortMode(port, on ? plat::VoiceMode::SpeechRecognition : plat::VoiceMode::Inactive);
    }
}

// Records the headset first, because SetPortMode reads mHasCommunicator to decide whether speech
// may run. Removal makes the port inactive but keeps its chosen mode, so insertion can pass
// mEnabledMode straight back. Playback moves to the speakers while no headset is there, and other
// local code learns of the change by message.
void VoiceManager::CommunicatorStatusUpdate(std::uint32_t port, std::uint32_t status) {
    if (port >= kPorts) return;
    SRPortData& p = mSRPortData[port];
    if (status == kStatusInserted) {
        p.mHasCommunicator = 1;
        SetPortMode(port, p.mEnabledMode);
        mXHVVoiceManager->SetSpeakerPlayback(port, false);
        KQSendMessage(kMsgID_VoiceDeviceInserted, KQMessageRoute::SendLocal(),
                      [&](KQGameMessage* msg) { msg->AddPayloadULong(port); });
    } else if (status == kStatusRemoved) {
        p.mHasCommunicator = 0;
        SetPortMode(port, plat::VoiceMode::Inactive);
        mXHVVoiceManager->SetSpeakerPlayback(port, true);
        KQSendMessage(kMsgID_VoiceDeviceRemoved, KQMessageRoute::SendLocal(),
                      [&](KQGameMessage* msg) { msg->AddPayloadULong(port); });
    } else {
        KQASSERT(false);
    }
}

void VoiceManager::LocalChatDataReady(std::uint32_t port, const std::uint8_t* data, std::uint32_t size) {
    KQASSERT(port < kPorts);
    if (port >= kPorts) return;
    // The result is not used: a packet that does not fit is dropped whole, and those already
    // queued stay intact for Update.
    mLocalChatDataQueue[port].addData(size, data);
}

// Checks the payloads, finds the talker's online id, sets which local ports hear the talker, then
// feeds the packets to the engine one by one. A talker without player info is dropped, since the
// id comes from there.
void VoiceManager::HandleRemoteVoiceChat(KQGameMessage* msg) {
    constexpr const char* kWho = "VoiceManager::HandleRemoteVoiceChat";
    // Payload 0 is checked for its type but not read; the talker, the byte count and the data
    // follow it.
    if (!KQHasPayloads(msg, {kClassID_KQChar, kClassID_KQUChar, kClassID_KQUChar, kClassID_KQVoidPtr}, kWho)) return;
    const KQPlayerID talker(msg->GetPayloadUChar(1));
    const std::uint32_t dataSize = msg->GetPayloadUChar(2);
    const auto* data = static_cast<const std::uint8_t*>(msg->GetPayloadVoidPtr(3));
    if (dataSize == 0 || !data) return;
    const KQPlayerIDSet& listeners = msg->GetDestination();

    VokPlayerInfo* pi = FindPlayerInfo(talker);
    if (!pi) return;
    const XUID xuid = ToXUID(pi->GetOnlineUserInfo().GetOnlineUserId());
    // A console never plays its own voice.
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    if (talker.mSystemID == local) return;
    for (std::uint32_t port = 0; port < kPorts; ++port) {
        // Set anew for each message, because the destination names the listeners of this message
        // and may differ from the last one.
        const std::uint32_t priority = listeners.IncludesPlayer(KQPlayerID::Make(local, port)) ? 0 : kNeverPriority;
        if (!Succeeded(mXHVVoiceManager->SetTalkerPriority(xuid, port, priority))) return;
    }
    plat::VoiceEngine* engine = Engine();
    if (!engine) return;
    // Rebuilds the 64-bit id from the two words, high word shifted up, and passes on just the low
    // two bits of the flags.
    const plat::VoiceTalkerId id{std::uint64_t(xuid.mWords[1]) << 32 | xuid.mWords[0], xuid.mUserFlags & 3u};
    std::uint32_t idx = 0;
    // With dataSize 8 and lengths 3 and 3, idx goes 0, 4, 8 and ends exactly. If the second length
    // were 5, then 4 + 1 + 5 = 10 exceeds 8: the walk stops at 4 with the first packet already
    // submitted. Even a zero length advances idx by one, so the loop ends.
    while (idx < dataSize) {
        const std::uint32_t length = data[idx];
        // A length past the count ends the walk: the rest is not this message's.
        if (idx + 1 + length > dataSize) break;
        // The bytes after the length byte, exactly as the talker's engine made them.
        if (!Succeeded(engine->SubmitIncomingChatData(id, data + idx + 1, length))) return;
        idx += 1 + length;
    }
    if (idx != dataSize) KQChannelLine(0, kWho, " - voice packets do not fill the ", dataSize, " bytes; rest dropped");
}

// Acts on the chat channel alone. For the local system it sets the mode of every port; for a
// remote one it registers the online id of each player with the engine, so that the player can be
// heard.
void VoiceManager::HandleAddLogicalSystem(KQGameMessage* msg) {
    constexpr const char* kWho = "VoiceManager::HandleAddLogicalSystem";
    // The system goes as a char, as every sender of the logical systems writes it.
    if (!KQHasPayloads(msg, {kClassID_KQChar, kClassID_KQUChar}, kWho)) return;
    // The cast through an unsigned byte avoids sign extension: a char of -1 arrives at the range
    // test as 255.
    const KQSystemIDValue system = static_cast<std::uint8_t>(msg->GetPayloadChar(0));
    if (msg->GetPayloadUChar(1) != kSystemChannel_Chat) return;
    if (!KQSystemID::IsValidID(system)) {
        KQChannelLine(0, kWho, " - system ", static_cast<int>(system), " out of range, ignored");
        return;
    }
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    const std::uint8_t players = SystemPlayers(system);
    if (system == local) {
        for (std::uint32_t port = 0; port < kPorts; ++port) {
            const VokPlayerInfo* info = FindPlayerInfo(KQPlayerID::Make(local, port));
            // A local port needs its player bit and must not be banned. Missing player info does
            // not disable it, as nothing is taken from the info here; the remote branch below
            // needs it for the online id.
            const bool enabled = (players & (1u << port)) != 0 && !(info && info->IsVoiceBanned());
            if (enabled) {
                SetPortMode(port, plat::VoiceMode::Chat);
                // A port without a headset hears chat through the speakers.
                mXHVVoiceManager->SetSpeakerPlayback(port, mSRPortData[port].mHasCommunicator == 0);
            } else {
                SetPortMode(port, plat::VoiceMode::Inactive);
            }
        }
        return;
    }
    for (std::uint32_t port = 0; port < kPorts; ++port) {
        if (!(players & (1u << port))) continue;
        const VokPlayerInfo* info = FindPlayerInfo(KQPlayerID::Make(system, port));
        if (!info || info->IsVoiceBanned()) continue;
        // A refusal ends the loop: players of lower ports stay registered and those of higher
        // ports are not tried.
        if (!Succeeded(mXHVVoiceManager->AddRemoteTalker(ToXUID(info->GetOnlineUserInfo().GetOnlineUserId())))) {
            KQChannelLine(0, kWho, " - the talker of system ", static_cast<int>(system), " could not be registered");
            return;
        }
    }
}

// The counterpart of HandleAddLogicalSystem, passing over the same players, those without info and
// those banned. The player bits are read from the directory now, so it must still list the
// system's players when this message is handled.
void VoiceManager::HandleRemoveLogicalSystem(KQGameMessage* msg) {
    constexpr const char* kWho = "VoiceManager::HandleRemoveLogicalSystem";
    // The system goes as a char, as every sender of the logical systems writes it.
    if (!KQHasPayloads(msg, {kClassID_KQChar, kClassID_KQUChar}, kWho)) return;
    const KQSystemIDValue system = static_cast<std::uint8_t>(msg->GetPayloadChar(0));
    if (msg->GetPayloadUChar(1) != kSystemChannel_Chat) return;
    if (!KQSystemID::IsValidID(system)) {
        KQChannelLine(0, kWho, " - system ", static_cast<int>(system), " out of range, ignored");
        return;
    }
    const KQSystemIDValue local = IKQSystemDirectory::Get()->GetLocalSystemID();
    const std::uint8_t players = SystemPlayers(system);
    for (std::uint32_t port = 0; port < kPorts; ++port) {
        if (!(players & (1u << port))) continue;
        if (system == local) {
            // The chosen mode survives in mEnabledMode; only the running of the port ends here.
            SetPortMode(port, plat::VoiceMode::Inactive);
            continue;
        }
        const VokPlayerInfo* info = FindPlayerInfo(KQPlayerID::Make(system, port));
        if (!info || info->IsVoiceBanned()) continue;
        if (!Succeeded(mXHVVoiceManager->RemoveRemoteTalker(ToXUID(info->GetOnlineUserInfo().GetOnlineUserId())))) {
            return;
        }
    }
}

void VoiceManager::HandleActivateSpeechRecognition(KQGameMessage* msg) {
    if (!KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQBool}, "VoiceManager::HandleActivateSpeechRecognition")) {
        return;
    }
    // The port comes from the message, so it is bounded before use.
    const std::uint32_t port = msg->GetPayloadULong(0);
    if (port >= kPorts) return;
    SetPortMode(port, msg->GetPayloadBool(1) ? plat::VoiceMode::SpeechRecognition : plat::VoiceMode::Inactive);
}

void VoiceManager::SetMute(std::uint8_t localPlayerID, std::uint8_t remotePlayerID, bool muted) {
    const KQPlayerID localPlayer(localPlayerID), remote(remotePlayerID);
    // Players on the same console are not talkers to each other, so there is nothing to mute
    // between them.
    if (localPlayer.mSystemID == remote.mSystemID) return;
    const VokPlayerInfo* mutee = FindPlayerInfo(remote);
    if (!mutee || mutee->IsVoiceBanned()) return;
    // The muting applies to one local port, the controller of localPlayer; other ports on this
    // console still hear the remote player.
    if (!Succeeded(mXHVVoiceManager->SetTalkerMuted(ToXUID(mutee->GetOnlineUserInfo().GetOnlineUserId()),
                                                    localPlayer.mControllerIdx, muted))) {
        KQChannelLine(0, "failed to mute!");
    }
}

// An unknown remote player counts as silent. The local player serves only to name the port asked
// about.
bool VoiceManager::IsTalking(std::uint8_t remotePlayerID, std::uint8_t localPlayerID) {
    const VokPlayerInfo* talker = FindPlayerInfo(KQPlayerID(remotePlayerID));
    if (!talker) return false;
    return mXHVVoiceManager->IsTalking(ToXUID(talker->GetOnlineUserInfo().GetOnlineUserId()),
                                       KQPlayerID(localPlayerID).mControllerIdx);
}

void VoiceManager::SetVoiceOverSpeakers(std::uint32_t port, bool on) { mXHVVoiceManager->SetSpeakerPlayback(port, on); }

// Null while no engine runs; the caller gets an untyped pointer and no ownership.
void* VoiceManager::GetVoiceEngine() { return Engine(); }

// --- Speech recognition

const char* VoiceManager::GrammarFileFor(std::uint32_t language) {
    // A language without a case of its own takes the default branch's file, so the path is never
    // null.
    switch (language) {
    case kJapanese: return "D:\\SOUND\\SPEECH_JP.XSR";
    case kGerman: return "D:\\SOUND\\SPEECH_GR.XSR";
    case kFrench: return "D:\\SOUND\\SPEECH_FR.XSR";
    case kSpanish: return "D:\\SOUND\\SPEECH_SP.XSR";
    default: return "D:\\SOUND\\SPEECH_EN.XSR";
    }
}

// Buffer and size are cleared together, so a size never describes a buffer that is gone.
void VoiceManager::FreeGrammar() {
    mGrammarBuffer.reset();
    mGrammarSize = 0;
}

// Loads the grammar of the current language into mGrammarBuffer and registers it with the engine.
// A missing, empty or oversized file leaves the buffer empty, which makes Initialize give up.
void VoiceManager::LoadSpeechGrammar() {
    if (mGrammarBuffer) {
        // The engine is told to drop the old bank before its memory is freed, as it was registered
        // by address.
        if (plat::VoiceEngine* engine = Engine()) engine->RegisterSpeechRecognitionBank(nullptr, 0);
        FreeGrammar();
    }
    // The data keeps its files under lower-case names.
    KQString path(GrammarFileFor(mLanguage));
    path.ToLower();
    KQString modded;
    // A file supplied by a mod takes the place of the standard path; the later log lines then name
    // the mod's file.
    if (const KQModSystem* mods = KQModSystem::Get(); mods && mods->FindFile(path, &modded)) path = modded;
    char host[1024];
    if (!plat::MapPath(path.CStr(), plat::PathUse::Read, host, sizeof host)) return;
    std::FILE* file = std::fopen(host, "rb");
    if (!file) return;  // no grammar: no voice at all
    // Starts at -1 so that a failed seek, or an ftell that fails with -1, ends in the refusal
    // below with no case of its own.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    // The size is checked before anything is read: the file is outside data.
    if (size <= 0 || static_cast<unsigned long>(size) > kMaxGrammarBytes || std::fseek(file, 0, SEEK_SET) != 0) {
        KQChannelLine(0, "VoiceManager: the speech grammar ", path.CStr(), " is refused (", size, " bytes)");
        std::fclose(file);
        return;
    }
    // Rounds up to a whole number of kGrammarRounding units: an exact multiple stays as it is, one
    // byte more takes a further unit.
    const std::uint32_t rounded = (static_cast<std::uint32_t>(size) + kGrammarRounding - 1) / kGrammarRounding *
                                  kGrammarRounding;
    // The trailing parentheses zero the array, so the padding behind the file's bytes holds zeros
    // when the engine gets the rounded size. The nothrow form turns lack of memory into a null
    // pointer, tested next.
    mGrammarBuffer.reset(new (std::nothrow) std::uint8_t[rounded]());
    if (!mGrammarBuffer) {
        KQASSERT(false);
        std::fclose(file);
        return;
    }
    mGrammarSize = rounded;
    // Reads the file's own size, not the rounded one; asking for the padding too would make the
    // comparison below fail.
    const std::size_t got = std::fread(mGrammarBuffer.get(), 1, static_cast<std::size_t>(size), file);
    std::fclose(file);
    if (got != static_cast<std::size_t>(size)) {
        KQChannelLine(0, "VoiceManager: the speech grammar ", path.CStr(), " could not be read");
        return;
    }
    plat::VoiceEngine* engine = Engine();
    if (!engine || !Succeeded(engine->RegisterSpeechRecognitionBank(mGrammarBuffer.get(), mGrammarSize))) {
        KQChannelLine(0, "VoiceManager: the voice engine refused the speech grammar ", path.CStr());
    }
}

bool VoiceManager::SelectSpeechVocabulary() {
    // One vocabulary, the grammar's, on every port: the engine has no other to select.
    return Engine() != nullptr;
}

// Sorts a result by confidence. Below kBadParseConfidence it is discarded and the port's last word
// stays; from there up to and including kCommandConfidence it is only remembered; above that it
// also goes to the simulation as a command. Just the first result is used.
void VoiceManager::SpeechRecognized(std::uint32_t port, const plat::VoiceSpeechResult* results, std::uint32_t count) {
    if (count == 0 || !results || port >= kPorts) return;
    SRPortData& p = mSRPortData[port];
    KQASSERT(p.mEnabledMode == plat::VoiceMode::SpeechRecognition && p.mIsActive);
    KQASSERT(count == 1);
    const plat::VoiceSpeechResult& result = results[0];
    if (result.confidence < kBadParseConfidence) {
        KQChannelLine(0, "^^SPEEECH: BAD PARSE -- CONFIDENCE: ", result.confidence);
        return;
    }
    p.mLastWord = result.word;
    p.mLastConfidence = result.confidence;
    KQChannelLine(0, "^^^SPEECH: WORD: ", result.word, " WITH CONF: ", result.confidence);
    if (p.mLastConfidence > kCommandConfidence) {
        if (IVokSimulationMgr* sim = IVokSimulationMgr::Get()) sim->HandleVoiceCommand(result.word);
    }
}

// --- Voice mail

void VoiceManager::CreateRecordingBuffer() {
    // An existing buffer is kept together with its recording. The new one may come out null for
    // lack of memory, which StartRecording checks.
    KQASSERT(!mRecordingBuffer);
    if (mRecordingBuffer) return;
    mRecordingBuffer.reset(new (std::nothrow) VoiceClip());
}

void VoiceManager::ReleaseRecordingBuffer() {
    KQASSERT(mRecordingBuffer);
    mRecordingBuffer.reset();
}

// The manager keeps ownership: the pointer holds until ReleaseRecordingBuffer or Shutdown.
VoiceClip* VoiceManager::GetRecordingBuffer() {
    KQASSERT(mRecordingBuffer);
    return mRecordingBuffer.get();
}

void VoiceManager::AcceptRecordingBuffer() {
    KQASSERT(mRecordingBuffer);
    // Copies the clip, so a later recording or the release of the buffer does not touch what was
    // accepted.
    if (mRecordingBuffer) mAcceptedClip = *mRecordingBuffer;
}

// Puts the port into voice mail and lets the engine write straight into the recording buffer. The
// clip becomes playable later, when VoiceMailDataReady fills in its length and marks it valid.
bool VoiceManager::StartRecording(std::uint32_t port) {
    KQASSERT(IsInitialized());
    KQASSERT(mVoiceMailState.state == VoiceMailState::kStopped);
    KQASSERT(port < kPorts);
    KQASSERT(mRecordingBuffer);
    plat::VoiceEngine* engine = Engine();
    // Repeats the assertions as real tests, so a build without them refuses the call too.
    if (!mInitialized || !engine || !mRecordingBuffer || port >= kPorts ||
        mVoiceMailState.state != VoiceMailState::kStopped) {
        return false;
    }
    mVoiceMailState.activePort = static_cast<std::uint8_t>(port);
    // Saved before SetPortMode, which overwrites mEnabledMode with VoiceMail.
    mVoiceMailState.mPreviousMode = mSRPortData[port].mEnabledMode;
    SetPortMode(port, plat::VoiceMode::VoiceMail);
    mRecordingBuffer->Reset();
    if (!Succeeded(engine->VoiceMailRecord(port, kMaxRecordMilliseconds, VoiceClip::kMaxBufferSize,
                                           mRecordingBuffer->GetData()))) {
        // A refused recording gives the port back what it had.
        RestorePortMode(port, mVoiceMailState.mPreviousMode);
        mVoiceMailState.Reset();
        return false;
    }
    mVoiceMailState.state = VoiceMailState::kRecording;
    return true;
}

bool VoiceManager::StopRecording() {
    KQASSERT(IsInitialized());
    KQASSERT(mVoiceMailState.state == VoiceMailState::kRecording);
    KQASSERT(mVoiceMailState.activePort < kPorts);
    plat::VoiceEngine* engine = Engine();
    if (!engine || mVoiceMailState.state != VoiceMailState::kRecording || mVoiceMailState.activePort >= kPorts) {
        return false;
    }
    // Only the state changes here. The active port and the former mode are left for
    // VoiceMailDataReady, which accepts the stopped state for that reason and then restores the
    // port.
    mVoiceMailState.state = VoiceMailState::kStopped;
    return Succeeded(engine->VoiceMailStop(mVoiceMailState.activePort));
}

void VoiceManager::VoiceMailDataReady(std::uint32_t port, std::uint32_t milliseconds, std::uint32_t size) {
    KQASSERT(mVoiceMailState.state == VoiceMailState::kStopped || mVoiceMailState.state == VoiceMailState::kRecording);
    KQASSERT(port == mVoiceMailState.activePort);
    if (port != mVoiceMailState.activePort || port >= kPorts) return;
    // Data after the buffer was released have nowhere to go; the port still gets its mode back.
    if (mRecordingBuffer) {
        mRecordingBuffer->SetDuration(milliseconds);
        mRecordingBuffer->SetDataLength(size);
        mRecordingBuffer->SetValidVoiceData(true);
    }
    RestorePortMode(mVoiceMailState.activePort, mVoiceMailState.mPreviousMode);
    // Port and state are restored before the message goes out, so a receiver that plays the clip
    // or records again at once finds voice mail idle.
    mVoiceMailState.Reset();
    if (!mRecordingBuffer) return;
    KQSendMessage(kMsgID_VoiceMailRecorded, KQMessageRoute::SendLocal(),
                  [&](KQGameMessage* msg) { msg->AddPayloadULong(milliseconds); });
}

bool VoiceManager::PlayRecordingBuffer(std::uint32_t port) {
    KQASSERT(mRecordingBuffer);
    return mRecordingBuffer && PlayVoiceClip(port, mRecordingBuffer.get());
}

bool VoiceManager::PlayAcceptedVoiceClip(std::uint32_t port) { return PlayVoiceClip(port, &mAcceptedClip); }

// Plays a clip on a port after the same hand-over as a recording: save the mode, switch to voice
// mail, undo both if the engine refuses. A recording or playback in progress makes it return
// false.
bool VoiceManager::PlayVoiceClip(std::uint32_t port, const VoiceClip* clip) {
    // A clip may be a downloaded attachment: every condition is checked, not only asserted.
    plat::VoiceEngine* engine = Engine();
    if (!mInitialized || !engine || mVoiceMailState.state != VoiceMailState::kStopped || port >= kPorts || !clip ||
        !clip->HasValidVoiceData() || clip->GetDuration() == 0 || clip->GetDataLength() == 0 ||
        clip->GetDataLength() > VoiceClip::kMaxBufferSize || clip->GetCodec() != kCodecOpus) {
        return false;
    }
    mVoiceMailState.activePort = static_cast<std::uint8_t>(port);
    mVoiceMailState.mPreviousMode = mSRPortData[port].mEnabledMode;
    SetPortMode(port, plat::VoiceMode::VoiceMail);
    // The speakers are used if the port is set to them or has no headset to play through.
    const bool speakers = mXHVVoiceManager->IsSpeakerPlayback(port) || mSRPortData[port].mHasCommunicator == 0;
    KQChannelLine(0, "Trying to play voice clip of ", clip->GetDuration(), "ms (", clip->GetDataLength(), " bytes)",
                  " through the ", speakers ? "speakers" : "headphones");
    if (!Succeeded(engine->VoiceMailPlay(port, clip->GetDataLength(), clip->GetData(), speakers))) {
        RestorePortMode(port, mVoiceMailState.mPreviousMode);
        mVoiceMailState.Reset();
        return false;
    }
    mVoiceMailState.state = VoiceMailState::kPlaying;
    return true;
}

bool VoiceManager::StopPlaying() {
    KQASSERT(IsInitialized());
    KQASSERT(mVoiceMailState.state == VoiceMailState::kPlaying);
    plat::VoiceEngine* engine = Engine();
    if (!engine || mVoiceMailState.state != VoiceMailState::kPlaying || mVoiceMailState.activePort >= kPorts) {
        return false;
    }
    // The state stays kPlaying on purpose of the code below: VoiceMailStopped restores the port
    // only in that state and then clears it.
    return Succeeded(engine->VoiceMailStop(mVoiceMailState.activePort));
}

void VoiceManager::VoiceMailStopped(std::uint32_t port) {
    (void)port;
    // Every end of a playback gives the port back the mode it had before.
    if (mVoiceMailState.state == VoiceMailState::kPlaying && mVoiceMailState.activePort < kPorts) {
        RestorePortMode(mVoiceMailState.activePort, mVoiceMailState.mPreviousMode);
    }
    // Cleared in either case, which lets the next recording or playback pass its test for a
    // stopped state.
    mVoiceMailState.Reset();
}
