// KQXMLTextCache: the strings a parser shares among the names and short values it reads.
// Names and small words repeat throughout a document and across the data files read one
// after another: each shares one string record instead of each taking a buffer of its own.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/text/KQString.h"

// The longest text a cache shares.
inline constexpr std::uint32_t kXMLSharedTextMaxLength = 32;

// A cache of kSets sets (a power of two) of kWays slots: a text may sit in any slot of the
// set its hash picks, so the hundred-odd names of a large data file stay put instead of two
// names of one slot turning each other out on every meeting. A text not found takes the
// set's slots in turn.
template <std::uint32_t kSets>
class KQXMLTextCache {
public:
    // The shared string of a text of 1 to kXMLSharedTextMaxLength characters. At least eight bytes from
    // text on must be readable (a word is read past a short text). Inline where it is asked
    // for, as the text is mostly found; one that is not is added out of line.
    [[gnu::always_inline]] const KQString& Find(const char* text, std::uint32_t length) {
        static_assert((kSets & (kSets - 1)) == 0);
        constexpr int kShift = 64 - std::countr_zero(kSets);
        std::uint64_t first = LoadWord(text);
        std::uint64_t last;
        if (length >= 8) {
            last = LoadWord(text + length - 8);
        } else {
            first &= (std::uint64_t{1} << (8 * length)) - 1;
            last = first;
        }
        // One multiplication: the set index is wanted soon, and the ways absorb a weaker spread.
        const std::uint64_t hash = ((first ^ std::rotl(last, 29)) + length) * 0x9E3779B97F4A7C15ull;
        const std::uint32_t set = static_cast<std::uint32_t>(hash >> kShift);
        for (Slot& slot : mSlots[set]) {
            if (slot.mLength == length && slot.mFirst == first && slot.mLast == last &&
                (length <= 16 || std::memcmp(slot.mText.CStr() + 8, text + 8, length - 16) == 0))
                return slot.mText;
        }
        return Add(set, text, length, first, last);
    }

private:
    static constexpr std::uint32_t kWays = 4;
    struct Slot {
        // The text's first and last eight bytes (overlapping for 8 to 15 characters; the
        // characters alone, zero-padded, below 8): with the length they tell texts of up to
        // 16 characters apart, and longer ones up to the middle, which the string holds.
        std::uint64_t mFirst = 0;
        std::uint64_t mLast = 0;
        std::uint32_t mLength = 0;
        KQString mText;
    };

    static std::uint64_t LoadWord(const char* p) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    }

    [[gnu::noinline]] const KQString& Add(std::uint32_t set, const char* text, std::uint32_t length,
                                          std::uint64_t first, std::uint64_t last) {
        std::uint8_t& victim = mNextVictim[set];
        Slot& slot = mSlots[set][victim];
        victim = static_cast<std::uint8_t>((victim + 1) % kWays);
        slot.mText = KQString(text, static_cast<unsigned short>(length));
        slot.mFirst = first;
        slot.mLast = last;
        slot.mLength = length;
        return slot.mText;
    }

    Slot mSlots[kSets][kWays];
    std::uint8_t mNextVictim[kSets] = {};
};
