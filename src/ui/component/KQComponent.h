// KQComponent: the base of every element of the interface (screens, boxes, buttons, texts,
// images): a named rectangle in the 640 x 480 logical screen with state bits, layout flags,
// links to its siblings, a colour id and a texture, drawn through an optional quad model.
// It reads itself from the UI resource file and answers highlight and navigation messages.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray16.h"
#include "core/object/KQObject.h"
#include "core/text/KQString.h"
#include "render/KQColor.h"
#include "render/model/KQScreenSpaceModel.h"

class KQGameMessage;
class KQRadioButtonGroup;

// The state word's bits.
enum KQComponentState : std::uint32_t {
    kState_Visible = 0x1,
    kState_Enabled = 0x2,
    kState_Highlighted = 0x4,
    kState_Selectable = 0x8,
    kState_Default = 0x10,
    kState_Text = 0x40,
    kState_WrapAround = 0x80,
    kState_Pressed = 0x100,
    kState_RepeatPress = 0x200,
    kState_CloseFlagged = 0x400,
    kState_TakesInput = 0x800,
    kState_HasRenderNode = 0x1000,
    kState_AlphaBlended = 0x2000,
    kState_ForwardToParent = 0x4000,
    kState_CustomGeometry = 0x20000,
    kState_FixedPitch = 0x80000,
};

// Sub-types of kMsgID_UIMessage (payload 0).
enum KQUIMessageType : std::int32_t {
    kUIMessage_SetTabComponent = 0,  // unsigned target (all ones: none), unsigned current, int direction
    kUIMessage_Navigate = 1,         // int direction 0..3
    kUIMessage_ProcessPending = 2,   // int, object
    kUIMessage_RadioSelected = 3,    // bool
    kUIMessage_SetKeyTarget = 4,     // object component
    kUIMessage_EditEnter = 5,        // object component
};

// Class ids of the resource file's records (the factory's table starts with these).
enum KQUIClassID : std::uint8_t {
    kUIClass_Component = 0,
    kUIClass_Container = 1,
    kUIClass_RootContainer = 2,
};

struct KQTextureRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

class KQComponent : public KQObject {
public:
    static constexpr std::uint16_t kTypeID = 24;
    static constexpr std::uint32_t kInitialState = 0x2013;
    static constexpr std::uint8_t kNoLink = 255;
    static constexpr std::int32_t kMaxTextureIndex = 127;
    static constexpr float kDepth = 0.01f;

    KQComponent();
    ~KQComponent() override;
    KQComponent(const KQComponent&) = delete;
    KQComponent& operator=(const KQComponent&) = delete;

    std::uint16_t GetClassID() const override { return kTypeID; }
    void Print(std::ostream& out) const override;

    virtual bool IsContainer() const { return false; }
    // The class id its record carries in the resource file.
    virtual std::uint8_t GetUIClassID() const { return kUIClass_Component; }
    virtual std::int32_t GetIndexInParent() const;
    virtual void SetPosition(std::int16_t x, std::int16_t y);
    virtual void MoveBy(std::int16_t dx, std::int16_t dy);
    virtual void Initialize() {}
    virtual void OnFocusChanged(bool focused, std::uint32_t controller) {}
    virtual void UpdatePosition();
    virtual KQComponent* ComponentAt(std::int32_t x, std::int32_t y);
    virtual bool HasFocus(std::uint32_t controller) const;
    virtual KQComponent* GetCurrentComponent(std::uint32_t controller) const { return nullptr; }
    virtual void SetCurrentComponent(KQComponent* component, std::uint32_t controller) {}
    virtual void SetCurrentComponentAll(KQComponent* component) {}
    // After the whole tree is loaded: the render node when bit 0x1000 asks for one.
    virtual void Finish();
    virtual void ReleaseRenderNode();
    virtual void CreateRenderNode();
    // PreUpdate, UpdateRenderNode, PostUpdate, once a frame while visible.
    virtual void Update();
    virtual void PreUpdate() {}
    virtual void UpdateRenderNode();
    virtual void PostUpdate() {}
    virtual void SetScale(float scaleX, float scaleY, float pivotX, float pivotY);
    virtual void ApplyScale();
    virtual void SetTexture(const char* name, bool reload);
    virtual void SetupRenderNode();
    virtual void UpdateGeometry();
    // Four vertices from firstVertex at the rectangle (normalised units, offsets not yet
    // taken off), coloured unless the colour is transparent black.
    virtual void SetQuadRect(const KQScreenRectF& rect, std::uint32_t firstVertex, const KQColor& color);
    virtual void SetQuadRectAndColor(const KQScreenRectF& rect, const KQScreenRectF& uv, std::uint32_t firstVertex,
                                     const KQColor& color);
    // kMsgID_ComponentHighlight and the navigation sub-type of kMsgID_UIMessage.
    virtual void ProcessMessage(KQGameMessage* msg);
    virtual void RegisterHandlers() {}
    virtual void UnregisterHandlers() {}
    virtual void SetEditing(bool active) {}
    virtual void SetOwner(KQComponent* owner) { mOwner = owner; }
    virtual KQComponent* GetOwner() const { return mOwner; }
    virtual std::int32_t AddChild(KQComponent* child) { return 0; }
    // The index of a direct child (by itself, or the first of that name); -1 when absent.
    virtual std::int32_t IndexOfChild(const KQComponent* child) const { return -1; }
    virtual std::int32_t FindChildIndex(const char* name) const { return -1; }
    // ORs or clears the mask; clearing the enabled bit alone also clears the highlight.
    virtual void SetStateBits(std::uint32_t mask, bool on);
    virtual void Show(bool visible);
    // The stream record; false when the stream failed or the record does not fit it.
    virtual bool Load(std::istream& in);
    // The same record, as the tools write it.
    virtual void Save(std::ostream& out) const;
    // The record's fields in stored order (KQUIRecord.h), for the binary forms and the
    // layout tool's XML reader.
    template <typename Fields>
    void ListFields(Fields& fields) {
        fields.U32("state", mState);
        fields.U32("stateIndex", mStateIndex);
        fields.U32("flags", mFlags);
        fields.Text("name", mName);
        fields.U32("value", mValue);
        fields.I16("x", mX);
        fields.I16("y", mY);
        fields.I16("width", mWidth);
        fields.I16("height", mHeight);
        fields.I32("color", mColorID);
        fields.Bytes("links", mNavLinks, 4);
        fields.I8("texture", mTextureIndex);
        fields.Array("rects", mTextureRects);
        fields.Array("values", mValues);
    }
    // The radio group the component belongs to (buttons), null for none.
    virtual KQRadioButtonGroup* GetRadioGroup() const { return nullptr; }
    virtual bool ContainsPoint(std::int32_t x, std::int32_t y) const {
        return x >= 0 && x < mWidth && y >= 0 && y < mHeight;
    }

    // Fields.
    const KQString& GetName() const { return mName; }
    void SetName(const KQString& name) { mName = name; }
    KQComponent* GetParent() const { return mParent; }
    void SetParent(KQComponent* parent) { mParent = parent; }
    std::uint32_t GetState() const { return mState; }
    bool HasStateBits(std::uint32_t mask) const { return (mState & mask) == mask; }
    bool IsVisible() const { return HasStateBits(kState_Visible); }
    std::uint32_t GetStateIndex() const { return mStateIndex; }
    void SetStateIndex(std::uint32_t index) { mStateIndex = index; }
    std::uint32_t GetFlags() const { return mFlags; }
    void SetFlags(std::uint32_t flags) { mFlags = flags; }
    void SetAlignment(std::uint32_t value, bool on);
    bool HasAlignment(std::uint32_t value) const;
    // Flags bits 8-11: 1 from the left, 2 from the right, 3 and 4 vertical.
    std::uint32_t GetSlideDirection() const { return (mFlags >> 8) & 0xFu; }
    std::uint32_t GetValue() const { return mValue; }
    void SetValue(std::uint32_t value) { mValue = value; }
    std::int16_t GetX() const { return mX; }
    std::int16_t GetY() const { return mY; }
    void SetRelativePosition(std::int16_t x, std::int16_t y) { mX = x, mY = y; }
    std::int16_t GetAbsoluteX() const { return mAbsoluteX; }
    std::int16_t GetAbsoluteY() const { return mAbsoluteY; }
    std::int16_t GetWidth() const { return mWidth; }
    std::int16_t GetHeight() const { return mHeight; }
    void SetSize(std::int16_t width, std::int16_t height) { mWidth = width, mHeight = height; }
    std::int16_t GetChildOffsetX() const { return mChildOffsetX; }
    std::int16_t GetChildOffsetY() const { return mChildOffsetY; }
    void SetChildOffset(std::int16_t x, std::int16_t y) { mChildOffsetX = x, mChildOffsetY = y; }
    float GetScaleX() const { return mScaleX; }
    float GetScaleY() const { return mScaleY; }
    std::int32_t GetColorID() const { return mColorID; }
    void SetColorID(std::int32_t id) { mColorID = id; }
    // The quad colour: transparent black without a colour id, else the table's colour.
    KQColor GetQuadColor() const;
    // The link of a direction, -1 for none.
    std::int32_t GetNavLink(std::uint32_t direction) const {
        return direction < 4 && mNavLinks[direction] != kNoLink ? mNavLinks[direction] : -1;
    }
    void SetNavLink(std::uint32_t direction, std::int32_t sibling) {
        if (direction < 4) mNavLinks[direction] = sibling >= 0 && sibling < kNoLink ? static_cast<std::uint8_t>(sibling) : kNoLink;
    }
    std::int32_t GetTextureIndex() const { return mTextureIndex; }
    void SetTextureIndex(std::int32_t index) {
        mTextureIndex = static_cast<std::int8_t>(index >= 0 && index <= kMaxTextureIndex ? index : -1);
    }
    KQArray16<KQTextureRect>& GetTextureRects() { return mTextureRects; }
    std::uint32_t GetIndexedValue(std::uint16_t index) const { return index < mValues.Size() ? mValues[index] : 0; }
    void SetIndexedValue(std::uint16_t index, std::uint32_t value);
    std::uint16_t GetValueCount() const { return mValues.Size(); }
    std::uint16_t GetQuadCount() const { return mQuadCount; }
    void SetQuadCount(std::uint16_t count) { mQuadCount = count ? count : 1; }
    KQScreenSpaceModel* GetRenderNode() const { return mRenderNode; }
    // Turns the quad about its centre (radians), snapped to whole pixels.
    void Rotate(float angle);
    // UpdateGeometry, then the custom-geometry bit and the four vertices' colours, which
    // later geometry updates keep.
    void SetCornerColors(std::uint32_t firstVertex, const KQColor& c0, const KQColor& c1, const KQColor& c2,
                         const KQColor& c3);

    // The conversion from logical pixels to the model's units: p x factor - offset, the
    // factor 1 / screen size and the offset 0.53125 pixel.
    static void UpdateUICoordinateScale();
    static void SetUICoordinateScale(float width, float height);
    static float GetUIFactorX();
    static float GetUIFactorY();
    static float GetUIOffsetX();
    static float GetUIOffsetY();
    // The viewport of the interface's draw context in pixels (the screen camera's; a
    // player's pane while the display draws that player's HUD): texts scale their
    // positions by 640 and 480 over it.
    static void SetUIViewport(std::int32_t width, std::int32_t height);
    static std::int32_t GetUIViewportWidth();
    static std::int32_t GetUIViewportHeight();

protected:
    // Makes the quad model (owned) if there is none; false without bit 0x1000.
    void MakeRenderNode();
    void ApplyTextureStage(const KQString& name);
    // The model's texture stage takes the renderer's surface of that name with the
    // addressing code; its size in texels goes to width and height (0 without a surface).
    static void SetModelTexture(KQScreenSpaceModel* model, const KQString& name, std::uint32_t addressMode,
                                std::uint16_t* width = nullptr, std::uint16_t* height = nullptr);

    KQComponent* mOwner = nullptr;
    std::uint32_t mState = kInitialState;
    std::uint32_t mStateIndex = 0;
    std::uint32_t mFlags = 0;
    KQComponent* mParent = nullptr;
    KQString mName;
    std::uint32_t mValue = 0;
    std::int16_t mX = 0;
    std::int16_t mY = 0;
    std::int16_t mAbsoluteX = 0;
    std::int16_t mAbsoluteY = 0;
    std::int16_t mWidth = 0;
    std::int16_t mHeight = 0;
    std::int16_t mChildOffsetX = 0;
    std::int16_t mChildOffsetY = 0;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mPivotX = 0.5f;
    float mPivotY = 0.5f;
    std::int32_t mColorID = -1;
    std::uint8_t mNavLinks[4] = {kNoLink, kNoLink, kNoLink, kNoLink};
    KQScreenSpaceModel* mRenderNode = nullptr;
    KQArray16<KQTextureRect> mTextureRects;
    KQArray16<std::uint32_t> mValues;
    std::uint16_t mImageWidth = 0;
    std::uint16_t mImageHeight = 0;
    std::uint16_t mQuadCount = 1;
    std::int8_t mTextureIndex = -1;
    std::uint8_t mSpare = 0;
    std::uint8_t mFileFlag = 0;
};
