// UIXAudioPluginStub: the audio plug-in of the Live pages: a page's sound, asked for by name,
// plays the UI sound its name contains through the sound manager.
#pragma once

#include <cstdint>

#include "platform/online/LiveTitlePlugins.h"

class UIXAudioPluginStub final : public ITitleAudioPlugin {
public:
    std::int32_t Release() override { return 0; }
    // Plays the UI sound of SoundForName when there is one; answers 0.
    std::int32_t PlaySoundByName(const char* name) override;
    std::int32_t StopSounds() override { return 0; }

    // The UI sound of the first of "PressA", "PressB", "Error", "MenuItemSelect", "Popup",
    // "PasscodeEntry" and "Notification" that the name contains; -1 for none.
    static std::int32_t SoundForName(const char* name);
};
