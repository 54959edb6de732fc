// VoiceManager: voice chat, voice mail and speech recognition. Only its per-frame update and
// what the Live mailbox and pages borrow of it exist yet; the controller layer runs it through
// gVoiceManager before it polls the pads, and the sound subsystem makes it.
#pragma once

class VoiceClip;

class VoiceManager {
public:
    virtual ~VoiceManager() = default;
    // Starts the voice engine; the game manager does not examine the result.
    virtual bool Initialize() { return true; }
    // Stops the voice engine (the Live sign-in pages cannot start beside one); Initialize
    // starts it again.
    virtual void Shutdown() {}
    // Whether the player (its id byte) is talking to the local player.
    virtual bool IsTalking(unsigned char player, unsigned char localPlayer) {
        (void)player;
        (void)localPlayer;
        return false;
    }
    // Speech recognition on every controller port, or off.
    virtual void EnableSpeechRecognition(bool on) { (void)on; }
    // The per-frame update of voice chat.
    virtual void Update() {}
    // Plays a controller's incoming voice over the speakers (true) or its headset.
    virtual void SetVoiceThroughSpeakers(unsigned controller, bool on) {
        (void)controller;
        (void)on;
    }
    // Whether the local player hears the remote player's voice (players by their ids).
    virtual void SetMute(unsigned char localPlayerID, unsigned char remotePlayerID, bool muted) {
        (void)localPlayerID;
        (void)remotePlayerID;
        (void)muted;
    }
    // The platform's voice engine, lent to the Live pages (null without one).
    virtual void* GetVoiceEngine() { return nullptr; }
    // The clip the player last accepted for a voice message (null without one).
    virtual VoiceClip* GetAcceptedVoiceClip() { return nullptr; }
};

// The voice manager in use; null until the sound subsystem makes one.
inline VoiceManager* gVoiceManager = nullptr;
