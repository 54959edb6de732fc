/*
 * Turns a sound name into a number by substring search and hands it to the sound manager; an
 * unknown name or an absent manager plays nothing and still answers 0.
 */
#include "presentation/uimgr/UIXAudioPluginStub.h"

#include <cstring>

#include "state/IVokSoundMgr.h"

std::int32_t UIXAudioPluginStub::SoundForName(const char* name) {
    struct Entry {
        const char* part;
        std::int32_t sound;
    };
    static const Entry kSounds[] = {{"PressA", 0},        {"PressB", 5}, {"Error", 6},         {"MenuItemSelect", 10},
                                    {"Popup", 7},         {"PasscodeEntry", 11}, {"Notification", 9}};
    if (!name) return -1;
    for (const Entry& entry : kSounds) {
        // Matching is case-sensitive and table order decides: "PopupError" gives 6, since Error
        // stands before Popup.
        if (std::strstr(name, entry.part)) return entry.sound;
    }
    return -1;
}

std::int32_t UIXAudioPluginStub::PlaySoundByName(const char* name) {
    const std::int32_t sound = SoundForName(name);
    // 0 is a real sound, PressA, so only a negative number means none.
    if (sound < 0) return 0;
    if (IVokSoundMgr* sounds = IVokSoundMgr::Get()) sounds->PlayUISound(static_cast<std::uint32_t>(sound));
    return 0;
}
