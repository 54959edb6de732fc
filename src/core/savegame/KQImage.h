// KQImage: a plain picture of RGBA pixels (8 bits a channel, rows top to bottom) that owns
// its pixels; how core code takes and gives a picture, such as a saved game's thumbnail.
// Empty by default; a copy copies the pixels (and is empty when memory runs out).
#pragma once

#include <cstdint>

class KQImage {
public:
    static constexpr std::uint32_t kMaxSide = 4096;

    KQImage() = default;
    ~KQImage() { Clear(); }
    KQImage(const KQImage& other);
    KQImage& operator=(const KQImage& other);
    KQImage(KQImage&& other) noexcept;
    KQImage& operator=(KQImage&& other) noexcept;

    // Makes it a width x height picture of transparent black. False, leaving it empty,
    // for a side of 0 or above kMaxSide, or when memory runs out.
    bool Create(std::uint32_t width, std::uint32_t height);
    void Clear();

    bool IsEmpty() const { return mPixels == nullptr; }
    std::uint32_t GetWidth() const { return mWidth; }
    std::uint32_t GetHeight() const { return mHeight; }
    // width * height * 4 bytes: red, green, blue, alpha for each pixel; null when empty.
    std::uint8_t* GetPixels() { return mPixels; }
    const std::uint8_t* GetPixels() const { return mPixels; }

private:
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::uint8_t* mPixels = nullptr;
};
