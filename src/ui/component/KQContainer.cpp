/*
 * Keeps an owned list of child components, passes position, scale, render node and update calls
 * down to them, and tracks which child has the focus for each controller. Messages enter through
 * ProcessMessage, which hands them to the owner or parent, to the focused child, to the key
 * target, or to TabStep, which moves the focus among eligible children. Children are held in load
 * order, which fixes their indices, while a separate order of indices decides drawing and hit
 * testing. Opening and closing of screens is sent as messages, or queued on the root container.
 * Load and Save walk the same record layout, child by child.
 */
#include "ui/component/KQContainer.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "core/streams/KQStreamIO.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "ui/IKQComponentFactory.h"
#include "ui/IKQUISounds.h"
#include "ui/component/KQRootContainer.h"
#include "ui/component/KQUIArrays.h"
#include "ui/component/KQUIRecord.h"

namespace {

// All three bits must be set for a child to be found by the selectable searches or accepted by
// TabStep.
constexpr std::uint32_t kEligible = kState_Selectable | kState_Visible | kState_Enabled;
constexpr std::int32_t kLogicalScreenWidth = 640;

// A slide offset in pixels, truncated and held to the 16-bit field.
std::int16_t SlideOffset(float pixels) {
    // The cast drops the fraction towards zero, and the clamp comes before narrowing: 40000.0
    // gives 32767, where a bare cast to 16 bits would change its sign.
    const std::int32_t truncated = static_cast<std::int32_t>(pixels);  // |pixels| < 2^17
    return static_cast<std::int16_t>(truncated < -32768 ? -32768 : (truncated > 32767 ? 32767 : truncated));
}

// The result indexes the per-controller focus array, so a sender outside its range counts as
// controller 0.
std::uint32_t ControllerOf(const KQGameMessage* msg) {
    const std::uint32_t controller = msg->GetSenderPlayerNdx();
    return controller < KQContainer::kMaxControllers ? controller : 0;
}

}  // namespace

// A registered factory decides alone, even when it returns null; the switch serves only when there
// is none. The caller owns the result, and null means the class id is unknown.
KQComponent* KQCreateUIComponent(std::uint32_t classId) {
    if (IKQComponentFactory* factory = IKQComponentFactory::Get()) return factory->CreateComponentByType(classId);
    switch (classId) {
        case kUIClass_Component: return new KQComponent();
        case kUIClass_Container: return new KQContainer();
        case kUIClass_RootContainer: return new KQRootContainer();
        default: return nullptr;
    }
}

// The initial state 0x2013 has the visible bit set, so a container is hidden here explicitly and
// stays so until it is opened. Wrap-around is on by default; a loaded record may replace the state
// word.
KQContainer::KQContainer() {
    Show(false);
    SetStateBits(kState_WrapAround, true);
}

KQContainer::~KQContainer() {
    // Called from a destructor, this does not reach an override in a derived class, whose part is
    // already gone; such a class has to unregister its own handlers.
    UnregisterHandlers();
    for (KQComponent* child : mChildren) delete child;
}

void KQContainer::SetPosition(std::int16_t x, std::int16_t y) {
    // The shift is taken before the base call so that it is measured from the old absolute
    // position. Moving from x 100 to 140 moves each child by 40, and nested containers pass the
    // same shift on.
    const std::int16_t dx = static_cast<std::int16_t>(x - mAbsoluteX), dy = static_cast<std::int16_t>(y - mAbsoluteY);
    KQComponent::SetPosition(x, y);
    for (KQComponent* child : mChildren) child->MoveBy(dx, dy);
}

void KQContainer::MoveBy(std::int16_t dx, std::int16_t dy) {
    KQComponent::MoveBy(dx, dy);
    for (KQComponent* child : mChildren) child->MoveBy(dx, dy);
}

void KQContainer::UpdatePosition() {
    KQComponent::UpdatePosition();
    for (KQComponent* child : mChildren) child->UpdatePosition();
}

// Takes absolute coordinates. Children are tried from last drawn to first, so the one on top wins,
// and before the container's own rectangle, so a child lying outside it can still be hit. With no
// child hit, the container itself is the answer if the point is inside.
KQComponent* KQContainer::ComponentAt(std::int32_t x, std::int32_t y) {
    if (!IsVisible()) return nullptr;
    for (std::uint16_t i = mDrawingOrder.Size(); i-- > 0;) {
        KQComponent* child = GetChild(mDrawingOrder[i]);
        if (!child || !child->HasStateBits(kState_Enabled)) continue;
        if (KQComponent* hit = child->ComponentAt(x, y)) return hit;
    }
    return ContainsPoint(x - mAbsoluteX, y - mAbsoluteY) ? this : nullptr;
}

// The container must not be its own current component: ProcessMessage passes messages to whatever
// this returns and would call itself without end. Hence null is returned even where the assertion
// does not stop.
KQComponent* KQContainer::GetCurrentComponent(std::uint32_t controller) const {
    if (controller >= kMaxControllers) return nullptr;
    KQASSERT(mCurrentComponent[controller] != (KQComponent*)this);
    return mCurrentComponent[controller] != this ? mCurrentComponent[controller] : nullptr;
}

// Setting the component that already has the focus repeats its gain notice with no loss notice
// before it. Otherwise the old one is told first, while it is still recorded as current. Null, the
// container itself or a disabled component leaves the controller without a focus.
void KQContainer::SetCurrentComponent(KQComponent* component, std::uint32_t controller) {
    if (controller >= kMaxControllers) return;
    KQComponent*& current = mCurrentComponent[controller];
    if (component && component == current) {
        component->OnFocusChanged(true, controller);
        return;
    }
    if (current) current->OnFocusChanged(false, controller);
    if (component && component != this && component->HasStateBits(kState_Enabled)) {
        current = component;
        component->OnFocusChanged(true, controller);
    } else {
        current = nullptr;
    }
}

// Only controller 0 goes through the checks and focus notices; the others copy its result, so a
// refused component becomes null for all of them.
void KQContainer::SetCurrentComponentAll(KQComponent* component) {
    SetCurrentComponent(component, 0);
    for (std::uint32_t i = 1; i < kMaxControllers; ++i) mCurrentComponent[i] = mCurrentComponent[0];
}

void KQContainer::Finish() {
    KQComponent::Finish();
    for (KQComponent* child : mChildren) child->Finish();
    // Cleared last, so a focus set while the children finish does not survive.
    for (KQComponent*& current : mCurrentComponent) current = nullptr;
}

void KQContainer::ReleaseRenderNode() {
    KQComponent::ReleaseRenderNode();
    for (KQComponent* child : mChildren) child->ReleaseRenderNode();
}

void KQContainer::CreateRenderNode() {
    KQComponent::CreateRenderNode();
    for (KQComponent* child : mChildren) child->CreateRenderNode();
}

void KQContainer::SetScale(float scaleX, float scaleY, float pivotX, float pivotY) {
    KQComponent::SetScale(scaleX, scaleY, pivotX, pivotY);
    for (KQComponent* child : mChildren) child->SetScale(scaleX, scaleY, pivotX, pivotY);
}

// On success the container owns the child and its destructor deletes it; on -1 the child is not in
// the list. Indices stay below 255, which fits the byte-sized drawing order and leaves 255 free as
// the "no link" value. A new child is drawn after the earlier ones.
std::int32_t KQContainer::AddChild(KQComponent* child) {
    if (!child) return -1;
    if (!KQVERIFY(mChildren.Size() < kMaxChildren)) return -1;
    child->SetParent(this);
    const std::int32_t index = KQAppend(mChildren, child);
    if (index < 0) return -1;
    KQAppend(mDrawingOrder, static_cast<std::uint8_t>(index));
    return index;
}

std::int32_t KQContainer::IndexOfChild(const KQComponent* child) const {
    for (std::uint16_t i = 0; i < mChildren.Size(); ++i)
        if (mChildren[i] == child) return i;
    return -1;
}

std::int32_t KQContainer::FindChildIndex(const char* name) const {
    for (std::uint16_t i = 0; i < mChildren.Size(); ++i)
        if (mChildren[i]->GetName() == name) return i;
    return -1;
}

KQComponent* KQContainer::FindChild(const char* name) const {
    const std::int32_t index = FindChildIndex(name);
    return index >= 0 ? mChildren[static_cast<std::uint16_t>(index)] : nullptr;
}

KQComponent* KQContainer::FindChild(const char* name, const char* inner) const {
    KQComponent* child = FindChild(name);
    return child && child->IsContainer() ? static_cast<KQContainer*>(child)->FindChild(inner) : nullptr;
}

// Showing a sliding container starts the slide from zero. Hiding sets the duration to zero, so if
// AdvanceSlide still runs, any positive frame time ends the slide and puts the children back at
// offset 0.
void KQContainer::Show(bool visible) {
    if (mTransitionType == kTransition_Slide) {
        if (visible) {
            mAnimating = 1;
            mAnimationState = kTransition_Slide;
            mSlideDuration = kSlideSeconds;
        } else {
            mSlideDuration = 0.0f;
        }
        mSlideElapsed = 0.0f;
    }
    KQComponent::Show(visible);
}

void KQContainer::OnOpen() {
    CreateRenderNode();
    Show(true);
}

// Undoes what a session left behind, so that the next opening starts with no edited field,
// highlight, pressed state or focus. The focus is dropped without OnFocusChanged, which is why the
// highlight and pressed bits are cleared by hand.
void KQContainer::OnClose() {
    Show(false);
    SetKeyTarget(nullptr);
    ReleaseRenderNode();
    for (KQComponent* child : mChildren) child->SetStateBits(kState_Highlighted | kState_Pressed, false);
    for (KQComponent*& current : mCurrentComponent) current = nullptr;
}

void KQContainer::CloseScreen(const char* name) {
    KQSendMessage(kMsgID_CloseScreen, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) { msg->AddPayload(name); });
}

// The payload order is the opener's name, the screen to open, then the owner flag; QueueOpenScreen
// builds its message in the same order.
void KQContainer::OpenScreen(const char* name, bool setOwner) {
    KQSendMessage(kMsgID_OpenScreen, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(mName);
        msg->AddPayload(name);
        msg->AddPayload(setOwner);
    });
}

void KQContainer::CloseAllScreens() { KQSendMessage(kMsgID_CloseAllScreens, KQMessageRoute::SendLocal()); }

namespace {

void QueueProcessPending(KQRootContainer& root, std::int32_t value, KQComponent* object) {
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
    msg->AddPayload(static_cast<int>(kUIMessage_ProcessPending));
    msg->AddPayload(static_cast<int>(value));
    msg->AddPayload(static_cast<KQObject*>(object));
    root.EnqueuePending(msg);
    msg->Release();
}

}  // namespace

// Queues two messages: the open request, then a process-pending message carrying the value and the
// opener. The opener may be null. Without a root container nothing is queued.
void KQContainer::QueueOpenScreen(KQComponent* from, const char* name, std::int32_t value, bool setOwner) {
    KQRootContainer* root = KQRootContainer::Get();
    if (!root) return;
    KQGameMessage* open = KQGameMessage::Create(kMsgID_OpenScreen);
    open->AddPayload(from ? from->GetName() : KQString());
    open->AddPayload(name);
    open->AddPayload(setOwner);
    root->EnqueuePending(open);
    open->Release();
    QueueProcessPending(*root, value, from);
}

// The order is the reverse of QueueOpenScreen: the process-pending message, which carries the
// screen object, goes in ahead of the request that closes that screen.
void KQContainer::QueueCloseScreen(KQComponent* screen, std::int32_t value) {
    KQRootContainer* root = KQRootContainer::Get();
    if (!root || !screen) return;
    QueueProcessPending(*root, value, screen);
    KQGameMessage* close = KQGameMessage::Create(kMsgID_CloseScreen);
    close->AddPayload(screen->GetName());
    root->EnqueuePending(close);
    close->Release();
}

// Looks only among the root's direct children, and takes the first of that name.
void KQContainer::QueueCloseScreen(const char* name, std::int32_t value) {
    KQRootContainer* root = KQRootContainer::Get();
    KQComponent* screen = root ? root->FindChild(name) : nullptr;
    if (!screen) {
        KQChannelLine(0, "KQContainer::QueueCloseScreen() - no screen [", name ? name : "", "]; nothing queued");
        return;
    }
    QueueCloseScreen(screen, value);
}

void KQContainer::ProcessPending() {
    if (KQRootContainer* root = KQRootContainer::Get()) root->ProcessNextPending();
}

// Follows the drawing order rather than the child order; ComponentAt walks the same list
// backwards, so what is drawn last is also hit first.
void KQContainer::UpdateChildren() {
    for (std::uint8_t index : mDrawingOrder) {
        KQComponent* child = GetChild(index);
        if (child && child->IsVisible()) child->Update();
    }
}

// t runs from 0 at the start to 1 in place. With the container at x 100, a child 60 wide and t
// 0.25, direction 1 gives -(160 x 0.75) = -120 and direction 2 gives 540 x 0.75 = 405. Only the
// horizontal offset is changed in these cases; directions 3 and 4 hold the vertical one at 0.
void KQContainer::PlaceSlidingChildren(float t) {
    for (KQComponent* child : mChildren) {
        switch (child->GetSlideDirection()) {
            case 1:
                child->SetChildOffset(SlideOffset(-((mAbsoluteX + child->GetWidth()) * (1.0f - t))), child->GetChildOffsetY());
                break;
            case 2:
                child->SetChildOffset(SlideOffset((kLogicalScreenWidth - mAbsoluteX) * (1.0f - t)), child->GetChildOffsetY());
                break;
            case 3:
            case 4: child->SetChildOffset(child->GetChildOffsetX(), 0); break;
            default: break;
        }
    }
}

// The end test is strict: at exactly the full duration t is 1, which already gives offset 0. The
// frame after that stops the animation and clears both offsets of every child, including those
// with no slide direction.
void KQContainer::AdvanceSlide(float seconds) {
    if (!mAnimating || mAnimationState != kTransition_Slide) return;
    mSlideElapsed += seconds;
    if (mSlideElapsed > mSlideDuration) {
        mAnimating = 0;
        mAnimationState = 0;
        for (KQComponent* child : mChildren) child->SetChildOffset(0, 0);
        return;
    }
    // A zero duration with zero elapsed time gets past the test above; it counts as finished
    // instead of dividing 0 by 0.
    PlaceSlidingChildren(mSlideDuration > 0.0f ? mSlideElapsed / mSlideDuration : 1.0f);
}

void KQContainer::Update() {
    PreUpdate();
    if (!mDrawAfterChildren) UpdateRenderNode();
    const KQClockMgr* clock = KQClockMgr::Get();
    // Advanced before the children update, so they use this frame's offsets. Without a clock the
    // time step is 0 and the slide stands still.
    AdvanceSlide(clock ? clock->GetRealFrameTime() : 0.0f);
    UpdateChildren();
    if (mDrawAfterChildren) UpdateRenderNode();
    PostUpdate();
}

bool KQContainer::IsEligible(std::int32_t index) const {
    const KQComponent* child = index >= 0 ? GetChild(static_cast<std::uint32_t>(index)) : nullptr;
    return child && child->HasStateBits(kEligible);
}

std::int32_t KQContainer::FirstSelectable() const {
    for (std::int32_t i = 0; i < mChildren.Size(); ++i)
        if (IsEligible(i)) return i;
    return -1;
}

// An index of -1 or less starts at the first child. With children 1 and 3 eligible out of four, 3
// leads past the end and wraps to 1. If only the given child is eligible, wrapping returns that
// same index.
std::int32_t KQContainer::NextSelectable(std::int32_t index) const {
    for (std::int32_t i = index < -1 ? 0 : index + 1; i < mChildren.Size(); ++i)
        if (IsEligible(i)) return i;
    return HasStateBits(kState_WrapAround) ? FirstSelectable() : -1;
}

// A negative or too large index counts as one past the end, so the search starts at the last
// child. With 1 and 3 eligible out of four, 1 finds nothing below it and restarts from 4, giving
// 3. The test against count limits this to one restart, also when nothing is eligible or there are
// no children.
std::int32_t KQContainer::PreviousSelectable(std::int32_t index) const {
    const std::int32_t count = mChildren.Size();
    const std::int32_t from = index > count || index < 0 ? count : index;
    for (std::int32_t i = from - 1; i >= 0; --i)
        if (IsEligible(i)) return i;
    if (HasStateBits(kState_WrapAround) && from != count) return PreviousSelectable(count);
    return -1;
}

// A default child read from the record is not tested for eligibility here; SetCurrentComponent
// still refuses it when disabled. With no candidate the focus is cleared for all controllers.
void KQContainer::SelectDefault() {
    const std::int32_t index = mDefaultChild == -1 ? FirstSelectable() : mDefaultChild;
    SetCurrentComponentAll(index >= 0 ? GetChild(static_cast<std::uint32_t>(index)) : nullptr);
}

// The old target leaves editing before the new one enters it, and null just ends editing. The
// pointer is borrowed, not owned.
void KQContainer::SetKeyTarget(KQComponent* target) {
    if (mKeyTarget) mKeyTarget->SetEditing(false);
    mKeyTarget = target;
    if (mKeyTarget) mKeyTarget->SetEditing(true);
}

// Builds a press and gives it straight to the child, whatever has the focus.
void KQContainer::ClickComponent(const char* name) {
    KQComponent* child = FindChild(name);
    if (!child) {
        KQChannelLine(0, "KQContainer::ClickComponent() failed on [", name ? name : "", "]");
        return;
    }
    KQGameMessage* press = KQGameMessage::Create();
    press->SetMessageID(kMsgID_ComponentPressed);
    // The first controller's, so that a button passing it on has a sender to name.
    press->SetSenderPlayerNdx(0);
    press->AddPayload(mName);
    press->AddPayload(false);
    press->AddPayload(false);
    press->AddPayload(0);
    child->ProcessMessage(press);
    press->Release();
}

void KQContainer::ClickComponent(std::uint32_t index) {
    KQComponent* child = GetChild(index);
    if (!child) {
        KQChannelLine(0, "KQContainer::ClickComponent() failed on [", index, "]");
        return;
    }
    ClickComponent(child->GetName().CStr());
}

// An eligible target takes the focus at once. With no target (-1) the step goes by child order,
// for directions 2 and 3 only. With a target that cannot take the focus, its links are followed:
// link 2 for directions 0 and 2, link 3 for 1 and 3. If 4 is disabled and links on to 5, which is
// hidden and links to 6, then 6 gets the focus.
void KQContainer::TabStep(std::uint32_t controller, std::int32_t target, std::int32_t current, std::int32_t direction) {
    if (target != -1 && IsEligible(target)) {
        SetCurrentComponentAll(GetChild(static_cast<std::uint32_t>(target)));
        return;
    }
    const bool backward = direction == 0 || direction == 2;
    if (target == -1) {
        // By order: a step that moves the focus is heard.
        std::int32_t next = -1;
        if (direction == 2) next = PreviousSelectable(current);
        if (direction == 3) next = NextSelectable(current);
        if (next == -1) return;
        // Wrapping can lead back to the only eligible child, and then no sound is played.
        if (next != current)
            if (IKQUISounds* sounds = IKQUISounds::Get()) sounds->PlayUISound(IKQUISounds::kSound_MenuItemSelect);
        SetCurrentComponentAll(GetChild(static_cast<std::uint32_t>(next)));
        return;
    }
    if (direction < 0 || direction > 3) return;
    // Along the links from a child that cannot take the focus.
    for (std::uint32_t step = 0; step < kMaxTabSteps; ++step) {
        const KQComponent* from = GetChild(static_cast<std::uint32_t>(target));
        if (!from) break;
        const std::int32_t link = from->GetNavLink(backward ? 2u : 3u);
        if (link == -1) {
            // At the end of the links the search falls back to child order: the last eligible
            // child going backward, the first going forward.
            const std::int32_t found = backward ? PreviousSelectable(mChildren.Size()) : NextSelectable(-1);
            if (found != -1) SetCurrentComponentAll(GetChild(static_cast<std::uint32_t>(found)));
            return;
        }
        target = link;
        if (IsEligible(target)) {
            SetCurrentComponentAll(GetChild(static_cast<std::uint32_t>(target)));
            return;
        }
    }
    KQChannelLine(0, "KQContainer::ProcessMessage() SetTabComponent...infinite loop!");
    (void)controller;
}

// Routing comes first: an owner, when forwarding to it is on, takes precedence over the parent.
// Selections leave by either route; keys and presses are still handled here.
void KQContainer::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    const std::uint16_t id = msg->GetMessageID();
    const bool uiMessage = id == kMsgID_UIMessage && msg->GetPayloadChecked(0, kClassID_KQInt);
    const std::int32_t subType = uiMessage ? msg->GetPayloadInt(0) : -1;
    if (mForwardToOwner && mOwner) {
        if (id == kMsgID_ComponentSelected) {
            // Owners read from a file can form a ring (a screen that owns itself, or its own
            // owner's owner): the selection is handed on a bounded number of times.
            static std::uint32_t depth = 0;
            if (depth >= kMaxOwnerForwards) {
                KQChannelLine(0, "KQContainer::ProcessMessage - [", mName.CStr(), "] owners form a ring; the selection stops");
                return;
            }
            ++depth;
            mOwner->ProcessMessage(msg);
            --depth;
            return;
        }
    } else if (HasStateBits(kState_ForwardToParent) && mParent) {
        if (id == kMsgID_ComponentSelected) {
            mParent->ProcessMessage(msg);
            return;
        }
        if (uiMessage && (subType == kUIMessage_SetKeyTarget || subType == kUIMessage_EditEnter)) mParent->ProcessMessage(msg);
        // A container that forwards to its parent keeps only tab and navigation messages; the
        // other sub-types end here, whether or not they were passed up.
        if (uiMessage && subType != kUIMessage_SetTabComponent && subType != kUIMessage_Navigate) return;
    }
    const std::uint32_t controller = ControllerOf(msg);
    KQComponent* current = GetCurrentComponent(controller);
    switch (id) {
        case kMsgID_ComponentPressed:
            if (current) current->ProcessMessage(msg);
            return;
        case kMsgID_KeyReleased:
            // The release is passed on only if payload 1 is a bool and false.
            if (current && msg->GetPayloadChecked(1, kClassID_KQBool) && !msg->GetPayloadBool(1)) current->ProcessMessage(msg);
            return;
        case kMsgID_KeyTyped:
            if (mKeyTarget) mKeyTarget->ProcessMessage(msg);
            return;
        default: break;
    }
    if (!uiMessage) return;
    switch (subType) {
        case kUIMessage_SetTabComponent:
            if (msg->GetPayloadChecked(1, kClassID_KQUInt) && msg->GetPayloadChecked(2, kClassID_KQUInt) &&
                msg->GetPayloadChecked(3, kClassID_KQInt)) {
                // All ones means no target, but any other value out of range, such as 300, drops
                // the message. An out-of-range current index is milder: it counts as none.
                const std::uint32_t target = msg->GetPayloadUInt(1), from = msg->GetPayloadUInt(2);
                // Indices are children (0-254) or all ones for none.
                const auto index = [](std::uint32_t value) { return value < kMaxChildren ? static_cast<std::int32_t>(value) : -1; };
                if (target != 0xFFFFFFFFu && index(target) == -1) return;
                TabStep(controller, index(target), index(from), msg->GetPayloadInt(3));
            }
            return;
        case kUIMessage_Navigate:
            if (current) {
                current->ProcessMessage(msg);
            } else if (const std::int32_t first = FirstSelectable(); first != -1) {
                SetCurrentComponentAll(GetChild(static_cast<std::uint32_t>(first)));
            }
            return;
        case kUIMessage_ProcessPending:
            ProcessPending();
            return;
        case kUIMessage_SetKeyTarget: {
            // A payload that fails the type check gives null, which ends the current editing.
            KQObject* object = msg->GetPayloadChecked(1, KQComponent::kTypeID) ? msg->GetPayload(1) : nullptr;
            SetKeyTarget(static_cast<KQComponent*>(object));
            return;
        }
        default: return;
    }
}

// The record is the base fields, the container fields, a 16-bit child count, then for each child a
// class byte and its own record, and last the tail. On false the children read so far remain in
// the container.
bool KQContainer::Load(std::istream& in) {
    if (!KQComponent::Load(in)) return false;
    KQUIRecordReader fields(in);
    ListContainerFields(fields);
    std::uint16_t count = 0;
    fields.U16("", count);
    if (!fields.Ok()) return false;
    if (count > kMaxChildren) {
        KQChannelLine(0, "KQContainer::Load - [", mName.CStr(), "] holds ", count, " children, more than ", kMaxChildren);
        return false;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t classId = 0;
        KQReadByte(in, &classId);
        if (!in) return false;
        KQComponent* child = KQCreateUIComponent(classId);
        KQASSERT_TEXT(child != nullptr, "NULL != c");
        if (!child) {
            KQChannelLine(0, "KQContainer::Load - [", mName.CStr(), "] child ", i, " has class id ",
                          static_cast<std::uint32_t>(classId), ", which no factory creates");
            return false;
        }
        child->Initialize();
        const bool loaded = child->Load(in);
        // Added before the result is tested, so a child whose record failed is owned and gets
        // deleted with the container.
        AddChild(child);
        if (!loaded) return false;
    }
    ListContainerTail(fields);
    if (!fields.Ok()) return false;
    FinishLoad();
    return true;
}

// Runs after the last child, because a link may name a later sibling. With three children a link
// of 2 stays and a link of 3 becomes none.
void KQContainer::FinishLoad() {
    // Indices that name no child are none: they are never followed.
    const std::int32_t count = mChildren.Size();
    if (mDefaultChild < -1 || mDefaultChild >= count) mDefaultChild = -1;
    for (KQComponent* child : mChildren)
        for (std::uint32_t d = 0; d < 4; ++d)
            if (child->GetNavLink(d) >= count) child->SetNavLink(d, -1);
}

void KQContainer::Save(std::ostream& out) const {
    KQComponent::Save(out);
    KQUIRecordWriter fields(out);
    // The field lists are shared with Load, which fills the members through them, so they are not
    // const.
    auto* self = const_cast<KQContainer*>(this);
    self->ListContainerFields(fields);
    const std::uint16_t count = mChildren.Size();
    fields.U16("", count);
    for (const KQComponent* child : mChildren) {
        // The class byte is written here and not by the child, as Load needs it to create the
        // object before that object can read anything.
        const std::uint8_t classId = child->GetUIClassID();
        KQWriteByte(out, &classId);
        child->Save(out);
    }
    self->ListContainerTail(fields);
}
