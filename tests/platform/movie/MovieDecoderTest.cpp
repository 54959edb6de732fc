// The movie layer over the sample movies of data/video: the descriptor, frames paced by the
// caller's clock, the picture's colour and the sound's pitch, and the files it refuses
// (cut, not a movie, a frame or packet over the bounds) without a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/movie/MovieDecoder.h"
#include "platform/movie/MovieInput.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

// An empty result means that the source directory is not known; the fixture turns it into a
// skipped test.
std::string SampleMovie(const char* name) {
    const std::string source = tavrin::test::SourceDir();
    return source.empty() ? std::string() : tavrin::test::ReadHostFile(source + "/data/video/" + name);
}

// The pointer looks into s and copies nothing, so s has to stay alive and unchanged for as long as
// the bytes are read.
const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// The movie's PixelWidth element (id 0xB0, a two-byte value) set to width.
std::string WithPixelWidth(std::string movie, std::uint32_t width) {
    // Looks for the bytes B0 82 01 40: the id, a length of two, and 320 with its high byte first.
    // Only the first match is changed, and the value keeps its two bytes (2048 becomes 08 00), so
    // the sizes around it still hold. Writing the bound as i + 3 < size keeps very short input
    // from wrapping below zero.
    for (std::size_t i = 0; i + 3 < movie.size(); ++i) {
        if (static_cast<std::uint8_t>(movie[i]) == 0xB0 && static_cast<std::uint8_t>(movie[i + 1]) == 0x82 &&
            static_cast<std::uint8_t>(movie[i + 2]) == 0x01 && static_cast<std::uint8_t>(movie[i + 3]) == 0x40) {
            movie[i + 2] = static_cast<char>(width >> 8);
            movie[i + 3] = static_cast<char>(width & 0xFF);
            return movie;
        }
    }
    // Marks the test as failed but lets it go on, so a sample without the pattern cannot pass
    // unnoticed as a refused movie.
    ADD_FAILURE() << "no PixelWidth of 320 in the movie";
    return movie;
}

class MovieDecoderTest : public testing::Test {
protected:
    // The skip happens before the test body, so the tests can take it that movie holds data.
    void SetUp() override {
        movie = SampleMovie("logopellam.xmv");
        if (movie.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    }
    std::string movie;
    // One picture of 320 by 240 at four bytes a pixel. DecodeFrame gets a pointer and a row size
    // of 320 * 4 but no buffer length, so this has to match the movies played.
    std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(320 * 240 * 4);
};

// Measures pitch without keeping the samples. previous carries over from one call to the next, so
// a sign change that falls between two packets is counted too.
class PcmCounter final : public plat::MovieAudioSink {
public:
    void OnMovieAudio(const std::int16_t* samples, std::uint32_t frames, std::uint32_t channels,
                      std::uint32_t rate) override {
        this->rate = rate;
        for (std::uint32_t i = 0; i < frames; ++i) {
            // Takes the first channel of each interleaved frame.
            const std::int16_t s = samples[i * channels];
            // Zero counts as positive, so 5, 0, -3 is one change and not two. Both directions
            // count, which makes two changes for each period of a tone.
            if ((previous < 0) != (s < 0)) ++crossings;
            previous = s;
        }
        this->frames += frames;
    }
    std::uint64_t frames = 0;
    std::uint64_t crossings = 0;
    std::uint32_t rate = 0;
    std::int16_t previous = 0;
};

TEST_F(MovieDecoderTest, PlaysTheLogoFrameByFrameAtItsRateWithItsTone) {
    // The input and the sink are declared so that the sink is destroyed before the decoder that
    // was given it; the decoder is closed by hand nowhere, so nothing may deliver sound after the
    // last DecodeFrame.
    plat::MovieMemoryInput input(Bytes(movie), movie.size());
    plat::MovieDecoder decoder;
    PcmCounter pcm;
    decoder.SetAudioSink(&pcm);
    ASSERT_TRUE(decoder.Open(input)) << decoder.GetError();
    EXPECT_EQ(decoder.GetVideoDesc().width, 320u);
    EXPECT_EQ(decoder.GetVideoDesc().height, 240u);
    EXPECT_EQ(decoder.GetVideoDesc().framesPerSecond, 30u);
    EXPECT_EQ(decoder.GetVideoDesc().audioStreamCount, 1u);

    // Frame 0 at once, frame 1 not before 33 ms.
    EXPECT_EQ(decoder.DecodeFrame(1000, rgba.data(), 320 * 4), plat::kMovieFrameNew);
    // The first call sets the start of the movie's clock, here 1000. At 30 frames a second the
    // next picture is due 33 ms later, so a call after 16 ms gets nothing new.
    EXPECT_EQ(decoder.DecodeFrame(1016, rgba.data(), 320 * 4), plat::kMovieFrameNone);
    EXPECT_EQ(decoder.DecodeFrame(1033, rgba.data(), 320 * 4), plat::kMovieFrameNew);
    // The logo's colour (C0 20 20), opaque, in the middle and at a corner.
    for (std::size_t at : {static_cast<std::size_t>(120 * 320 + 160) * 4, std::size_t{0}}) {
        // The colour went through lossy coding, so each component may be off by a few steps. Alpha
        // has to be exact.
        EXPECT_NEAR(rgba[at], 0xC0, 6);
        EXPECT_NEAR(rgba[at + 1], 0x20, 6);
        EXPECT_NEAR(rgba[at + 2], 0x20, 6);
        EXPECT_EQ(rgba[at + 3], 0xFF);
    }
    std::uint32_t now = 1033;
    plat::MovieFrameResult result = plat::kMovieFrameNone;
    // The step limit, 9600 ms of movie time, ends the loop even if the decoder never reports the
    // end. The movie itself needs about 1000 ms.
    for (int step = 0; step < 600 && result != plat::kMovieFrameEnd; ++step) {
        now += 16;
        result = decoder.DecodeFrame(now, rgba.data(), 320 * 4);
        ASSERT_NE(result, plat::kMovieFrameFailed) << decoder.GetError();
    }
    EXPECT_EQ(result, plat::kMovieFrameEnd);
    EXPECT_EQ(decoder.GetFramesDecoded(), 30u);
    // The end is a lasting state: later calls repeat it and do not start the movie over.
    EXPECT_EQ(decoder.DecodeFrame(now + 100, rgba.data(), 320 * 4), plat::kMovieFrameEnd);
    // One second of 440 Hz: 880 sign changes.
    EXPECT_EQ(pcm.rate, 22050u);
    EXPECT_NEAR(static_cast<double>(pcm.frames), 22050.0, 2500.0);
    // Scaled by the frames that really arrived, so a little sound more or less at the ends, which
    // the check above allows, does not shift the pitch.
    EXPECT_NEAR(static_cast<double>(pcm.crossings) * 22050.0 / static_cast<double>(pcm.frames), 880.0, 20.0);
}

// Open has to turn down each of these by itself, and the decoder must stay usable for questions
// afterwards: it is not open, it has an error text, and DecodeFrame fails.
TEST_F(MovieDecoderTest, RefusesBytesThatAreNotAPlayableMovie) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each case owns its string, so the pointers taken from it in the loop stay valid. The two
    // width cases differ from the good movie in just two bytes, which leaves the width as the
    // reason for the refusal.
    const Case cases[] = {
        {"cut inside its header", movie.substr(0, 200)},
        {"empty", std::string()},
        {"not a movie", std::string(8192, 'x')},
        {"a frame wider than the bound", WithPixelWidth(movie, 2048)},
        {"a frame of width 0", WithPixelWidth(movie, 0)},
    };
    for (const Case& c : cases) {
        plat::MovieMemoryInput input(Bytes(c.bytes), c.bytes.size());
        plat::MovieDecoder decoder;
        EXPECT_FALSE(decoder.Open(input)) << c.what;
        EXPECT_FALSE(decoder.IsOpen()) << c.what;
        EXPECT_STRNE(decoder.GetError(), "") << c.what;
        EXPECT_EQ(decoder.DecodeFrame(0, rgba.data(), 320 * 4), plat::kMovieFrameFailed) << c.what;
    }
}

// The packet bound is applied when packets are read, so Open still succeeds and the first
// DecodeFrame fails. The failure stays: a later time does not bring the decoder back.
TEST_F(MovieDecoderTest, APacketOverTheBoundFailsAndEveryFrameAfterIt) {
    plat::MovieMemoryInput input(Bytes(movie), movie.size());
    plat::MovieDecoder decoder;
    plat::MovieLimits limits;
    limits.maxPacketBytes = 64;
    ASSERT_TRUE(decoder.Open(input, limits)) << decoder.GetError();
    EXPECT_EQ(decoder.DecodeFrame(0, rgba.data(), 320 * 4), plat::kMovieFrameFailed);
    EXPECT_STREQ(decoder.GetError(), "a packet is larger than the bound");
    EXPECT_EQ(decoder.DecodeFrame(100, rgba.data(), 320 * 4), plat::kMovieFrameFailed);
}

TEST_F(MovieDecoderTest, AMovieCutShortOrDamagedEndsWithoutACrash) {
    // The intro (two seconds) cut in half, and the logo with its second half overwritten.
    const std::string intro = SampleMovie("intro.xmv");
    std::string damaged = movie;
    // Changes every seventh byte from the middle on, with values that vary with the position. The
    // header and the first half stay whole, so Open succeeds and some frames come out before the
    // damage.
    for (std::size_t i = damaged.size() / 2; i < damaged.size(); i += 7) damaged[i] = static_cast<char>(0xA5 ^ i);
    // The list keeps both strings alive for the whole loop, which the input needs because it is
    // given a pointer into them.
    for (const std::string& bytes : {intro.substr(0, intro.size() / 2), damaged}) {
        plat::MovieMemoryInput input(Bytes(bytes), bytes.size());
        plat::MovieDecoder decoder;
        ASSERT_TRUE(decoder.Open(input)) << decoder.GetError();
        plat::MovieFrameResult result = plat::kMovieFrameNone;
        std::uint32_t now = 0;
        for (int step = 0; step < 600 && (result == plat::kMovieFrameNone || result == plat::kMovieFrameNew); ++step) {
            result = decoder.DecodeFrame(now, rgba.data(), 320 * 4);
            now += 16;
        }
        // Either outcome is accepted, since it depends on where the data breaks. The loop also
        // stops at its step limit, and then this check fails.
        EXPECT_TRUE(result == plat::kMovieFrameEnd || result == plat::kMovieFrameFailed);
        EXPECT_GT(decoder.GetFramesDecoded(), 0u) << bytes.size() << " " << result << " " << decoder.GetError();
        // The logo has 30 frames in all, so this upper limit matters for the intro that was cut.
        EXPECT_LT(decoder.GetFramesDecoded(), 60u);
    }
}

TEST_F(MovieDecoderTest, TheFileInputReadsAheadThroughTheKernelsFileReads) {
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "video/logo.xmv", movie));
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "video/short.xmv", movie.substr(0, 4095)));
    plat::MovieFileInput file;
    std::uint8_t probe[plat::MovieFileInput::kHeaderProbeBytes];
    // Both refusals use the same object that then opens the good file, so a failed Open has to
    // leave it ready for another.
    EXPECT_FALSE(file.Open("d:\\video\\short.xmv", probe));
    EXPECT_FALSE(file.Open("d:\\video\\missing.xmv", probe));
    ASSERT_TRUE(file.Open("d:\\video\\logo.xmv", probe));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(probe), sizeof(probe)), movie.substr(0, sizeof(probe)));
    // Packets of 1000 bytes, read in pieces that cross them, with a seek back.
    std::vector<std::uint8_t> buffer(2000);
    // The buffer has room for two packets of 1000 bytes.
    ASSERT_TRUE(file.Start(buffer.data(), 1000));
    std::string read;
    std::uint8_t piece[777];
    // Pieces of 777 bytes do not line up with the packets: the second one runs from 777 to 1553,
    // over the border at 1000. The result has to be the whole movie, so reading begins at byte 0
    // although Open has already delivered the header.
    for (std::int32_t n = file.Read(piece, sizeof(piece)); n > 0; n = file.Read(piece, sizeof(piece)))
        read.append(reinterpret_cast<char*>(piece), static_cast<std::size_t>(n));
    EXPECT_EQ(read, movie);
    // The end was reached before this, so the seek has to go back, and to the middle of a packet
    // (1000 to 1999), not to its start.
    ASSERT_TRUE(file.Seek(1500));
    ASSERT_EQ(file.Read(piece, 10), 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(piece), 10), movie.substr(1500, 10));
    EXPECT_FALSE(file.Seek(movie.size() + 1));

    plat::MovieDecoder decoder;
    // The file was last read at byte 1510, so the decoder cannot count on finding its input at the
    // start.
    ASSERT_TRUE(decoder.Open(file)) << decoder.GetError();
    EXPECT_EQ(decoder.DecodeFrame(0, rgba.data(), 320 * 4), plat::kMovieFrameNew);
}

// Whether a library whose file name has name in it is mapped into this process.
bool Mapped(const char* name) {
    // The kernel lists this process's mappings here, one to a line with the file's path. If the
    // list cannot be opened, the loop does not run and the answer is false.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos) return true;
    return false;
}

// FFmpeg and the libraries it brings are some 25 MB resident: a process has them from its first
// movie on, not from its start. Checked in a process of its own, which has played none.
TEST_F(MovieDecoderTest, TheDecodersLibrariesComeWithTheFirstMovie) {
    // In this style the child runs the test program anew and comes to this test alone. A plain
    // fork would inherit the libraries that earlier tests had loaded, and the check before the
    // movie would fail.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if neither library was mapped before, the movie opened, and both
    // are mapped after. The second look comes once the decoder is gone, so the libraries have to
    // stay loaded.
    EXPECT_EXIT(
        {
            const bool before = Mapped("libavcodec") || Mapped("libavformat");
            bool opened = false;
            {
                plat::MovieMemoryInput input(Bytes(movie), movie.size());
                plat::MovieDecoder decoder;
                opened = decoder.Open(input);
            }
            const bool after = Mapped("libavcodec") && Mapped("libavformat");
            std::exit(!before && opened && after ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
