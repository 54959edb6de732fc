// UICamera and UIHuman: the camera the menus show their characters through, and one menu
// character: its name and the character and models it loads (none are loaded until the
// menus draw their characters). Main thread only.
#pragma once

#include "core/text/KQString.h"

class UICamera {
public:
    explicit UICamera(float fieldOfView) : mFieldOfView(fieldOfView) {}
    float GetFieldOfView() const { return mFieldOfView; }

private:
    float mFieldOfView;
};

class UIHuman {
public:
    UIHuman() = default;
    ~UIHuman() { ReleaseCharacter(); }
    UIHuman(const UIHuman&) = delete;
    UIHuman& operator=(const UIHuman&) = delete;

    void SetName(const char* name) { mName = KQString(name ? name : ""); }
    const KQString& GetName() const { return mName; }
    // Lets go of the loaded character and its models.
    void ReleaseCharacter() { mCharacterLoaded = false; }
    bool IsCharacterLoaded() const { return mCharacterLoaded; }
    // The character's models are in memory (the menus' draw loads them).
    void MarkCharacterLoaded() { mCharacterLoaded = true; }

private:
    KQString mName;
    bool mCharacterLoaded = false;
};
