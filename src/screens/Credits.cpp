/*
 * Scrolls the string table's lines up the screen and leaves for "OPTIONS" when they have run out.
 * CreateRenderNode reads the table once to load its logos; after that each Update draws the
 * backdrop, lets Step move the scroll, and has LayOut walk the whole table again from the new y.
 * LayOut only queues texts and moves logo quads, so Update must then draw the logos, flush the
 * fonts and draw the bands, in that order. Both ways out, the end of the scroll and the buttons,
 * meet in OnAccept.
 */
#include "screens/Credits.h"

#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "render/KQRenderer.h"
#include "render/font/KQFont.h"
#include "render/font/KQFontMgr.h"
#include "screens/CreditsLine.h"
#include "state/IVokSoundMgr.h"
#include "ui/KQStrMgr.h"
#include "ui/component/KQColorTable.h"
#include "ui/strings/KQStringTable.h"

namespace {

constexpr std::uint32_t kLogoSurfaceFlags = 7;
const KQColor kTitleColor(1.0f, 1.0f, 1.0f, 1.0f);
const KQColor kTextColor(192.0f / 255.0f, 192.0f / 255.0f, 192.0f / 255.0f, 1.0f);

// Null without a string manager or without the table. The loops test it in their condition, so the
// screen then has no lines but still runs.
const KQStringTable* Table() {
    const KQStrMgr* strings = KQStrMgr::Instance();
    return strings ? strings->GetTable(Credits::kTable) : nullptr;
}

std::u16string Key(const KQUnicodeString& name) { return std::u16string(name.CStr(), name.Length()); }

// A fade band: its colours' alpha runs from opaque at the screen's edge to clear, blended
// over the text that scrolls under it.
void MakeQuad(KQScreenSpaceModel& model) {
    // Logos are set up here too, not only the bands: one quad of four vertices and two faces, with
    // alpha blending so that a logo's transparent parts show the backdrop.
    model.SetVertexCount(4);
    model.SetFaceCount(2);
    model.BuildQuadFaces();
    model.SetBlendState(KQBlendState{kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha});
}

}  // namespace

Credits::Credits() {
    // Only the quads' structure is made here; their place and colours wait for Finish, which needs
    // the screen's rectangle.
    MakeQuad(mTopBand);
    MakeQuad(mBottomBand);
}

Credits::~Credits() = default;

// A missing font or a height of 0 or less gives 10, so a text line still moves the layout's y
// down.
std::int32_t Credits::LineHeight() {
    const KQFontMgr* fonts = KQFontMgr::Get();
    const KQFont* font = fonts ? fonts->GetFont(0) : nullptr;
    const std::int32_t height = font ? font->GetHeight() : 0;
    return height > 0 ? height : 10;
}

bool Credits::Load(std::istream& in) {
    if (!VokSceneContainer::Load(in)) return false;
    SetStateBits(kState_HasRenderNode, true);
    return true;
}

// Turns interface coordinates into screen ones: scale first, then subtract the offset, so with a
// factor of 2 and an offset of 0.5 a left of 25 becomes 49.5. A null colour leaves the vertex
// colours as they are.
void Credits::SetQuad(KQScreenSpaceModel& model, std::int32_t left, std::int32_t top, std::int32_t right,
                      std::int32_t bottom, float u, float v, const KQColor* color) {
    const float fx = GetUIFactorX(), fy = GetUIFactorY(), ox = GetUIOffsetX(), oy = GetUIOffsetY();
    const KQScreenRectF rect{left * fx - ox, top * fy - oy, right * fx - ox, bottom * fy - oy};
    model.SetQuadPositions(0, rect, kDepth);
    model.SetQuadTexCoords(0, KQScreenRectF{0.0f, 0.0f, u, v});
    if (color) model.SetQuadColor(0, *color);
}

void Credits::Finish() {
    // The bands over the screen's own rectangle: opaque black at the outer edges.
    const KQColor black(0.0f, 0.0f, 0.0f, 1.0f), clear(0.0f, 0.0f, 0.0f, 0.0f);
    // The colour of the whole quad goes in first, because it would overwrite single vertices.
    // Vertices 2 and 3 are the lower edge: clear for the top band here, black for the bottom band
    // below.
    SetQuad(mTopBand, mX, mY, mX + mWidth, mY + kBandHeight, 0.0f, 0.0f, &black);
    mTopBand.SetVertexColor(2, clear);
    mTopBand.SetVertexColor(3, clear);
    SetQuad(mBottomBand, mX, mY + mHeight - kBandHeight, mX + mWidth, mY + mHeight, 0.0f, 0.0f, &clear);
    mBottomBand.SetVertexColor(2, black);
    mBottomBand.SetVertexColor(3, black);
}

void Credits::CreateRenderNode() {
    VokSceneContainer::CreateRenderNode();
    // Logos already loaded are kept, so a repeated call without a release does not look the
    // textures up again.
    if (!mLogos.empty()) return;
    const KQStringTable* table = Table();
    for (std::uint32_t i = 0; table && i < table->GetCount(); ++i) {
        const CreditsLine line = ParseCreditsLine(table->GetString(i));
        if (line.kind == CreditsLine::Kind::Image) LoadLogo(line.text, line.width, line.height);
    }
}

// Emptying the map also lets the next CreateRenderNode load the logos again.
void Credits::ReleaseRenderNode() {
    VokSceneContainer::ReleaseRenderNode();
    mLogos.clear();
}

void Credits::LoadLogo(const KQUnicodeString& name, std::int32_t width, std::int32_t height) {
    // A name that occurs twice shares one logo, and the first line that names it sets its size.
    if (mLogos.count(Key(name))) return;
    auto logo = std::make_unique<Logo>();
    MakeQuad(logo->model);
    logo->width = width;
    logo->height = height;
    KQString narrow;
    narrow.Set(name.CStr());
    // The name is looked up among the renderer's textures, never opened as a path.
    if (KQRenderer* renderer = KQRenderer::Get()) {
        // Without a surface the logo is still stored with texture sizes of 0, which PlaceLogo
        // takes as "use the full texture range".
        KQComPtr<IKQSurface> surface = renderer->GetSurface(narrow.CStr(), kLogoSurfaceFlags);
        if (surface.Get()) {
            logo->textureWidth = static_cast<std::int32_t>(surface->GetWidth());
            logo->textureHeight = static_cast<std::int32_t>(surface->GetHeight());
        }
        // The stage is a local copy, so it has to be written back after the surface is set.
        KQTextureStage stage = logo->model.GetTextureStage();
        stage.SetSurface(surface);
        logo->model.SetTextureStage(stage);
    }
    PlaceLogo(*logo, 0, -300);
    mLogos[Key(name)] = std::move(logo);
}

void Credits::PlaceLogo(Logo& logo, std::int32_t x, std::int32_t y) {
    logo.x = x;
    logo.y = y;
    // The share of the texture that the logo fills: a logo 200 wide in a texture 256 wide gives u
    // = 0.78125, which leaves out the padding beyond it. The casts keep the division from being an
    // integer one.
    const float u = logo.textureWidth > 0 ? static_cast<float>(logo.width) / logo.textureWidth : 1.0f;
    const float v = logo.textureHeight > 0 ? static_cast<float>(logo.height) / logo.textureHeight : 1.0f;
    SetQuad(logo.model, x, y, x + logo.width, y + logo.height, u, v, nullptr);
}

const Credits::Logo* Credits::FindLogo(const KQUnicodeString& name) const {
    const auto found = mLogos.find(Key(name));
    return found == mLogos.end() ? nullptr : found->second.get();
}

// Each showing starts the scroll again from the bottom; hiding leaves the position where it was.
void Credits::Show(bool visible) {
    VokSceneContainer::Show(visible);
    if (visible) {
        mScrollPosition = kStartY;
        mScrollTimer = 0.0f;
        mScrolling = true;
        if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
    }
    mBackdropDrawn = false;
}

// Keeps y as a cursor that each line moves on by its own height, whether or not it is drawn. The
// scroll is therefore equally long without a renderer, and the returned y tells Step when the end
// has passed.
std::int32_t Credits::LayOut(std::int32_t y, bool draw) {
    const KQStringTable* table = Table();
    const std::int32_t lineHeight = LineHeight();
    KQFontMgr* fonts = draw ? KQFontMgr::Get() : nullptr;
    const KQFont* font = KQFontMgr::Get() ? KQFontMgr::Get()->GetFont(0) : nullptr;
    const KQColorTableMgr* colors = KQColorTableMgr::Get();
    const KQColor shadow = colors ? colors->GetColor(kShadowColor) : KQColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (std::uint32_t i = 0; table && i < table->GetCount(); ++i) {
        const CreditsLine line = ParseCreditsLine(table->GetString(i));
        switch (line.kind) {
            // Multiplied before dividing, since 3 / 2 alone would be 1: a line height of 11 gives
            // 16.
            case CreditsLine::Kind::Break: y += lineHeight * 3 / 2; break;
            case CreditsLine::Kind::Skip: break;
            case CreditsLine::Kind::Image: {
                auto found = mLogos.find(Key(line.text));
                // Centred in the column: a logo 200 wide lands at (360 - 200) / 2 + 25 = 105. A
                // logo that was not loaded still takes up its height below.
                if (found != mLogos.end()) PlaceLogo(*found->second, (kColumnWidth - line.width) / 2 + kColumnX, y);
                y += line.height + lineHeight;
                break;
            }
            case CreditsLine::Kind::Title:
            case CreditsLine::Kind::Text: {
                if (fonts && font) {
                    const std::int32_t width = font->GetStringWidth(line.text.CStr(), line.text.Length());
                    const std::int32_t x = (kColumnWidth - width) / 2 + kColumnX;
                    // The shadow goes in first, one pixel right and down, so that the text covers
                    // it.
                    fonts->DrawText(line.text.CStr(), x + 1, y + 1, shadow, *font);
                    fonts->DrawText(line.text.CStr(), x, y,
                                    line.kind == CreditsLine::Kind::Title ? kTitleColor : kTextColor, *font);
                }
                y += lineHeight;
                break;
            }
        }
    }
    return y;
}

bool Credits::Step(float seconds) {
    if (mScrolling) {
        mScrollTimer += seconds;
        if (mScrollTimer >= kStepSeconds) {
            // The rest is dropped and not carried over, so a slow frame moves the text by one
            // pixel at most. With frames of 20 ms the timer reaches 0.04 on the second one, which
            // makes a step every 40 ms.
            mScrollTimer = 0.0f;
            --mScrollPosition;
        }
    }
    const bool drawing = KQRenderer::Get() != nullptr;
    const std::int32_t y = LayOut(mScrollPosition, drawing);
    // With 1000 pixels of lines the position has to reach -1001, which is 1481 steps from 480. An
    // empty table ends at -1.
    if (y < 0) {
        mScrolling = false;
        return false;
    }
    return true;
}

void Credits::Update() {
    mBackdropDrawn = true;
    if (KQScreenSpaceModel* node = GetRenderNode()) {
        SetQuad(*node, 0, 0, 640, 480, 1.0f, 1.0f, nullptr);
        node->SetColor(GetQuadColor());
        node->Draw();
    }
    const KQClockMgr* clock = KQClockMgr::Get();
    // Without a clock no time passes and the scroll stands still. At the end the screen has
    // already been closed by OnAccept, so nothing more is drawn.
    if (!Step(clock ? clock->GetRealFrameTime() : 0.0f)) {
        OnAccept();
        return;
    }
    if (!KQRenderer::Get()) return;
    for (auto& entry : mLogos) entry.second->model.Draw();
    if (KQFontMgr* fonts = KQFontMgr::Get()) fonts->Flush();
    // The bands come last, over logos and flushed texts, or the lines would not fade at the edges.
    mTopBand.Draw();
    mBottomBand.Draw();
}

// Swallows the input and navigation messages listed here, so the base class never acts on them;
// Back is answered directly and the rest goes on to the base.
void Credits::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    switch (msg->GetMessageID()) {
        case kMsgID_EnterChatInterface:
        case kMsgID_ComponentPressed:
        case kMsgID_ComponentSelected:
        case kMsgID_KeyPressed:
        case kMsgID_KeyTyped:
        case kMsgID_Delete:
        case kMsgID_NextScreen: return;
        case kMsgID_UIMessage:
            // The payload's type is checked before it is read as an integer; other interface
            // messages still reach the base.
            if (msg->GetPayloadChecked(0, kClassID_KQInt) && msg->GetPayloadInt(0) == kUIMessage_Navigate) return;
            break;
        case kMsgID_Back: OnBack(); return;
        default: break;
    }
    VokSceneContainer::ProcessMessage(msg);
}

void Credits::OnAccept() {
    CloseSelf();
    OpenScreen("OPTIONS", false);
}

void Credits::OnBack() {
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->PlayUISound(kBackSound);
    OnAccept();
}
