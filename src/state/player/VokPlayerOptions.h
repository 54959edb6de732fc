// VokPlayerOptions: one local player's settings: the name, look and controller settings,
// the HUD and friend-marker colours, the defaults the player hosts games with, and
// switches such as vibration and voice over the speakers. Filled from the player's dossier
// and read by the input, display, sound and simulation code; streamed field by field.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/text/KQString.h"

class Dossier;

struct VokPlayerOptions {
    static constexpr std::uint16_t kMaxPlayerNameLength = 15;
    static constexpr float kDefaultLookRate = 0.008727f;  // half a degree, in radians
    static constexpr float kDefaultSynchTimeout = 600.0f;  // seconds
    static constexpr std::int32_t kDefaultIFFSetting = 2;
    static constexpr std::int32_t kMaxIFFSetting = 2;
    static constexpr std::int32_t kDefaultControllerConfig = 2;
    static constexpr std::int32_t kMaxControllerConfig = 3;

    VokPlayerOptions() { SetDefaults(); }

    // Every field to its default, except mOptionBytes.
    void SetDefaults();
    // Keeps at most the first 15 characters.
    void SetPlayerName(const KQString& name);
    const KQString& GetPlayerName() const { return mPlayerName; }
    // The player's switch, unless vibration is switched off for every player.
    bool IsVibrationEnabled() const;
    // Takes the profile's settings and name; nothing without a dossier.
    void ApplyDossier(const Dossier* dossier);
    void Copy(const VokPlayerOptions& other) { *this = other; }

    // The stream form. Read answers false (the stream failed, with a log line) when the
    // stream is short or a string is longer than the bytes left; the fields read before
    // stay changed. A friend-or-foe type above 2 or a layout outside 0-3 reads as its
    // default.
    bool Read(std::istream& in);
    void Write(std::ostream& out) const;
    // The exact number of bytes Write produces.
    std::uint32_t GetStreamSize() const;
    // The stream form's fields, in stream order (KQDataFields.h).
    template <typename Self, typename Fields>
    static void ListFields(Self& self, Fields& fields);

    float mLookRate;
    std::uint8_t mOptionFlagA;
    std::uint8_t mLookNotInverted;      // 0: the look axis of the player's input is negated
    std::uint8_t mShowThreatIndicator;
    std::int32_t mIFFSetting;           // 0 off, 1 reticule, 2 names
    std::uint8_t mOptionFlagC;
    std::int32_t mOptionValueB;
    std::uint8_t mOptionFlagD;
    std::int32_t mHudColor[3];          // red, green, blue
    std::int32_t mFriendlyColor[3];
    std::int32_t mControllerConfig;     // button layout 0-3
    std::uint8_t mOptionFlagE;
    std::uint8_t mTargetingAid;
    std::uint8_t mVibration;
    std::uint8_t mOptionFlagF;
    std::uint8_t mCharacterModelIdx;
    KQString mHostGameName;
    KQString mHostMOTD;
    std::uint8_t mHostRemoteAccess;
    KQString mOptionText;
    float mSynchTimeout;
    KQString mOptionTextB;
    KQString mOptionTextC;
    std::uint8_t mOptionBytes[4] = {};  // kept by SetDefaults
    std::uint8_t mOptionFlagH;
    std::uint8_t mVoiceOverSpeakers;
    std::uint8_t mOptionFlagI;

private:
    KQString mPlayerName;
};
