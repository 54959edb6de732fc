// XMEDIAPACKET and its status words: a caller's buffer for one overlapped read, with the
// words the read reports its completed size and status in.
#pragma once

#include <cstdint>

using HRESULT = std::int32_t;

inline constexpr HRESULT kS_OK = 0;
inline constexpr HRESULT kE_PENDING = static_cast<HRESULT>(0x8000000Au);
inline constexpr HRESULT kE_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT kE_FAIL = static_cast<HRESULT>(0x80004005u);

struct XMEDIAPACKET {
    void* mBuffer = nullptr;
    std::uint32_t mMaxSize = 0;
    std::uint32_t* mCompletedSize = nullptr;
    std::uint32_t* mStatus = nullptr;
    void* mCompletionEvent = nullptr;
    void* mTimeStamp = nullptr;
};

struct XMEDIAINFO {
    std::uint32_t mFlags = 0;
    std::uint32_t mInputSize = 0;
    std::uint32_t mOutputSize = 0;
    std::uint32_t mMaxLookahead = 0;
};
