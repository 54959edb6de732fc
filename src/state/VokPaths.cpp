/*
 * Keeps the root and drive strings in one form and derives the other directories from the root by
 * appending fixed suffixes. ChooseRootDirectory reduces a launch path to drive and directory and
 * hands it to SetRootDirectory, which normalises it and rebuilds the derived paths.
 * CreateDirectories stands apart: it works on the disk and touches no member.
 */
#include "state/VokPaths.h"

#include "platform/kernel/KernelErrors.h"
#include "platform/kernel/KernelFileSystem.h"

namespace {

const char* const kDefaultRoot = "d:";

}  // namespace

VokPaths::VokPaths() : mRootDirectory(kDefaultRoot), mZDirectory("z:"), mTDirectory("t:") {
    mZCopy = mZDirectory;
    mTCopy = mTDirectory;
    // Built in the body because mEquipDirectory and mKitsDirectory are declared before
    // mRootDirectory; in the initialiser list they would read a root not yet constructed.
    mEquipDirectory = UnderRoot("\\equip");
    mKitsDirectory = UnderRoot("\\kits");
    mScriptDirectory = UnderRoot("\\script");
}

KQString VokPaths::Normalise(const KQString& path) {
    KQString result = path;
    const std::uint16_t length = result.Length();
    // The length test comes first because length - 1 on an empty path would turn into index 65535
    // in the cast. Only one backslash goes: "D:\Data\\" gives "d:\data\".
    if (length > 0 && result[static_cast<std::uint16_t>(length - 1)] == '\\')
        result.Truncate(static_cast<std::uint16_t>(length - 1));
    result.ToLower();
    return result;
}

void VokPaths::SetRootDirectory(const KQString& path) {
    mRootDirectory = Normalise(path);
    BuildRootSubdirectories();
}

void VokPaths::SetZDirectory(const KQString& path) {
    mZDirectory = Normalise(path);
    mZCopy = mZDirectory;
}

void VokPaths::SetTDirectory(const KQString& path) {
    mTDirectory = Normalise(path);
    mTCopy = mTDirectory;
}

void VokPaths::BuildRootSubdirectories() {
    mActorDirectory = UnderRoot("\\actor");
    mCharacterDirectory = UnderRoot("\\character");
    mMapDirectory = UnderRoot("\\map");
    mMotionDirectory = UnderRoot("\\motion");
    mMissionDirectory = UnderRoot("\\mission");
    mMusicDirectory = UnderRoot("\\sound\\music");
    mSoundDirectory = UnderRoot("\\sound");
    mReplayDirectory = UnderRoot("\\save\\replay");
    mGameSaveDirectory = UnderRoot("\\save\\game");
    // The copies must follow the two assignments above, or they would keep the paths of the
    // previous root.
    mReplayCopy = mReplayDirectory;
    mGameSaveCopy = mGameSaveDirectory;
    mModelDirectory = UnderRoot("\\model");
    mTexturesDirectory = UnderRoot("\\textures");
    mShellArtDirectory = UnderRoot("\\shell\\art");
    mShellFontsDirectory = UnderRoot("\\shell\\fonts");
    mGlobsDirectory = UnderRoot("\\globs");
    mEquipDirectory = UnderRoot("\\equip");
    mKitsDirectory = UnderRoot("\\kits");
    mScriptDirectory = UnderRoot("\\script");
}

void VokPaths::ChooseRootDirectory(const char* launchPath) {
    if (!launchPath || !launchPath[0]) {
        SetRootDirectory(kDefaultRoot);
        return;
    }
    // The drive (a letter and ":") and the directory up to and including the last "\".
    const KQString launch(launchPath);
    const std::uint16_t colon = launch.Find(':');
    const std::uint16_t lastSlash = launch.ReverseFind('\\');
    KQString root;
    if (colon != KQString::kNotFound) root = launch.SubString(0, static_cast<std::uint16_t>(colon + 1));
    if (lastSlash != KQString::kNotFound) {
        // begin skips the drive, which root already holds. For "D:\Game\run.exe" colon is 1 and
        // lastSlash is 7, so "D:" gains "\Game\" and SetRootDirectory stores "d:\game".
        const std::uint16_t begin = colon != KQString::kNotFound ? static_cast<std::uint16_t>(colon + 1) : 0;
        if (lastSlash + 1 > begin) root += launch.SubString(begin, static_cast<std::uint16_t>(lastSlash + 1));
    }
    if (root.IsEmpty()) root = kDefaultRoot;
    SetRootDirectory(root);
}

bool VokPaths::CreateDirectories(const KQString& path) {
    if (path.IsEmpty() || path.Find(':') == KQString::kNotFound) return false;
    bool last = false;
    const std::uint16_t length = path.Length();
    for (std::uint16_t i = 0; i < length; ++i) {
        if (path[i] != '\\') continue;
        // For "d:\save\game\a.sav" the prefixes are "d:\", "d:\save\" and "d:\save\game\", so a
        // parent comes before its child. A failure does not stop the loop: last is overwritten and
        // the deepest result decides.
        const KQString directory = path.SubString(0, static_cast<std::uint16_t>(i + 1));
        // A directory that is there already is as good as a new one.
        last = plat::CreateDirectory(directory.CStr()) || plat::GetLastError() == plat::kErrorAlreadyExists;
    }
    return last;
}
