/*
 * Sets up the voice engine and turns per-player mute, block and priority settings into the
 * engine's playback priorities. Initialize must succeed before talkers can be registered; it
 * leaves either a complete engine and table or no engine at all. Remote talkers sit in a packed
 * array whose first mNumRemoteTalkers records are live, and Find is the lookup the talker calls
 * share. The setters change one field of a record, then UpdatePlayback recomputes what each
 * headset and the speakers get. IsTalking combines the engine's answer with those same records.
 */
#include "sound/voice/XHVVoiceManager.h"

#include <new>

#include "core/debug/KQAssert.h"

// Zero and positive results both count as success; only negative ones are failures.
#define SUCCEEDED(hr) ((hr) >= 0)

// The second word is the high half: words {0x89ABCDEF, 0x01234567} give 0x0123456789ABCDEF. Just
// the low two flag bits reach the engine, so flags 0x10002 give guest 2. Find masks the flags the
// same way, which keeps table and engine agreeing on who is the same player.
plat::VoiceTalkerId XHVVoiceManager::EngineId(std::uint32_t const words[2], std::uint32_t userFlags) {
    plat::VoiceTalkerId id;
    id.xuid = std::uint64_t(words[1]) << 32 | words[0];
    id.guest = userFlags & 3u;
    return id;
}

HRESULT XHVVoiceManager::Initialize(plat::AudioDevice* directSound, const XHV_INIT_PARAMS* params,
                                    ITitleXHV* iTitleXHV) {
    if (!directSound || !params || !iTitleXHV) {
        KQASSERT((directSound && params && iTitleXHV));
        return kE_FAIL;
    }
    // A second Initialize without Shutdown is refused, and the running engine keeps its state.
    if (mEngine) {
        KQASSERT(!mEngine);
        return kE_FAIL;
    }
    mDirectSound = directSound;
    plat::VoiceEngine* engine = nullptr;
    HRESULT hr = mFactory ? mFactory(*params, &engine) : kE_FAIL;
    if (!SUCCEEDED(hr) || !engine) {
        mDirectSound = nullptr;
        // A factory that reports success but hands back no engine still counts as a failure, so
        // callers never see success with mEngine null.
        return SUCCEEDED(hr) ? kE_FAIL : hr;
    }
    mEngine.reset(engine);
    const plat::VoiceMode modes[] = {plat::VoiceMode::Chat, plat::VoiceMode::SpeechRecognition,
                                     plat::VoiceMode::VoiceMail};
    for (plat::VoiceMode mode : modes) {
        hr = mEngine->EnableProcessingMode(mode);
        if (!SUCCEEDED(hr)) {
            KQASSERT(SUCCEEDED(hr));
            mEngine.reset();
            mDirectSound = nullptr;
            return hr;
        }
    }
    hr = mEngine->SetCallbackInterface(iTitleXHV);
    if (!SUCCEEDED(hr)) {
        KQASSERT(SUCCEEDED(hr));
        mEngine.reset();
        mDirectSound = nullptr;
        return hr;
    }
    mMaxRemoteTalkers = params->maxRemoteTalkers;
    // At least one record is allocated even for a maximum of 0; mMaxRemoteTalkers stays 0, so
    // AddRemoteTalker still refuses everybody. The records start uninitialised, and
    // AddRemoteTalker fills every field before one is read.
    mRemoteTalkers.reset(new (std::nothrow) RemoteTalker[mMaxRemoteTalkers > 0 ? mMaxRemoteTalkers : 1]);
    if (!mRemoteTalkers) {
        mEngine.reset();
        mDirectSound = nullptr;
        mMaxRemoteTalkers = 0;
        return plat::kVoiceOutOfMemory;
    }
    mNumRemoteTalkers = 0;
    return kS_OK;
}

// Local talkers are unregistered while the engine still exists, then it is released. The
// destructor runs this too, so it has to cope with an engine that was never made or is already
// gone.
HRESULT XHVVoiceManager::Shutdown() {
    mDirectSound = nullptr;
    mRemoteTalkers.reset();
    for (std::uint32_t port = 0; port < kPorts; ++port) {
        if (mLocalTalker[port] && mEngine) mEngine->UnregisterLocalTalker(port);
        mLocalTalker[port] = 0;
    }
    mEngine.reset();
    mNumRemoteTalkers = 0;
    mMaxRemoteTalkers = 0;
    return kS_OK;
}

HRESULT XHVVoiceManager::RegisterLocalTalker(std::uint32_t port) {
    if (!mEngine || port >= kPorts) return kE_FAIL;
    const HRESULT hr = mEngine->RegisterLocalTalker(port);
    // The flag is set only once the engine accepts the port; UpdatePlayback and IsTalking ignore
    // ports without it.
    if (SUCCEEDED(hr)) mLocalTalker[port] = 1;
    return hr;
}

void XHVVoiceManager::UnregisterLocalTalker(std::uint32_t port) {
    if (port >= kPorts) return;
    mLocalTalker[port] = 0;
    if (mEngine) mEngine->UnregisterLocalTalker(port);
}

XHVVoiceManager::RemoteTalker* XHVVoiceManager::Find(const XUID& xuid) {
    for (std::uint32_t i = 0; i < mNumRemoteTalkers; ++i) {
        RemoteTalker& talker = mRemoteTalkers[i];
        if (talker.mXUID[0] == xuid.mWords[0] && talker.mXUID[1] == xuid.mWords[1] &&
            (talker.mUserFlags & 3u) == (xuid.mUserFlags & 3u)) {
            return &talker;
        }
    }
    return nullptr;
}

HRESULT XHVVoiceManager::AddRemoteTalker(const XUID& xuid) {
    // A player's parental setting travels with its id: a peer cannot talk past it.
    if (!XOnlineIsUserVoiceAllowed(xuid.mUserFlags)) return kE_FAIL;
    if (!mEngine) return kE_FAIL;
    // Adding a known player again succeeds and keeps its mutes, blocks and priorities.
    if (Find(xuid)) return kS_OK;
    // A full table is a game with more players than it was made for: refused, and the
    // engine never hears of the talker.
    if (mNumRemoteTalkers >= mMaxRemoteTalkers) return kE_FAIL;
    const plat::VoiceTalkerId id = EngineId(xuid.mWords, xuid.mUserFlags);
    const HRESULT hr = mEngine->RegisterRemoteTalker(id);
    if (!SUCCEEDED(hr)) return hr;
    mEngine->SetMixBinMapping(id, plat::kVoiceSpeakers, 26, 0);
    RemoteTalker& talker = mRemoteTalkers[mNumRemoteTalkers++];
    talker.mXUID[0] = xuid.mWords[0];
    talker.mXUID[1] = xuid.mWords[1];
    talker.mUserFlags = xuid.mUserFlags;
    for (std::uint32_t port = 0; port < kPorts; ++port) {
        talker.mMuted[port] = 0;
        talker.mBlocked[port] = 0;
        // A new talker has no audible priority recorded for any port until SetTalkerPriority gives
        // it one.
        talker.mPriority[port] = kNever;
    }
    return kS_OK;
}

HRESULT XHVVoiceManager::RemoveRemoteTalker(const XUID& xuid) {
    KQASSERT(XOnlineIsUserVoiceAllowed(xuid.mUserFlags));
    RemoteTalker* talker = Find(xuid);
    if (!talker || !mEngine) {
        KQASSERT(talker);
        return kE_FAIL;
    }
    // The last record takes the removed one's place.
    *talker = mRemoteTalkers[mNumRemoteTalkers - 1];
    --mNumRemoteTalkers;
    // The id is built from the caller's xuid because *talker may by now hold another player's
    // record: removing A from A, B, C leaves C, B. For the same reason, indexes and pointers into
    // the table don't survive a removal.
    const HRESULT hr = mEngine->UnregisterRemoteTalker(EngineId(xuid.mWords, xuid.mUserFlags));
    KQASSERT(SUCCEEDED(hr));
    return hr;
}

void XHVVoiceManager::RemoveAllRemoteTalkers() {
    for (std::uint32_t i = 0; i < mNumRemoteTalkers && mEngine; ++i) {
        mEngine->UnregisterRemoteTalker(EngineId(mRemoteTalkers[i].mXUID, mRemoteTalkers[i].mUserFlags));
    }
    // The array itself stays allocated, so talkers can be added again without another Initialize.
    mNumRemoteTalkers = 0;
}

// A headset port gets its own priority, or kNever when muted or blocked. Ports on the speakers
// share one output, so their headsets get kNever and the smallest priority among the unmuted ones
// goes to the speakers. With ports 0 and 1 there at priorities 5 and 2, the speakers get 2; if
// port 1 mutes the talker they get 5, and if both do, kNever.
void XHVVoiceManager::UpdatePlayback(const RemoteTalker& talker) {
    if (!mEngine) return;
    const plat::VoiceTalkerId id = EngineId(talker.mXUID, talker.mUserFlags);
    std::uint32_t best = kNever;
    for (std::uint32_t port = 0; port < kPorts; ++port) {
        if (!mLocalTalker[port]) continue;
        const bool muted = talker.mMuted[port] || talker.mBlocked[port];
        if (mUsesSpeakers[port]) {
            mEngine->SetPlaybackPriority(id, port, kNever);
            if (!muted && talker.mPriority[port] < best) best = talker.mPriority[port];
        } else {
            mEngine->SetPlaybackPriority(id, port, muted ? kNever : talker.mPriority[port]);
        }
    }
    mEngine->SetPlaybackPriority(id, plat::kVoiceSpeakers, best);
}

HRESULT XHVVoiceManager::SetTalkerPriority(const XUID& xuid, std::uint32_t port, std::uint32_t priority) {
    RemoteTalker* talker = Find(xuid);
    if (!talker || port >= kPorts) return kE_FAIL;
    talker->mPriority[port] = priority;
    UpdatePlayback(*talker);
    return kS_OK;
}

HRESULT XHVVoiceManager::SetTalkerMuted(const XUID& xuid, std::uint32_t port, bool muted) {
    RemoteTalker* talker = Find(xuid);
    if (!talker || port >= kPorts) return kE_FAIL;
    talker->mMuted[port] = muted ? 1 : 0;
    UpdatePlayback(*talker);
    return kS_OK;
}

// Blocking is stored apart from muting, so lifting one leaves the other in force.
HRESULT XHVVoiceManager::SetTalkerBlocked(const XUID& xuid, std::uint32_t port, bool blocked) {
    RemoteTalker* talker = Find(xuid);
    if (!talker || port >= kPorts) return kE_FAIL;
    talker->mBlocked[port] = blocked ? 1 : 0;
    UpdatePlayback(*talker);
    return kS_OK;
}

void XHVVoiceManager::SetSpeakerPlayback(std::uint32_t port, bool speakers) {
    if (port >= kPorts) return;
    mUsesSpeakers[port] = speakers ? 1 : 0;
    // Each talker is recomputed, since moving one port changes both its headset priority and the
    // shared speaker one.
    for (std::uint32_t i = 0; i < mNumRemoteTalkers; ++i) UpdatePlayback(mRemoteTalkers[i]);
}

// True only if this port could hear the talker: it must be registered, with the talker neither
// muted, blocked nor at kNever. A nonzero local status also rules it out, unless the port listens
// through the speakers.
bool XHVVoiceManager::IsTalking(const XUID& xuid, std::uint32_t port) {
    if (port >= kPorts || !mLocalTalker[port] || !mEngine) return false;
    const bool talking = mEngine->IsTalking(EngineId(xuid.mWords, xuid.mUserFlags));
    const std::uint32_t status = mEngine->GetLocalTalkerStatus(port);
    if (!talking) return false;
    const RemoteTalker* talker = Find(xuid);
    if (!talker) return false;
    if (talker->mMuted[port] || talker->mBlocked[port] || talker->mPriority[port] == kNever) return false;
    if (status != 0 && !mUsesSpeakers[port]) return false;
    return talking;
}
