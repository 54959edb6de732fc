// The voice engine: local talkers on the controller ports (their headset microphones), remote
// talkers (the other consoles' players) with a playback priority for each headset and for the
// speakers, the processing modes (chat, speech recognition, voice mail), and the title's
// callbacks. An interface, so that tests can script it; CreateVoiceEngine makes the real one.
#pragma once

#include <cstdint>

namespace plat {

// Results as the engine's callers test them: 0 success, negative failure.
using VoiceResult = std::int32_t;
inline constexpr VoiceResult kVoiceOk = 0;
inline constexpr VoiceResult kVoiceFail = static_cast<VoiceResult>(0x80004005u);
inline constexpr VoiceResult kVoiceOutOfMemory = static_cast<VoiceResult>(0x8007000Eu);
inline constexpr VoiceResult kVoiceInvalidArgument = static_cast<VoiceResult>(0x80070057u);

enum class VoiceMode : std::uint32_t { Inactive = 0, Chat = 1, SpeechRecognition = 2, VoiceMail = 3 };

inline constexpr std::uint32_t kVoicePorts = 4;
// Playback targets 0 to 3 are the ports' headsets, 4 the speakers.
inline constexpr std::uint32_t kVoiceSpeakers = 4;
inline constexpr std::uint32_t kVoicePriorityNever = 0xFFFFFFFFu;
// The local talker's status word: 0 while its headset is there.
inline constexpr std::uint32_t kVoiceNoHeadset = 1;
// A remote talker is talking while its last packet is this young and this loud.
inline constexpr std::uint32_t kVoiceTalkingMilliseconds = 250;
inline constexpr float kVoiceTalkingDecibels = -50.0f;

// One recognised utterance: the grammar's word id (the place of its phrase among the
// alternatives of the grammar's public rule, from 0) and the confidence, 0 to 100.
struct VoiceSpeechResult {
    std::int32_t word = -1;
    float confidence = 0.0f;
};

// The title's side: packets to send, headsets coming and going, words recognised, voice
// mail recorded (into the title's buffer) and played to its end.
class VoiceCallbacks {
public:
    virtual ~VoiceCallbacks() = default;
    virtual void LocalChatDataReady(std::uint32_t port, const std::uint8_t* data, std::uint32_t size) = 0;
    virtual void CommunicatorStatusUpdate(std::uint32_t port, std::uint32_t status) = 0;
    virtual void SpeechRecognized(std::uint32_t port, const VoiceSpeechResult* results, std::uint32_t count) = 0;
    virtual void VoiceMailDataReady(std::uint32_t port, std::uint32_t milliseconds, std::uint32_t size) = 0;
    virtual void VoiceMailStopped(std::uint32_t port) = 0;
};

// A remote talker: its console's user id and the guest bits that tell the users of one
// console apart.
struct VoiceTalkerId {
    std::uint64_t xuid = 0;
    std::uint32_t guest = 0;
    bool operator==(const VoiceTalkerId& other) const { return xuid == other.xuid && guest == other.guest; }
};

struct VoiceEngineParams {
    std::uint32_t maxRemoteTalkers = 0;
    std::uint32_t maxLocalTalkers = kVoicePorts;
    // The JSGF grammar speech recognition listens for (host path; null: none, and no port
    // can be put into speech recognition).
    const char* speechGrammar = nullptr;
    // A window run: port 0's headset is the machine's capture device, when it has one.
    bool useMicrophone = false;
};

class VoiceEngine {
public:
    virtual ~VoiceEngine() = default;
    virtual VoiceResult EnableProcessingMode(VoiceMode mode) = 0;
    virtual VoiceResult SetCallbackInterface(VoiceCallbacks* callbacks) = 0;
    virtual VoiceResult RegisterLocalTalker(std::uint32_t port) = 0;
    virtual VoiceResult UnregisterLocalTalker(std::uint32_t port) = 0;
    // The mode a local talker's microphone serves (an enabled mode, or inactive); speech
    // recognition fails when its recogniser cannot be made (no grammar, no model).
    virtual VoiceResult SetProcessingMode(std::uint32_t port, VoiceMode mode) = 0;
    virtual VoiceResult RegisterRemoteTalker(const VoiceTalkerId& xuid) = 0;
    virtual VoiceResult UnregisterRemoteTalker(const VoiceTalkerId& xuid) = 0;
    // The talker's voice on the target into one mix bin at a volume (hundredths of a decibel).
    virtual VoiceResult SetMixBinMapping(const VoiceTalkerId& xuid, std::uint32_t target, std::uint32_t bin,
                                         std::int32_t volume) = 0;
    virtual VoiceResult SetPlaybackPriority(const VoiceTalkerId& xuid, std::uint32_t target, std::uint32_t priority) = 0;
    virtual bool IsTalking(const VoiceTalkerId& xuid) = 0;
    virtual std::uint32_t GetLocalTalkerStatus(std::uint32_t port) = 0;
    // A packet run that a remote talker sent.
    virtual VoiceResult SubmitIncomingChatData(const VoiceTalkerId& xuid, const std::uint8_t* data, std::uint32_t size) = 0;
    // Once a frame: the frame's milliseconds of every microphone, encoded and handed on.
    virtual VoiceResult DoWork(std::uint32_t milliseconds) = 0;
    // Voice mail on a port in voice-mail mode: records packets into the caller's buffer
    // (which must outlive the recording) until the time or the room is used, the input
    // ends or VoiceMailStop, then VoiceMailDataReady; plays packets (copied) to their end,
    // then VoiceMailStopped. Stop ends whichever runs on the port.
    virtual VoiceResult VoiceMailRecord(std::uint32_t port, std::uint32_t maxMilliseconds, std::uint32_t bufferSize,
                                        std::uint8_t* buffer) = 0;
    virtual VoiceResult VoiceMailPlay(std::uint32_t port, std::uint32_t size, const std::uint8_t* data,
                                      bool speakers) = 0;
    virtual VoiceResult VoiceMailStop(std::uint32_t port) = 0;
    // The grammar speech recognition listens for from here on: a JSGF text in the caller's
    // buffer (up to its first zero byte), or null for none. Ports in recognition keep the
    // recogniser they have; the next one made takes this grammar.
    virtual VoiceResult RegisterSpeechRecognitionBank(const std::uint8_t* data, std::uint32_t size) = 0;
};

// The real engine: Opus chat and voice mail, PocketSphinx speech recognition, microphones
// from the script sources.
VoiceResult CreateVoiceEngine(const VoiceEngineParams& params, VoiceEngine** engine);

// The headset microphone of a port in a run without capture devices (--voice-input
// PORT:FILE): a 16 kHz mono 16-bit WAV played once, from the first frame its port serves a
// mode; the port has a headset while the source exists. False (nothing set) for a port out of range or a file that is no such WAV.
bool SetVoiceInput(std::uint32_t port, const char* hostPath);
void ClearVoiceInputs();

}  // namespace plat
