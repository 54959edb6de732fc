// VokPaths: the directories the game reads its data from and saves to: a root (normally
// "d:"), the "z:" and "t:" drive roots, and the subdirectories built from the root. Paths
// are stored in lower case without a trailing backslash.
#pragma once

#include "core/text/KQString.h"

class VokPaths {
public:
    // The root, z and t directories take their defaults; the equip, kits and script
    // directories are built from the default root, the others stay empty until
    // SetRootDirectory.
    VokPaths();
    virtual ~VokPaths() = default;

    // Drops one trailing backslash, stores the path in lower case and rebuilds every
    // directory below the root.
    virtual void SetRootDirectory(const KQString& path);
    virtual void SetZDirectory(const KQString& path);
    virtual void SetTDirectory(const KQString& path);

    // Called once at start-up: "d:" when the game was not started from a launch path
    // (null or empty), else the launch path's drive and directory.
    void ChooseRootDirectory(const char* launchPath);

    // Creates, in order, every directory named by a prefix of the path that ends at a
    // backslash (the part after the last one is a file name and left alone). False for an
    // empty path, one without a drive or without a backslash; otherwise whether the
    // deepest of those directories exists afterwards.
    static bool CreateDirectories(const KQString& path);

    const KQString& GetRootDirectory() const { return mRootDirectory; }
    const KQString& GetZDirectory() const { return mZDirectory; }
    const KQString& GetTDirectory() const { return mTDirectory; }
    const KQString& GetZCopy() const { return mZCopy; }
    const KQString& GetTCopy() const { return mTCopy; }
    const KQString& GetEquipDirectory() const { return mEquipDirectory; }
    const KQString& GetKitsDirectory() const { return mKitsDirectory; }
    const KQString& GetScriptDirectory() const { return mScriptDirectory; }
    const KQString& GetActorDirectory() const { return mActorDirectory; }
    const KQString& GetCharacterDirectory() const { return mCharacterDirectory; }
    const KQString& GetMapDirectory() const { return mMapDirectory; }
    const KQString& GetMotionDirectory() const { return mMotionDirectory; }
    const KQString& GetMissionDirectory() const { return mMissionDirectory; }
    const KQString& GetMusicDirectory() const { return mMusicDirectory; }
    const KQString& GetSoundDirectory() const { return mSoundDirectory; }
    const KQString& GetReplayDirectory() const { return mReplayDirectory; }
    const KQString& GetGameSaveDirectory() const { return mGameSaveDirectory; }
    const KQString& GetReplayCopy() const { return mReplayCopy; }
    const KQString& GetGameSaveCopy() const { return mGameSaveCopy; }
    const KQString& GetModelDirectory() const { return mModelDirectory; }
    const KQString& GetTexturesDirectory() const { return mTexturesDirectory; }
    const KQString& GetShellArtDirectory() const { return mShellArtDirectory; }
    const KQString& GetShellFontsDirectory() const { return mShellFontsDirectory; }
    const KQString& GetGlobsDirectory() const { return mGlobsDirectory; }

private:
    // The path without one trailing backslash, in lower case.
    static KQString Normalise(const KQString& path);
    void BuildRootSubdirectories();
    KQString UnderRoot(const char* suffix) const { return mRootDirectory + suffix; }

    KQString mEquipDirectory;
    KQString mZCopy;
    KQString mKitsDirectory;
    KQString mScriptDirectory;
    KQString mTCopy;
    KQString mRootDirectory;
    KQString mZDirectory;
    KQString mTDirectory;
    KQString mActorDirectory;
    KQString mCharacterDirectory;
    KQString mMapDirectory;
    KQString mMotionDirectory;
    KQString mMissionDirectory;
    KQString mMusicDirectory;
    KQString mSoundDirectory;
    KQString mReplayDirectory;
    KQString mGameSaveDirectory;
    KQString mReplayCopy;
    KQString mGameSaveCopy;
    KQString mModelDirectory;
    KQString mTexturesDirectory;
    KQString mShellArtDirectory;
    KQString mShellFontsDirectory;
    KQString mGlobsDirectory;
};
