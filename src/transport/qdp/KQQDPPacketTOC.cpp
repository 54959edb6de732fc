/*
 * Packs the sizes of a datagram's elements into ten length bytes between a magic byte and a check
 * byte, and unpacks them again on receipt. AddElement records each size with a running count of
 * the table bytes it will need, so the capacity test needs no pass over the sizes. Write spells
 * the sizes out as runs, and Read rebuilds sizes and count from them.
 */
#include "transport/qdp/KQQDPPacketTOC.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "transport/qdp/KQQDPPacketElement.h"

void KQQDPPacketTOC::Reset() {
    mValid = true;
    std::memset(mElementSizes, 0, sizeof(mElementSizes));
    mNumberOfElements = 0;
    mBytesUsed = 0;
}

bool KQQDPPacketTOC::CanAddElement(const KQQDPPacketElement& element) const {
    return CanAddElement(element.PackedSize());
}

void KQQDPPacketTOC::AddElement(std::uint32_t size) {
    if (!KQVERIFY(CanAddElement(size) && mNumberOfElements < kQDPMaximumNumberOfElements)) return;
    mElementSizes[mNumberOfElements++] = static_cast<std::uint16_t>(size);
    // A size of 600 takes 600 / 255 + 1 = 3 bytes, written as 255, 255, 90; a size of 255 takes
    // two, 255 and 0.
    mBytesUsed = static_cast<std::uint8_t>(mBytesUsed + size / 255 + 1);
}

void KQQDPPacketTOC::AddElement(const KQQDPPacketElement& element) { AddElement(element.PackedSize()); }

void KQQDPPacketTOC::Write(std::uint8_t* buffer) const {
    std::uint8_t table[kQDPMaximumNumberOfElements] = {};
    std::uint32_t at = 0;
    for (std::uint8_t i = 0; i < mNumberOfElements; ++i) {
        std::uint32_t size = mElementSizes[i];
        for (; size >= 255 && at < kQDPMaximumNumberOfElements; size -= 255) table[at++] = 0xFF;
        if (at < kQDPMaximumNumberOfElements) table[at++] = static_cast<std::uint8_t>(size);
    }
    std::uint8_t sum = 0;
    for (std::uint8_t byte : table) sum = static_cast<std::uint8_t>(sum + byte);
    buffer[0] = kQDPPacketMagic;
    std::memcpy(buffer + 1, table, sizeof(table));
    // Sum and complement add up to 0xFF, which is the test Read makes.
    buffer[11] = static_cast<std::uint8_t>(~sum);
}

void KQQDPPacketTOC::Read(const std::uint8_t* buffer) {
    Reset();
    if (buffer[0] != kQDPPacketMagic) {
        mValid = false;
        return;
    }
    std::uint8_t sum = 0;
    for (std::uint32_t i = 1; i <= kQDPMaximumNumberOfElements; ++i) sum = static_cast<std::uint8_t>(sum + buffer[i]);
    if (static_cast<std::uint8_t>(sum + buffer[11]) != 0xFF) {
        mValid = false;
        return;
    }
    std::uint32_t accumulator = 0;
    bool inRun = false;
    for (std::uint32_t i = 1; i <= kQDPMaximumNumberOfElements; ++i) {
        const std::uint8_t byte = buffer[i];
        // A zero ends the table only outside a run; after 255 it closes a size such as 255 or 510.
        if (byte == 0 && !inRun) break;
        ++mBytesUsed;
        if (byte == 0xFF) {
            accumulator += 255;
            inRun = true;
            continue;
        }
        mElementSizes[mNumberOfElements++] = static_cast<std::uint16_t>(accumulator + byte);
        accumulator = 0;
        inRun = false;
    }
}
