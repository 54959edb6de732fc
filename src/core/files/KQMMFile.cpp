#include "core/files/KQMMFile.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelErrors.h"
#include "platform/kernel/KernelMemory.h"

namespace {

// Opens, sizes, allocates and reads; closes the file in every case. On failure the
// block is null and `stage` tells which step failed, for the caller's report.
enum class ReadStage { Done, NotOpened, TooLarge, NoMemory, ReadFailed };

struct ReadResult {
    ReadStage stage = ReadStage::NotOpened;
    std::uint64_t size = 0;
    void* block = nullptr;
    std::uint32_t error = 0;
};

ReadResult ReadWholeFile(plat::FileHandle& file, const char* fullPath) {
    ReadResult result;
    file = plat::FileOpen(fullPath, plat::FileAccess::Read, plat::FileDisposition::OpenExisting, true, &result.size);
    if (!file.IsValid()) return result;

    if (result.size > 0xFFFFFFFFull) {
        result.stage = ReadStage::TooLarge;  // the size field is 32-bit
    } else if (!(result.block = plat::PageAlloc(static_cast<std::size_t>(result.size)))) {
        result.stage = ReadStage::NoMemory;
    } else {
        std::uint32_t want = static_cast<std::uint32_t>(result.size);
        std::uint32_t got = 0;
        bool ok = plat::FileRead(file, result.block, want, &got);
        if (!ok || got != want) {
            // A short read means the file shrank since it was sized: the end came early.
            result.error = ok ? plat::kErrorHandleEof : plat::GetLastError();
            plat::PageFree(result.block, static_cast<std::size_t>(result.size));
            result.block = nullptr;
            result.stage = ReadStage::ReadFailed;
        } else {
            result.stage = ReadStage::Done;
        }
    }
    plat::FileClose(file);
    return result;
}

const char* ReadErrorLine(std::uint32_t error) {
    switch (error) {
        case plat::kErrorMoreData: return "Error: Read more data.\n";
        case plat::kErrorInvalidUserBuffer: return "Error: Invalid user buffer.\n";
        case plat::kErrorInsufficientBuffer: return "Error: Insufficient buffer.\n";
        case plat::kErrorNotEnoughMemory: return "Error: Not enough memory.\n";
        case plat::kErrorHandleEof: return "Error: Handle end of file\n";
        default: return nullptr;
    }
}

}  // namespace

KQMMFile::KQMMFile(const char* fullPath) : mStream(nullptr), mSize(0), mBaseAddress(nullptr) { Open(fullPath); }

KQMMFile::~KQMMFile() { Release(); }

void KQMMFile::Release() {
    mStream = nullptr;
    mStreamObject.rdbuf(nullptr);
    mBuffer.Reset(nullptr, 0);
    if (mBaseAddress) plat::PageFree(mBaseAddress, mSize);
    mBaseAddress = nullptr;
    mSize = 0;
}

const void* KQMMFile::Open(const char* fullPath) {
    Release();
    if (!fullPath) return nullptr;

    plat::FileHandle file;
    ReadResult result = ReadWholeFile(file, fullPath);
    if (result.stage == ReadStage::NotOpened) return nullptr;

    if (result.stage == ReadStage::TooLarge || result.stage == ReadStage::NoMemory) {
        KQChannelLine(0, "KQMMFile: Couldn't allocate ", result.size, " bytes to read file [", fullPath,
                      "] into memory.");
        return nullptr;
    }
    if (result.stage == ReadStage::ReadFailed) {
        const char* line = ReadErrorLine(result.error);
        KQChannelText(0, "KQMMFile: Could not read file [", fullPath, "]\n", line ? line : "");
        return nullptr;
    }

    mBaseAddress = result.block;
    mSize = static_cast<std::uint32_t>(result.size);
    KQASSERT(mBaseAddress);
    mBuffer.Reset(mBaseAddress, mSize);
    mStreamObject.rdbuf(&mBuffer);
    mStreamObject.clear();
    mStream = &mStreamObject;
    return mBaseAddress;
}

const void* KQWholeFileOpen(KQWholeFile& file, const char* fullPath) {
    KQWholeFileRelease(file);
    if (!fullPath) return nullptr;
    ReadResult result = ReadWholeFile(file.mFile, fullPath);
    if (result.stage != ReadStage::Done) return nullptr;
    file.mBaseAddress = result.block;
    file.mSize = static_cast<std::uint32_t>(result.size);
    file.mLoaded = true;
    return file.mBaseAddress;
}

void KQWholeFileRelease(KQWholeFile& file) {
    if (file.mLoaded && file.mBaseAddress) plat::PageFree(file.mBaseAddress, file.mSize);
    KQWholeFileClear(file);
}

void KQWholeFileClear(KQWholeFile& file) {
    file.mFile = plat::FileHandle{};
    file.mSize = 0;
    file.mBaseAddress = nullptr;
    file.mLoaded = false;
}
