// IVoiceManager: voice chat, voice mail and speech recognition as the rest of the game reaches
// them; the controller layer runs its per-frame update through gVoiceManager before it polls
// the pads, and the sound subsystem makes the one that drives the voice engine.
#pragma once

#include <cstdint>

class VoiceClip;

// Every operation of the interface answers as a console without a voice engine does, so that
// a test stands in for the manager by overriding only what it watches.
class IVoiceManager {
public:
    virtual ~IVoiceManager() = default;

    // Starts the voice engine; does nothing once started.
    virtual void Initialize() {}
    // Stops the voice engine (the Live sign-in pages cannot start beside one); Initialize
    // starts it again.
    virtual void Shutdown() {}
    // The per-frame update of voice chat.
    virtual void Update() {}
    // Speech recognition on every controller port, or every port inactive.
    virtual void EnableSpeechRecognition(bool on) { (void)on; }
    virtual bool IsInitialized() const { return false; }
    // Plays a controller's incoming voice over the speakers (true) or its headset.
    virtual void SetVoiceOverSpeakers(std::uint32_t port, bool on) {
        (void)port;
        (void)on;
    }
    // Whether the remote player (its id byte) is talking to the local player.
    virtual bool IsTalking(std::uint8_t remotePlayerID, std::uint8_t localPlayerID) {
        (void)remotePlayerID;
        (void)localPlayerID;
        return false;
    }
    // Whether the local player hears the remote player's voice (players by their ids).
    virtual void SetMute(std::uint8_t localPlayerID, std::uint8_t remotePlayerID, bool muted) {
        (void)localPlayerID;
        (void)remotePlayerID;
        (void)muted;
    }
    // The platform's voice engine, lent to the Live pages (null without one).
    virtual void* GetVoiceEngine() { return nullptr; }

    // --- Voice mail: one port records or plays at a time.
    virtual void CreateRecordingBuffer() {}
    virtual bool PlayRecordingBuffer(std::uint32_t port) { return (void)port, false; }
    virtual bool StopPlayingRecordingBuffer() { return false; }
    // Copies the recording into the accepted clip.
    virtual void AcceptRecordingBuffer() {}
    virtual void ReleaseRecordingBuffer() {}
    // A recording buffer exists and holds a finished recording.
    virtual bool HasRecordedVoice() const { return false; }
    virtual VoiceClip* GetRecordingBuffer() { return nullptr; }
    virtual bool StartRecording(std::uint32_t port) { return (void)port, false; }
    virtual bool StopRecording() { return false; }
    // The clip the player last accepted, or one a caller filled to play (null without one).
    virtual VoiceClip* GetAcceptedVoiceClip() { return nullptr; }
    virtual bool PlayAcceptedVoiceClip(std::uint32_t port) { return (void)port, false; }
    virtual bool StopPlaying() { return false; }
};

// The voice manager in use; null until the sound subsystem makes one.
inline IVoiceManager* gVoiceManager = nullptr;
