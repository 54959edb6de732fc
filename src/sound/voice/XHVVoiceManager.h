// XHVVoiceManager: the voice engine as the voice-chat manager uses it: the engine made with
// its processing modes and the title's callbacks, a local talker per controller port, and a
// table of the remote talkers with each port's mute flags and playback priority, turned into
// the engine's priorities for the headsets and the speakers.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/voice/VoiceEngine.h"
#include "sound/files/XBMediaPacket.h"

namespace plat {
class AudioDevice;
}

// A player's id as the online service gives it: two words and the user flags (the low two
// bits tell a console's guests apart; 0x10000 forbids voice).
struct XUID {
    std::uint32_t mWords[2] = {0, 0};
    std::uint32_t mUserFlags = 0;
};

inline constexpr std::uint32_t kXOnlineUserVoiceForbidden = 0x10000;
inline bool XOnlineIsUserVoiceAllowed(std::uint32_t userFlags) { return (userFlags & kXOnlineUserVoiceForbidden) == 0; }

using XHV_INIT_PARAMS = plat::VoiceEngineParams;
using ITitleXHV = plat::VoiceCallbacks;

class XHVVoiceManager {
public:
    static constexpr std::uint32_t kPorts = plat::kVoicePorts;
    static constexpr std::uint32_t kNever = plat::kVoicePriorityNever;

    // One remote talker (60 bytes as stored).
    struct RemoteTalker {
        std::uint32_t mXUID[2];
        std::uint32_t mUserFlags;
        std::uint32_t mMuted[kPorts];
        std::uint32_t mBlocked[kPorts];
        std::uint32_t mPriority[kPorts];
    };
    static_assert(sizeof(RemoteTalker) == 60);

    // How the engine is made (tests give a scripted one).
    using EngineFactory = plat::VoiceResult (*)(const plat::VoiceEngineParams&, plat::VoiceEngine**);

    XHVVoiceManager() = default;
    ~XHVVoiceManager() { Shutdown(); }
    XHVVoiceManager(const XHVVoiceManager&) = delete;
    XHVVoiceManager& operator=(const XHVVoiceManager&) = delete;

    void SetEngineFactory(EngineFactory factory) { mFactory = factory; }

    // Makes the engine and enables chat, speech recognition and voice mail, stopping at the
    // first failure (its result is returned and the engine released).
    HRESULT Initialize(plat::AudioDevice* directSound, const XHV_INIT_PARAMS* params, ITitleXHV* iTitleXHV);
    HRESULT Shutdown();

    HRESULT RegisterLocalTalker(std::uint32_t port);
    void UnregisterLocalTalker(std::uint32_t port);
    // A talker whose flags forbid voice, or one beyond a full table, is refused (E_FAIL).
    HRESULT AddRemoteTalker(const XUID& xuid);
    HRESULT RemoveRemoteTalker(const XUID& xuid);
    void RemoveAllRemoteTalkers();
    HRESULT SetTalkerPriority(const XUID& xuid, std::uint32_t port, std::uint32_t priority);
    HRESULT SetTalkerMuted(const XUID& xuid, std::uint32_t port, bool muted);
    HRESULT SetTalkerBlocked(const XUID& xuid, std::uint32_t port, bool blocked);
    void SetSpeakerPlayback(std::uint32_t port, bool speakers);
    bool IsSpeakerPlayback(std::uint32_t port) const { return port < kPorts && mUsesSpeakers[port] != 0; }
    bool IsTalking(const XUID& xuid, std::uint32_t port);

    plat::VoiceEngine* GetEngine() const { return mEngine.get(); }
    std::uint32_t GetRemoteTalkerCount() const { return mNumRemoteTalkers; }
    const RemoteTalker* GetRemoteTalker(std::uint32_t index) const {
        return index < mNumRemoteTalkers ? &mRemoteTalkers[index] : nullptr;
    }
    bool IsLocalTalkerRegistered(std::uint32_t port) const { return port < kPorts && mLocalTalker[port] != 0; }

private:
    RemoteTalker* Find(const XUID& xuid);
    void UpdatePlayback(const RemoteTalker& talker);
    static plat::VoiceTalkerId EngineId(std::uint32_t const words[2], std::uint32_t userFlags);

    plat::AudioDevice* mDirectSound = nullptr;
    std::unique_ptr<plat::VoiceEngine> mEngine;
    std::uint32_t mMaxRemoteTalkers = 0;
    std::uint32_t mNumRemoteTalkers = 0;
    std::unique_ptr<RemoteTalker[]> mRemoteTalkers;
    std::uint32_t mLocalTalker[kPorts] = {};
    std::uint32_t mUsesSpeakers[kPorts] = {};
    EngineFactory mFactory = &plat::CreateVoiceEngine;
};
