/*
 * Runs voice chat, voice mail and speech recognition from the title's calls, with DoWork as the
 * step that moves time on. Captured sound is cut into 20 ms frames, and the port's mode sends each
 * to the recogniser, the chat callback or the mail buffer. Incoming packets are decoded and
 * measured as they are submitted, then wait in their talker's backlog until its stream takes them.
 * A port has to be registered, and its mode enabled and then set, before its sound goes anywhere.
 * The script sources lie in a table outside the engine, so they can be set before one exists.
 */
#include "platform/voice/VoiceEngine.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioStream.h"
#include "platform/voice/VoiceCodec.h"
#include "platform/voice/VoiceSpeech.h"

namespace plat {

namespace {

// The script sources of --voice-input, one a port.
struct VoiceInput {
    // Stays true after the samples have run out, so the port keeps its headset until
    // ClearVoiceInputs.
    bool set = false;
    std::vector<std::int16_t> samples;
    // The next sample to hand out. Zero also means not started yet, which Capture uses to hold the
    // source back.
    std::size_t at = 0;
};
VoiceInput gInputs[kVoicePorts];

// 64 MiB, about 35 minutes at the 32,000 bytes a second of 16 kHz mono 16-bit sound.
constexpr std::size_t kMaxInputBytes = 64u << 20;

std::uint32_t Word(const unsigned char* at) {
    // Little-endian, as RIFF stores its numbers. Each byte is widened to unsigned before its
    // shift, so a top byte of 0x80 or more does not run into an int's sign bit. Four bytes must be
    // readable at the pointer.
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

// A 16 kHz mono 16-bit PCM WAV's samples; false for anything else.
bool ReadVoiceWave(const char* path, std::vector<std::int16_t>& samples) {
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return false;
    std::vector<unsigned char> bytes;
    unsigned char block[65536];
    std::size_t got = 0;
    // Reading stops once the buffer has passed the limit, not at it, so that the size check below
    // can tell a file that is too long from one that just fits.
    while ((got = std::fread(block, 1, sizeof block, file)) > 0 && bytes.size() <= kMaxInputBytes) {
        bytes.insert(bytes.end(), block, block + got);
    }
    std::fclose(file);
    if (bytes.size() < 12 || bytes.size() > kMaxInputBytes || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    bool format = false;
    std::size_t at = 12;
    // Walks the RIFF chunks, each a four-byte name, a four-byte length and a body. Chunks other
    // than the format and the data are stepped over.
    while (at + 8 <= bytes.size()) {
        const std::uint32_t length = Word(bytes.data() + at + 4);
        const unsigned char* body = bytes.data() + at + 8;
        const std::size_t left = bytes.size() - at - 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            // The fields read below reach up to byte 15 of the body, so 16 bytes must be both
            // declared and present.
            if (length < 16 || left < 16) return false;
            const std::uint32_t tag = std::uint32_t(body[0]) | std::uint32_t(body[1]) << 8;
            const std::uint32_t channels = std::uint32_t(body[2]) | std::uint32_t(body[3]) << 8;
            const std::uint32_t bits = std::uint32_t(body[14]) | std::uint32_t(body[15]) << 8;
            format = tag == 1 && channels == 1 && Word(body + 4) == kVoiceRate && bits == 16;
            if (!format) return false;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // The samples are taken only after a format chunk has been accepted, so a file with
            // its data first is refused.
            if (!format) return false;
            // A data chunk that claims more than the file holds gives what is there. An odd last
            // byte is dropped by the halving, and the copy takes the samples as they lie, which
            // relies on a little-endian machine.
            const std::size_t data = length < left ? length : left;
            samples.resize(data / 2);
            std::memcpy(samples.data(), body, samples.size() * 2);
            return true;
        }
        if (length > left) return false;
        // RIFF pads a chunk of odd length with one byte: a length of 5 moves on by 8 + 5 + 1 = 14.
        // The length was held against what is left just before, so the sum cannot run away.
        at += 8 + length + (length & 1u);
    }
    return false;
}

// The phrases of a JSGF grammar's public rule, in order: the alternatives between its '='
// and ';', trimmed and lower-cased. A file it cannot read or that has no public rule gives
// none; the recogniser then gives no word ids.
constexpr std::size_t kMaxGrammarBytes = 1u << 20;

// A phrase's place in the result is the word id that Recognised reports, so the order must stay
// that of the grammar. "public <cmd> = (Yes | No);" gives "yes" as 0 and "no" as 1.
std::vector<std::string> GrammarPhrases(const std::string& path) {
    std::vector<std::string> phrases;
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file) return phrases;
    std::string text;
    char block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0 && text.size() <= kMaxGrammarBytes) {
        text.append(block, got);
    }
    std::fclose(file);
    const std::size_t rule = text.find("public");
    // A search that failed hands its npos on to the next, so one test after the third covers a
    // missing rule, '=' or ';'. A file cut at the size limit before its ';' gives no phrases
    // either.
    const std::size_t equals = rule == std::string::npos ? rule : text.find('=', rule);
    const std::size_t end = equals == std::string::npos ? equals : text.find(';', equals);
    if (end == std::string::npos) return phrases;
    std::string phrase;
    // Ends one alternative. Round brackets are trimmed with the blanks, as a group may enclose the
    // whole rule. An empty alternative is still stored, as an empty string, because leaving it out
    // would shift the ids of all that follow.
    auto flush = [&] {
        const std::size_t first = phrase.find_first_not_of(" \t\r\n()");
        const std::size_t last = phrase.find_last_not_of(" \t\r\n()");
        phrases.push_back(first == std::string::npos ? std::string() : phrase.substr(first, last - first + 1));
        phrase.clear();
    };
    for (std::size_t at = equals + 1; at < end; ++at) {
        const char c = text[at];
        if (c == '|') flush();
        else phrase += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // The last alternative has no '|' after it, so it is stored here.
    flush();
    return phrases;
}

class OpusVoiceEngine : public VoiceEngine {
public:
    // The phrases are read from mGrammar, which works because the members are declared in the
    // order mParams, mGrammar, mPhrases and so are built in that order.
    explicit OpusVoiceEngine(const VoiceEngineParams& params)
        : mParams(params), mGrammar(params.speechGrammar ? params.speechGrammar : ""),
          mPhrases(GrammarPhrases(mGrammar)) {
        mParams.speechGrammar = nullptr;  // the caller's text need not outlive the engine
        mRemotes.reserve(params.maxRemoteTalkers);
        // No capture device: port 0 has no headset, and nothing else changes.
        if (params.useMicrophone) mMicrophone.Open(kVoiceRate);
    }

    VoiceResult EnableProcessingMode(VoiceMode mode) override {
        const auto index = static_cast<std::uint32_t>(mode);
        if (index > 3) return kVoiceInvalidArgument;
        // Enabling holds for the whole engine and is not undone; SetProcessingMode then chooses
        // among the enabled modes port by port.
        mEnabled[index] = true;
        return kVoiceOk;
    }

    VoiceResult SetCallbackInterface(VoiceCallbacks* callbacks) override {
        mCallbacks = callbacks;
        return kVoiceOk;
    }

    VoiceResult RegisterLocalTalker(std::uint32_t port) override {
        if (port >= kVoicePorts || port >= mParams.maxLocalTalkers) return kVoiceInvalidArgument;
        Local& local = mLocal[port];
        if (local.registered) return kVoiceFail;
        // The encoder outlives UnregisterLocalTalker and is used again when the port registers
        // anew.
        if (!local.encoder) local.encoder = std::make_unique<VoiceEncoder>();
        if (!local.encoder->IsValid()) return kVoiceFail;
        local.registered = true;
        local.mode = VoiceMode::Inactive;
        local.carry = 0;
        // Taken now so that DoWork reports only later changes; the title asks GetLocalTalkerStatus
        // for the state at the start.
        local.status = Status(port);
        return kVoiceOk;
    }

    VoiceResult UnregisterLocalTalker(std::uint32_t port) override {
        if (port >= kVoicePorts || !mLocal[port].registered) return kVoiceFail;
        mLocal[port].registered = false;
        return kVoiceOk;
    }

    VoiceResult SetProcessingMode(std::uint32_t port, VoiceMode mode) override {
        const auto index = static_cast<std::uint32_t>(mode);
        if (port >= kVoicePorts || !mLocal[port].registered || index > 3) return kVoiceInvalidArgument;
        if (mode != VoiceMode::Inactive && !mEnabled[index]) return kVoiceFail;
        // The recogniser is opened before anything about the port changes: when it fails, the old
        // mode goes on and a running voice mail is not ended.
        if (mode == VoiceMode::SpeechRecognition) {
            Local& local = mLocal[port];
            if (!local.recognizer) local.recognizer = std::make_unique<SpeechRecognizer>();
            if (!local.recognizer->Open(mGrammar.empty() ? nullptr : mGrammar.c_str())) return kVoiceFail;
        }
        Local& local = mLocal[port];
        // Leaving voice mail finishes a recording or a clip, with its callback, while the port's
        // old mode is still in place. Setting voice mail again leaves it running.
        if (mode != VoiceMode::VoiceMail) EndMail(port, local);
        local.mode = mode;
        return kVoiceOk;
    }

    VoiceResult VoiceMailRecord(std::uint32_t port, std::uint32_t maxMilliseconds, std::uint32_t bufferSize,
                                std::uint8_t* buffer) override {
        if (port >= kVoicePorts || !buffer || bufferSize == 0 || maxMilliseconds == 0) return kVoiceInvalidArgument;
        Local& local = mLocal[port];
        if (!local.registered || local.mode != VoiceMode::VoiceMail || local.recording || local.playing) {
            return kVoiceFail;
        }
        local.recording = true;
        // The title's own memory, written to by Frame during later DoWork calls, so it has to stay
        // valid until VoiceMailDataReady.
        local.mail = buffer;
        local.mailCapacity = bufferSize;
        local.mailSize = 0;
        local.mailMilliseconds = 0;
        local.mailLimit = maxMilliseconds;
        return kVoiceOk;
    }

    VoiceResult VoiceMailPlay(std::uint32_t port, std::uint32_t size, const std::uint8_t* data, bool speakers) override {
        (void)speakers;  // one stereo mix: the headsets and the speakers are the same output here
        if (port >= kVoicePorts || !data || size == 0) return kVoiceInvalidArgument;
        Local& local = mLocal[port];
        // Recording and playing exclude each other on a port: both starts refuse while either
        // runs.
        if (!local.registered || local.mode != VoiceMode::VoiceMail || local.recording || local.playing) {
            return kVoiceFail;
        }
        if (!local.mailDecoder) local.mailDecoder = std::make_unique<VoiceDecoder>();
        if (!local.mailDecoder->IsValid()) return kVoiceFail;
        // The clip may come from another player: room for one packet past the longest, so that
        // a longer clip is seen and refused whole rather than cut.
        const std::uint32_t room = kMaxMailSamples + kVoiceMaxPacketSamples;
        local.mailSamples.resize(room);
        const std::uint32_t samples = local.mailDecoder->Decode(data, size, local.mailSamples.data(), room);
        // Room is 240,000 + 960 samples and one packet plays at most 960, so a clip that has
        // reached the limit still has space for the packet that takes it over. That packet makes
        // the count exceed 240,000, and the clip is refused.
        if (samples == 0 || samples > kMaxMailSamples) return kVoiceFail;
        local.mailSamples.resize(samples);
        local.mailPlayed = 0;
        // The playing time in milliseconds: 1,600 samples give 100. The longest clip makes the
        // product 240,000,000, which fits 32 bits.
        local.mailLeft = samples * 1000u / kVoiceRate;
        if (!local.mailStream) {
            local.mailStream = std::make_unique<AudioStream>();
            AudioFormat format;
            format.rate = kVoiceRate;
            local.mailStream->SetFormat(format);
        }
        local.playing = true;
        // The first samples are queued at once; from then on Playing feeds the rest from DoWork.
        FeedMail(local);
        return kVoiceOk;
    }

    VoiceResult RegisterSpeechRecognitionBank(const std::uint8_t* data, std::uint32_t size) override {
        DropBank();
        // Null takes the grammar away: later openings of a recogniser get a null path, and no
        // phrase has a word id.
        if (!data) {
            mGrammar.clear();
            mPhrases.clear();
            return kVoiceOk;
        }
        std::uint32_t length = 0;
        while (length < size && data[length] != 0) ++length;
        if (length == 0) return kVoiceInvalidArgument;
        // The recogniser reads its grammar from a file: the bank goes to a private one.
        char path[] = "/tmp/tavrin-grammar-XXXXXX";
        // mkstemp fills in the X's of the path and creates the file, so each bank gets a name of
        // its own. The path is kept in mBankPath for DropBank to remove.
        const int fd = mkstemp(path);
        if (fd < 0) return kVoiceFail;
        const bool written = write(fd, data, length) == static_cast<ssize_t>(length);
        close(fd);
        if (!written) {
            std::remove(path);
            return kVoiceFail;
        }
        mBankPath = path;
        mGrammar = mBankPath;
        mPhrases = GrammarPhrases(mGrammar);
        // Recognisers of ports in other modes are thrown away, so that the next switch to speech
        // recognition makes one and opens it with the new grammar. A port recognising right now
        // keeps its own.
        for (Local& local : mLocal) {
            if (local.mode != VoiceMode::SpeechRecognition) local.recognizer.reset();
        }
        return kVoiceOk;
    }

    VoiceResult VoiceMailStop(std::uint32_t port) override {
        if (port >= kVoicePorts) return kVoiceInvalidArgument;
        Local& local = mLocal[port];
        if (!local.recording && !local.playing) return kVoiceFail;
        // Ends whichever of the two is running; EndMail tells the title through the callback that
        // belongs to it.
        EndMail(port, local);
        return kVoiceOk;
    }

    VoiceResult RegisterRemoteTalker(const VoiceTalkerId& xuid) override {
        if (Find(xuid)) return kVoiceFail;
        if (mRemotes.size() >= mParams.maxRemoteTalkers) return kVoiceOutOfMemory;
        auto remote = std::make_unique<Remote>();
        remote->xuid = xuid;
        if (!remote->decoder.IsValid()) return kVoiceFail;
        // Play holds the backlog to this size, so adding to it does not reallocate.
        remote->pending.reserve(kMaxPendingSamples);
        // A new talker is silent until SetPlaybackPriority gives some target a priority below
        // never.
        for (std::uint32_t& priority : remote->priority) priority = kVoicePriorityNever;
        mRemotes.push_back(std::move(remote));
        return kVoiceOk;
    }

    VoiceResult UnregisterRemoteTalker(const VoiceTalkerId& xuid) override {
        for (std::size_t i = 0; i < mRemotes.size(); ++i) {
            if (mRemotes[i]->xuid != xuid) continue;
            // The last talker takes the freed place, so the order of mRemotes is not kept. The
            // talkers themselves lie on the heap and do not move.
            mRemotes[i] = std::move(mRemotes.back());
            mRemotes.pop_back();
            return kVoiceOk;
        }
        return kVoiceFail;
    }

    VoiceResult SetMixBinMapping(const VoiceTalkerId& xuid, std::uint32_t target, std::uint32_t bin,
                                 std::int32_t volume) override {
        Remote* remote = Find(xuid);
        // kVoiceSpeakers is itself a target, the one after the ports, which is why the talker's
        // arrays hold one entry more than kVoiceSpeakers.
        if (!remote || target > kVoiceSpeakers) return kVoiceInvalidArgument;
        remote->bin[target] = bin;
        remote->volume[target] = volume;
        return kVoiceOk;
    }

    VoiceResult SetPlaybackPriority(const VoiceTalkerId& xuid, std::uint32_t target, std::uint32_t priority) override {
        Remote* remote = Find(xuid);
        if (!remote || target > kVoiceSpeakers) return kVoiceInvalidArgument;
        remote->priority[target] = priority;
        return kVoiceOk;
    }

    bool IsTalking(const VoiceTalkerId& xuid) override {
        const Remote* remote = Find(xuid);
        // Both times come from DoWork's clock, so a talker falls silent only as DoWork is called.
        // The heard flag keeps one that never sent anything from seeming recent while the clock is
        // still near its start, as lastPacket begins at 0.
        return remote && remote->heard && mNow - remote->lastPacket < kVoiceTalkingMilliseconds &&
               remote->lastLevel > kVoiceTalkingDecibels;
    }

    std::uint32_t GetLocalTalkerStatus(std::uint32_t port) override {
        return port < kVoicePorts ? Status(port) : kVoiceNoHeadset;
    }

    VoiceResult SubmitIncomingChatData(const VoiceTalkerId& xuid, const std::uint8_t* data, std::uint32_t size) override {
        Remote* remote = Find(xuid);
        if (!remote || !data) return kVoiceInvalidArgument;
        std::uint32_t refused = 0;
        const std::uint32_t samples =
            remote->decoder.Decode(data, size, mDecoded, sizeof mDecoded / sizeof mDecoded[0], &refused);
        // No samples is a failure only if a frame was refused; an empty submission is fine. When
        // some frames decode and others do not, those that did are played and the call succeeds.
        if (samples == 0) return refused ? kVoiceFail : kVoiceOk;
        double sum = 0.0;
        for (std::uint32_t i = 0; i < samples; ++i) sum += double(mDecoded[i]) * mDecoded[i];
        // The level of everything just decoded, against full scale: samples all at 16,384 give
        // 0.5, about -6 dB. Near silence is set to -100, which also keeps zero out of the
        // logarithm.
        const double rms = std::sqrt(sum / samples) / 32768.0;
        remote->lastLevel = rms > 1e-5 ? static_cast<float>(20.0 * std::log10(rms)) : -100.0f;
        remote->lastPacket = mNow;
        remote->heard = true;
        // The level and time are noted first, so a talker whom no target wants to hear still shows
        // in IsTalking. Play takes the samples from mDecoded, which must not be written to in
        // between.
        Play(*remote, samples);
        return kVoiceOk;
    }

    VoiceResult DoWork(std::uint32_t milliseconds) override {
        // Moved on before the ports are served, so that everything in this call sees the same
        // time.
        mNow += milliseconds;
        for (std::uint32_t port = 0; port < kVoicePorts; ++port) {
            Local& local = mLocal[port];
            if (!local.registered) continue;
            const std::uint32_t status = Status(port);
            // The status goes out before the port's sound, so the title hears of a new headset
            // before the first data from it.
            if (status != local.status) {
                local.status = status;
                if (mCallbacks) mCallbacks->CommunicatorStatusUpdate(port, status);
            }
            Capture(port, local, milliseconds);
            Playing(port, local, milliseconds);
        }
        // Packets that found no free buffer when they came get another try here, even if nothing
        // new arrives from that talker.
        for (auto& remote : mRemotes) Feed(*remote);
        return kVoiceOk;
    }

    ~OpusVoiceEngine() override { DropBank(); }

private:
    void DropBank() {
        // Only a file this engine wrote is removed: a grammar path from the parameters is never
        // put in mBankPath. Clearing the path makes a second call do nothing.
        if (mBankPath.empty()) return;
        std::remove(mBankPath.c_str());
        mBankPath.clear();
    }

    struct Local {
        bool registered = false;
        VoiceMode mode = VoiceMode::Inactive;
        std::unique_ptr<VoiceEncoder> encoder;
        std::unique_ptr<SpeechRecognizer> recognizer;
        // In samples, and below one frame of 320 between DoWork calls.
        std::uint32_t carry = 0;  // samples of the frame's time not yet captured
        std::uint32_t status = kVoiceNoHeadset;
        // Voice mail: the recording into the title's buffer, or the clip playing.
        bool recording = false;
        std::uint8_t* mail = nullptr;
        std::uint32_t mailCapacity = 0;
        std::uint32_t mailSize = 0;
        std::uint32_t mailMilliseconds = 0;
        std::uint32_t mailLimit = 0;
        bool playing = false;
        std::unique_ptr<VoiceDecoder> mailDecoder;
        std::unique_ptr<AudioStream> mailStream;
        std::vector<std::int16_t> mailSamples;
        // Samples already queued to the stream, not those already heard; the end of the clip is
        // judged by mailLeft.
        std::size_t mailPlayed = 0;
        std::uint32_t mailLeft = 0;
    };
    static constexpr std::uint32_t kMaxMailSamples = kVoiceMaxMailSamples;

    // The recording's data to the title, or the playback's end; nothing while neither runs.
    void EndMail(std::uint32_t port, Local& local) {
        if (local.recording) {
            // Cleared ahead of the callback, so a VoiceMailStop from inside it finds no recording
            // to end twice.
            local.recording = false;
            local.mail = nullptr;
            if (mCallbacks) mCallbacks->VoiceMailDataReady(port, local.mailMilliseconds, local.mailSize);
        }
        if (local.playing) {
            local.playing = false;
            // The clip may be stopped early, so what the stream still holds is flushed before the
            // title is told.
            if (local.mailStream) local.mailStream->Flush();
            if (mCallbacks) mCallbacks->VoiceMailStopped(port);
        }
    }

    // Keeps the playing clip's stream fed, a second a packet.
    void FeedMail(Local& local) {
        if (!local.mailStream || !local.mailStream->IsValid()) return;
        local.mailStream->Reclaim();
        // One call queues as many pieces as the stream takes. When it refuses one, mailPlayed
        // stays where it is and the next DoWork offers the same piece again.
        while (local.mailPlayed < local.mailSamples.size()) {
            const std::size_t left = local.mailSamples.size() - local.mailPlayed;
            const std::size_t take = left < kVoiceRate ? left : kVoiceRate;
            if (!local.mailStream->Queue(local.mailSamples.data() + local.mailPlayed,
                                         static_cast<std::uint32_t>(take * 2))) {
                break;
            }
            local.mailPlayed += take;
        }
        // Starts the stream the first time, and again if it stopped before the next piece came.
        if (local.mailStream->GetStatus() != AudioStatus::Playing) local.mailStream->Play();
    }

    // A playing clip ends by the frames' time.
    void Playing(std::uint32_t port, Local& local, std::uint32_t milliseconds) {
        if (!local.playing) return;
        FeedMail(local);
        // Counted in the title's time and not by the stream, so the clip ends and VoiceMailStopped
        // comes even where the stream is not valid. A clip of 100 ms under steps of 33 goes to 67,
        // 34 and 1, and ends in the fourth.
        if (milliseconds < local.mailLeft) {
            local.mailLeft -= milliseconds;
            return;
        }
        local.mailLeft = 0;
        EndMail(port, local);
    }

    // A recognised phrase as its word of the grammar; a phrase the grammar's public rule
    // does not list gives nothing.
    void Recognised(std::uint32_t port, const Local& local, const std::string& phrase) {
        if (!mCallbacks) return;
        // The comparison is exact and the stored phrases are in lower case. If the grammar lists a
        // phrase twice, the first place is its id.
        for (std::size_t i = 0; i < mPhrases.size(); ++i) {
            if (mPhrases[i] != phrase) continue;
            VoiceSpeechResult result;
            result.word = static_cast<std::int32_t>(i);
            result.confidence = local.recognizer->GetConfidence();
            // The result lies on this function's stack, so the title has to copy what it wants to
            // keep before the callback returns.
            mCallbacks->SpeechRecognized(port, &result, 1);
            return;
        }
    }
    struct Remote {
        VoiceTalkerId xuid;
        VoiceDecoder decoder;
        std::uint32_t priority[kVoiceSpeakers + 1] = {};
        std::uint32_t bin[kVoiceSpeakers + 1] = {};
        std::int32_t volume[kVoiceSpeakers + 1] = {};
        std::unique_ptr<AudioStream> stream;
        // Decoded voice the stream has no free buffer for yet: packets come in bunches (a
        // network bundle, a slow frame), more of them than the stream holds buffers.
        std::vector<std::int16_t> pending;
        std::uint64_t lastPacket = 0;
        float lastLevel = -100.0f;
        bool heard = false;
    };
    // At most this much voice waits for the stream; a longer backlog loses its oldest part.
    static constexpr std::size_t kMaxPendingSamples = kVoiceRate;

    // A headset while a script source or, on port 0, the machine's microphone is there.
    std::uint32_t Status(std::uint32_t port) const {
        // Zero stands for a headset that is present. A script source makes one on any port,
        // whether or not a microphone is open.
        return gInputs[port].set || (port == 0 && mMicrophone.IsOpen()) ? 0u : kVoiceNoHeadset;
    }

    Remote* Find(const VoiceTalkerId& xuid) const {
        for (const auto& remote : mRemotes) {
            if (remote->xuid == xuid) return remote.get();
        }
        return nullptr;
    }

    // The microphone's share of the frame, 20 ms at a time, to the mode's callback: a
    // script source by the frame's time, the machine's microphone as it filled.
    void Capture(std::uint32_t port, Local& local, std::uint32_t milliseconds) {
        VoiceInput& input = gInputs[port];
        if (!input.set) {
            // The microphone is read only while port 0 has no script source, so the two are never
            // mixed.
            if (port == 0 && mMicrophone.IsOpen()) Listen(local);
            return;
        }
        // A script source is a phrase said into a live headset: it starts when its port
        // first serves a mode, not while the game is still starting.
        if (local.mode == VoiceMode::Inactive && input.at == 0) return;
        // Milliseconds become samples at 16 each: a step of 33 ms gives 528, which is one frame
        // with 208 carried over. The next such step makes 736, two frames with 96 left.
        local.carry += milliseconds * (kVoiceRate / 1000);
        while (local.carry >= kVoiceFrameSamples) {
            local.carry -= kVoiceFrameSamples;
            // Less than a whole frame is left. The rest is not handed on: of 1,000 samples, three
            // frames use 960 and the last 40 are dropped. The end of the source also ends a
            // recording and asks the recogniser for its final phrase.
            if (input.at + kVoiceFrameSamples > input.samples.size()) {
                input.at = input.samples.size();
                if (local.mode == VoiceMode::VoiceMail && local.recording) EndMail(port, local);
                std::string phrase;
                if (local.mode == VoiceMode::SpeechRecognition && local.recognizer &&
                    local.recognizer->Finish(phrase)) {
                    Recognised(port, local, phrase);
                }
                local.carry = 0;
                return;
            }
            const std::int16_t* frame = input.samples.data() + input.at;
            input.at += kVoiceFrameSamples;
            Frame(port, local, frame);
        }
    }

    // Port 0's microphone: what it captured since the last frame, whole frames handed on and
    // the rest kept for the next.
    void Listen(Local& local) {
        // Fewer than 320 samples remain from the last call, so there is always room for at least
        // 7,681 of the buffer's 8,000.
        const std::uint32_t room = static_cast<std::uint32_t>(sizeof mHeard / sizeof mHeard[0]) - mHeardCount;
        mHeardCount += mMicrophone.Read(mHeard + mHeardCount, room);
        std::uint32_t at = 0;
        while (mHeardCount - at >= kVoiceFrameSamples) {
            Frame(0, local, mHeard + at);
            at += kVoiceFrameSamples;
        }
        std::memmove(mHeard, mHeard + at, (mHeardCount - at) * sizeof mHeard[0]);
        mHeardCount -= at;
    }

    void Frame(std::uint32_t port, Local& local, const std::int16_t* frame) {
        if (local.mode == VoiceMode::SpeechRecognition && local.recognizer) {
            std::string phrase;
            // Process answers true when it has a phrase, which may take many frames; the sound
            // itself is not encoded in this mode.
            if (local.recognizer->Process(frame, kVoiceFrameSamples, phrase)) Recognised(port, local, phrase);
            return;
        }
        if (local.mode != VoiceMode::Chat && local.mode != VoiceMode::VoiceMail) return;
        std::uint8_t packet[kVoiceMaxPacketBytes];
        // In voice mail mode frames are encoded even while nothing records, so the encoder runs on
        // without a gap into the recording.
        const std::uint32_t bytes = local.encoder->Encode(frame, packet, sizeof packet);
        if (bytes == 0 || !mCallbacks) return;
        if (local.mode == VoiceMode::Chat) {
            mCallbacks->LocalChatDataReady(port, packet, bytes);
            return;
        }
        if (!local.recording) return;
        // Packets are stored whole or not at all. The one that does not fit is dropped and ends
        // the recording, so the buffer always closes on a packet's end and VoiceMailPlay can read
        // it back.
        if (local.mailSize + bytes > local.mailCapacity) {
            EndMail(port, local);
            return;
        }
        std::memcpy(local.mail + local.mailSize, packet, bytes);
        local.mailSize += bytes;
        local.mailMilliseconds += kVoiceFrameSamples * 1000u / kVoiceRate;
        // Time grows by 20 ms a frame and is tested after the frame is stored, so a recording may
        // pass its limit by less than one frame: a limit of 50 ends at 60.
        if (local.mailMilliseconds >= local.mailLimit) EndMail(port, local);
    }

    // A remote talker's voice plays in 2D where some target wants it: the console's voice
    // bin is the stereo mix's front pair here.
    void Play(Remote& remote, std::uint32_t samples) {
        std::uint32_t best = kVoicePriorityNever;
        std::int32_t volume = 0;
        // The target with the lowest number has the highest priority and sets the volume; among
        // equals the first target wins. The voice is played once, however many targets want it.
        for (std::uint32_t target = 0; target <= kVoiceSpeakers; ++target) {
            if (remote.priority[target] < best) {
                best = remote.priority[target];
                volume = remote.volume[target];
            }
        }
        if (best == kVoicePriorityNever) return;
        if (!remote.stream) {
            remote.stream = std::make_unique<AudioStream>();
            AudioFormat format;
            format.rate = kVoiceRate;
            remote.stream->SetFormat(format);
        }
        if (!remote.stream->IsValid()) return;
        const AudioMixBin bins[] = {{0, volume}, {1, volume}};
        remote.stream->GetSource().SetMixBins(bins, 2);
        std::vector<std::int16_t>& pending = remote.pending;
        // With samples no larger than the limit, the part erased below can never be more than what
        // is pending.
        if (samples > kMaxPendingSamples) samples = static_cast<std::uint32_t>(kMaxPendingSamples);
        // With 15,000 samples waiting and 4,800 new ones, the sum is 3,800 over the 16,000
        // allowed, so the oldest 3,800 go. The delay thus stays within one second of waiting
        // voice.
        if (pending.size() + samples > kMaxPendingSamples)
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(pending.size() + samples -
                                                                                       kMaxPendingSamples));
        pending.insert(pending.end(), mDecoded, mDecoded + samples);
        Feed(remote);
    }

    // What waits goes to the stream in one buffer once one is free, and the stream plays.
    static void Feed(Remote& remote) {
        if (!remote.stream || !remote.stream->IsValid()) return;
        // Done even with nothing waiting, so that played buffers are free again by the time the
        // next packet comes.
        remote.stream->Reclaim();
        if (remote.pending.empty()) return;
        // Refused when no buffer is free: the backlog stays as it is for the next Feed. Sending
        // all of it as one buffer lets a bunch of small packets use up only one.
        if (!remote.stream->Queue(remote.pending.data(), static_cast<std::uint32_t>(remote.pending.size() * 2))) return;
        remote.pending.clear();
        if (remote.stream->GetStatus() != AudioStatus::Playing) remote.stream->Play();
    }

    VoiceEngineParams mParams;
    std::string mGrammar;
    std::vector<std::string> mPhrases;
    std::string mBankPath;
    // Indexed by the mode's number, which EnableProcessingMode and SetProcessingMode hold to 3 at
    // most.
    bool mEnabled[4] = {true, false, false, false};
    VoiceCallbacks* mCallbacks = nullptr;
    Local mLocal[kVoicePorts];
    std::vector<std::unique_ptr<Remote>> mRemotes;
    std::uint64_t mNow = 0;
    // 7,680 samples, 480 ms: the most one submission can play, since the decoder refuses frames
    // beyond it. Shared by all talkers, so its content lasts only until the next submission.
    std::int16_t mDecoded[8 * kVoiceMaxPacketSamples] = {};
    AudioCapture mMicrophone;
    // Half a second of microphone sound.
    std::int16_t mHeard[kVoiceRate / 2] = {};
    std::uint32_t mHeardCount = 0;
};

}  // namespace

VoiceResult CreateVoiceEngine(const VoiceEngineParams& params, VoiceEngine** engine) {
    if (!engine) return kVoiceInvalidArgument;
    *engine = new (std::nothrow) OpusVoiceEngine(params);
    return *engine ? kVoiceOk : kVoiceOutOfMemory;
}

bool SetVoiceInput(std::uint32_t port, const char* hostPath) {
    if (port >= kVoicePorts) return false;
    std::vector<std::int16_t> samples;
    // Read into a local vector first, so a file that cannot be used leaves the port's earlier
    // source as it was.
    if (!ReadVoiceWave(hostPath, samples)) return false;
    gInputs[port].samples = std::move(samples);
    // Back to the start, so Capture again waits for the port to serve a mode before it plays the
    // source.
    gInputs[port].at = 0;
    gInputs[port].set = true;
    return true;
}

void ClearVoiceInputs() {
    // The ports lose their script headsets, which a running engine reports at its next DoWork;
    // port 0 falls back on the microphone if one is open.
    for (VoiceInput& input : gInputs) input = VoiceInput{};
}

}  // namespace plat
