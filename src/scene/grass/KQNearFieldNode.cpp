#include "scene/grass/KQNearFieldNode.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQRandom.h"
#include "core/text/KQXMLTag.h"
#include "render/KQRenderer.h"
#include "scene/camera/KQCamera.h"
#include "scene/objects/KQMemoryStats.h"

float gGrassWindVelocity = 0.3f;
std::int32_t gGrassAlpha2 = 32;
float gGrassDistAlpha = 10.0f;
bool gGrassDrawBox = false;

namespace {

constexpr float kTwoPi = 6.2831802f;

// Shared by every node: the offsets and crisscross directions of the quads, and the wind.
float sRandomTable[256];
float sWindPhase1 = 0.0f;
float sWindPhase2 = 0.0f;

void FillRandomTable() {
    if (sRandomTable[0] != 0.0f) return;
    for (float& value : sRandomTable) {
        // [0, 1): a draw of exactly 1 would put a quad on the next cell's edge.
        value = gRandom.FloatRange(0.0f, 1.0f);
        if (value >= 1.0f) value = 0.99999994f;
    }
    if (sRandomTable[0] == 0.0f) sRandomTable[0] = 1.0e-7f;
}

// (x, y, 1) times the matrix: the x and y of the result.
void TransformPoint2D(const KQMatrix33& m, float x, float y, float& outX, float& outY) {
    outX = x * m(0, 0) + y * m(1, 0) + m(2, 0);
    outY = x * m(0, 1) + y * m(1, 1) + m(2, 1);
}

// A setting tag's "value" attribute (empty when it has none).
KQString ValueOf(const KQXMLTag* tag) {
    KQString value;
    tag->GetAttributeValue("value", value);
    return value;
}

std::int32_t ToInt(const KQString& text) {
    const long value = std::strtol(text.CStr(), nullptr, 10);
    if (value > 0x7FFFFFFFL) return 0x7FFFFFFF;
    if (value < -0x7FFFFFFFL - 1) return -0x7FFFFFFF - 1;
    return static_cast<std::int32_t>(value);
}

float ToFloat(const KQString& text) { return std::strtof(text.CStr(), nullptr); }

// A grid size of the definition: 1 to the largest accepted; false otherwise.
bool ReadGridSize(const KQString& text, std::uint32_t& size) {
    const std::int32_t value = ToInt(text);
    if (value < 1 || static_cast<std::uint32_t>(value) > KQNearFieldNode::kMaxGridSize) return false;
    size = static_cast<std::uint32_t>(value);
    return true;
}

KQComPtr<IKQSurface> LoadSurface(const KQString& name) {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer || name.IsEmpty()) return nullptr;
    return renderer->GetSurface(name.CStr(), kMemoryBlock_Grass);
}

void ReadPlane(const KQXMLTag* planeTag, KQNearFieldPlane& plane) {
    for (const KQXMLTag* child = planeTag->GetFirstChild(); child; child = child->GetNext()) {
        const KQString& name = child->GetName();
        const KQString value = ValueOf(child);
        if (name == "Type") {
            if (value == "disabled") plane.mType = KQNearFieldPlane::kDisabled;
            else if (value == "billboard") plane.mType = KQNearFieldPlane::kBillboard;
            else if (value == "crisscross") plane.mType = KQNearFieldPlane::kCrisscross;
        } else if (name == "File") {
            plane.mTexture = LoadSurface(value);
        } else if (name == "WindDisplace") {
            plane.mWindDisplace = ToFloat(value);
        } else if (name == "FadeDistance") {
            plane.mFadeDistance = ToFloat(value);
        } else if (name == "Width") {
            plane.mWidth = ToFloat(value);
        } else if (name == "Height") {
            plane.mHeight = ToFloat(value);
        } else if (name == "AlphaReference") {
            plane.mAlphaReference = ToInt(value);
        }
    }
}

// Finds and opens a companion file through the mod file system; null, with the log line,
// when it is missing or cannot be opened.
std::istream* OpenCompanion(const KQString& name) {
    KQModSystem* mods = KQModSystem::Get();
    KQString path;
    if (!mods || !mods->FindFile(name, &path)) {
        KQChannelLine(0, "NearField: Could not find file ", name.CStr());
        return nullptr;
    }
    std::istream* in = mods->OpenForReadBinary(path);
    if (!in) {
        KQChannelLine(0, "NearField: Could not open file ", path.CStr());
        return nullptr;
    }
    if (!in->good()) {
        KQChannelLine(0, "NearField: Could not open file ", path.CStr());
        mods->CloseForRead(in);
        return nullptr;
    }
    return in;
}

}  // namespace

KQNearFieldNode::KQNearFieldNode(const KQXMLTag* tag) {
    SetType(kObjectType_NearFieldNode);
    KQBaseObject::SetMemoryBlock(kMemoryBlock_Grass);
    FillRandomTable();
    if (tag) ReadDefinition(tag);
}

KQNearFieldNode::~KQNearFieldNode() { FreeGrid(); }

void KQNearFieldNode::FreeGrid() {
    delete[] mDensity;
    delete[] mHeights;
    delete[] mRowFlags;
    delete[] mColumnFlags;
    mDensity = nullptr;
    mHeights = nullptr;
    mRowFlags = nullptr;
    mColumnFlags = nullptr;
}

void KQNearFieldNode::AllocateGrid() {
    FreeGrid();
    const std::size_t points = static_cast<std::size_t>(mWidth + 1) * (mHeight + 1);
    mDensity = new (std::nothrow) KQNearFieldDensity[points];
    mHeights = new (std::nothrow) float[points];
    mRowFlags = new (std::nothrow) std::uint8_t[mHeight + 1]();
    mColumnFlags = new (std::nothrow) std::uint8_t[mWidth + 1]();
    if (!mDensity || !mHeights || !mRowFlags || !mColumnFlags) {
        KQChannelLine(0, "NearField: no memory for a ", mWidth, " x ", mHeight, " grid");
        FreeGrid();
        return;
    }
    for (std::size_t i = 0; i < points; ++i) mHeights[i] = kNoHeight;
}

void KQNearFieldNode::ReadDefinition(const KQXMLTag* tag) {
    if (!tag) return;
    if (!(tag->GetName() == "NearField")) {
        KQChannelLine(0, "NearFieldDefinition: Invalid XML node");
        return;
    }
    float angle = 0.0f;
    float scale = 1.0f;
    float posX = 0.0f;
    float posY = 0.0f;
    for (const KQXMLTag* child = tag->GetFirstChild(); child; child = child->GetNext()) {
        const KQString& name = child->GetName();
        const KQString value = ValueOf(child);
        if (name == "Name") {
            mDefinitionName = value;
            mDefinitionName.ToLower();
        } else if (name == "GridFile") {
            mGridFile = value;
            mGridFile.ToLower();
        } else if (name == "DarkMap") {
            mDarkMapFile = value;
        } else if (name == "Width") {
            if (!ReadGridSize(value, mWidth)) {
                KQChannelLine(0, "NearFieldDefinition: Width ", value.CStr(), " refused (1 to ", kMaxGridSize, ")");
            }
        } else if (name == "Height") {
            if (!ReadGridSize(value, mHeight)) {
                KQChannelLine(0, "NearFieldDefinition: Height ", value.CStr(), " refused (1 to ", kMaxGridSize, ")");
            }
        } else if (name == "Angle") {
            angle = ToFloat(value);
        } else if (name == "Scale") {
            scale = ToFloat(value);
        } else if (name == "PosX") {
            posX = ToFloat(value);
        } else if (name == "PosY") {
            posY = ToFloat(value);
        } else if (name == "Density") {
            // As an unsigned number: a negative count is a large one.
            const std::uint32_t density = static_cast<std::uint32_t>(ToInt(value));
            mDensityScale = density < 1 ? 1 : (density > 4 ? 4 : density);
        } else if (name == "DrawDistance") {
            mDrawDistance = ToFloat(value);
        } else if (name == "Plane") {
            KQString indexText;
            const std::int32_t index = child->GetAttributeValue("index", indexText) ? ToInt(indexText) : 255;
            if (index < 0 || index >= static_cast<std::int32_t>(kPlaneCount)) {
                KQChannelLine(0, "NearFieldDefinition: Plane parse error");
                continue;
            }
            ReadPlane(child, mPlanes[index]);
        }
    }

    const float c = std::cos(angle) * scale;
    const float s = std::sin(angle) * scale;
    mGridToWorld = KQMatrix33(c, s, 0.0f, -s, c, 0.0f, posX, posY, 1.0f);
    mWorldToGrid = mGridToWorld;
    mWorldToGrid.Invert();

    mMaxPlaneHeight = mPlanes[0].mHeight;
    for (const KQNearFieldPlane& plane : mPlanes) mMaxPlaneHeight = std::fmax(mMaxPlaneHeight, plane.mHeight);

    AllocateGrid();
    if (!HasGrid()) return;
    if (!OpenAndReadDensityImage()) return;
    mDarkMap = LoadSurface(mDarkMapFile.IsEmpty() ? mDefinitionName + "_dm.tga" : mDarkMapFile);
    ReadHeightFile();
}

bool KQNearFieldNode::OpenAndReadDensityImage() {
    std::istream* in = OpenCompanion(mGridFile);
    if (!in) return false;
    KQModStreamCloser closer(in);
    ReadDensityImage(*in);
    return true;
}

bool KQNearFieldNode::ReadDensityImage(std::istream& in) {
    (void)in;
    return false;
}

void KQNearFieldNode::ReadHeightFile() {
    const KQString name = mDefinitionName + "_ht.dat";
    std::istream* in = OpenCompanion(name);
    if (!in) return;
    KQModStreamCloser closer(in);
    ReadHeights(*in);
}

void KQNearFieldNode::ReadHeights(std::istream& in) { (void)in; }

void KQNearFieldNode::Draw(KQCamera* camera) {
    if (camera && HasGrid()) {
        UpdateVisibleRange(*camera);
        ClassifyCells(*camera);
        DrawGrass(*camera);
        if (gGrassDrawBox) DrawDebugView();
    }
    mWashPosition = KQVector3(1000000.0f, 1000000.0f, 0.0f);
}

void KQNearFieldNode::UpdateVisibleRange(const KQCamera& camera) { (void)camera; }
void KQNearFieldNode::ClassifyCells(KQCamera& camera) { (void)camera; }
void KQNearFieldNode::DrawGrass(KQCamera& camera) { (void)camera; }
void KQNearFieldNode::DrawDebugView() const {}

std::uint32_t KQNearFieldNode::GetMemoryUsage() const {
    KQMemoryStats stats[kMemoryStatsBuckets];
    KQNode::AddMemoryUsage(stats);
    std::uint32_t total = 0;
    for (const KQMemoryStats& record : stats) total += record.mBytes;
    total += static_cast<std::uint32_t>(sizeof(KQNearFieldNode) - sizeof(KQNode));
    if (HasGrid()) total += 8u * (mWidth + 1) * (mHeight + 1);
    return total;
}

void KQNearFieldNode::GetDensityAndHeight(const KQVector3& position, float& density, float& height) const {
    density = 0.0f;
    height = 0.0f;
    if (!HasGrid()) return;
    float gx;
    float gy;
    TransformPoint2D(mWorldToGrid, position.x, position.y, gx, gy);
    // Truncation toward zero: a point just before the grid's first row or column still
    // counts as that row or column.
    if (!(gx > -1.0f && gy > -1.0f && gx < static_cast<float>(mWidth) && gy < static_cast<float>(mHeight))) return;
    const KQNearFieldDensity word = mDensity[PointIndex(static_cast<std::uint32_t>(static_cast<std::int32_t>(gx)),
                                                        static_cast<std::uint32_t>(static_cast<std::int32_t>(gy)))];
    std::uint32_t most = 0;
    bool anyEnabled = false;
    for (std::uint32_t p = 0; p < kPlaneCount; ++p) {
        if (mPlanes[p].mType == KQNearFieldPlane::kDisabled) continue;
        if (!anyEnabled || mPlanes[p].mHeight > height) height = mPlanes[p].mHeight;
        anyEnabled = true;
        if (word.GetDensity(p) > most) most = word.GetDensity(p);
    }
    density = static_cast<float>(most) / 15.0f;
}

void KQNearFieldNode::SetWashPosition(const KQVector3& position, std::uint32_t) {
    mWashPosition = position;
    mWashStrength = 0.7f;
}

void KQNearFieldNode::UpdateWindPhases(float seconds) {
    const float k = gGrassWindVelocity < 0.0f ? 0.0f : (gGrassWindVelocity > 1.0f ? 1.0f : gGrassWindVelocity);
    sWindPhase1 += gRandom.FloatRange(3.0f, 16.0f) * 4.0f * seconds * k * k;
    sWindPhase1 = std::fmod(sWindPhase1, kTwoPi);
    sWindPhase2 += gRandom.FloatRange(3.0f, 16.0f) * 4.0f * seconds * 0.7f * 0.7f;
    sWindPhase2 = std::fmod(sWindPhase2, kTwoPi);
}

float KQNearFieldNode::GetWindPhase(int which) { return which == 1 ? sWindPhase2 : sWindPhase1; }

void KQNearFieldNode::SetAmbientColor(const KQColor& color) {
    mAmbientColor.x = color.r;
    mAmbientColor.y = color.g;
    mAmbientColor.z = color.b;
}

void KQNearFieldNode::SetHeight(std::uint32_t x, std::uint32_t y, float value) {
    if (HasGrid() && x <= mWidth && y <= mHeight) mHeights[PointIndex(x, y)] = value;
}

void KQNearFieldNode::SetDensity(std::uint32_t x, std::uint32_t y, std::uint32_t plane, std::uint32_t density) {
    if (!HasGrid() || x > mWidth || y > mHeight || plane >= kPlaneCount) return;
    const std::uint32_t shift = 16 + 4 * plane;
    std::uint32_t& word = mDensity[PointIndex(x, y)].mWord;
    word = (word & ~(0xFu << shift)) | ((density & 0xFu) << shift);
}

KQNearFieldDensity KQNearFieldNode::GetDensityWord(std::uint32_t x, std::uint32_t y) const {
    if (!HasGrid() || x > mWidth || y > mHeight) return {};
    return mDensity[PointIndex(x, y)];
}

float KQNearFieldNode::GetGridHeight(std::uint32_t x, std::uint32_t y) const {
    if (!HasGrid() || x > mWidth || y > mHeight) return kNoHeight;
    return mHeights[PointIndex(x, y)];
}

KQVector3 KQNearFieldNode::GetGridPointPosition(std::uint32_t x, std::uint32_t y) const {
    KQVector3 position;
    TransformPoint2D(mGridToWorld, static_cast<float>(x), static_cast<float>(y), position.x, position.y);
    position.z = GetGridHeight(x, y);
    return position;
}

float KQNearFieldNode::InterpolateHeight(std::uint32_t cellX, std::uint32_t cellY, float worldX, float worldY) const {
    if (!HasGrid() || cellX >= mWidth || cellY >= mHeight) return kNoHeight;
    float fx;
    float fy;
    TransformPoint2D(mWorldToGrid, worldX, worldY, fx, fy);
    fx -= static_cast<float>(cellX);
    fy -= static_cast<float>(cellY);
    const float h00 = mHeights[PointIndex(cellX, cellY)];
    const float h10 = mHeights[PointIndex(cellX + 1, cellY)];
    const float h01 = mHeights[PointIndex(cellX, cellY + 1)];
    const float h11 = mHeights[PointIndex(cellX + 1, cellY + 1)];
    return (1.0f - fy) * ((1.0f - fx) * h00 + fx * h10) + fy * ((1.0f - fx) * h01 + fx * h11);
}

void KQNearFieldNode::GetVisibleRange(std::int32_t& minX, std::int32_t& maxX, std::int32_t& minY,
                                      std::int32_t& maxY) const {
    minX = mVisibleMinX;
    maxX = mVisibleMaxX;
    minY = mVisibleMinY;
    maxY = mVisibleMaxY;
}
