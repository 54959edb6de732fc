// VoiceManager: the one driver of the voice engine for the four controller ports: voice chat
// between the consoles of a network game (local voice out once a frame, remote voice in for
// the players meant to hear it), voice mail, and speech recognition of squad orders.
#pragma once

#include <cstdint>
#include <memory>

#include "frame/input/IVoiceManager.h"
#include "frame/input/VoiceClip.h"
#include "sound/voice/XHVVoiceManager.h"

class KQGameMessage;
namespace plat {
class AudioDevice;
}

// The encoded voice of one port waiting to be sent: packets of one length byte and that many
// bytes, at most 255 bytes in all (what one byte of the message counts).
struct ChatDataQueue {
    static constexpr std::uint32_t kMaxFill = 255;
    std::uint8_t mData[256] = {};
    std::uint8_t mSize = 0;

    // Appends a packet; false (with its log line) when it would not fit: the queue is unchanged.
    bool addData(std::uint32_t size, const std::uint8_t* data);
    void Clear();
};

// The processing state of one controller port.
struct SRPortData {
    plat::VoiceMode mEnabledMode = plat::VoiceMode::Inactive;  // the mode chosen, kept while parked
    std::uint8_t mIsActive = 1;                                // the chosen mode is on the engine
    std::uint8_t mHasCommunicator = 0;                         // a headset is plugged in
    std::int32_t mLastWord = -1;
    float mLastConfidence = -1.0f;

    void Reset() {
        mLastWord = -1;
        mLastConfidence = -1.0f;
    }
};

struct VoiceMailState {
    enum State : std::uint8_t { kStopped = 0, kRecording = 1, kPlaying = 2 };
    plat::VoiceMode mPreviousMode = plat::VoiceMode::Inactive;
    std::uint8_t activePort = 4;
    State state = kStopped;

    void Reset() { *this = VoiceMailState{}; }
};

class VoiceManager final : public IVoiceManager, public ITitleXHV {
public:
    static constexpr std::uint32_t kPorts = 4;
    static constexpr std::uint32_t kMaxRecordMilliseconds = 15000;
    static constexpr std::uint32_t kGrammarRounding = 2048;
    // Recognition: below this a bad parse, above the other an order.
    static constexpr float kBadParseConfidence = 20.0f;
    static constexpr float kCommandConfidence = 40.0f;
    // The console's languages that have their own grammar; any other value is English.
    enum Language : std::uint32_t { kEnglish = 1, kJapanese = 2, kGerman = 3, kFrench = 4, kSpanish = 5 };

    // The one voice manager, made on the first call; Get and GetInstance answer it after.
    static VoiceManager* Create();
    static VoiceManager* GetInstance();

    VoiceManager();
    ~VoiceManager() override;
    VoiceManager(const VoiceManager&) = delete;
    VoiceManager& operator=(const VoiceManager&) = delete;

    // --- IVoiceManager
    void Initialize() override;
    void Shutdown() override;
    void Update() override;
    void EnableSpeechRecognition(bool on) override;
    bool IsInitialized() const override { return mInitialized != 0; }
    void SetVoiceOverSpeakers(std::uint32_t port, bool on) override;
    bool IsTalking(std::uint8_t remotePlayerID, std::uint8_t localPlayerID) override;
    void SetMute(std::uint8_t localPlayerID, std::uint8_t remotePlayerID, bool muted) override;
    void* GetVoiceEngine() override;
    void CreateRecordingBuffer() override;
    bool PlayRecordingBuffer(std::uint32_t port) override;
    bool StopPlayingRecordingBuffer() override { return StopPlaying(); }
    void AcceptRecordingBuffer() override;
    void ReleaseRecordingBuffer() override;
    bool HasRecordedVoice() const override { return mRecordingBuffer && mRecordingBuffer->HasValidVoiceData(); }
    VoiceClip* GetRecordingBuffer() override;
    bool StartRecording(std::uint32_t port) override;
    bool StopRecording() override;
    VoiceClip* GetAcceptedVoiceClip() override { return &mAcceptedClip; }
    bool PlayAcceptedVoiceClip(std::uint32_t port) override;
    bool StopPlaying() override;

    // --- The engine's callbacks (during DoWork)
    void LocalChatDataReady(std::uint32_t port, const std::uint8_t* data, std::uint32_t size) override;
    void CommunicatorStatusUpdate(std::uint32_t port, std::uint32_t status) override;
    void SpeechRecognized(std::uint32_t port, const plat::VoiceSpeechResult* results, std::uint32_t count) override;
    void VoiceMailDataReady(std::uint32_t port, std::uint32_t milliseconds, std::uint32_t size) override;
    void VoiceMailStopped(std::uint32_t port) override;

    void SetPortMode(std::uint32_t port, plat::VoiceMode mode);
    void SuspendPorts(bool suspend);

    // Message handlers (registered by Initialize).
    void HandleAddLogicalSystem(KQGameMessage* msg);
    void HandleRemoveLogicalSystem(KQGameMessage* msg);
    void HandleActivateSpeechRecognition(KQGameMessage* msg);
    void HandleRemoteVoiceChat(KQGameMessage* msg);

    // The grammar of the console's language into its buffer and the engine; none when the
    // file is missing, empty or larger than kMaxGrammarBytes.
    void LoadSpeechGrammar();
    bool SelectSpeechVocabulary();
    static const char* GrammarFileFor(std::uint32_t language);
    static constexpr std::uint32_t kMaxGrammarBytes = 1u << 20;

    // --- Set-up the game leaves at its defaults and the tests choose.
    void SetLanguage(std::uint32_t language) { mLanguage = language; }
    // The device the engine plays on; null: the sound manager's.
    void SetAudioDevice(plat::AudioDevice* device) { mAudioDevice = device; }
    void SetEngineFactory(XHVVoiceManager::EngineFactory factory) { mXHVVoiceManager->SetEngineFactory(factory); }
    // The milliseconds each Update hands the engine; 0 (the default): the real clock's last
    // frame, so that a microphone is heard at its own pace whatever the frame rate.
    void SetFrameMilliseconds(std::uint32_t milliseconds) { mFrameMilliseconds = milliseconds; }

    // --- Read by the tests and the trace.
    const SRPortData& GetPortData(std::uint32_t port) const { return mSRPortData[port < kPorts ? port : 0]; }
    const ChatDataQueue& GetChatQueue(std::uint32_t port) const { return mLocalChatDataQueue[port < kPorts ? port : 0]; }
    const VoiceMailState& GetVoiceMailState() const { return mVoiceMailState; }
    XHVVoiceManager& GetXHV() { return *mXHVVoiceManager; }
    std::uint32_t GetGrammarBufferSize() const { return mGrammarSize; }

private:
    bool PlayVoiceClip(std::uint32_t port, const VoiceClip* clip);
    void RestorePortMode(std::uint32_t port, plat::VoiceMode mode);
    std::uint32_t FrameMilliseconds() const;
    void RegisterHandlers();
    void UnregisterHandlers();
    void FreeGrammar();
    plat::VoiceEngine* Engine() const { return mXHVVoiceManager->GetEngine(); }

    std::uint8_t mInitialized = 0;
    std::unique_ptr<std::uint8_t[]> mGrammarBuffer;
    std::uint32_t mGrammarSize = 0;
    SRPortData mSRPortData[kPorts];
    std::unique_ptr<XHVVoiceManager> mXHVVoiceManager;
    ChatDataQueue mLocalChatDataQueue[kPorts];
    VoiceMailState mVoiceMailState;
    std::unique_ptr<VoiceClip> mRecordingBuffer;
    VoiceClip mAcceptedClip;

    std::uint32_t mLanguage = kEnglish;
    plat::AudioDevice* mAudioDevice = nullptr;
    std::uint32_t mFrameMilliseconds = 0;
    bool mHandlersRegistered = false;
};
