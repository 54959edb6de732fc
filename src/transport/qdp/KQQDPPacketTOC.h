// KQQDPPacketTOC: the 12-byte table of contents at the head of every QDP datagram: the
// magic byte, the sizes of up to ten elements in 255-runs, and a check byte.
#pragma once

#include <cstdint>

class KQQDPPacketElement;

inline constexpr std::uint8_t kQDPPacketMagic = 0xF0;
inline constexpr std::uint8_t kQDPMaximumNumberOfElements = 10;
inline constexpr std::uint32_t kQDPPacketTOCSize = 12;

class KQQDPPacketTOC {
public:
    KQQDPPacketTOC() { Reset(); }

    // Valid, no elements, no table bytes used.
    void Reset();
    static constexpr std::uint32_t PackedSize() { return kQDPPacketTOCSize; }
    bool CanAddAnyElements() const { return mBytesUsed < kQDPMaximumNumberOfElements; }
    // An element of size bytes takes size / 255 + 1 table bytes.
    bool CanAddElement(std::uint32_t size) const { return mBytesUsed + size / 255 < kQDPMaximumNumberOfElements; }
    bool CanAddElement(const KQQDPPacketElement& element) const;
    // The caller checks CanAddElement first.
    void AddElement(std::uint32_t size);
    void AddElement(const KQQDPPacketElement& element);

    std::uint8_t NumberOfElements() const { return mNumberOfElements; }
    std::uint16_t ElementSize(std::uint8_t element) const {
        return element < kQDPMaximumNumberOfElements ? mElementSizes[element] : 0;
    }
    std::uint8_t BytesUsed() const { return mBytesUsed; }
    bool IsValid() const { return mValid; }

    // The 12 bytes at buffer.
    void Write(std::uint8_t* buffer) const;
    // Resets, then reads the 12 bytes at buffer; IsValid tells whether they were a table.
    void Read(const std::uint8_t* buffer);

private:
    bool mValid;
    std::uint16_t mElementSizes[kQDPMaximumNumberOfElements];
    std::uint8_t mNumberOfElements;
    std::uint8_t mBytesUsed;
};
