/*
 * Places, draws, loads and saves one component of the interface. Positions are held in whole
 * pixels; each Update turns them into the model's units through one set of factors shared by all
 * components, then scales and draws the quad. UpdatePosition reads the parent's absolute position,
 * so parents must be placed before their children. With kState_CustomGeometry set, the standard
 * quad is no longer rebuilt and its vertices stay as they were put. Methods that need the render
 * node return early or skip that work while there is none.
 */
#include "ui/component/KQComponent.h"

#include <cmath>

#include "core/object/KQPrimitives.h"
#include "core/streams/KQStreamIO.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "render/KQRenderer.h"
#include "render/KQTextureStage.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQUIArrays.h"
#include "ui/component/KQUIRecord.h"
#include "ui/component/KQUITextureTable.h"

namespace {

// The pixel offset every coordinate loses on its way to the model's units.
constexpr float kPixelOffset = 0.53125f;
// The surfaces of the interface are asked for with these load flags.
constexpr std::uint32_t kUISurfaceFlags = 7;

// A factor is the size of one pixel in the model's units, and an offset is kPixelOffset pixels in
// those units. The defaults fit a 640 by 480 screen and hold until SetUICoordinateScale is called.
// The viewport size is stored on its own and does not enter the factors.
struct UICoordinates {
    float factorX = 1.0f / 640.0f;
    float factorY = 1.0f / 480.0f;
    float offsetX = kPixelOffset / 640.0f;
    float offsetY = kPixelOffset / 480.0f;
    std::int32_t viewportWidth = 640;
    std::int32_t viewportHeight = 480;
};

UICoordinates& Coordinates() {
    static UICoordinates coordinates;
    return coordinates;
}

// A coordinate of the model (p x factor - offset) put on the nearest whole pixel.
float Snap(float coordinate, float factor, float offset) {
    // The offset is added back first, so the rounding works on true pixels: a coordinate that
    // stands for pixel 100.4 gives 100, which is then turned into units again.
    const float pixel = std::floor((coordinate + offset) / factor + 0.5f);
    return pixel * factor - offset;
}

// The colour lookups use this value for "no colour", and SetQuadRect tests for it.
bool IsTransparentBlack(const KQColor& c) { return c.r == 0.0f && c.g == 0.0f && c.b == 0.0f && c.a == 0.0f; }

}  // namespace

KQComponent::KQComponent() = default;

KQComponent::~KQComponent() { ReleaseRenderNode(); }

void KQComponent::Print(std::ostream& out) const { out << "[KQComponent] " << mName.CStr() << std::endl; }

std::int32_t KQComponent::GetIndexInParent() const { return mParent ? mParent->IndexOfChild(this) : -1; }

// Only the absolute position changes here. The next UpdatePosition works it out again from mX and
// mY and so replaces it.
void KQComponent::SetPosition(std::int16_t x, std::int16_t y) {
    mAbsoluteX = x;
    mAbsoluteY = y;
}

void KQComponent::MoveBy(std::int16_t dx, std::int16_t dy) {
    mAbsoluteX = static_cast<std::int16_t>(mAbsoluteX + dx);
    mAbsoluteY = static_cast<std::int16_t>(mAbsoluteY + dy);
}

void KQComponent::UpdatePosition() {
    if (!mParent) {
        mAbsoluteX = mX;
        mAbsoluteY = mY;
        return;
    }
    // With a parent at 100, a child offset of 10 and an own x of 5 the result is 115.
    mAbsoluteX = static_cast<std::int16_t>(mParent->mAbsoluteX + mParent->mChildOffsetX + mX);
    mAbsoluteY = static_cast<std::int16_t>(mParent->mAbsoluteY + mParent->mChildOffsetY + mY);
}

KQComponent* KQComponent::ComponentAt(std::int32_t x, std::int32_t y) {
    // The point is made relative to the component's corner before ContainsPoint sees it.
    return IsVisible() && ContainsPoint(x - mAbsoluteX, y - mAbsoluteY) ? this : nullptr;
}

bool KQComponent::HasFocus(std::uint32_t controller) const {
    return mParent && mParent->GetCurrentComponent(controller) == this;
}

void KQComponent::MakeRenderNode() {
    // Finish and CreateRenderNode both come here, so an existing node is kept and a second call
    // does nothing.
    if (mRenderNode || !HasStateBits(kState_HasRenderNode)) return;
    mRenderNode = new KQScreenSpaceModel();
    // Setup comes first because it creates the vertices that UpdateGeometry then places.
    SetupRenderNode();
    UpdateGeometry();
}

void KQComponent::Finish() { MakeRenderNode(); }

void KQComponent::CreateRenderNode() { MakeRenderNode(); }

void KQComponent::ReleaseRenderNode() {
    delete mRenderNode;
    // Cleared so that MakeRenderNode can build a new node later and the destructor does not delete
    // the old one twice.
    mRenderNode = nullptr;
}

void KQComponent::Update() {
    PreUpdate();
    UpdateRenderNode();
    PostUpdate();
}

void KQComponent::UpdateRenderNode() {
    if (!mRenderNode) return;
    // For the standard quad this puts the unscaled corners back each time, so ApplyScale does not
    // build on the scaling of the last update.
    UpdateGeometry();
    ApplyScale();
    if (KQRenderer::Get()) mRenderNode->Draw();
}

void KQComponent::SetScale(float scaleX, float scaleY, float pivotX, float pivotY) {
    mScaleX = scaleX;
    mScaleY = scaleY;
    mPivotX = pivotX;
    mPivotY = pivotY;
}

void KQComponent::ApplyScale() {
    if (!mRenderNode) return;
    if (mScaleX != 1.0f) mRenderNode->ScaleX(mScaleX, mPivotX);
    if (mScaleY != 1.0f) mRenderNode->ScaleY(mScaleY, mPivotY);
    if (mScaleX == 1.0f && mScaleY == 1.0f) return;
    const UICoordinates& c = Coordinates();
    // Scaling about a pivot can leave corners between pixels, so each vertex is moved to the
    // nearest whole one. An unscaled component has returned above.
    for (std::uint32_t i = 0, n = mRenderNode->GetNumberOfVertices(); i < n; ++i) {
        const KQVector3 p = mRenderNode->GetVertexPosition(i);
        mRenderNode->SetVertexPosition(i, KQVector3(Snap(p.x, c.factorX, c.offsetX), Snap(p.y, c.factorY, c.offsetY), kDepth));
    }
}

void KQComponent::ApplyTextureStage(const KQString& name) { SetModelTexture(mRenderNode, name, kAddress_Clamp); }

void KQComponent::SetModelTexture(KQScreenSpaceModel* model, const KQString& name, std::uint32_t addressMode,
                                  std::uint16_t* width, std::uint16_t* height) {
    // The sizes are zeroed before the early return, so a caller reads 0 when there is no model,
    // renderer or surface.
    if (width) *width = 0;
    if (height) *height = 0;
    KQRenderer* renderer = KQRenderer::Get();
    if (!model || !renderer) return;
    KQComPtr<IKQSurface> surface = renderer->GetSurface(name.CStr(), kUISurfaceFlags);
    if (surface.Get()) {
        if (width) *width = static_cast<std::uint16_t>(surface->GetWidth() > 0xFFFFu ? 0xFFFFu : surface->GetWidth());
        if (height) *height = static_cast<std::uint16_t>(surface->GetHeight() > 0xFFFFu ? 0xFFFFu : surface->GetHeight());
    }
    // The stage is fetched, changed and set again, so settings other than the surface and address
    // mode carry over.
    KQTextureStage stage = model->GetTextureStage();
    stage.SetSurface(surface);
    stage.SetAddressMode(addressMode);
    model->SetTextureStage(stage);
}

void KQComponent::SetTexture(const char* name, bool reload) {
    KQString lower(name ? name : "");
    if (lower.IsEmpty()) return;
    // The name is compared and looked up in lower case, so names that differ only in case mean the
    // same texture.
    lower.ToLower();
    const KQUITextureTable& table = KQUITextureTable::Get();
    const KQUITexture* current = table.GetEntry(mTextureIndex);
    // A texture that is already current ends the call here, even when reload is true.
    if (mTextureIndex != -1 && current && current->mName == lower) return;
    SetTextureIndex(table.Find(lower));
    if (reload) ApplyTextureStage(lower);
}

void KQComponent::SetupRenderNode() {
    if (!mRenderNode || HasStateBits(kState_CustomGeometry)) return;
    // Each quad takes four vertices and two triangles: 3 quads make 12 vertices and 6 faces. The
    // counts must be set before the faces are built.
    mRenderNode->SetVertexCount(mQuadCount * 4u);
    mRenderNode->SetFaceCount(mQuadCount * 2u);
    mRenderNode->BuildQuadFaces();
    mRenderNode->SetBlendState(KQBlendState{HasStateBits(kState_AlphaBlended) ? std::uint32_t{kBlend_On} : std::uint32_t{kBlend_Off},
                                            kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha});
    // With the depth test off, the order of drawing decides which component lies on top.
    mRenderNode->SetDepthState(KQDepthState{kDepth_Off, kCompare_LessEqual, kDepthWrite_On, 0, 0});
    const KQUITexture* texture = KQUITextureTable::Get().GetEntry(mTextureIndex);
    if (texture && !texture->mName.IsEmpty()) ApplyTextureStage(texture->mName);
}

// A colour id of -1 and a missing colour manager both give transparent black, which SetQuadRect
// takes as "leave the vertex colours alone".
KQColor KQComponent::GetQuadColor() const {
    if (mColorID == -1) return KQColor(0.0f, 0.0f, 0.0f, 0.0f);
    const KQColorTableMgr* colors = KQColorTableMgr::Get();
    return colors ? colors->GetColor(static_cast<std::uint32_t>(mColorID)) : KQColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void KQComponent::UpdateGeometry() {
    if (!mRenderNode || HasStateBits(kState_CustomGeometry)) return;
    const UICoordinates& c = Coordinates();
    // The right and bottom edges are scaled from the pixel sum: at a width of 640, an x of 64 and
    // a component width of 128 give 0.1 and 0.3.
    const KQScreenRectF rect{mAbsoluteX * c.factorX, mAbsoluteY * c.factorY, (mAbsoluteX + mWidth) * c.factorX,
                             (mAbsoluteY + mHeight) * c.factorY};
    SetQuadRect(rect, 0, GetQuadColor());
    if (mTextureIndex == -1) return;
    KQScreenRectF uv{0.0f, 0.0f, 1.0f, 1.0f};
    const KQUITexture* texture = KQUITextureTable::Get().GetEntry(mTextureIndex);
    // The size test also guards the divisions below. Without a usable rectangle the quad shows the
    // whole texture; with one, 32 to 64 on a texture 128 wide becomes 0.25 to 0.5.
    if (mTextureRects.Size() > 0 && texture && texture->mWidth && texture->mHeight) {
        const KQTextureRect& r = mTextureRects[0];
        const float w = texture->mWidth, h = texture->mHeight;
        uv = KQScreenRectF{r.left / w, r.top / h, r.right / w, r.bottom / h};
    }
    mRenderNode->SetQuadTexCoords(0, uv);
}

void KQComponent::SetQuadRect(const KQScreenRectF& rect, std::uint32_t firstVertex, const KQColor& color) {
    if (!mRenderNode) return;
    const UICoordinates& c = Coordinates();
    // Callers pass plain scaled pixels; the pixel offset is taken off here, so they must not
    // subtract it themselves.
    const KQScreenRectF placed{rect.left - c.offsetX, rect.top - c.offsetY, rect.right - c.offsetX, rect.bottom - c.offsetY};
    mRenderNode->SetQuadPositions(firstVertex, placed, kDepth);
    if (!IsTransparentBlack(color)) mRenderNode->SetQuadColor(firstVertex, color);
}

void KQComponent::SetQuadRectAndColor(const KQScreenRectF& rect, const KQScreenRectF& uv, std::uint32_t firstVertex,
                                      const KQColor& color) {
    SetQuadRect(rect, firstVertex, color);
    if (mRenderNode) mRenderNode->SetQuadTexCoords(firstVertex, uv);
}

// The corners are worked out from the upright pixel rectangle each time, so the angle is absolute
// and does not add to an earlier one. The turn is done in pixels because the two factors differ on
// a screen that is not square, which would skew the shape. For a 40 by 20 quad at 0, 0 a quarter
// turn takes the first corner to 30, -10. A later UpdateGeometry sets the quad upright again
// unless the geometry is custom.
void KQComponent::Rotate(float angle) {
    if (!mRenderNode || mRenderNode->GetNumberOfVertices() < 4) return;
    const UICoordinates& c = Coordinates();
    const float cx = mAbsoluteX + mWidth * 0.5f, cy = mAbsoluteY + mHeight * 0.5f;
    const float cosA = std::cos(angle), sinA = std::sin(angle);
    // The corners run top left, top right, bottom left, bottom right.
    const float xs[4] = {static_cast<float>(mAbsoluteX), static_cast<float>(mAbsoluteX + mWidth),
                         static_cast<float>(mAbsoluteX), static_cast<float>(mAbsoluteX + mWidth)};
    const float ys[4] = {static_cast<float>(mAbsoluteY), static_cast<float>(mAbsoluteY),
                         static_cast<float>(mAbsoluteY + mHeight), static_cast<float>(mAbsoluteY + mHeight)};
    for (std::uint32_t i = 0; i < 4; ++i) {
        const float x = cx + (xs[i] - cx) * cosA - (ys[i] - cy) * sinA;
        const float y = cy + (xs[i] - cx) * sinA + (ys[i] - cy) * cosA;
        mRenderNode->SetVertexPosition(i, KQVector3(std::floor(x + 0.5f) * c.factorX - c.offsetX,
                                                    std::floor(y + 0.5f) * c.factorY - c.offsetY, kDepth));
    }
}

void KQComponent::SetCornerColors(std::uint32_t firstVertex, const KQColor& c0, const KQColor& c1, const KQColor& c2,
                                  const KQColor& c3) {
    // This must run before the flag is set, since UpdateGeometry returns at once afterwards. From
    // then on the quad keeps this place and these colours through later updates.
    UpdateGeometry();
    SetStateBits(kState_CustomGeometry, true);
    if (!mRenderNode) return;
    const KQColor colors[4] = {c0, c1, c2, c3};
    for (std::uint32_t i = 0; i < 4; ++i) mRenderNode->SetVertexColor(firstVertex + i, colors[i]);
}

void KQComponent::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    if (msg->GetMessageID() == kMsgID_ComponentHighlight) {
        // A highlight message without a bool payload is dropped and the state stays as it was.
        if (msg->GetPayloadChecked(0, kClassID_KQBool)) SetStateBits(kState_Highlighted, msg->GetPayloadBool(0));
        return;
    }
    if (msg->GetMessageID() != kMsgID_UIMessage || !msg->GetPayloadChecked(0, kClassID_KQInt) ||
        msg->GetPayloadInt(0) != kUIMessage_Navigate || !msg->GetPayloadChecked(1, kClassID_KQInt) || !mParent)
        return;
    // Navigation from here: the parent moves the focus along this component's link.
    const std::int32_t direction = msg->GetPayloadInt(1);
    // A negative direction has no link and gives -1, which the cast below sends as 0xFFFFFFFF.
    const std::int32_t link = direction >= 0 ? GetNavLink(static_cast<std::uint32_t>(direction)) : -1;
    const std::int32_t own = mParent->FindChildIndex(mName.CStr());
    KQGameMessage* step = KQGameMessage::Create();
    step->SetMessageID(kMsgID_UIMessage);
    step->SetSenderPlayerNdx(msg->GetSenderPlayerNdx());
    step->AddPayload(static_cast<int>(kUIMessage_SetTabComponent));
    step->AddPayload(static_cast<unsigned int>(link));
    step->AddPayload(static_cast<unsigned int>(own));
    step->AddPayload(static_cast<int>(direction));
    mParent->ProcessMessage(step);
    // The parent is called directly, so the message can be released as soon as the call returns.
    step->Release();
}

void KQComponent::SetStateBits(std::uint32_t mask, bool on) {
    if (on) {
        mState |= mask;
        return;
    }
    mState &= ~mask;
    // Disabling a component also removes its highlight, but only when the mask is exactly
    // kState_Enabled; a mask with further bits leaves the highlight alone.
    if (mask == kState_Enabled) SetStateBits(kState_Highlighted, false);
}

void KQComponent::Show(bool visible) { SetStateBits(kState_Visible, visible); }

// The low two bits and the next two hold one alignment each, so a new value replaces the old one
// of its own pair. Flags of 5 with a value of 2 become 6: the 1 goes and the 4 stays.
void KQComponent::SetAlignment(std::uint32_t value, bool on) {
    if (!on) {
        mFlags &= ~value;
        return;
    }
    if (value >= 1 && value <= 3) mFlags &= ~0x3u;
    if (value >= 4 && value <= 12) mFlags &= ~0xCu;
    mFlags |= value;
}

bool KQComponent::HasAlignment(std::uint32_t value) const {
    // The whole pair is compared, so flags holding 3 do not answer true for 1 or 2.
    if (value >= 1 && value <= 3) return (mFlags & 0x3u) == value;
    if (value == 4 || value == 8 || value == 12) return (mFlags & 0xCu) == value;
    return (mFlags & value) == value;
}

void KQComponent::SetIndexedValue(std::uint16_t index, std::uint32_t value) {
    if (index >= mValues.Size() && !mValues.SetSize(static_cast<std::uint16_t>(index + 1))) return;
    mValues[index] = value;
}

bool KQComponent::Load(std::istream& in) {
    KQUIRecordReader fields(in);
    ListFields(fields);
    // Any index below -1 is brought to -1, the one value the other methods test for "no texture".
    if (mTextureIndex < -1) mTextureIndex = -1;
    return fields.Ok();
}

void KQComponent::Save(std::ostream& out) const {
    KQUIRecordWriter fields(out);
    // Loading and saving walk the same field list, which keeps their order equal. The cast is
    // needed because ListFields is not const.
    const_cast<KQComponent*>(this)->ListFields(fields);
}

void KQComponent::UpdateUICoordinateScale() {
    const KQRenderer* renderer = KQRenderer::Get();
    // A missing renderer or a screen size of 0 falls back to 640 by 480, each dimension on its
    // own.
    const float width = renderer && renderer->GetScreenWidth() ? static_cast<float>(renderer->GetScreenWidth()) : 640.0f;
    const float height = renderer && renderer->GetScreenHeight() ? static_cast<float>(renderer->GetScreenHeight()) : 480.0f;
    SetUICoordinateScale(width, height);
}

void KQComponent::SetUICoordinateScale(float width, float height) {
    // Written as a negated comparison so that a NaN is refused along with zero and negative sizes.
    if (!(width > 0.0f) || !(height > 0.0f)) return;
    UICoordinates& c = Coordinates();
    c.factorX = 1.0f / width;
    c.factorY = 1.0f / height;
    // The offsets are built from the new factors, so the factors must be set first: a width of
    // 1280 gives 0.53125 / 1280.
    c.offsetX = kPixelOffset * c.factorX;
    c.offsetY = kPixelOffset * c.factorY;
}

float KQComponent::GetUIFactorX() { return Coordinates().factorX; }
float KQComponent::GetUIFactorY() { return Coordinates().factorY; }
float KQComponent::GetUIOffsetX() { return Coordinates().offsetX; }
float KQComponent::GetUIOffsetY() { return Coordinates().offsetY; }

void KQComponent::SetUIViewport(std::int32_t width, std::int32_t height) {
    // A size with either value at zero or below is ignored as a whole, and the old viewport stays.
    if (width <= 0 || height <= 0) return;
    Coordinates().viewportWidth = width;
    Coordinates().viewportHeight = height;
}

std::int32_t KQComponent::GetUIViewportWidth() { return Coordinates().viewportWidth; }
std::int32_t KQComponent::GetUIViewportHeight() { return Coordinates().viewportHeight; }
