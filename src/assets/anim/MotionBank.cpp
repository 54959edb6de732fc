/*
 * Loads and saves a whole set of motions as one file. The header gives the motion count and the
 * key totals, from which two shared key blocks are allocated; each motion then reads its own
 * record and takes its keys from those blocks. The bank holds the blocks for as long as its
 * motions point into them. A failed read leaves the bank empty.
 */
#include "assets/anim/MotionBank.h"

#include <new>

#include "assets/anim/AnimStreams.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/memory/KQMemoryLog.h"
#include "core/streams/KQStreamIO.h"

void MotionBank::SetNumMotions(std::uint16_t n) {
    mMotions.reset();
    mNumMotions = 0;
    if (n == 0) return;
    mMotions.reset(new (std::nothrow) MotionData[n]);
    // The count is raised only once the array exists, so a failed allocation shows as a count of
    // 0, which Read compares with the header.
    if (mMotions) mNumMotions = n;
}

bool MotionBank::Read(std::istream& in) {
    std::uint16_t numMotions = 0;
    std::uint32_t totalRotationKeys = 0, totalTranslationKeys = 0;
    if (!AnimReadFits(in, 10) || !KQReadUInt16(in, &numMotions) || !KQReadUInt32(in, &totalRotationKeys) ||
        !KQReadUInt32(in, &totalTranslationKeys)) {
        return false;
    }
    // The totals cannot promise more keys than the stream holds.
    if (!AnimReadFits(in, std::uint64_t{totalRotationKeys} * BoneRotationKey::kStreamSize +
                              std::uint64_t{totalTranslationKeys} * BoneTranslationKey::kStreamSize)) {
        return false;
    }
    SetNumMotions(numMotions);
    // The old motions are gone by now; their keys lie in these blocks, so the blocks must go last.
    mKeyPools.reset();
    mTotalRotationKeys = totalRotationKeys;
    mTotalTranslationKeys = totalTranslationKeys;
    bool ok = mNumMotions == numMotions;
    if (ok) {
        mKeyPools = BoneMotionData::AllocateKeyPools(totalRotationKeys, totalTranslationKeys);
        ok = mKeyPools && mKeyPools->numRotationKeys == totalRotationKeys &&
             mKeyPools->numTranslationKeys == totalTranslationKeys;
    }
    for (std::uint16_t i = 0; ok && i < mNumMotions; ++i) ok = mMotions[i].Read(in);
    // Runs on failure too, so that motions read later do not draw on this bank's blocks. The
    // bank's own pointer keeps the memory alive.
    BoneMotionData::ReleaseKeyPools();
    if (!ok) {
        SetNumMotions(0);
        mKeyPools.reset();
        mTotalRotationKeys = mTotalTranslationKeys = 0;
    }
    return ok;
}

void MotionBank::Write(std::ostream& out) {
    // Counted afresh, since motions may have been changed after loading and Read sizes its blocks
    // by these totals.
    mTotalRotationKeys = mTotalTranslationKeys = 0;
    for (std::uint16_t i = 0; i < mNumMotions; ++i) {
        mTotalRotationKeys += mMotions[i].GetTotalRotationKeys();
        mTotalTranslationKeys += mMotions[i].GetTotalTranslationKeys();
    }
    KQWriteUInt16(out, &mNumMotions);
    KQWriteUInt32(out, &mTotalRotationKeys);
    KQWriteUInt32(out, &mTotalTranslationKeys);
    for (std::uint16_t i = 0; i < mNumMotions; ++i) mMotions[i].Write(out);
}

bool MotionBank::ReadMotionDataBank(const KQString& path) {
    if (path.IsEmpty()) {
        KQChannelLine(0, "MotionBank::ReadMotionDataBank no motion bank to load");
        return false;
    }
    // The mod file system names its files in lower case.
    KQString name = path;
    name.ToLower();
    KQModSystem* mods = KQModSystem::Get();
    std::istream* in = mods ? mods->OpenForReadBinary(name) : nullptr;
    if (!in) {
        KQChannelLine(0, "MotionBank::ReadMotionDataBank unable to open ", path.CStr());
        return false;
    }
    KQModStreamCloser closer(in);
    KQWriteMemoryLogLine("MotionBank::ReadMotionDataBank: begin");
    const bool ok = Read(*in);
    KQWriteMemoryLogLine("MotionManager::ReadHashTableOnce: end");
    // The soldiers cannot move without their motions: the terminal hears of it.
    if (!ok) KQChannelWarning(0, "MotionBank::ReadMotionDataBank bad motion bank ", path.CStr(), ": its records do not read whole (damaged or cut short)");
    return ok;
}

bool MotionBank::WriteMotionDataBank(const KQString& path) {
    KQString name = path;
    name.ToLower();
    if (KQFileExists(name)) return false;
    KQModSystem* mods = KQModSystem::Get();
    std::ostream* out = mods ? mods->OpenForWriteBinary(name) : nullptr;
    if (!out) {
        KQChannelLine(0, "MotionBank::ReadMotionDataBank unable to open ", path.CStr());
        return false;
    }
    Write(*out);
    // Asked before CloseForWrite, which takes the stream back.
    const bool ok = out->good();
    mods->CloseForWrite(out);
    return ok;
}
