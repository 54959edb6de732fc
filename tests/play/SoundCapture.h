// SoundCapture: reads a run's sound capture (a 16-bit stereo WAV at 48 kHz, as
// --sound-capture writes it): the RMS of each channel over a window in decibels of full scale,
// the onset of a sound, the first 5 ms block 12 dB (or a given rise) louder than the 100 ms
// before it, what a sound adds to a channel, and how voiced a window is.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace tavrin::test {

class SoundCapture {
public:
    static constexpr double kRate = 48000.0;
    static constexpr std::size_t kHeader = 44;
    static constexpr double kBlock = 0.005;
    static constexpr double kBefore = 0.1;
    static constexpr double kRise = 12.0;
    static constexpr double kSilence = -200.0;

    explicit SoundCapture(std::string bytes) : mBytes(std::move(bytes)) {}

    bool IsValid() const { return mBytes.size() >= kHeader && mBytes.compare(0, 4, "RIFF") == 0; }
    std::size_t Frames() const { return IsValid() ? (mBytes.size() - kHeader) / 4 : 0; }
    double Seconds() const { return static_cast<double>(Frames()) / kRate; }

    // The RMS of a channel (0 left, 1 right) from `from` for `seconds`, in dB of full scale;
    // kSilence for silence or a window outside the capture.
    double ChannelDb(int channel, double from, double seconds) const {
        const std::size_t first = FrameAt(from);
        const std::size_t count = static_cast<std::size_t>(seconds * kRate);
        double sum = 0.0;
        std::size_t n = 0;
        for (std::size_t i = first; i < first + count && i < Frames(); ++i, ++n) {
            const double s = Sample(i, channel) / 32768.0;
            sum += s * s;
        }
        if (n == 0 || sum <= 0.0) return kSilence;
        return 10.0 * std::log10(sum / static_cast<double>(n));
    }
    // Both channels together.
    double Db(double from, double seconds) const {
        const double l = ChannelDb(0, from, seconds);
        const double r = ChannelDb(1, from, seconds);
        const double power = (l <= kSilence ? 0.0 : std::pow(10.0, l / 10.0)) + (r <= kSilence ? 0.0 : std::pow(10.0, r / 10.0));
        return power > 0.0 ? 10.0 * std::log10(power / 2.0) : kSilence;
    }
    // The start of the first 5 ms block from `from` to `until` whose level is `rise` dB above
    // the 100 ms before it; -1 when none.
    double Onset(double from, double until, double rise = kRise) const {
        for (double t = from; t + kBlock <= until; t += kBlock) {
            const double block = Db(t, kBlock);
            if (block <= kSilence) continue;
            const double before = t >= kBefore ? Db(t - kBefore, kBefore) : kSilence;
            if (before <= kSilence || block >= before + rise) return t;
        }
        return -1.0;
    }
    // What a sound starting at `from` adds to a channel: the power of the `seconds` from
    // there less that of the `seconds` before, in dB of full scale (kSilence when none).
    double AddedDb(int channel, double from, double seconds) const {
        const double after = Power(channel, from, seconds);
        const double before = from >= seconds ? Power(channel, from - seconds, seconds) : 0.0;
        return after > before ? 10.0 * std::log10(after - before) : kSilence;
    }
    // How voiced both channels together are from `from` for `seconds`: the largest normalized
    // autocorrelation (0-1) at a period of a pitch between `low` and `high` Hz. A spoken vowel
    // is near 1, noise and shots far below.
    double Voicing(double from, double seconds, double low, double high) const {
        const std::size_t first = FrameAt(from);
        const std::size_t count = static_cast<std::size_t>(seconds * kRate);
        if (count == 0 || first + count > Frames() || low <= 0.0 || high <= low) return 0.0;
        double mean = 0.0;
        for (std::size_t i = 0; i < count; ++i) mean += Mono(first + i);
        mean /= static_cast<double>(count);
        double best = 0.0;
        for (std::size_t lag = static_cast<std::size_t>(kRate / high); lag <= static_cast<std::size_t>(kRate / low) && lag < count;
             ++lag) {
            double cross = 0.0, a = 0.0, b = 0.0;
            for (std::size_t i = 0; i + lag < count; ++i) {
                const double x = Mono(first + i) - mean;
                const double y = Mono(first + i + lag) - mean;
                cross += x * y;
                a += x * x;
                b += y * y;
            }
            if (a > 0.0 && b > 0.0) best = std::max(best, cross / std::sqrt(a * b));
        }
        return best;
    }

private:
    double Power(int channel, double from, double seconds) const {
        const std::size_t first = FrameAt(from);
        const std::size_t count = static_cast<std::size_t>(seconds * kRate);
        double sum = 0.0;
        std::size_t n = 0;
        for (std::size_t i = first; i < first + count && i < Frames(); ++i, ++n) {
            const double x = Sample(i, channel) / 32768.0;
            sum += x * x;
        }
        return n ? sum / static_cast<double>(n) : 0.0;
    }
    double Mono(std::size_t frame) const { return (Sample(frame, 0) + Sample(frame, 1)) / 65536.0; }
    std::size_t FrameAt(double seconds) const { return seconds <= 0.0 ? 0 : static_cast<std::size_t>(seconds * kRate); }
    double Sample(std::size_t frame, int channel) const {
        std::int16_t value = 0;
        std::memcpy(&value, mBytes.data() + kHeader + frame * 4 + static_cast<std::size_t>(channel) * 2, 2);
        return value;
    }

    std::string mBytes;
};

}  // namespace tavrin::test
