// A microphone: OpenAL Soft's capture device at 16 kHz, 16-bit mono, read as it fills. A
// machine without one opens nothing; that is no failure of the caller's.
#pragma once

#include <cstdint>

namespace plat {

class AudioCapture {
public:
    AudioCapture() = default;
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // The default capture device, started; false when there is none.
    bool Open(std::uint32_t rate);
    void Close();
    bool IsOpen() const { return mDevice != nullptr; }
    // The samples captured since the last read, at most `capacity`; answers how many.
    std::uint32_t Read(std::int16_t* samples, std::uint32_t capacity);

private:
    void* mDevice = nullptr;  // ALCdevice
};

}  // namespace plat
