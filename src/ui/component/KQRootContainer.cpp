/*
 * Runs the top of the UI tree: it loads the resource file, keeps the list of open screens, and
 * turns pointer, accept and key messages into presses or hands them to the topmost visible screen.
 * Input arrives in ProcessMessage, which finds that screen from the drawing order. Opening or
 * closing a screen by name ends by running the next request of the pending queue. The held
 * component, mPressed, is shared by the pointer handling, the closing of screens and the repeat
 * timers that Update advances. Initialize must have run before Update moves the timers or
 * children.
 */
#include "ui/component/KQRootContainer.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/memory/KQXMemTracker.h"
#include "core/object/KQPrimitives.h"
#include "core/streams/KQStreamIO.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/IVokInputMgr.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "ui/IKQConsoleScreen.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQUIArrays.h"
#include "ui/component/KQUITextureTable.h"

namespace {

KQRootContainer*& RootSlot() {
    static KQRootContainer* root = nullptr;
    return root;
}

constexpr std::uint16_t kRootMessageIDs[] = {
    kMsgID_Mouse1Press,   kMsgID_Mouse1Release,  kMsgID_Mouse2Press,       kMsgID_Mouse2Release,
    kMsgID_Mouse3Press,   kMsgID_Mouse3Release,  kMsgID_SetVisible,        kMsgID_ComponentHighlight,
    kMsgID_ComponentPressed, kMsgID_ComponentSelected, kMsgID_OpenScreen,  kMsgID_CloseScreen,
    kMsgID_CloseAllScreens, kMsgID_UIMessage,    kMsgID_KeyPressed,        kMsgID_KeyReleased,
    kMsgID_KeyTyped,      kMsgID_Accept,         kMsgID_Back,              kMsgID_DoubleClickRelease,
    kMsgID_ReportLastKeyPress, kMsgID_NextScreen,   kMsgID_ToggleConsoleDisplay,
};

// The console screen is a development tool: a build without the debugging tools (a
// release) never shows it.
#if defined(KQ_DEBUG_TOOLS)
constexpr bool kConsoleScreenBuild = true;
#else
constexpr bool kConsoleScreenBuild = false;
#endif

// The pointer's coordinates of a pointer message (longs); false when it does not carry them.
bool PointerOf(const KQGameMessage* msg, std::int32_t& x, std::int32_t& y) {
    // Both payloads are checked before either is read, so x and y keep their old values when the
    // result is false.
    if (!msg->GetPayloadChecked(0, kClassID_KQLong) || !msg->GetPayloadChecked(1, kClassID_KQLong)) return false;
    x = msg->GetPayloadLong(0);
    y = msg->GetPayloadLong(1);
    return true;
}

const char* TextOf(const KQGameMessage* msg, std::uint32_t index) {
    return msg->GetPayloadChecked(index, kClassID_KQStr) ? msg->GetPayloadString(index) : nullptr;
}

// A component and each container above it are visible.
bool IsShown(const KQComponent* component) {
    // The topmost component, the one without a parent, passes even when its own visible flag is
    // off, so a hidden root does not make its children count as not shown.
    for (const KQComponent* c = component; c; c = c->GetParent())
        if (!c->IsVisible() && c->GetParent()) return false;
    return true;
}

void CloseOpenScreen(KQComponent* screen) {
    if (screen->IsContainer()) static_cast<KQContainer*>(screen)->OnClose();
    else screen->Show(false);
}

// A component counts as inside itself, so a press on the screen itself is matched as well as one
// on a descendant.
bool IsInside(const KQComponent* component, const KQComponent* ancestor) {
    for (const KQComponent* c = component; c; c = c->GetParent())
        if (c == ancestor) return true;
    return false;
}

// A new press message for the component: (screen name, double click, real press).
void SendPress(KQComponent* target, const KQString& screen, bool doubleClick, bool real, std::uint8_t sender) {
    // The message goes straight to the target instead of over the bus, and the reference from
    // Create is dropped once the target has handled it. The last flag is true for a press by
    // pointer or accept and false for an automatic repeat.
    KQGameMessage* press = KQGameMessage::Create();
    press->SetMessageID(kMsgID_ComponentPressed);
    press->SetSenderPlayerNdx(sender);
    press->AddPayload(screen);
    press->AddPayload(doubleClick);
    press->AddPayload(real);
    target->ProcessMessage(press);
    press->Release();
}

}  // namespace

KQRootContainer* KQRootContainer::Get() { return RootSlot(); }

KQRootContainer* KQRootContainer::GetOrCreate() {
    if (!RootSlot()) RootSlot() = new KQRootContainer();
    return RootSlot();
}

// Changes the slot without deleting the root that was in it; that one stays with whoever holds it.
void KQRootContainer::SetRoot(KQRootContainer* root) { RootSlot() = root; }

KQRootContainer::KQRootContainer() {
    mRadioGroups.SetCapacity(1);
    // The first root built takes the slot. A further one leaves it alone and becomes the current
    // root by SetRoot.
    if (!RootSlot()) RootSlot() = this;
}

KQRootContainer::~KQRootContainer() {
    UnregisterHandlers();
    // Queued requests hold references to components of the tree, which goes after this.
    ClearPending();
    for (KQRadioButtonGroup* group : mRadioGroups) delete group;
    mRadioGroups.SetCapacity(0);
    // The resource's tables go with the root that read them.
    KQColorTableMgr::Destroy();
    // The texture table is shared through its Get, so a root that is not the current one must not
    // empty it while the current one is in use.
    if (RootSlot() == this) {
        KQUITextureTable::Get().Clear();
        RootSlot() = nullptr;
    }
}

void KQRootContainer::Initialize() {
    RegisterHandlers();
    mStarted = 1;
}

void KQRootContainer::RegisterHandlers() {
    // Without a message manager the flag stays false, so a later call can still register. The flag
    // also keeps a second call from registering each id twice.
    if (mHandlersRegistered || !IKQGameMessageMgr::Get()) return;
    // The host closes every console's screens as a game starts; the rest is this console's own.
    for (std::uint16_t id : kRootMessageIDs)
        KQGameMessageHandler<KQRootContainer>::Register(
            this, id, &KQRootContainer::OnMessage,
            id == kMsgID_CloseAllScreens ? KQSenderRights::Host() : KQSenderRights::LocalOnly());
    mHandlersRegistered = true;
}

void KQRootContainer::UnregisterHandlers() {
    if (!mHandlersRegistered) return;
    mHandlersRegistered = false;
    if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get())
        for (std::uint16_t id : kRootMessageIDs) messages->UnregisterProcessor(id, this);
}

bool KQRootContainer::LoadResourceFile(const char* path, bool editor) {
    MemoryTagScope tag(kResourceMemoryTag);
    KQModSystem* mods = KQModSystem::Get();
    std::istream* in = mods ? mods->OpenForReadBinary(KQString(path ? path : "")) : nullptr;
    KQASSERT_TEXT(in != nullptr, "in");
    bool loaded = false;
    if (in) {
        loaded = LoadResource(*in, editor, path);
        mods->CloseForRead(in);
    } else {
        // LoadResource sets the scale itself; when the file did not open it has to be set here,
        // ahead of the placing below. UpdatePosition and Finish run after a failed load too, on
        // whatever part of the tree was read.
        UpdateUICoordinateScale();
    }
    UpdatePosition();
    Finish();
    SetConsoleScreen(FindChild(kConsoleScreenName));
    return loaded;
}

void KQRootContainer::SetConsoleScreen(KQComponent* screen) {
    mConsole = screen;
    // The cast gives null for a null screen or one that does not implement the interface. Such a
    // screen can still be toggled through mConsole, but Update hands it no keyboard.
    mConsoleKeys = dynamic_cast<IKQConsoleScreen*>(screen);
}

void KQRootContainer::ToggleConsoleScreen() {
    if (!kConsoleScreenBuild || !mConsole) return;
    IVokInputMgr* input = IVokInputMgr::Get();
    if (mConsole->IsVisible()) {
        CloseScreen(kConsoleScreenName);
        if (input) input->SetGameControls(kInputAllPlayers);
    } else {
        if (input) input->SetConsoleControls();
        OpenScreen(kConsoleScreenName, false);
    }
}

bool KQRootContainer::LoadResource(std::istream& in, bool editor, const char* name) {
    UpdateUICoordinateScale();
    KQString tag;
    std::uint32_t version = 0;
    // The stream order is fixed: tag, version, colour table, texture table, group count, flag
    // byte, then the container tree. The tag and version are read to move the stream on and do not
    // affect the rest of the load.
    KQString::ReadBinary(in, tag);
    KQReadUInt32(in, &version);
    bool ok = static_cast<bool>(in) && KQColorTableMgr::Create()->Read(in) && KQUITextureTable::Get().Read(in);
    std::uint16_t groups = 0;
    if (ok) KQReadUInt16(in, &groups);
    // Groups are made ahead of the tree because buttons refer to them by index.
    if (ok && in) CreateRadioButtonGroups(groups);
    if (ok) KQReadByte(in, &mFileFlag);
    ok = ok && static_cast<bool>(in);
    // In editor mode reading ends before the tree, so true then means the tables and groups were
    // read, not that there are children.
    if (ok && !editor) ok = Load(in);
    if (!ok) KQChannelLine(0, "KQRootContainer::LoadResourceFile - ", name ? name : "", " is damaged; reading stopped");
    return ok;
}

void KQRootContainer::CreateRadioButtonGroups(std::uint16_t count) {
    for (std::uint16_t i = 0; i < count; ++i) {
        // The index is the group's place in the array, which GetRadioButtonGroup relies on. With 3
        // groups present, a call for 2 more gives them indices 3 and 4. When the array refuses
        // one, it is deleted here because nothing else owns it.
        auto* group = new KQRadioButtonGroup(mRadioGroups.Size());
        if (KQAppend(mRadioGroups, group) < 0) {
            delete group;
            return;
        }
    }
}

KQRadioButtonGroup* KQRootContainer::GetRadioButtonGroup(std::int32_t index) const {
    if (index < 0 || index >= mRadioGroups.Size()) return nullptr;
    return mRadioGroups[static_cast<std::uint16_t>(index)];
}

KQScreenSpaceModel* KQRootContainer::NewRenderNode(KQComponent*) { return new KQScreenSpaceModel(); }

void KQRootContainer::DeleteRenderNode(KQComponent*, KQScreenSpaceModel* model) { delete model; }

KQComponent* KQRootContainer::GetTopScreen() const {
    const KQArray16<std::uint8_t>& order = GetDrawingOrder();
    // The last entry is drawn last and so lies on top, hence the walk from the end. The test
    // before the decrement keeps the unsigned index from wrapping when the order is empty.
    for (std::uint16_t i = order.Size(); i-- > 0;) {
        KQComponent* child = GetChild(order[i]);
        if (child && child->IsVisible()) return child;
    }
    return nullptr;
}

KQComponent* KQRootContainer::GetTopInputScreen() const {
    const KQArray16<std::uint8_t>& order = GetDrawingOrder();
    for (std::uint16_t i = order.Size(); i-- > 0;) {
        KQComponent* child = GetChild(order[i]);
        if (child && child->HasStateBits(kState_Visible | kState_TakesInput)) return child;
    }
    return nullptr;
}

// Rebuilds the whole order by child index and puts the given child last; an earlier raise is not
// remembered. With four children, raising child 1 gives 0, 2, 3, 1, and raising child 2 next gives
// 0, 1, 3, 2. A component that is not a child changes nothing.
void KQRootContainer::BringToFront(KQComponent* child) {
    const std::int32_t index = IndexOfChild(child);
    if (index < 0) return;
    KQArray16<std::uint8_t>& order = DrawingOrder();
    std::uint16_t at = 0;
    for (std::uint16_t i = 0; i < GetChildCount() && at < order.Size(); ++i)
        if (i != index) order[at++] = static_cast<std::uint8_t>(i);
    if (at < order.Size()) order[at] = static_cast<std::uint8_t>(index);
}

void KQRootContainer::RemoveOpen(KQComponent* screen) {
    for (std::uint16_t i = 0; i < mOpenScreens.Size(); ++i) {
        if (mOpenScreens[i] != screen) continue;
        // Later entries move down by one, so the others keep the order in which they were opened.
        for (std::uint16_t j = i; j + 1 < mOpenScreens.Size(); ++j) mOpenScreens[j] = mOpenScreens[j + 1];
        mOpenScreens.SetSize(static_cast<std::uint16_t>(mOpenScreens.Size() - 1));
        return;
    }
}

// Must run when a screen closes: otherwise mPressed would still name a component in it, and its
// repeat timers would stay armed. A press held in another screen is left alone.
void KQRootContainer::ReleasePressIn(const KQComponent* screen) {
    if (!mPressed || !IsInside(mPressed, screen)) return;
    mPressed = nullptr;
    mRepeatArmed = 0;
    mRepeating = 0;
}

void KQRootContainer::CloseAllOpenScreens() {
    for (KQComponent* screen : mOpenScreens) {
        ReleasePressIn(screen);
        CloseOpenScreen(screen);
    }
    mOpenScreens.SetSize(0);
}

void KQRootContainer::CloseFlaggedScreens() {
    // Walks backwards because RemoveOpen shifts the later entries down. With A, B, C open and B
    // flagged, C moves to index 1, which is already done, and the walk goes on to A at 0.
    for (std::uint16_t i = mOpenScreens.Size(); i-- > 0;) {
        KQComponent* screen = mOpenScreens[i];
        if (!screen->HasStateBits(kState_CloseFlagged)) continue;
        ReleasePressIn(screen);
        CloseOpenScreen(screen);
        RemoveOpen(screen);
    }
}

bool KQRootContainer::IsScreenOpen(const char* name) const {
    for (const KQComponent* screen : mOpenScreens)
        if (screen->GetName() == (name ? name : "")) return true;
    return false;
}

void KQRootContainer::EnqueuePending(KQGameMessage* msg) {
    if (!msg) return;
    // The queue holds its own reference, given back at once if the message cannot be added. The
    // caller's reference is untouched.
    msg->AddRef();
    if (!mPending.AddTail(msg)) msg->Release();
}

void KQRootContainer::ProcessNextPending() {
    if (mPending.IsEmpty()) return;
    // Taken off the queue before it is processed, since handling an open or close request calls
    // this method again from inside. Requests in a chain therefore run nested, and each is
    // released after those it led to.
    KQGameMessage* msg = mPending.Pop();
    ProcessMessage(msg);
    msg->Release();
}

void KQRootContainer::ClearPending() {
    while (!mPending.IsEmpty()) mPending.Pop()->Release();
}

void KQRootContainer::OpenScreenByName(const char* source, const char* target, bool setOwner) {
    KQComponent* screen = FindChild(target);
    if (!screen) {
        KQChannelLine(0, "KQRootContainer() kMsgID_OpenScreen: cannot find KQComponent [", target, "]");
    } else if (!IsScreenOpen(target)) {
        if (setOwner) {
            // The source is looked up among the root's own children; when it is not found there,
            // the root becomes the owner.
            KQComponent* owner = FindChild(source);
            screen->SetOwner(owner ? owner : this);
        }
        // Listed and raised before it is opened, so code run by OnOpen already finds the screen
        // open and last in the drawing order.
        KQAppend(mOpenScreens, screen);
        BringToFront(screen);
        if (screen->IsContainer()) static_cast<KQContainer*>(screen)->OnOpen();
        else screen->Show(true);
    }
    // Reached also when the screen is unknown or already open, so that a request which does
    // nothing does not hold up the ones queued behind it.
    ProcessNextPending();
}

void KQRootContainer::CloseScreenByName(const char* name) {
    if (KQComponent* screen = FindChild(name)) {
        ReleasePressIn(screen);
        // A child that is not in the open list is closed all the same; RemoveOpen then finds
        // nothing to take out.
        CloseOpenScreen(screen);
        RemoveOpen(screen);
    }
    ProcessNextPending();
}

void KQRootContainer::Release(std::int32_t x, std::int32_t y, bool doubleClick, KQGameMessage* msg) {
    KQComponent* top = GetTopScreen();
    if (!top) return;
    mRepeatArmed = 0;
    mRepeating = 0;
    if (mPressed) mPressed->SetStateBits(kState_Pressed, false);
    mPressed = nullptr;
    // The target is looked up afresh at the release point. An enabled component there gets the
    // press; with empty space, the screen's own background or a disabled component, the top screen
    // gets the release message itself.
    KQComponent* hit = top->ComponentAt(x, y);
    if (hit && hit != top && hit->HasStateBits(kState_Enabled)) {
        hit->SetStateBits(kState_Pressed, false);
        SendPress(hit, top->GetName(), doubleClick, true, msg->GetSenderPlayerNdx());
    } else {
        top->ProcessMessage(msg);
    }
}

void KQRootContainer::ProcessMessage(KQGameMessage* msg) {
    KQASSERT_TEXT(msg != nullptr, "message != NULL");
    if (!msg) return;
    const std::uint16_t id = msg->GetMessageID();
    std::int32_t x = 0, y = 0;
    switch (id) {
        case kMsgID_Mouse1Press: {
            KQComponent* top = GetTopScreen();
            if (!top || !PointerOf(msg, x, y)) return;
            KQComponent* hit = top->ComponentAt(x, y);
            // A hit on the screen itself counts as its background and arms nothing. For a
            // component, the button going down only marks it and may arm the repeat; the press
            // message is sent on release.
            if (!hit || hit == top || !hit->HasStateBits(kState_Enabled)) return;
            if (mPressed) mPressed->SetStateBits(kState_Pressed, false);
            hit->SetStateBits(kState_Pressed, true);
            mPressed = hit;
            if (hit->HasStateBits(kState_RepeatPress)) {
                mRepeatArmed = 1;
                mRepeating = 0;
                mRepeatDelayTimer = 0.0f;
                mRepeatDelay = kRepeatDelay;
            }
            return;
        }
        case kMsgID_Mouse1Release:
        case kMsgID_DoubleClickRelease:
            if (PointerOf(msg, x, y)) Release(x, y, id == kMsgID_DoubleClickRelease, msg);
            return;
        case kMsgID_MouseMoved: {
            KQComponent* top = GetTopScreen();
            if (!top || !PointerOf(msg, x, y)) return;
            KQComponent* hit = top->ComponentAt(x, y);
            top->SetCurrentComponentAll(hit);
            // Dragging from the held component onto another one takes its pressed look away, and
            // coming back restores it while it is enabled. mPressed itself stays set. Over no
            // component the look is left as it was.
            if (hit && mPressed)
                mPressed->SetStateBits(kState_Pressed, hit == mPressed && mPressed->HasStateBits(kState_Enabled));
            return;
        }
        case kMsgID_OpenScreen: {
            const char* source = TextOf(msg, 0);
            const char* target = TextOf(msg, 1);
            if (!target) return;
            const bool setOwner = msg->GetPayloadChecked(2, kClassID_KQBool) && msg->GetPayloadBool(2);
            OpenScreenByName(source ? source : "", target, setOwner);
            return;
        }
        case kMsgID_CloseScreen:
            if (const char* name = TextOf(msg, 0)) CloseScreenByName(name);
            return;
        case kMsgID_CloseAllScreens: CloseAllOpenScreens(); return;
        case kMsgID_UIMessage:
            // This one UI message is the root's own and starts the pending queue; the others take
            // the container's usual path.
            if (msg->GetPayloadChecked(0, kClassID_KQInt) && msg->GetPayloadInt(0) == kUIMessage_ProcessPending) {
                ProcessNextPending();
                return;
            }
            KQContainer::ProcessMessage(msg);
            return;
        case kMsgID_KeyPressed:
        case kMsgID_KeyReleased:
        case kMsgID_KeyTyped:
        case kMsgID_Back:
        case kMsgID_NextScreen:
            if (KQComponent* top = GetTopScreen()) top->ProcessMessage(msg);
            return;
        case kMsgID_ToggleConsoleDisplay:
            // A first payload of false toggles the console; true, or a payload of another type,
            // does nothing.
            if (msg->GetPayloadChecked(0, kClassID_KQBool) && !msg->GetPayloadBool(0)) ToggleConsoleScreen();
            return;
        case kMsgID_Accept: {
            KQComponent* top = GetTopScreen();
            if (!top) return;
            KQComponent* current = top->GetCurrentComponent(msg->GetSenderPlayerNdx());
            // The focused component is the one of the controller that sent the message. If it is
            // disabled, the accept is dropped and does not fall through to the screen; the screen
            // hears it when that controller has no focus there.
            if (current) {
                if (current->HasStateBits(kState_Enabled))
                    SendPress(current, top->GetName(), false, true, msg->GetSenderPlayerNdx());
            } else if (top->HasStateBits(kState_TakesInput)) {
                top->ProcessMessage(msg);
            }
            return;
        }
        default: return;
    }
}

void KQRootContainer::AdvanceRepeat(float seconds) {
    if (mRepeatArmed) {
        mRepeatDelayTimer += seconds;
        // The end of the delay sends no press; it starts the interval timer. If the delay were 0.5
        // seconds and the interval 0.1, the first repeat would come about 0.6 seconds after the
        // button went down.
        if (mRepeatDelayTimer >= mRepeatDelay) {
            mRepeatArmed = 0;
            mRepeating = 1;
            mRepeatTimer = 0.0f;
            mRepeatInterval = kRepeatInterval;
        }
        return;
    }
    if (!mRepeating) return;
    mRepeatTimer += seconds;
    if (mRepeatTimer < mRepeatInterval) return;
    // Reset to zero instead of reduced by the interval, so a long frame gives one repeat and the
    // extra time is dropped.
    mRepeatTimer = 0.0f;
    // A press that is no longer enabled and shown stops repeating for good.
    if (!mPressed || !mPressed->HasStateBits(kState_Enabled) || !IsShown(mPressed)) {
        mRepeating = 0;
        return;
    }
    const KQComponent* parent = mPressed->GetParent();
    SendPress(mPressed, parent ? parent->GetName() : KQString(), false, false, 0);
}

void KQRootContainer::Update() {
    // The scale and the console keyboard are handled before the check below, so they work while
    // the root is not started or is disabled.
    UpdateUICoordinateScale();
    if (kConsoleScreenBuild && mConsoleKeys) mConsoleKeys->HandleKeyboard();
    if (!mStarted || !mEnabled) return;
    const KQClockMgr* clock = KQClockMgr::Get();
    // Without a clock the repeat timers get zero seconds and stand still.
    AdvanceRepeat(clock ? clock->GetRealFrameTime() : 0.0f);
    KQContainer::Update();
}
