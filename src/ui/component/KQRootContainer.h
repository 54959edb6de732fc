// KQRootContainer: the container at the top of the interface. Its children are every screen
// and overlay, read once from the UI resource file; it keeps the list of open screens, routes
// input to the topmost visible one, opens and closes screens by name, turns pointer and
// Accept input into presses, repeats a held press, queues screen requests, owns the radio
// groups and makes and deletes every component's quad model.
#pragma once

#include <cstdint>
#include <istream>

#include "core/containers/KQArray16.h"
#include "core/containers/KQPoolQueue.h"
#include "ui/component/KQContainer.h"
#include "ui/component/KQRadioButtonGroup.h"

class IKQConsoleScreen;
class KQGameMessage;

class KQRootContainer : public KQContainer {
public:
    static constexpr std::uint16_t kPendingCapacity = 16;
    static constexpr float kRepeatDelay = 0.25f;
    static constexpr float kRepeatInterval = 0.05f;
    static constexpr std::int32_t kResourceMemoryTag = 14;
    static constexpr const char* kConsoleScreenName = "CONSOLE";

    // The root (null before one is made); GetOrCreate makes a plain root when there is none.
    static KQRootContainer* Get();
    static KQRootContainer* GetOrCreate();
    // The game's root registers itself in its place.
    static void SetRoot(KQRootContainer* root);

    KQRootContainer();
    ~KQRootContainer() override;

    std::uint8_t GetUIClassID() const override { return kUIClass_RootContainer; }
    // Registers the handlers, then the root is started.
    void Initialize() override;
    void Update() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;
    // The resource file through the mod file system: false when it did not open or was
    // damaged (a log line says which). Positioned and finished in every case.
    bool LoadResourceFile(const char* path, bool editor);
    // The same from a stream: tag, version, colour tables, texture table, radio-group count,
    // flag byte, then (unless editor) the root's own record with the whole tree.
    bool LoadResource(std::istream& in, bool editor, const char* name);
    virtual bool OnUIRequest(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) { return true; }

    // The development console screen (the child "CONSOLE", bound after a resource file is
    // read; null for none): its keyboard is read at the start of every Update when it is an
    // IKQConsoleScreen, and kMsgID_ToggleConsoleDisplay with false shows or hides it. A
    // release build does neither.
    void SetConsoleScreen(KQComponent* screen);
    KQComponent* GetConsoleScreen() const { return mConsole; }
    // Hidden: the console's controls, then 194 for "CONSOLE"; shown: 195, then the game's
    // controls for every player.
    void ToggleConsoleScreen();

    // The last visible child in the drawing order (with bit 0x800 for the input screen).
    KQComponent* GetTopScreen() const;
    KQComponent* GetTopInputScreen() const;
    // All other children in their index order, then this one.
    void BringToFront(KQComponent* child);
    void CloseAllOpenScreens();
    // Closes every open screen with bit 0x400, last opened first.
    void CloseFlaggedScreens();
    bool IsScreenOpen(const char* name) const;
    std::uint16_t GetOpenScreenCount() const { return mOpenScreens.Size(); }
    KQComponent* GetOpenScreen(std::uint16_t index) const {
        return index < mOpenScreens.Size() ? mOpenScreens[index] : nullptr;
    }

    // The pending screen requests, one at a time (a reference is kept while queued).
    void EnqueuePending(KQGameMessage* msg);
    void ProcessNextPending();
    void ClearPending();
    std::uint32_t GetPendingCount() const { return mPending.GetCount(); }
    std::uint32_t GetPendingCapacity() const { return mPending.GetAllocatedSize(); }

    // A component's quad model: made here, deleted here.
    KQScreenSpaceModel* NewRenderNode(KQComponent* component);
    void DeleteRenderNode(KQComponent* component, KQScreenSpaceModel* model);

    void CreateRadioButtonGroups(std::uint16_t count);
    // The group of that index, null past the groups (a file naming a group it does not
    // have: the button is in none).
    KQRadioButtonGroup* GetRadioButtonGroup(std::int32_t index) const;
    std::uint16_t GetRadioButtonGroupCount() const { return mRadioGroups.Size(); }

    bool IsStarted() const { return mStarted != 0; }
    bool IsEnabled() const { return mEnabled != 0; }
    void SetEnabled(bool enabled) { mEnabled = enabled ? 1 : 0; }
    KQComponent* GetPressedComponent() const { return mPressed; }
    std::uint8_t GetFileFlag() const { return mFileFlag; }
    // Advances the press repeat by seconds (Update's step on the real clock).
    void AdvanceRepeat(float seconds);

private:
    void OnMessage(KQGameMessage* msg) { ProcessMessage(msg); }
    void OpenScreenByName(const char* source, const char* target, bool setOwner);
    void CloseScreenByName(const char* name);
    void RemoveOpen(KQComponent* screen);
    // Forgets a pressed component inside the screen (a press ends with its screen).
    void ReleasePressIn(const KQComponent* screen);
    void Release(std::int32_t x, std::int32_t y, bool doubleClick, KQGameMessage* msg);

    KQArray16<KQComponent*> mOpenScreens;
    KQArray16<KQRadioButtonGroup*> mRadioGroups;
    KQPoolQueue<KQGameMessage*> mPending{kPendingCapacity};
    std::uint8_t mStarted = 0;
    std::uint8_t mEnabled = 1;
    std::int32_t mLogicalWidth = 640;
    std::int32_t mLogicalHeight = 480;
    KQComponent* mPressed = nullptr;
    std::uint8_t mRepeatArmed = 0;
    float mRepeatDelayTimer = 0.0f;
    float mRepeatDelay = kRepeatDelay;
    std::uint8_t mRepeating = 0;
    float mRepeatTimer = 0.0f;
    float mRepeatInterval = kRepeatInterval;
    bool mHandlersRegistered = false;
    KQComponent* mConsole = nullptr;
    IKQConsoleScreen* mConsoleKeys = nullptr;
};
