/*
 * Plays a movie by passing its data down a chain that Open builds in order: file, read-ahead
 * block, decoder, picture buffer, texture. DecodeFrame then moves at most one picture along that
 * chain per call, and Draw shows the texture finished last. Two textures change roles with each
 * new frame, so the one being filled is not the one on show. Any step that fails in Open ends in
 * FailOpen, which closes whatever was already opened. Close leaves the textures and the picture
 * buffer for the next movie, and ReleaseTextures lets the textures go.
 */
#include "presentation/movie/XMVPlayer.h"

#include <cstring>
#include <new>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/memory/KQXMemTracker.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/perf/TavPerfCounters.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioStream.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQSavedRenderState.h"
#include "sound/VokSoundMgr.h"

namespace {

constexpr std::int32_t kPlayerMemoryTag = 19;
constexpr std::int32_t kDecoderCategory = 90;
constexpr std::int32_t kTextureCategory = 91;
constexpr std::int32_t kDefaultCategory = 26;
// The movie's sound, in hundredths of a decibel.
constexpr std::int32_t kMovieVolume = -200;

// Does nothing when no counters exist. Callers go back to kDefaultCategory, not to the category
// set before, so these brackets must not be nested.
void SetCategory(std::int32_t category) {
    if (TavPerfCounters* counters = TavPerfCounters::Get()) counters->SetAllocationCategory(category);
}

}  // namespace

// The movie's sound into a stream of the audio device: each block the decoder gives is
// queued when a packet of the stream is free, else dropped.
class XMVPlayer::SoundOut final : public plat::MovieAudioSink {
public:
    bool IsValid() const { return mStream.IsValid(); }
    bool Start(std::uint32_t channels, std::uint32_t rate) {
        plat::AudioFormat format;
        format.channels = channels;
        format.rate = rate;
        format.bits = 16;
        if (!mStream.SetFormat(format)) return false;
        // Front left and right, back left and right and the low frequencies twice, all full.
        static const plat::AudioMixBin kBins[6] = {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {3, 0}, {3, 0}};
        mStream.GetSource().SetMixBins(kBins, 6);
        mStream.GetSource().SetVolume(kMovieVolume);
        mChannels = channels;
        mRate = rate;
        return true;
    }
    // A block whose format differs from the one given to Start is dropped, since the stream would
    // play it at the wrong speed or channel layout. The size is in bytes, two for each 16-bit
    // sample: 1024 stereo frames make 1024 * 2 * 2 = 4096.
    void OnMovieAudio(const std::int16_t* samples, std::uint32_t frames, std::uint32_t channels,
                      std::uint32_t rate) override {
        if (channels != mChannels || rate != mRate || frames == 0) return;
        mStream.Reclaim();
        if (mStream.Queue(samples, frames * channels * 2)) mStream.Play();
    }
    void Stop() { mStream.Flush(); }

private:
    plat::AudioStream mStream;
    // The format of the last successful Start, zero before it.
    std::uint32_t mChannels = 0;
    std::uint32_t mRate = 0;
};

XMVPlayer::XMVPlayer() { MemoryTagScope tag(kPlayerMemoryTag); }

// Both calls are needed, because Close does not touch the textures.
XMVPlayer::~XMVPlayer() {
    Close();
    ReleaseTextures();
}

// The reason is logged before Close because it may be the decoder's own error text. It returns
// false so that Open can fail in one statement, and it accepts a null path.
bool XMVPlayer::FailOpen(const char* path, const char* reason) {
    KQChannelLine(0, "XMVPlayer::Open(): ", path ? path : "(null)", ": ", reason);
    Close();
    return false;
}

bool XMVPlayer::Open(const char* path, bool background) {
    MemoryTagScope tag(kPlayerMemoryTag);
    // The previous movie's block must be freed before mHeapID and packetBuffer are overwritten
    // below.
    Close();
    mD3DDevice = KQGetRenderDevice();
    VokSoundMgr* sound = VokSoundMgr::Get();
    mDSound = sound ? sound->GetDirectSound() : nullptr;
    // Only the renderer is required; without a sound device the movie plays silently.
    if (!KQVERIFY_TEXT(mD3DDevice, "mD3DDevice && mDSound")) return FailOpen(path, "no renderer");

    std::uint8_t probe[plat::MovieFileInput::kHeaderProbeBytes];
    if (!KQVERIFY_TEXT(path && m_loadContext.file.Open(path, probe), "m_loadContext.hFile != INVALID_HANDLE_VALUE"))
        return FailOpen(path, "the file does not open or is shorter than its header");

    // The read-ahead block: two packets from the sound heap (the C++ heap where no sound
    // manager runs).
    static_assert(kPacketBytes * 2 <= kMaxPacketBufferBytes, "dwRequiredPacketSize * 2 <= 512 * 1025 * 2");
    m_loadContext.packetSize = kPacketBytes;
    void* block = nullptr;
    if (sound) {
        mHeapID = sound->AllocateHeapBlock(kPacketBytes * 2, &block);
    } else {
        block = new (std::nothrow) std::uint8_t[kPacketBytes * 2];
        // The sign of mHeapID records who owns the block, and Close frees it accordingly: positive
        // for the sound heap, -1 for the C++ heap, 0 for no block.
        mHeapID = block ? -1 : 0;
    }
    m_loadContext.packetBuffer = static_cast<std::uint8_t*>(block);
    if (!KQVERIFY_TEXT(mHeapID != 0 && block, "mHeapID")) return FailOpen(path, "no room for the read buffer");
    if (!m_loadContext.file.Start(m_loadContext.packetBuffer, kPacketBytes))
        return FailOpen(path, "the first packet cannot be read");

    SetCategory(kDecoderCategory);
    const bool opened = mDecoder.Open(m_loadContext.file);
    SetCategory(kDefaultCategory);
    if (!KQVERIFY_TEXT(opened, "!FAILED( hr )")) return FailOpen(path, mDecoder.GetError());

    mVideoDesc = mDecoder.GetVideoDesc();
    // Centred on 640 x 480: a 320 x 240 movie gets left 160, top 120, right 480, bottom 360. A
    // movie wider than 640 gets a negative left edge.
    mLeft = 320 - static_cast<std::int32_t>(mVideoDesc.width >> 1);
    mTop = 240 - static_cast<std::int32_t>(mVideoDesc.height >> 1);
    mRight = mLeft + static_cast<std::int32_t>(mVideoDesc.width);
    mBottom = mTop + static_cast<std::int32_t>(mVideoDesc.height);

    const std::uint32_t pixelBytes = mVideoDesc.width * mVideoDesc.height * 4;
    // The buffer only grows. A smaller movie uses its front part, with rows of its own width * 4
    // bytes. If the allocation fails the size goes back to 0, so the next Open tries again.
    if (pixelBytes > mPixelBytes) {
        mPixels.reset(new (std::nothrow) std::uint8_t[pixelBytes]);
        mPixelBytes = mPixels ? pixelBytes : 0;
        if (!mPixels) return FailOpen(path, "no room for the picture");
    }

    if (mDecoder.GetAudioChannels() > 0 && !background) {
        // SoundOut is made once and reused by later movies; Start gives it each movie's format. A
        // failure here costs only the sound, not the movie.
        if (!mSound && mDSound && mDSound->IsOpen()) mSound.reset(new (std::nothrow) SoundOut());
        if (mSound && mSound->IsValid() && mSound->Start(mDecoder.GetAudioChannels(), mDecoder.GetAudioRate())) {
            mDecoder.SetAudioSink(mSound.get());
        } else {
            mDecoder.SetAudioSink(nullptr);
            KQChannelLine(0, "XMVPlayer::Open(): ", path, ": no sound stream, the sound is dropped");
        }
    } else {
        mDecoder.SetAudioSink(nullptr);
    }

    // Textures of another size than this movie's are made again.
    for (plat::GfxTexture*& texture : mTextures) {
        // One texture of the wrong size drops both, and the next loop makes both again.
        if (texture && (texture->GetWidth() != mVideoDesc.width || texture->GetHeight() != mVideoDesc.height))
            ReleaseTextures();
    }
    for (plat::GfxTexture*& texture : mTextures) {
        if (texture) continue;
        SetCategory(kTextureCategory);
        texture = mD3DDevice->CreateTexture(mVideoDesc.width, mVideoDesc.height, nullptr);
        SetCategory(kDefaultCategory);
        if (!texture) {
            KQ_FAIL_ASSERT(plat::kGfxErrOutOfVideoMemory);
            return FailOpen(path, "the frame textures cannot be made");
        }
    }
    // Kept textures may still hold the previous movie's picture, so nothing is on show until the
    // first new frame is uploaded.
    mDisplayTexture = nullptr;
    mDecodeTexture = mTextures[1];
    mPlaying = true;
    return true;
}

void XMVPlayer::OnFrameResult(plat::MovieFrameResult result) {
    switch (result) {
        case plat::kMovieFrameNew: {
            ++m_dwCurrentFrame;
            ++mFramesSinceDraw;
            // The frame just filled goes on show and the other texture becomes the next target.
            // After Open, the first frame lands in mTextures[1], the second in mTextures[0], and
            // so on.
            mDisplayTexture = mDecodeTexture;
            mDecodeTexture = mDecodeTexture == mTextures[0] ? mTextures[1] : mTextures[0];
            break;
        }
        case plat::kMovieFrameEnd:
            // mDisplayTexture stays set, so the last picture can still be drawn after the end.
            mPlaying = false;
            break;
        case plat::kMovieFrameFailed:
            KQChannelLine(0, "XMVPlayer::DecodeFrame(): ", mDecoder.GetError());
            mPlaying = false;
            break;
        case plat::kMovieFrameNone:
            break;
    }
}

void XMVPlayer::DecodeFrame() {
    if (!mTextures[0] || !mDecodeTexture || !mDecoder.IsOpen() || !mPlaying || !mPixels || !mD3DDevice) return;
    const plat::MovieFrameResult result =
        mDecoder.DecodeFrame(KQClockMgr::ReadTicks(), mPixels.get(), mVideoDesc.width * 4);
    if (result == plat::kMovieFrameNew) {
        // The upload must come before OnFrameResult, which switches mDecodeTexture. If it fails,
        // playback stops with the frame uncounted and the earlier picture still on show.
        const plat::GfxResult upload = mD3DDevice->UpdateTexture(mDecodeTexture, mPixels.get());
        KQ_FAIL_ASSERT(upload);
        if (plat::GfxFailed(upload)) {
            mPlaying = false;
            return;
        }
    }
    OnFrameResult(result);
}

void XMVPlayer::Draw() {
    if (!mDisplayTexture) return;
    KQASSERT(m_dwCurrentFrame >= 0);
    mFramesSinceDraw = 0;
    plat::GfxDevice* device = KQGetRenderDevice();
    KQRenderer* renderer = KQRenderer::Get();
    // The textures belong to the device Open took, so they are not drawn on another.
    if (!device || !renderer || device != mD3DDevice) return;

    // Opaque: a blend the interface left on would show the picture below through the movie.
    KQSavedRenderState states[5];
    states[0].Set(plat::kRS_FillMode, plat::kFillSolid);
    states[1].Set(plat::kRS_CullMode, plat::kCullCCW);
    states[2].Set(plat::kRS_ZEnable, 0);
    states[3].Set(plat::kRS_AlphaBlendEnable, 0);
    states[4].Set(plat::kRS_AlphaTestEnable, 0);
    KQSavedTextureStageState stages[4];
    stages[0].Set(0, plat::kTSS_ColorOp, plat::kTopSelectArg1);
    stages[1].Set(0, plat::kTSS_ColorArg1, plat::kTaTexture);
    stages[2].Set(0, plat::kTSS_AddressU, plat::kTexAddressClamp);
    stages[3].Set(0, plat::kTSS_AddressV, plat::kTexAddressClamp);
    KQ_FAIL_ASSERT(device->SetTexture(0, mDisplayTexture));
    KQ_FAIL_ASSERT(device->SetPixelProgram(nullptr));
    KQ_FAIL_ASSERT(device->SetVertexProgram(nullptr));
    // The vertices are already in screen space, so no transform or vertex program applies.
    KQ_FAIL_ASSERT(device->SetVertexShader(plat::kFvfXyzRhw | plat::kFvfTex1));

    // Screen pixels of 640 x 480 to the back buffer's, shifted to the texel centres.
    const float sx = renderer->GetScreenWidth() ? static_cast<float>(renderer->GetScreenWidth()) / 640.0f : 1.0f;
    const float sy = renderer->GetScreenHeight() ? static_cast<float>(renderer->GetScreenHeight()) / 480.0f : 1.0f;
    // At a width of 1280, sx is 2, so a left edge of 160 becomes (160 - 0.53125) * 2 = 318.9375.
    const float l = (static_cast<float>(mLeft) - 0.53125f) * sx;
    const float r = (static_cast<float>(mRight) - 0.53125f) * sx;
    const float t = (static_cast<float>(mTop) - 0.53125f) * sy;
    const float b = (static_cast<float>(mBottom) - 0.53125f) * sy;
    // The device addresses every texture in 0..1.
    struct QuadVertex {
        float x, y, z, rhw, u, v;
    };
    // Corners run clockwise on the screen from bottom left, the winding that kCullCCW keeps; v is
    // 1 at the bottom.
    const QuadVertex quad[4] = {{l, b, 0.0f, 1.0f, 0.0f, 1.0f},
                                {l, t, 0.0f, 1.0f, 0.0f, 0.0f},
                                {r, t, 0.0f, 1.0f, 1.0f, 0.0f},
                                {r, b, 0.0f, 1.0f, 1.0f, 1.0f}};
    KQ_FAIL_ASSERT(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(QuadVertex)));
    KQ_FAIL_ASSERT(device->SetTexture(0, nullptr));
    for (int i = 3; i >= 0; --i) stages[i].Restore();
    for (int i = 4; i >= 0; --i) states[i].Restore();
}

// Also runs on a player that was never opened, where mHeapID is 0 and no block is freed. The
// decoder closes first because it reads from the file, and the file closes before the block it
// reads into is freed.
void XMVPlayer::Close() {
    SetCategory(kDecoderCategory);
    mDecoder.Close();
    SetCategory(kDefaultCategory);
    if (mSound) mSound->Stop();
    mVideoDesc = plat::MovieVideoDesc();
    m_dwCurrentFrame = -1;
    mFramesSinceDraw = 0;
    mPlaying = false;
    m_loadContext.file.Close();
    if (mHeapID > 0) {
        if (VokSoundMgr* sound = VokSoundMgr::Get()) sound->FreeHeapBlock(mHeapID);
    } else if (mHeapID < 0) {
        delete[] m_loadContext.packetBuffer;
    }
    // Zero keeps a second Close from freeing the block again.
    mHeapID = 0;
    m_loadContext.packetBuffer = nullptr;
    m_loadContext.packetSize = 0;
}

void XMVPlayer::ReleaseTextures() {
    SetCategory(kTextureCategory);
    for (plat::GfxTexture*& texture : mTextures) {
        if (texture && mD3DDevice) mD3DDevice->DestroyTexture(texture);
        texture = nullptr;
    }
    SetCategory(kDefaultCategory);
    // With both pointers null, Draw and DecodeFrame return at once until the next successful Open.
    mDisplayTexture = nullptr;
    mDecodeTexture = nullptr;
}
