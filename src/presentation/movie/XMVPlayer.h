// XMVPlayer: plays one movie file of the game's drives: streams it through a read-ahead
// buffer from the sound heap, decodes its frames into two alternating textures of the
// renderer and draws the newest as a quad centred on the 640 x 480 screen at the movie's
// size; its sound goes to a stream of the audio device. Embedded by value; the UI manager
// holds the shell's three background players.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/GfxDevice.h"
#include "presentation/movie/IVokShellMovie.h"
#include "platform/movie/MovieDecoder.h"
#include "platform/movie/MovieInput.h"

namespace plat {
class AudioDevice;
class AudioStream;
}  // namespace plat

class XMVPlayer : public IVokShellMovie {
public:
    // The read-ahead packet: each half of the heap block the file is read into.
    static constexpr std::uint32_t kPacketBytes = 64 * 1024;
    // The most the read-ahead buffer may take (two packets).
    static constexpr std::uint32_t kMaxPacketBufferBytes = 512 * 1025 * 2;

    XMVPlayer();
    ~XMVPlayer() override;
    XMVPlayer(const XMVPlayer&) = delete;
    XMVPlayer& operator=(const XMVPlayer&) = delete;

    // Opens the movie at a game path ("d:\\video\\intro.xmv") and starts it. The shell's
    // background movies pass true: they play without sound. False, with the player closed
    // and a line on channel 0 naming the movie, when it cannot be played.
    bool Open(const char* path, bool background) override;
    // Asks for the next frame (once a frame while playing).
    void DecodeFrame() override;
    // Draws the newest frame; nothing before the first.
    void Draw() override;
    void Update() {
        DecodeFrame();
        Draw();
    }
    // Closes the decoder and the file and frees the heap block; keeps the textures.
    void Close() override;
    void ReleaseTextures() override;

    bool IsPlaying() const override { return mPlaying; }
    bool IsOpen() const override { return mDecoder.IsOpen(); }
    bool HasFrame() const override { return mDisplayTexture != nullptr; }
    std::uint32_t GetFramesSinceDraw() const override { return mFramesSinceDraw; }

    // The movie's rectangle in 640 x 480 screen pixels, its descriptor and its newest frame.
    std::int32_t GetLeft() const { return mLeft; }
    std::int32_t GetTop() const { return mTop; }
    std::int32_t GetRight() const { return mRight; }
    std::int32_t GetBottom() const { return mBottom; }
    const plat::MovieVideoDesc& GetVideoDesc() const { return mVideoDesc; }
    std::int32_t GetCurrentFrame() const { return m_dwCurrentFrame; }
    plat::GfxTexture* GetDisplayTexture() const { return mDisplayTexture; }

private:
    class SoundOut;

    bool FailOpen(const char* path, const char* reason);
    void OnFrameResult(plat::MovieFrameResult result);

    std::int32_t mLeft = 0;
    std::int32_t mTop = 0;
    std::int32_t mRight = 0;
    std::int32_t mBottom = 0;
    plat::GfxDevice* mD3DDevice = nullptr;
    plat::AudioDevice* mDSound = nullptr;
    std::int32_t mHeapID = 0;
    plat::MovieDecoder mDecoder;
    plat::MovieVideoDesc mVideoDesc;
    plat::GfxTexture* mTextures[2] = {nullptr, nullptr};
    plat::GfxTexture* mDisplayTexture = nullptr;
    plat::GfxTexture* mDecodeTexture = nullptr;
    std::int32_t m_dwCurrentFrame = -1;
    std::uint32_t mFramesSinceDraw = 0;
    bool mPlaying = false;
    // The streaming state: the packet size, the heap block of two packets and the file.
    struct LoadContext {
        std::uint32_t packetSize = 0;
        std::uint8_t* packetBuffer = nullptr;
        plat::MovieFileInput file;
    } m_loadContext;
    // The decoded picture before it goes into the decode texture; kept between movies of
    // the same size or smaller.
    std::unique_ptr<std::uint8_t[]> mPixels;
    std::uint32_t mPixelBytes = 0;
    std::unique_ptr<SoundOut> mSound;
};
