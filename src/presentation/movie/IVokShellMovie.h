// IVokShellMovie: a looping background movie of the front end as the screen base holds it:
// the movie player is one; tests give the screen base stand-ins.
#pragma once

#include <cstdint>

class IVokShellMovie {
public:
    virtual ~IVokShellMovie() = default;
    virtual bool Open(const char* path, bool background) = 0;
    virtual void Close() = 0;
    virtual void ReleaseTextures() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool HasFrame() const = 0;
    virtual void DecodeFrame() = 0;
    virtual std::uint32_t GetFramesSinceDraw() const = 0;
    virtual void Draw() = 0;
};
