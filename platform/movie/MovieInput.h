// Where a movie's bytes come from: a file of the game's drives read ahead in two halves of a
// caller's buffer through the kernel layer's overlapped reads, or bytes in memory (tests,
// fuzzing, benchmarks). The decoder reads and seeks through this interface only.
#pragma once

#include <cstdint>

#include "platform/kernel/KernelOverlappedIO.h"

namespace plat {

class MovieInput {
public:
    virtual ~MovieInput() = default;
    // Copies up to size bytes from the current position: the count, 0 at the end, -1 when
    // the read failed.
    virtual std::int32_t Read(std::uint8_t* out, std::uint32_t size) = 0;
    // Moves to an absolute offset; false (the position kept) past the end.
    virtual bool Seek(std::uint64_t offset) = 0;
    virtual std::uint64_t GetSize() const = 0;
    virtual std::uint64_t GetPosition() const = 0;
};

class MovieMemoryInput final : public MovieInput {
public:
    MovieMemoryInput(const std::uint8_t* data, std::uint64_t size) : mData(data), mSize(size) {}
    std::int32_t Read(std::uint8_t* out, std::uint32_t size) override;
    bool Seek(std::uint64_t offset) override;
    std::uint64_t GetSize() const override { return mSize; }
    std::uint64_t GetPosition() const override { return mPosition; }

private:
    const std::uint8_t* mData;
    std::uint64_t mSize;
    std::uint64_t mPosition = 0;
};

// The file is read a packet (half the buffer) at a time: while the decoder takes bytes from
// one half, the next packet of the file is read into the other.
class MovieFileInput final : public MovieInput {
public:
    // The bytes a movie file has at least: its header probe.
    static constexpr std::uint32_t kHeaderProbeBytes = 4096;

    MovieFileInput() = default;
    ~MovieFileInput() override { Close(); }
    MovieFileInput(const MovieFileInput&) = delete;
    MovieFileInput& operator=(const MovieFileInput&) = delete;

    // Opens a game path and reads its first kHeaderProbeBytes into probe, waiting for them.
    // False (closed) when the file does not open or is shorter than the probe.
    bool Open(const char* gamePath, std::uint8_t (&probe)[kHeaderProbeBytes]);
    // Gives the read-ahead buffer (2 x packetBytes, kept by the caller until Close) and
    // starts reading the first packet into it.
    bool Start(std::uint8_t* buffer, std::uint32_t packetBytes);
    // Waits for a read that runs and closes the file.
    void Close();
    bool IsOpen() const { return mFile >= 0; }

    std::int32_t Read(std::uint8_t* out, std::uint32_t size) override;
    bool Seek(std::uint64_t offset) override;
    std::uint64_t GetSize() const override { return mSize; }
    std::uint64_t GetPosition() const override { return mPosition; }

private:
    // Starts reading the packet at offset into half (nothing past the end).
    bool StartRead(std::uint32_t half, std::uint64_t offset);
    // Waits for the half's read; false when it failed.
    bool FinishRead(std::uint32_t half);
    void Drain();

    struct Half {
        OverlappedRequest request;
        std::uint64_t offset = 0;   // file offset of the half's first byte
        std::uint32_t bytes = 0;    // bytes the half holds once read
        bool reading = false;
        bool valid = false;
    };
    int mFile = -1;
    std::uint64_t mSize = 0;
    std::uint64_t mPosition = 0;
    std::uint8_t* mBuffer = nullptr;
    std::uint32_t mPacketBytes = 0;
    Half mHalves[2];
};

}  // namespace plat
