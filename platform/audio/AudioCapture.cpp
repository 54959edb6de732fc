/*
 * Records from the default capture device through OpenAL: Open starts it, Read takes what has
 * gathered without waiting, and Close, also run by the destructor, stops and frees it.
 */
#include "platform/audio/AudioCapture.h"

#include "platform/audio/AudioAl.h"

namespace plat {

AudioCapture::~AudioCapture() { Close(); }

// A second Open while one is running answers true and ignores the new rate.
bool AudioCapture::Open(std::uint32_t rate) {
    if (mDevice) return true;
    // Half a second of room: the game reads it every frame.
    ALCdevice* device = alcCaptureOpenDevice(nullptr, static_cast<ALCuint>(rate), AL_FORMAT_MONO16,
                                             static_cast<ALCsizei>(rate / 2));
    if (!device) return false;
    alcCaptureStart(device);
    mDevice = device;
    return true;
}

void AudioCapture::Close() {
    if (!mDevice) return;
    ALCdevice* device = static_cast<ALCdevice*>(mDevice);
    alcCaptureStop(device);
    alcCaptureCloseDevice(device);
    mDevice = nullptr;
}

std::uint32_t AudioCapture::Read(std::int16_t* samples, std::uint32_t capacity) {
    if (!mDevice || !samples || capacity == 0) return 0;
    ALCdevice* device = static_cast<ALCdevice*>(mDevice);
    ALCint available = 0;
    // OpenAL refuses a request for more samples than it holds, so the count is asked first and cut
    // to the caller's room.
    alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &available);
    if (available <= 0) return 0;
    const std::uint32_t count = static_cast<std::uint32_t>(available) < capacity ? static_cast<std::uint32_t>(available)
                                                                                 : capacity;
    alcCaptureSamples(device, samples, static_cast<ALCsizei>(count));
    return count;
}

}  // namespace plat
