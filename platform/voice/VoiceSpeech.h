// Speech recognition of a headset's 16 kHz speech against a JSGF grammar, on PocketSphinx's
// en-us model: frames go in as they are captured, a phrase comes out when an utterance ends,
// with the decoder's posterior as a confidence of 0 to 100.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

class SpeechRecognizer {
public:
    SpeechRecognizer() = default;
    ~SpeechRecognizer();
    SpeechRecognizer(const SpeechRecognizer&) = delete;
    SpeechRecognizer& operator=(const SpeechRecognizer&) = delete;

    // Loads the model and the grammar file; false (and no recognizer) when either is missing
    // or the grammar does not parse.
    bool Open(const char* grammarPath);
    bool IsOpen() const { return mDecoder != nullptr; }
    // Feeds captured samples; true with the phrase when an utterance ended in them (an
    // utterance that matched nothing gives no phrase).
    bool Process(const std::int16_t* samples, std::uint32_t count, std::string& phrase);
    // Ends the utterance in progress (the input stopped).
    bool Finish(std::string& phrase);
    // The confidence of the last phrase given: its posterior, 0 to 100.
    float GetConfidence() const { return mConfidence; }

private:
    bool EndUtterance(std::string& phrase);
    // The channel estimate at an utterance's start, put back when it gave no phrase.
    void KeepChannel();
    void RestoreChannel();
    static constexpr std::size_t kChannelLength = 32;

    float mConfidence = 0.0f;
    void* mDecoder = nullptr;  // ps_decoder_t
    bool mInSpeech = false;
    bool mStarted = false;
    bool mChannelKept = false;
    float mChannelMean[kChannelLength] = {};
    float mChannelSum[kChannelLength] = {};
    std::int32_t mChannelFrames = 0;
};

}  // namespace plat
