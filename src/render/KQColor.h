// KQColor: the engine's colour, four float channels red, green, blue, alpha (0 none, 1
// full), with its 8-bit and packed ARGB forms and its text form "r, g, b, a".
#pragma once

#include <cstdint>
#include <iosfwd>

class KQColor {
public:
    KQColor() = default;
    KQColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    // Channels as 0-255 integers.
    KQColor(int red, int green, int blue, int alpha) { SetBytes(red, green, blue, alpha); }
    explicit KQColor(std::uint32_t argb) { SetARGB(argb); }

    void SetARGB(std::uint32_t argb);
    KQColor& Set(int red, int green, int blue, int alpha) {
        SetBytes(red, green, blue, alpha);
        return *this;
    }
    void SetBytes(int red, int green, int blue, int alpha);

    float GetAlpha() const { return a; }
    // Alpha x 255, rounded to the nearest (ties to even), held to 0-255.
    std::uint8_t GetAlphaByte() const;
    // A channel x 255 as GetAlphaByte and ToARGB round and hold it (NaN gives 0).
    static std::uint8_t ChannelByte(float channel) { return static_cast<std::uint8_t>(ToByte(channel)); }
    // alpha << 24 | red << 16 | green << 8 | blue, each channel x 255 rounded and held
    // to 0-255, so a channel out of range never spills into its neighbours. Inline and
    // without a branch: loops that colour many vertices a frame pack several at once.
    std::uint32_t ToARGB() const { return ToByte(a) << 24 | ToByte(r) << 16 | ToByte(g) << 8 | ToByte(b); }

    bool operator==(const KQColor& other) const = default;

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

private:
    // channel x 255 held to 0-255 (NaN to 0), then rounded to the nearest (ties to even,
    // the default rounding): within the range the sum with 1.5 x 2^23 drops the fraction
    // the way the current rounding does, as nearbyint would, without a library call.
    static std::uint32_t ToByte(float channel) {
        const float scaled = channel * 255.0f;
        const float low = scaled > 0.0f ? scaled : 0.0f;
        const float held = low < 255.0f ? low : 255.0f;
        constexpr float kRound = 12582912.0f;  // 1.5 x 2^23
        return static_cast<std::uint32_t>(static_cast<std::int32_t>((held + kRound) - kRound));
    }
};

std::ostream& operator<<(std::ostream& out, const KQColor& color);
std::istream& operator>>(std::istream& in, KQColor& color);
