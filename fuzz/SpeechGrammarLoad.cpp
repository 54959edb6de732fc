// A speech grammar from the sound data (or a mod): arbitrary bytes as the grammar file that
// the voice manager sizes, reads into its rounded buffer and hands to the engine.
#include <cstddef>
#include <cstdint>

#include "VoiceFuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VoiceManager& voice = tavrin::fuzz::FuzzVoiceManager();
    tavrin::fuzz::WriteGrammarFile(data, size);
    voice.Shutdown();
    voice.Initialize();
    voice.LoadSpeechGrammar();
    return 0;
}
