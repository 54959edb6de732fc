/*
 * Plays a Matroska movie through FFmpeg, which is loaded at run time and called through one table
 * of function pointers. Open checks the streams against the caller's limits and sets up the
 * decoders; DecodeFrame then hands out at most one RGBA picture a call, paced by the caller's
 * clock. While it reads on for the next picture it decodes the sound packets it passes and gives
 * them to the audio sink. The FFmpeg objects hang on one State, which Close deletes, so a refusal
 * at any later point of Open cleans up the same way.
 */
#include "platform/movie/MovieDecoder.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/macros.h>
#include <libavutil/mem.h>
#include <libavutil/version.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace plat {

namespace {

// The reads the container parser asks the input for at a time.
constexpr int kIoBytes = 32 * 1024;
// The sound converted at a time; a longer block of the file is converted in parts.
constexpr std::uint32_t kPcmFrames = 4096;
constexpr std::uint32_t kMaxAudioChannels = 2;
constexpr std::uint32_t kMaxFramesPerSecond = 120;

bool IsVideoCodec(AVCodecID id) { return id == AV_CODEC_ID_MPEG4 || id == AV_CODEC_ID_VP8; }
bool IsAudioCodec(AVCodecID id) { return id == AV_CODEC_ID_VORBIS || id == AV_CODEC_ID_PCM_S16LE; }

int ReadInput(void* opaque, std::uint8_t* buffer, int size) {
    auto* input = static_cast<MovieInput*>(opaque);
    if (size <= 0) return 0;
    const std::int32_t n = input->Read(buffer, static_cast<std::uint32_t>(size));
    if (n < 0) return AVERROR(EIO);
    if (n == 0) return AVERROR_EOF;
    return n;
}

std::int64_t SeekInput(void* opaque, std::int64_t offset, int whence) {
    auto* input = static_cast<MovieInput*>(opaque);
    const auto size = static_cast<std::int64_t>(input->GetSize());
    // A question for the size, asked through the seek call: the position must not move.
    if (whence & AVSEEK_SIZE) return size;
    whence &= ~AVSEEK_FORCE;
    std::int64_t target = -1;
    if (whence == SEEK_SET) target = offset;
    else if (whence == SEEK_CUR) target = static_cast<std::int64_t>(input->GetPosition()) + offset;
    else if (whence == SEEK_END) target = size + offset;
    // A target equal to the size is allowed; an unknown whence leaves -1 and is refused here.
    if (target < 0 || target > size || !input->Seek(static_cast<std::uint64_t>(target))) return AVERROR(EINVAL);
    return target;
}

// FFmpeg is loaded at the first movie, not with the program: its libraries and the hundred
// more they bring are some 25 MB resident from the start, in every run, one that plays no
// movie too.
#define TAVRIN_FFMPEG_CALLS(X)                                                                                     \
    X(Util, av_log_set_level) X(Util, av_free) X(Util, av_freep) X(Util, av_malloc) X(Util, av_frame_free)          \
    X(Util, av_frame_alloc) X(Util, av_frame_unref) X(Util, av_channel_layout_default)                              \
    X(Codec, avcodec_find_decoder) X(Codec, avcodec_alloc_context3) X(Codec, avcodec_parameters_to_context)         \
    X(Codec, avcodec_open2) X(Codec, avcodec_free_context) X(Codec, av_packet_free) X(Codec, av_packet_alloc)       \
    X(Codec, av_packet_unref) X(Codec, avcodec_send_packet) X(Codec, avcodec_receive_frame)                         \
    X(Format, avformat_close_input) X(Format, avio_context_free) X(Format, avio_alloc_context)                      \
    X(Format, avformat_alloc_context) X(Format, av_find_input_format) X(Format, avformat_open_input)                \
    X(Format, av_read_frame)                                                                                        \
    X(Resample, swr_free) X(Resample, swr_alloc_set_opts2) X(Resample, swr_init) X(Resample, swr_convert)           \
    X(Scale, sws_freeContext) X(Scale, sws_getCachedContext) X(Scale, sws_scale)

// The order must match kNames in LoadFfmpeg, and each library's name is k plus the first word of
// an entry in the call list.
enum FfmpegLibrary : int { kUtil, kCodec, kFormat, kResample, kScale, kFfmpegLibraries };

struct FfmpegCalls {
#define TAVRIN_FFMPEG_CALL(library, name) decltype(&::name) name = nullptr;
    TAVRIN_FFMPEG_CALLS(TAVRIN_FFMPEG_CALL)
#undef TAVRIN_FFMPEG_CALL
};

// Written once, under the once_flag of FfmpegLoaded, and only read afterwards; a State may exist
// only after that succeeded, as its destructor calls through it.
FfmpegCalls gAv;
bool gAvLoaded = false;

// The libraries of the major versions the headers are, so each call has the form they declare.
// They stay loaded to the program's end, as linked ones do.
bool LoadFfmpeg() {
    static const char* const kNames[kFfmpegLibraries] = {
        "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
        "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
        "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
        "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
        "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR)};
    void* handles[kFfmpegLibraries] = {};
    for (int i = 0; i < kFfmpegLibraries; ++i) {
        // RTLD_NOW resolves every symbol here, so a library with an unresolved one fails at Open
        // and not in the middle of a movie.
        handles[i] = dlopen(kNames[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) return false;
    }
    // Filled aside and copied to gAv only when complete, so a missing function never leaves a
    // half-filled table.
    FfmpegCalls calls;
    bool complete = true;
#define TAVRIN_FFMPEG_CALL(library, name)                                                  \
    calls.name = reinterpret_cast<decltype(&::name)>(dlsym(handles[k##library], #name)); \
    complete = complete && calls.name != nullptr;
    TAVRIN_FFMPEG_CALLS(TAVRIN_FFMPEG_CALL)
#undef TAVRIN_FFMPEG_CALL
    if (!complete) return false;
    gAv = calls;
    gAv.av_log_set_level(AV_LOG_QUIET);
    return true;
}

bool FfmpegLoaded() {
    static std::once_flag once;
    std::call_once(once, [] { gAvLoaded = LoadFfmpeg(); });
    return gAvLoaded;
}

AVCodecContext* OpenCodec(const AVCodecParameters* parameters, const MovieLimits& limits) {
    const AVCodec* codec = gAv.avcodec_find_decoder(parameters->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = gAv.avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    context->thread_count = 1;
    // The stream itself can state another size than the container; this makes the decoder refuse
    // one with too many pixels. The cast comes first so that the product is computed in 64 bits.
    context->max_pixels = static_cast<std::int64_t>(limits.maxWidth) * limits.maxHeight;
    if (gAv.avcodec_parameters_to_context(context, parameters) < 0 || gAv.avcodec_open2(context, codec, nullptr) < 0) {
        gAv.avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

}  // namespace

// Owns the FFmpeg objects of one open movie, but not the input, which the caller must keep alive
// until Close.
struct MovieDecoder::State {
    MovieInput* input = nullptr;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;  // the first audio stream's; the others are skipped
    int videoIndex = -1;
    int audioIndex = -1;
    SwsContext* scale = nullptr;
    SwrContext* resample = nullptr;
    std::uint32_t audioChannels = 0;
    std::uint32_t audioRate = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* audioFrame = nullptr;
    std::int16_t* pcm = nullptr;
    bool ended = false;   // the file is read to its end
    bool failed = false;  // a failure answered; every later frame fails too

    // Works after an Open that stopped halfway, as these calls accept null. The format goes before
    // io, since it reads through it.
    ~State() {
        gAv.av_free(pcm);
        gAv.av_frame_free(&audioFrame);
        gAv.av_frame_free(&frame);
        gAv.av_packet_free(&packet);
        gAv.swr_free(&resample);
        gAv.sws_freeContext(scale);
        gAv.avcodec_free_context(&audio);
        gAv.avcodec_free_context(&video);
        gAv.avformat_close_input(&format);
        // The parser may have replaced the buffer given to it in Open, so the one in use now is
        // freed.
        if (io) gAv.av_freep(&io->buffer);
        gAv.avio_context_free(&io);
    }
};

MovieDecoder::MovieDecoder() = default;

std::uint32_t MovieDecoder::GetAudioChannels() const { return mState ? mState->audioChannels : 0; }
std::uint32_t MovieDecoder::GetAudioRate() const { return mState ? mState->audioRate : 0; }

MovieDecoder::~MovieDecoder() { Close(); }

// The error text stays, which lets Open's caller read the reason of a refusal. With no State it
// makes no FFmpeg call, so it works when the libraries are missing.
void MovieDecoder::Close() {
    delete mState;
    mState = nullptr;
    mDesc = MovieVideoDesc();
    mStarted = false;
    mFrameWaiting = false;
    mFramesDecoded = 0;
    mStartMs = 0;
}

bool MovieDecoder::Refuse(const char* reason) {
    Close();
    mError = reason;
    return false;
}

// Unlike Refuse this keeps the movie open: the size and rate stay in place, and DecodeFrame goes
// on answering failure until the next Open.
MovieFrameResult MovieDecoder::Fail(const char* reason) {
    mError = reason;
    if (mState) mState->failed = true;
    return kMovieFrameFailed;
}

bool MovieDecoder::Open(MovieInput& input, const MovieLimits& limits) {
    Close();
    mLimits = limits;
    mError = "";
    if (!FfmpegLoaded()) return Refuse("the movie libraries (FFmpeg) are not on this machine");
    mState = new (std::nothrow) State();
    if (!mState) return Refuse("out of memory");
    State& s = *mState;
    s.input = &input;
    if (!input.Seek(0)) return Refuse("the file cannot be read");

    auto* ioBuffer = static_cast<std::uint8_t*>(gAv.av_malloc(kIoBytes));
    if (!ioBuffer) return Refuse("out of memory");
    // From here io owns the buffer; only when this call fails is it still Open's to free. The 0
    // makes the context read-only.
    s.io = gAv.avio_alloc_context(ioBuffer, kIoBytes, 0, &input, &ReadInput, nullptr, &SeekInput);
    if (!s.io) {
        gAv.av_free(ioBuffer);
        return Refuse("out of memory");
    }
    s.format = gAv.avformat_alloc_context();
    if (!s.format) return Refuse("out of memory");
    s.format->pb = s.io;
    // Tells avformat_close_input to leave pb alone; without it the context would be closed there
    // and again in ~State.
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    s.format->max_streams = static_cast<int>(limits.maxAudioStreams + 2);
    // Only the one container the movies are written in is parsed.
    const AVInputFormat* container = gAv.av_find_input_format("matroska");
    if (!container || gAv.avformat_open_input(&s.format, "", container, nullptr) < 0) {
        s.format = nullptr;  // freed by the failed open
        return Refuse("the file is not a movie");
    }

    std::uint32_t audioStreams = 0;
    for (unsigned i = 0; i < s.format->nb_streams; ++i) {
        AVStream* stream = s.format->streams[i];
        // Discarded streams give no packets. Only the chosen two are turned on again, each once
        // its decoder runs, so unused sound tracks cost no decoding.
        stream->discard = AVDISCARD_ALL;
        const AVCodecParameters* parameters = stream->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && IsVideoCodec(parameters->codec_id)) {
            if (s.videoIndex >= 0) return Refuse("the movie has more than one picture stream");
            s.videoIndex = static_cast<int>(i);
        } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && IsAudioCodec(parameters->codec_id)) {
            if (++audioStreams > limits.maxAudioStreams) return Refuse("the movie has too many sound streams");
            if (s.audioIndex < 0) s.audioIndex = static_cast<int>(i);
        }
    }
    if (s.videoIndex < 0) return Refuse("the movie has no picture stream");

    AVStream* videoStream = s.format->streams[s.videoIndex];
    const AVCodecParameters* parameters = videoStream->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0 ||
        static_cast<std::uint32_t>(parameters->width) > limits.maxWidth ||
        static_cast<std::uint32_t>(parameters->height) > limits.maxHeight)
        return Refuse("the frame size is out of bounds");
    AVRational rate = videoStream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = videoStream->r_frame_rate;
    std::uint32_t fps = 30;
    if (rate.num > 0 && rate.den > 0) {
        // Rounds to the nearest whole rate: 30000/1001 gives (30000 + 500) / 1001 = 30. A rate of
        // 1/3 gives (1 + 1) / 3 = 0 and is refused.
        const std::int64_t rounded = (static_cast<std::int64_t>(rate.num) + rate.den / 2) / rate.den;
        if (rounded < 1 || rounded > kMaxFramesPerSecond) return Refuse("the frame rate is out of bounds");
        fps = static_cast<std::uint32_t>(rounded);
    }
    s.video = OpenCodec(parameters, limits);
    if (!s.video) return Refuse("the picture decoder does not start");
    videoStream->discard = AVDISCARD_DEFAULT;

    if (s.audioIndex >= 0) {
        AVStream* audioStream = s.format->streams[s.audioIndex];
        const AVCodecParameters* sound = audioStream->codecpar;
        const int channels = sound->ch_layout.nb_channels;
        if (channels < 1 || static_cast<std::uint32_t>(channels) > kMaxAudioChannels || sound->sample_rate < 8000 ||
            sound->sample_rate > 48000)
            return Refuse("the sound format is out of bounds");
        s.audio = OpenCodec(sound, limits);
        if (!s.audio) return Refuse("the sound decoder does not start");
        AVChannelLayout layout;
        gAv.av_channel_layout_default(&layout, channels);
        // Layout and rate are the same on both sides; only the sample format changes, to
        // interleaved 16 bit. The decoder must be open by now, as opening it settles sample_fmt.
        if (gAv.swr_alloc_set_opts2(&s.resample, &layout, AV_SAMPLE_FMT_S16, sound->sample_rate, &layout,
                                s.audio->sample_fmt, sound->sample_rate, 0, nullptr) < 0 ||
            gAv.swr_init(s.resample) < 0)
            return Refuse("the sound converter does not start");
        s.audioChannels = static_cast<std::uint32_t>(channels);
        s.audioRate = static_cast<std::uint32_t>(sound->sample_rate);
        s.pcm = static_cast<std::int16_t*>(gAv.av_malloc(sizeof(std::int16_t) * kPcmFrames * kMaxAudioChannels));
        if (!s.pcm) return Refuse("out of memory");
        audioStream->discard = AVDISCARD_DEFAULT;
    }

    s.packet = gAv.av_packet_alloc();
    s.frame = gAv.av_frame_alloc();
    s.audioFrame = gAv.av_frame_alloc();
    if (!s.packet || !s.frame || !s.audioFrame) return Refuse("out of memory");

    mDesc.width = static_cast<std::uint32_t>(parameters->width);
    mDesc.height = static_cast<std::uint32_t>(parameters->height);
    mDesc.framesPerSecond = fps;
    mDesc.audioStreamCount = audioStreams;
    return true;
}

// Decodes the sound in s.packet, which the caller still releases, and passes it on. NextVideoFrame
// goes on whatever the answer, so a broken sound packet loses its sound and not the picture.
bool MovieDecoder::DecodeAudioPacket() {
    State& s = *mState;
    if (gAv.avcodec_send_packet(s.audio, s.packet) < 0) return false;
    while (gAv.avcodec_receive_frame(s.audio, s.audioFrame) == 0) {
        const bool usable = s.audioFrame->format == s.audio->sample_fmt &&
                            s.audioFrame->ch_layout.nb_channels == static_cast<int>(s.audioChannels) &&
                            s.audioFrame->sample_rate == static_cast<int>(s.audioRate);
        if (usable) {
            std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(s.pcm)};
            const std::uint8_t** in = const_cast<const std::uint8_t**>(s.audioFrame->extended_data);
            int count = s.audioFrame->nb_samples;
            for (;;) {
                // The first pass hands in the whole block and the converter keeps what does not
                // fit; passes with null input fetch the rest. 10000 frames come out as 4096, 4096
                // and 1808, then 0 ends the loop.
                const int frames = gAv.swr_convert(s.resample, out, static_cast<int>(kPcmFrames), in, count);
                if (frames <= 0) break;
                // Called on the decoding thread; the next pass overwrites pcm, so a sink that
                // needs the samples later must copy them.
                if (mAudioSink)
                    mAudioSink->OnMovieAudio(s.pcm, static_cast<std::uint32_t>(frames), s.audioChannels, s.audioRate);
                in = nullptr;
                count = 0;
            }
        }
        gAv.av_frame_unref(s.audioFrame);
    }
    return true;
}

// Leaves the next picture in s.frame. The decoder is asked first and fed only when it wants more,
// since one packet need not give one picture: some are held back, and after the end of the file
// several may follow.
MovieFrameResult MovieDecoder::NextVideoFrame() {
    State& s = *mState;
    for (;;) {
        const int received = gAv.avcodec_receive_frame(s.video, s.frame);
        if (received == 0) return kMovieFrameNew;
        if (received == AVERROR_EOF) return kMovieFrameEnd;
        if (received != AVERROR(EAGAIN)) return Fail("a picture does not decode");
        if (s.ended) return kMovieFrameEnd;

        const int read = gAv.av_read_frame(s.format, s.packet);
        if (read == AVERROR_EOF) {
            // The decoder gives the frames it still holds, then AVERROR_EOF.
            gAv.avcodec_send_packet(s.video, nullptr);
            s.ended = true;
            continue;
        }
        if (read < 0) return Fail("the file is broken");
        // Checked before either decoder gets the data; the packet is released on every path, as
        // av_read_frame fills it anew.
        if (static_cast<std::uint32_t>(s.packet->size) > mLimits.maxPacketBytes) {
            gAv.av_packet_unref(s.packet);
            return Fail("a packet is larger than the bound");
        }
        if (s.packet->stream_index == s.videoIndex) {
            const int sent = gAv.avcodec_send_packet(s.video, s.packet);
            gAv.av_packet_unref(s.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) return Fail("a picture does not decode");
        } else {
            // Sound is decoded in file order while the next picture is sought, so it can reach the
            // sink before that picture is due.
            if (s.packet->stream_index == s.audioIndex) DecodeAudioPacket();
            gAv.av_packet_unref(s.packet);
        }
    }
}

// Answers kMovieFrameNone until the next picture is due. No picture is skipped: a caller that
// falls behind gets the overdue ones, one a call. Bad arguments fail only this call and do not
// mark the movie as failed.
MovieFrameResult MovieDecoder::DecodeFrame(std::uint32_t nowMs, std::uint8_t* rgba, std::uint32_t pitch) {
    if (!mState) {
        mError = "the movie is not open";
        return kMovieFrameFailed;
    }
    if (!rgba || pitch < mDesc.width * 4) {
        mError = "no room for the picture";
        return kMovieFrameFailed;
    }
    // The movie's clock starts at the first valid call, not at Open.
    if (!mStarted) {
        mStarted = true;
        mStartMs = nowMs;
    }
    State& s = *mState;
    if (s.failed) return kMovieFrameFailed;
    // A picture decoded too early stays in s.frame; calls until it is due decode nothing more.
    if (!mFrameWaiting) {
        const MovieFrameResult result = NextVideoFrame();
        if (result != kMovieFrameNew) return result;
        mFrameWaiting = true;
    }
    // Taken from the count each time, so rounding does not add up: at 30 a second pictures 0, 1, 2
    // and 30 are due at 0, 33, 66 and 1000 ms.
    const std::uint64_t due = static_cast<std::uint64_t>(mFramesDecoded) * 1000u / mDesc.framesPerSecond;
    // The 32-bit subtraction stays right when the tick count wraps: 5 - 0xFFFFFFFB is 10.
    if (static_cast<std::uint32_t>(nowMs - mStartMs) < due) return kMovieFrameNone;

    AVFrame* frame = s.frame;
    mFrameWaiting = false;
    // The caller's buffer is sized for mDesc, so a larger picture would be written past its end.
    if (frame->width != static_cast<int>(mDesc.width) || frame->height != static_cast<int>(mDesc.height)) {
        gAv.av_frame_unref(frame);
        return Fail("the frame size changed");
    }
    s.scale = gAv.sws_getCachedContext(s.scale, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                   frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr,
                                   nullptr);
    if (!s.scale) {
        gAv.av_frame_unref(frame);
        return Fail("the picture cannot be converted");
    }
    std::uint8_t* planes[4] = {rgba, nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(pitch), 0, 0, 0};
    gAv.sws_scale(s.scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
    gAv.av_frame_unref(frame);
    ++mFramesDecoded;
    return kMovieFrameNew;
}

}  // namespace plat
