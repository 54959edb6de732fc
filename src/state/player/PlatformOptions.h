// PlatformOptions: the console-wide settings that outlive a profile (the last profile and
// online account, display and texture settings, volumes, gore, the shell background and
// the firewall switch), kept as XML text in the signed file "PlatformOptions.dat". Every
// value read from the file is held to its range: the file is the user's to edit.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "data/KQDataFile.h"

// The settings with their defaults; PlatformOptions adds the file.
struct PlatformOptionsFields {
    KQString mLastDossier;
    std::int32_t mShellBackgroundIndex = 0;  // 0-4; the shell shows them in turn
    std::uint8_t mShowDeadBodies = 1;
    std::uint8_t mShowBlood = 1;
    KQUnicodeString mLastAcct;
    KQUnicodeString mLastAcctLocation;
    std::uint8_t mLastAcctFromHardDisk = 0;
    std::uint8_t mLastAcctKnown = 0;
    std::uint8_t mFullScreen = 1;
    std::uint16_t mVideoWidth = 640;
    std::uint16_t mVideoHeight = 480;
    std::uint16_t mBitDepth = 16;
    std::uint8_t mShowFrameRate = 0;
    std::uint8_t mShowRendererCounters = 0;
    std::uint8_t mShowPlayerPosition = 0;
    std::uint8_t mCompressTextures = 0;
    std::uint8_t mUsePrimaryDisplay = 0;
    std::uint8_t mUseDisplayDeviceGuid = 0;
    std::uint8_t mShowGameCounters = 0;
    float mGammaSetting = 0.5f;      // 0.1 to 0.9
    std::uint8_t mDefaultMipMapping = 0;
    float mMipMapLODBias = -0.75f;   // -10 to 0
    std::int32_t mUITextureDetail = 2;         // 0 to 2
    std::int32_t mLevelTextureDetail = 2;
    std::int32_t mCharacterTextureDetail = 2;
    std::int32_t mEffectTextureDetail = 2;
    std::int32_t mZBufferBits = 16;  // 16, 24 or 32
    float mMusicVolume = 1.0f;       // 0 to 1
    float mEffectsVolume = 1.0f;
    float mEnvironmentVolume = 1.0f;
    float mVoiceVolume = 1.0f;
    std::uint8_t mUseHeadphones = 1;
    std::uint8_t mListeningVolumeHigh = 1;
    std::uint8_t mBehindFirewall = 0;
};

class PlatformOptions : public KQDataFile, public PlatformOptionsFields {
public:
    static constexpr const char* kFileName = "PlatformOptions.dat";
    static constexpr const char* kTempFileName = "PlatformOptions.tmp";
    static constexpr std::uint32_t kHeaderSize = 24;   // total length, 20-byte signature
    static constexpr std::uint32_t kMaxTextSize = 2000;
    static constexpr std::int32_t kNumShellBackgrounds = 5;
    // Where the file lives unless SetDirectory says otherwise: the user-data drive, beside
    // the key it is signed with.
    static constexpr const char* kDefaultDirectory = "u:";

    PlatformOptions();

    void SetDefaults() override;
    // SetDefaults, then reads and checks the file; true only when it was read and parsed.
    // On any failure the defaults stay.
    bool ReadFromDisk();
    // Writes the file whole under a temporary name and puts it in place of the old one;
    // false, leaving the old file, when the text is over kMaxTextSize bytes or any step fails.
    bool WriteToDisk() const;
    // SetDefaults, then every setting of other.
    void Copy(const PlatformOptions& other);

    // The directory of the file (no trailing backslash needed).
    void SetDirectory(const KQString& directory) { mDirectory = directory; }
    const KQString& GetDirectory() const { return mDirectory; }

    // Parses a file's XML text into the settings, from the defaults; false when it is not
    // a platform options document.
    bool ReadText(const char* text, std::uint32_t length);
    // The XML text the file holds; false when it would pass kMaxTextSize.
    bool WriteText(KQString& text) const;

    const KQString& GetLastDossier() const { return mLastDossier; }
    void SetLastDossier(const KQString& name) { mLastDossier = name; }
    // The data manager's names for the last profile.
    const KQString& GetDefaultDossierName() const { return mLastDossier; }
    void SetDefaultDossierName(const KQString& name) { mLastDossier = name; }
    float GetGammaSetting() const { return mGammaSetting; }
    void SetGammaSetting(float gamma) { mGammaSetting = gamma; }
    // The game manager's frame-timing report runs while the frame rate is shown.
    bool IsFrameStatisticsOn() const { return mShowFrameRate != 0; }
    // The next shell background, 0 to 4 and round again; the game manager moves on at
    // every shutdown.
    void AdvanceShellBackground();
    // What the data manager calls to keep the settings: WriteToDisk.
    bool Save() const { return WriteToDisk(); }

    // The data-file forms by path and by stream are not supported: they assert "false"
    // and do nothing.
    bool Load(const KQString& path) override;
    bool Save(const KQString& path) override;
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

protected:
    const char* GetDataClassName() const override { return "PlatformOptions"; }
    void ReadTags(const KQXMLTag& root) override;

private:
    bool FilePath(const char* name, char* path, std::uint32_t size) const;
    // The signature of the length field and the text under the drive's key.
    bool Sign(std::uint32_t length, const char* text, std::uint8_t* signature, bool forWrite) const;

    KQString mDirectory;
};
