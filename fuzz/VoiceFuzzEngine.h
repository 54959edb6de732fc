// Shared by the voice manager's fuzz targets: an engine that takes every call and reads every
// byte it is handed (so a read past a buffer is caught), and a voice manager started on it
// with a grammar on a scratch d: drive.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/audio/AudioDevice.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/voice/VoiceEngine.h"
#include "sound/voice/VoiceManager.h"

namespace tavrin::fuzz {

// Calls that carry no voice or bank bytes just report success, and the status queries answer false
// or 0, so the manager sees an engine on which nobody talks. The calls that hand bytes in go
// through Touch.
class TouchingVoiceEngine : public plat::VoiceEngine {
public:
    // The parameters are ignored. The new engine belongs to the caller from here on, since nothing
    // in this class keeps or deletes it.
    static plat::VoiceResult Make(const plat::VoiceEngineParams&, plat::VoiceEngine** engine) {
        *engine = new TouchingVoiceEngine();
        return plat::kVoiceOk;
    }
    plat::VoiceResult EnableProcessingMode(plat::VoiceMode) override { return plat::kVoiceOk; }
    plat::VoiceResult SetCallbackInterface(plat::VoiceCallbacks*) override { return plat::kVoiceOk; }
    plat::VoiceResult RegisterLocalTalker(std::uint32_t) override { return plat::kVoiceOk; }
    plat::VoiceResult UnregisterLocalTalker(std::uint32_t) override { return plat::kVoiceOk; }
    plat::VoiceResult SetProcessingMode(std::uint32_t, plat::VoiceMode) override { return plat::kVoiceOk; }
    plat::VoiceResult RegisterRemoteTalker(const plat::VoiceTalkerId&) override { return plat::kVoiceOk; }
    plat::VoiceResult UnregisterRemoteTalker(const plat::VoiceTalkerId&) override { return plat::kVoiceOk; }
    plat::VoiceResult SetMixBinMapping(const plat::VoiceTalkerId&, std::uint32_t, std::uint32_t, std::int32_t) override {
        return plat::kVoiceOk;
    }
    plat::VoiceResult SetPlaybackPriority(const plat::VoiceTalkerId&, std::uint32_t, std::uint32_t) override {
        return plat::kVoiceOk;
    }
    bool IsTalking(const plat::VoiceTalkerId&) override { return false; }
    std::uint32_t GetLocalTalkerStatus(std::uint32_t) override { return 0; }
    plat::VoiceResult SubmitIncomingChatData(const plat::VoiceTalkerId&, const std::uint8_t* data,
                                             std::uint32_t size) override {
        return Touch(data, size);
    }
    plat::VoiceResult DoWork(std::uint32_t) override { return plat::kVoiceOk; }
    // Reports success but leaves the record buffer as it was, so its contents must not be taken
    // for recorded voice.
    plat::VoiceResult VoiceMailRecord(std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t*) override {
        return plat::kVoiceOk;
    }
    plat::VoiceResult VoiceMailPlay(std::uint32_t, std::uint32_t size, const std::uint8_t* data, bool) override {
        return Touch(data, size);
    }
    plat::VoiceResult VoiceMailStop(std::uint32_t) override { return plat::kVoiceOk; }
    plat::VoiceResult RegisterSpeechRecognitionBank(const std::uint8_t* data, std::uint32_t size) override {
        // A null bank is accepted without a read, whatever size comes with it. The other two
        // callers of Touch pass their pointer straight on, so there null is good only with size 0.
        return data ? Touch(data, size) : plat::kVoiceOk;
    }

private:
    static plat::VoiceResult Touch(const std::uint8_t* data, std::uint32_t size) {
        // Nothing uses the sum, so volatile is what keeps the compiler from dropping the loop and
        // its reads with it.
        volatile std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < size; ++i) sum = sum + data[i];
        return plat::kVoiceOk;
    }
};

// The d: drive's grammar file, written whole.
inline void WriteGrammarFile(const std::uint8_t* data, std::size_t size) {
    char host[1024];
    // If the path cannot be mapped, nothing is written and the caller is not told.
    if (!plat::MapPath("d:\\sound\\speech_en.xsr", plat::PathUse::Write, host, sizeof host)) return;
    // Truncating keeps the tail of a longer earlier grammar out of a shorter one. The temporary
    // stream closes at the end of this statement, so the file is complete on return.
    std::ofstream(host, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                    static_cast<std::streamsize>(size));
}

// A voice manager on the touching engine; started when the grammar file allows it.
inline VoiceManager& FuzzVoiceManager() {
    // Static because the manager keeps being used across calls with the pointer it was given.
    static plat::AudioDevice device;
    // Runs on the first call only; later inputs share this manager and whatever state earlier ones
    // left in it. The factory and device are set before a caller can reach it. Initialize is not
    // called here, so the target does that itself.
    static VoiceManager* voice = [] {
        IgnoreAssertsAndFatalErrors();
        MountScratchDrive('d');
        auto* made = new VoiceManager();
        made->SetEngineFactory(&TouchingVoiceEngine::Make);
        made->SetAudioDevice(&device);
        return made;
    }();
    return *voice;
}

}  // namespace tavrin::fuzz
