// VokUIMgr: the user-interface manager: the component tree of the front end with its
// stack of open screens, fonts, the interface's sounds and each controller's cursor.
// For now it loads the string tables, keeps the cursors, remembers the screen last opened,
// writes each opening and closing of screens on channel 0, and turns the avatar's stick
// messages into the soldier's analogue commands (VokAvatarSticks.h) while mouse look is on.
#pragma once

#include <cstdint>

#include "core/text/KQString.h"
#include "frame/manager/KQManager.h"
#include "ui/IVokUIMgr.h"

class VokUIMgr : public VokUIStandIn, public KQManager {
public:
    // The existing manager, or a new one installed behind IVokUIMgr::Get.
    static VokUIMgr* Create();
    static VokUIMgr* Get() { return IVokUIMgr::InstalledAs<VokUIMgr>(); }
    ~VokUIMgr() override;

    // Runs the manager phases; editor is true for the mission editor's title.
    std::int32_t Initialize(const char* title, void* instance, void* previousInstance, std::int32_t showMode,
                            bool editor);
    VokUIMgr* GetManager() override { return this; }
    std::int32_t RegisterMessageHandlers() override;
    void Shutdown() override;
    // Reads "strings_x.res" and then "strings_x.txt", found through the mod file system, into
    // the string-table manager; a missing or damaged resource is a fatal file error.
    static void LoadStrings();
    // Makes the font manager (512 glyphs a page) and loads "font_x.res" and its overrides.
    static void LoadFonts();
    const char* GetName() const override { return "UI"; }
    // The manager's update, also when asked through IVokUIMgr.
    void Update() override { KQManager::Update(); }
    std::uint16_t GetClassID() const override { return 0; }

    // The screen the last kMsgID_OpenScreen named ("" before any).
    const KQString& GetLastOpenedScreen() const { return mLastOpenedScreen; }

    void OnOpenScreen(KQGameMessage* msg);
    void OnCloseAllScreens(KQGameMessage* msg);
    // kMsgID_MouseLook (a bool) and the four avatar stick messages.
    void OnMouseLook(KQGameMessage* msg);
    void OnAvatarStick(KQGameMessage* msg);
    bool IsMouseLookOn() const { return mMouseLook; }

private:
    VokUIMgr() = default;
    using KQManager::Initialize;
    void UnregisterMessageHandlers();

    KQString mLastOpenedScreen;
    bool mHandlersRegistered = false;
    bool mMouseLook = true;  // off: the avatar's stick messages are ignored
};
