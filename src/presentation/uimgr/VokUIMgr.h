// VokUIMgr: the user-interface manager: the component tree of the front end with its
// stack of open screens, fonts, the interface's sounds and each controller's cursor.
// It loads the string tables, the fonts and the UI resource into the root container, whose
// open screens it draws into every frame, keeps the cursors, and turns the avatar's stick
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
    // Makes the root container and reads "game_x.res", found through the mod file system,
    // into it (the tables without the tree for the editor); a missing file is a file error.
    static void LoadRootContainer(bool editor);
    const char* GetName() const override { return "UI"; }
    // The manager's update, also when asked through IVokUIMgr. Without a running renderer
    // the root's update runs here (its presses and slides go on, nothing is drawn).
    void Update() override;
    // The root's update into the frame the display is making, with the screen's viewport,
    // then the queued texts.
    void DrawScreens() override;
    std::uint16_t GetClassID() const override { return 0; }

    // kMsgID_MouseLook (a bool) and the four avatar stick messages.
    void OnMouseLook(KQGameMessage* msg);
    void OnAvatarStick(KQGameMessage* msg);
    bool IsMouseLookOn() const { return mMouseLook; }

private:
    VokUIMgr() = default;
    using KQManager::Initialize;
    void UnregisterMessageHandlers();

    bool mHandlersRegistered = false;
    bool mMouseLook = true;  // off: the avatar's stick messages are ignored
};
