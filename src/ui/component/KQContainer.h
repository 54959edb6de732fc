// KQContainer: a component that owns an ordered list of children (at most 255): it reads
// them from the UI resource file, keeps the focused child of each controller, moves the
// focus on navigation messages, relays presses and keys, draws its children in their
// drawing order, slides them in when shown, and raises the messages that open and close
// screens.
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"
#include "ui/component/KQComponent.h"

// The factory's object of that class id: the filled IKQComponentFactory, else the
// framework's own classes; null for an id neither creates.
KQComponent* KQCreateUIComponent(std::uint32_t classId);

class KQContainer : public KQComponent {
public:
    static constexpr std::uint32_t kMaxControllers = 4;
    static constexpr std::uint16_t kMaxChildren = 255;
    static constexpr std::uint8_t kTransition_Slide = 4;
    static constexpr float kSlideSeconds = 2.0f;
    static constexpr std::uint32_t kMaxTabSteps = 51;
    // How many owners a selection is forwarded through before a ring is assumed.
    static constexpr std::uint32_t kMaxOwnerForwards = 16;

    KQContainer();
    ~KQContainer() override;

    bool IsContainer() const override { return true; }
    std::uint8_t GetUIClassID() const override { return kUIClass_Container; }
    void SetPosition(std::int16_t x, std::int16_t y) override;
    void MoveBy(std::int16_t dx, std::int16_t dy) override;
    void Initialize() override { RegisterHandlers(); }
    void UpdatePosition() override;
    KQComponent* ComponentAt(std::int32_t x, std::int32_t y) override;
    KQComponent* GetCurrentComponent(std::uint32_t controller) const override;
    void SetCurrentComponent(KQComponent* component, std::uint32_t controller) override;
    void SetCurrentComponentAll(KQComponent* component) override;
    void Finish() override;
    void ReleaseRenderNode() override;
    void CreateRenderNode() override;
    void Update() override;
    void SetScale(float scaleX, float scaleY, float pivotX, float pivotY) override;
    void ProcessMessage(KQGameMessage* msg) override;
    // Sets the child's parent, appends it and its drawing-order entry; its index, or -1
    // (the child not taken) when the container is full.
    std::int32_t AddChild(KQComponent* child) override;
    std::int32_t IndexOfChild(const KQComponent* child) const override;
    std::int32_t FindChildIndex(const char* name) const override;
    // With the slide transition, showing starts the slide from its beginning.
    void Show(bool visible) override;
    // The component record, then the container's: spare byte, transition, forward-to-owner,
    // default child, child count and each child's class id and record, draw-after-children.
    // False when the stream fails, a class id is not one the factory creates or the count
    // passes 255; links and indices naming no child are taken as none.
    bool Load(std::istream& in) override;
    void Save(std::ostream& out) const override;
    // The container's fields before its children and after them (KQUIRecord.h).
    template <typename Fields>
    void ListContainerFields(Fields& fields) {
        fields.U8("spare", mContainerSpare);
        fields.U8("transition", mTransitionType);
        fields.U8("forwardToOwner", mForwardToOwner);
        fields.I32("defaultChild", mDefaultChild);
    }
    template <typename Fields>
    void ListContainerTail(Fields& fields) {
        fields.U8("drawAfterChildren", mDrawAfterChildren);
    }
    // After the children are read (from the file or the layout): a default child or link
    // that names no child is none.
    void FinishLoad();
    virtual void OnOpen();
    virtual void OnClose();
    // kMsgID_CloseScreen with the name, and kMsgID_OpenScreen with (own name, name, set
    // owner), on this console's bus.
    virtual void CloseScreen(const char* name);
    virtual void CloseSelf() { CloseScreen(mName.CStr()); }
    virtual void OpenScreen(const char* name, bool setOwner);
    virtual void UpdateChildren();

    KQComponent* FindChild(const char* name) const;
    KQComponent* FindChild(const char* name, const char* inner) const;
    KQComponent* GetChild(std::uint32_t index) const { return index < mChildren.Size() ? mChildren[static_cast<std::uint16_t>(index)] : nullptr; }
    std::uint16_t GetChildCount() const { return mChildren.Size(); }
    // A scripted press of the child: kMsgID_ComponentPressed with (own name, false, false,
    // int 0) handed straight to it; a missing child is only logged.
    void ClickComponent(const char* name);
    void ClickComponent(std::uint32_t index);
    void SelectDefault();
    std::int32_t FirstSelectable() const;
    std::int32_t NextSelectable(std::int32_t index) const;
    std::int32_t PreviousSelectable(std::int32_t index) const;
    void SetKeyTarget(KQComponent* target);
    KQComponent* GetKeyTarget() const { return mKeyTarget; }
    void CloseAllScreens();
    // Screen changes through the root's pending queue, run one after the other once one of
    // them is processed: 194 (from's name, name, set owner) then 197 (2, value, from); 197
    // (2, value, the screen) then 195 (its name). A name the root has no child of queues
    // nothing (a line on channel 0 says so).
    void QueueOpenScreen(KQComponent* from, const char* name, std::int32_t value, bool setOwner);
    void QueueCloseScreen(KQComponent* screen, std::int32_t value);
    void QueueCloseScreen(const char* name, std::int32_t value);
    // The root processes its next pending request.
    void ProcessPending();

    bool IsEligible(std::int32_t index) const;
    const KQArray16<std::uint8_t>& GetDrawingOrder() const { return mDrawingOrder; }
    std::uint8_t GetTransitionType() const { return mTransitionType; }
    void SetTransitionType(std::uint8_t type) { mTransitionType = type; }
    bool IsAnimating() const { return mAnimating != 0; }
    float GetSlideElapsed() const { return mSlideElapsed; }
    // Advances a running slide by seconds and places the children (Update's step 3).
    void AdvanceSlide(float seconds);
    std::int32_t GetDefaultChild() const { return mDefaultChild; }
    void SetDefaultChild(std::int32_t index) { mDefaultChild = index; }
    void SetForwardToOwner(bool on) { mForwardToOwner = on ? 1 : 0; }
    void SetDrawAfterChildren(bool on) { mDrawAfterChildren = on ? 1 : 0; }

protected:
    KQArray16<std::uint8_t>& DrawingOrder() { return mDrawingOrder; }

private:
    void TabStep(std::uint32_t controller, std::int32_t target, std::int32_t current, std::int32_t direction);
    void PlaceSlidingChildren(float t);

    KQArray16<KQComponent*> mChildren;
    KQComponent* mCurrentComponent[kMaxControllers] = {};
    KQArray16<std::uint8_t> mDrawingOrder;
    std::uint8_t mAnimationState = 0;
    std::uint8_t mContainerSpare = 0;
    std::uint8_t mTransitionType = 0;
    std::uint8_t mAnimating = 0;
    float mSlideDuration = 0.0f;
    float mSlideElapsed = 0.0f;
    std::int32_t mDefaultChild = -1;
    std::uint8_t mForwardToOwner = 0;
    std::uint8_t mDrawAfterChildren = 0;
    KQComponent* mKeyTarget = nullptr;
};
