// The movie decoder: a movie file (Matroska with MPEG-4 or VP8 video and Vorbis or PCM audio)
// read through a MovieInput and decoded with FFmpeg, frame by frame into an RGBA picture at the
// movie's own rate, the sound as 16-bit PCM handed to a sink. Sizes from the file are checked
// against the limits before anything is made for them; a broken file fails with a reason.
#pragma once

#include <cstdint>

#include "platform/movie/MovieInput.h"

namespace plat {

// The picture and sound of an opened movie.
struct MovieVideoDesc {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t framesPerSecond = 0;
    std::uint32_t audioStreamCount = 0;
};

// What the file may ask for. A packet is one compressed frame or sound block of the file.
struct MovieLimits {
    std::uint32_t maxWidth = 1024;
    std::uint32_t maxHeight = 1024;
    std::uint32_t maxPacketBytes = 512 * 1025;
    std::uint32_t maxAudioStreams = 4;
};

// The answers of DecodeFrame.
enum MovieFrameResult : std::uint32_t {
    kMovieFrameNone = 0,    // no frame due yet
    kMovieFrameNew = 1,     // a new frame is in the picture
    kMovieFrameEnd = 2,     // the movie has ended
    kMovieFrameFailed = 3,  // the file is broken past this point
};

// Receives the decoded sound: interleaved 16-bit samples, frames x channels.
class MovieAudioSink {
public:
    virtual ~MovieAudioSink() = default;
    virtual void OnMovieAudio(const std::int16_t* samples, std::uint32_t frames, std::uint32_t channels,
                              std::uint32_t rate) = 0;
};

class MovieDecoder {
public:
    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Opens the movie of input (which must outlive the decoder's use of it). False, with the
    // decoder closed and GetError telling why, when the bytes are not a movie this decoder
    // plays or ask for more than the limits allow.
    bool Open(MovieInput& input, const MovieLimits& limits = MovieLimits());
    void Close();
    bool IsOpen() const { return mState != nullptr; }
    const MovieVideoDesc& GetVideoDesc() const { return mDesc; }
    // The PCM the sink receives: channels (1 or 2) and rate of the first sound stream; 0
    // without sound.
    std::uint32_t GetAudioChannels() const;
    std::uint32_t GetAudioRate() const;

    // The sound of the audio streams goes to sink (null: decoded and dropped).
    void SetAudioSink(MovieAudioSink* sink) { mAudioSink = sink; }

    // The next frame once it is due: frame n is due n / framesPerSecond seconds after the
    // first call, by the caller's millisecond clock nowMs. A new frame is written into rgba
    // (width x height x 4 bytes, rows pitch bytes apart, top row first). A closed decoder
    // answers kMovieFrameFailed.
    MovieFrameResult DecodeFrame(std::uint32_t nowMs, std::uint8_t* rgba, std::uint32_t pitch);

    // Frames written so far.
    std::uint32_t GetFramesDecoded() const { return mFramesDecoded; }
    // Why the last Open or DecodeFrame failed ("" after none).
    const char* GetError() const { return mError; }

private:
    struct State;
    MovieFrameResult Fail(const char* reason);
    bool Refuse(const char* reason);
    // Reads packets until a video frame comes out of the decoder (answers 1), the movie
    // ends (2) or fails (3).
    MovieFrameResult NextVideoFrame();
    bool DecodeAudioPacket();

    State* mState = nullptr;
    MovieVideoDesc mDesc;
    MovieLimits mLimits;
    MovieAudioSink* mAudioSink = nullptr;
    const char* mError = "";
    std::uint32_t mStartMs = 0;
    std::uint32_t mFramesDecoded = 0;
    bool mStarted = false;
    bool mFrameWaiting = false;
};

}  // namespace plat
