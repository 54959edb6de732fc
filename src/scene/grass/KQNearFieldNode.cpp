/*
 * Draws a field of grass quads over a grid that holds a density word and a ground height for each
 * point. The definition tag sets sizes, placement and planes, after which the grid is allocated
 * and filled from the density image and the height file. Each Draw finds the cells near the
 * camera, writes visibility, level of detail and fade into the low half of their density words,
 * then walks those cells twice for each enabled plane, first alpha-tested and then blended. The
 * later steps read what the earlier ones stored, so their order is fixed.
 */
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
#include "core/text/KQNamedTable.h"
#include "core/text/KQXMLTag.h"
#include "frame/perf/IKQPerfLabels.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "render/KQTextureStage.h"
#include "render/shader/KQShaderConstants.h"
#include "render/shader/KQShaderManager.h"
#include "scene/camera/KQCamera.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "scene/grass/KQGrassBatch.h"
#include "scene/objects/KQMemoryStats.h"

float gGrassWindVelocity = 0.3f;
std::int32_t gGrassAlpha2 = 32;
// Cells whose box centre lies nearer than this are also drawn in the alpha-tested pass that writes
// depth.
float gGrassDistAlpha = 10.0f;
bool gGrassDrawBox = false;
float gGrassWashRadius = 10.0f;

namespace {

constexpr float kTwoPi = 6.2831802f;

// Shared by every node: the offsets and crisscross directions of the quads, and the wind.
float sRandomTable[256];
float sWindPhase1 = 0.0f;
float sWindPhase2 = 0.0f;

// From a generator of its own with a fixed seed: the grass looks the same on every run
// and every console, and building it takes nothing from the game's shared sequence.
void FillRandomTable() {
    // The first entry doubles as the filled mark, so later nodes return here; a draw of 0 in that
    // slot is replaced below to keep the mark set.
    if (sRandomTable[0] != 0.0f) return;
    KQRandom random;
    random.Seed(0x4E46u);
    for (float& value : sRandomTable) {
        // [0, 1): a draw of exactly 1 would put a quad on the next cell's edge.
        value = random.FloatRange(0.0f, 1.0f);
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

// Text without a number gives 0, and values beyond 32 bits are held at the limits, which matters
// where long is 64 bits wide: 3000000000 becomes 2147483647.
std::int32_t ToInt(const KQString& text) {
    const long value = std::strtol(text.CStr(), nullptr, 10);
    if (value > 0x7FFFFFFFL) return 0x7FFFFFFF;
    if (value < -0x7FFFFFFFL - 1) return -0x7FFFFFFF - 1;
    return static_cast<std::int32_t>(value);
}

float ToFloat(const KQString& text) { return std::strtof(text.CStr(), nullptr); }

// A grid size of the definition: 1 to the largest accepted; any other is refused with a
// line naming the setting, and the size stays.
void ReadGridSize(const KQString& text, std::uint32_t& size, const char* setting) {
    const std::int32_t value = ToInt(text);
    // The upper bound also protects the row buffers of ReadDensityImage and ReadHeights, which are
    // sized by kMaxGridSize while the rows read are mWidth long. Text that is not a number
    // converts to 0 and is refused too.
    if (value < 1 || static_cast<std::uint32_t>(value) > KQNearFieldNode::kMaxGridSize) {
        KQChannelLine(0, "NearFieldDefinition: ", setting, " ", text.CStr(), " refused (1 to ",
                      KQNearFieldNode::kMaxGridSize, ")");
        return;
    }
    size = static_cast<std::uint32_t>(value);
}

KQString Lower(const KQString& text) {
    KQString lower = text;
    lower.ToLower();
    return lower;
}

KQComPtr<IKQSurface> LoadSurface(const KQString& name) {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer || name.IsEmpty()) return nullptr;
    return renderer->GetSurface(name.CStr(), kMemoryBlock_Grass);
}

void ReadPlaneType(const KQString& value, KQNearFieldPlane& plane) {
    static constexpr KQNamed<std::uint32_t> kTypes[] = {
        {"disabled", KQNearFieldPlane::kDisabled},
        {"billboard", KQNearFieldPlane::kBillboard},
        {"crisscross", KQNearFieldPlane::kCrisscross},
    };
    if (const KQNamed<std::uint32_t>* type = KQFindNamed(kTypes, value)) plane.mType = type->read;
}

// A plane's settings, each a child element with a "value" attribute.
void ReadPlane(const KQXMLTag* planeTag, KQNearFieldPlane& plane) {
    using Reader = void (*)(const KQString& value, KQNearFieldPlane& plane);
    static constexpr KQNamed<Reader> kSettings[] = {
        {"Type", ReadPlaneType},
        {"File", [](const KQString& v, KQNearFieldPlane& p) { p.mTexture = LoadSurface(v); }},
        {"WindDisplace", [](const KQString& v, KQNearFieldPlane& p) { p.mWindDisplace = ToFloat(v); }},
        {"FadeDistance", [](const KQString& v, KQNearFieldPlane& p) { p.mFadeDistance = ToFloat(v); }},
        {"Width", [](const KQString& v, KQNearFieldPlane& p) { p.mWidth = ToFloat(v); }},
        {"Height", [](const KQString& v, KQNearFieldPlane& p) { p.mHeight = ToFloat(v); }},
        {"AlphaReference", [](const KQString& v, KQNearFieldPlane& p) { p.mAlphaReference = ToInt(v); }},
    };
    for (const KQXMLTag* child = planeTag->GetFirstChild(); child; child = child->GetNext()) {
        if (const KQNamed<Reader>* setting = KQFindNamed(kSettings, child->GetName())) {
            setting->read(ValueOf(child), plane);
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
    // One more point than cells each way, because a cell needs the heights at all four of its
    // corners: 64 x 64 cells take 65 x 65 = 4225 points.
    const std::size_t points = static_cast<std::size_t>(mWidth + 1) * (mHeight + 1);
    mDensity = new (std::nothrow) KQNearFieldDensity[points];
    mHeights = new (std::nothrow) float[points];
    mRowFlags = new (std::nothrow) std::uint8_t[mHeight + 1]();
    mColumnFlags = new (std::nothrow) std::uint8_t[mWidth + 1]();
    // All four arrays exist or none does, so a grid that is present can be indexed without testing
    // each array.
    if (!mDensity || !mHeights || !mRowFlags || !mColumnFlags) {
        KQChannelLine(0, "NearField: no memory for a ", mWidth, " x ", mHeight, " grid");
        FreeGrid();
        return;
    }
    for (std::size_t i = 0; i < points; ++i) mHeights[i] = kNoHeight;
}

// Reads all settings first and only then builds what depends on several of them, since the tags
// may come in any order: the matrices need angle, scale and position, the grid both sizes.
void KQNearFieldNode::ReadDefinition(const KQXMLTag* tag) {
    if (!tag) return;
    if (!(tag->GetName() == "NearField")) {
        KQChannelLine(0, "NearFieldDefinition: Invalid XML node");
        return;
    }
    // The placement of the grid is read into these and set once all are known.
    struct Definition {
        KQNearFieldNode& node;
        float angle = 0.0f;
        float scale = 1.0f;
        float posX = 0.0f;
        float posY = 0.0f;
    } definition{*this};
    using Text = const KQString&;
    using Tag = const KQXMLTag&;
    using Reader = void (*)(Definition& d, Text value, Tag tag);
    static constexpr KQNamed<Reader> kSettings[] = {
        {"Name", [](Definition& d, Text v, Tag) { d.node.mDefinitionName = Lower(v); }},
        {"GridFile", [](Definition& d, Text v, Tag) { d.node.mGridFile = Lower(v); }},
        {"DarkMap", [](Definition& d, Text v, Tag) { d.node.mDarkMapFile = v; }},
        {"Width", [](Definition& d, Text v, Tag) { ReadGridSize(v, d.node.mWidth, "Width"); }},
        {"Height", [](Definition& d, Text v, Tag) { ReadGridSize(v, d.node.mHeight, "Height"); }},
        {"Angle", [](Definition& d, Text v, Tag) { d.angle = ToFloat(v); }},
        {"Scale", [](Definition& d, Text v, Tag) { d.scale = ToFloat(v); }},
        {"PosX", [](Definition& d, Text v, Tag) { d.posX = ToFloat(v); }},
        {"PosY", [](Definition& d, Text v, Tag) { d.posY = ToFloat(v); }},
        {"Density",
         [](Definition& d, Text v, Tag) {
             // As an unsigned number: a negative count is a large one.
             const std::uint32_t density = static_cast<std::uint32_t>(ToInt(v));
             // 0 becomes 1, 3 stays and -1 becomes 4.
             d.node.mDensityScale = density < 1 ? 1 : (density > 4 ? 4 : density);
         }},
        {"DrawDistance", [](Definition& d, Text v, Tag) { d.node.mDrawDistance = ToFloat(v); }},
        {"Plane",
         [](Definition& d, Text, Tag plane) {
             KQString indexText;
             const std::int32_t index = plane.GetAttributeValue("index", indexText) ? ToInt(indexText) : 255;
             if (index < 0 || index >= static_cast<std::int32_t>(kPlaneCount)) {
                 KQChannelLine(0, "NearFieldDefinition: Plane parse error");
                 return;
             }
             ReadPlane(&plane, d.node.mPlanes[index]);
         }},
    };
    for (const KQXMLTag* child = tag->GetFirstChild(); child; child = child->GetNext()) {
        if (const KQNamed<Reader>* setting = KQFindNamed(kSettings, child->GetName())) {
            setting->read(definition, ValueOf(child), *child);
        }
    }
    const float angle = definition.angle;
    const float scale = definition.scale;
    const float posX = definition.posX;
    const float posY = definition.posY;

    // Points are row vectors, so the first two rows are the world steps of one cell along grid x
    // and y, and the third is the world place of grid point (0, 0). With angle 0, scale 2 and
    // position (100, 50), grid point (3, 4) lands at (106, 58).
    const float c = std::cos(angle) * scale;
    const float s = std::sin(angle) * scale;
    mGridToWorld = KQMatrix33(c, s, 0.0f, -s, c, 0.0f, posX, posY, 1.0f);
    mWorldToGrid = mGridToWorld;
    mWorldToGrid.Invert();

    // The tallest plane, disabled ones included, raises the top of every cell's box in
    // ClassifyCells, so that a cell whose ground is out of view but whose blades are not still
    // counts as visible.
    mMaxPlaneHeight = mPlanes[0].mHeight;
    for (const KQNearFieldPlane& plane : mPlanes) mMaxPlaneHeight = std::fmax(mMaxPlaneHeight, plane.mHeight);

    AllocateGrid();
    if (!HasGrid()) return;
    // Without a density file neither the dark map nor the heights are loaded. A file that opens
    // but is refused by ReadDensityImage does not stop them.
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
    if (!HasGrid()) return false;
    std::uint8_t header[kTargaHeaderSize];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
        KQChannelLine(0, "NearField: density image ", mGridFile.CStr(), " has no Targa header");
        return false;
    }
    const std::uint32_t idLength = header[0];
    const std::uint32_t colorMapType = header[1];
    const std::uint32_t imageType = header[2];
    const std::uint32_t width = header[12] | (header[13] << 8);
    const std::uint32_t height = header[14] | (header[15] << 8);
    const std::uint32_t bitsPerPixel = header[16];
    const bool topDown = (header[17] & 0x20) != 0;
    // The size has to equal the grid's, since each pixel is one cell; this also keeps every row
    // within the buffer below.
    if (colorMapType != 0 || imageType != 2 || bitsPerPixel != 24 || width != mWidth || height != mHeight) {
        KQChannelLine(0, "NearField: density image ", mGridFile.CStr(), " is not an uncompressed 24-bit ", mWidth,
                      " x ", mHeight, " Targa");
        return false;
    }
    // The image identification field lies between the header and the pixels.
    in.ignore(idLength);
    if (!in) return false;

    const std::uint32_t rowBytes = mWidth * 3;
    std::uint8_t row[kMaxGridSize * 3];
    for (std::uint32_t line = 0; line < mHeight; ++line) {
        if (!in.read(reinterpret_cast<char*>(row), rowBytes)) break;
        // Rows are stored bottom first unless the header says otherwise, and are turned so that y
        // = 0 is the top of the image: in a 64-row image the first stored line goes to y = 63.
        const std::uint32_t y = topDown ? line : mHeight - 1 - line;
        for (std::uint32_t x = 0; x < mWidth; ++x) {
            const std::uint8_t* pixel = row + x * 3;
            // Targa pixels are blue, green, red. The top four bits of each become a density of 0
            // to 15: red in bits 16 to 19 for plane 0, green in bits 20 to 23 for plane 1, blue
            // above them. A red of 200 gives 12. The low 16 bits, where ClassifyCells keeps its
            // results, start at zero.
            mDensity[PointIndex(x, y)].mWord = (static_cast<std::uint32_t>(pixel[0] >> 4) << 24) |
                                               (static_cast<std::uint32_t>(pixel[1] >> 4) << 20) |
                                               (static_cast<std::uint32_t>(pixel[2] >> 4) << 16);
        }
    }
    // The image covers cells, so the extra column, row and corner point repeat their nearest
    // neighbour.
    for (std::uint32_t y = 0; y < mHeight; ++y) mDensity[PointIndex(mWidth, y)] = mDensity[PointIndex(mWidth - 1, y)];
    for (std::uint32_t x = 0; x < mWidth; ++x) mDensity[PointIndex(x, mHeight)] = mDensity[PointIndex(x, mHeight - 1)];
    mDensity[PointIndex(mWidth, mHeight)] = mDensity[PointIndex(mWidth - 1, mHeight - 1)];
    return true;
}

void KQNearFieldNode::ReadHeightFile() {
    const KQString name = mDefinitionName + "_ht.dat";
    std::istream* in = OpenCompanion(name);
    if (!in) return;
    KQModStreamCloser closer(in);
    ReadHeights(*in);
}

void KQNearFieldNode::ReadHeights(std::istream& in) {
    if (!HasGrid()) return;
    std::uint8_t row[kMaxGridSize * 4];
    // Unlike the image, rows are taken in file order, the first being y = 0. A short file leaves
    // the points it does not reach at kNoHeight.
    for (std::uint32_t y = 0; y < mHeight; ++y) {
        if (!in.read(reinterpret_cast<char*>(row), static_cast<std::streamsize>(mWidth) * 4)) break;
        for (std::uint32_t x = 0; x < mWidth; ++x) {
            const std::uint8_t* b = row + x * 4;
            // The floats are stored low byte first and put together by shifts, so the result does
            // not depend on the machine's byte order: 00 00 80 3F reads as 1.0.
            const std::uint32_t bits = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
            float height;
            std::memcpy(&height, &bits, sizeof height);
            mHeights[PointIndex(x, y)] = height;
        }
    }
    // The file has no heights for the last column and row: they repeat their neighbours,
    // so the last cells lie flat against the ground instead of reaching down to -999.
    for (std::uint32_t y = 0; y < mHeight; ++y) mHeights[PointIndex(mWidth, y)] = mHeights[PointIndex(mWidth - 1, y)];
    for (std::uint32_t x = 0; x < mWidth; ++x) mHeights[PointIndex(x, mHeight)] = mHeights[PointIndex(x, mHeight - 1)];
    mHeights[PointIndex(mWidth, mHeight)] = mHeights[PointIndex(mWidth - 1, mHeight - 1)];
}

void KQNearFieldNode::Draw(KQCamera* camera) {
    KQPixEvent event("KQNearFieldNode::Draw");
    static KQPerfLabel label("DrawActorGeometry_DrawNearFieldObject");
    KQPerfScope scope(label);
    if (camera && HasGrid()) {
        UpdateVisibleRange(*camera);
        ClassifyCells(*camera);
        DrawGrass(*camera);
        if (gGrassDrawBox) DrawDebugView(*camera);
    }
    // The wash lasts for one Draw: moving it far away here means SetWashPosition has to be called
    // again before the next one.
    mWashPosition = KQVector3(1000000.0f, 1000000.0f, 0.0f);
}

void KQNearFieldNode::UpdateVisibleRange(const KQCamera& camera) {
    // The draw distance in grid units along grid x.
    const float reach = std::fabs(mDrawDistance * mWorldToGrid(0, 0));
    float gx;
    float gy;
    TransformPoint2D(mWorldToGrid, camera.GetPosition().x, camera.GetPosition().y, gx, gy);
    // Clamped as floats first, so that a far camera never converts an out-of-range value.
    const auto clampCell = [](float value, std::uint32_t last) {
        if (!(value > 0.0f)) return std::int32_t{0};
        if (value >= static_cast<float>(last)) return static_cast<std::int32_t>(last);
        return static_cast<std::int32_t>(value);
    };
    // Both ends are inclusive and clamped, so a camera far off the grid still leaves a line of
    // edge cells, which ClassifyCells then rejects by distance. At gx = 10.5 with a reach of 20 on
    // a grid 64 wide, x runs from 0 to 30.
    mVisibleMinX = clampCell(gx - reach, mWidth - 1);
    mVisibleMaxX = clampCell(gx + reach, mWidth - 1);
    mVisibleMinY = clampCell(gy - reach, mHeight - 1);
    mVisibleMaxY = clampCell(gy + reach, mHeight - 1);
}

// Rewrites the low 16 bits of each cell in the visible range: bit 0 near enough for the
// alpha-tested pass, bit 1 visible, bit 4 level of detail, bits 8 to 15 fade. The densities in the
// high half are kept. Words outside the range keep old marks, which DrawGrass does not read, as it
// walks the same range.
void KQNearFieldNode::ClassifyCells(KQCamera& camera) {
    const KQVector3& eye = camera.GetPosition();
    const float drawDistance2 = mDrawDistance * mDrawDistance;
    const float nearDistance2 = gGrassDistAlpha * gGrassDistAlpha;
    const float step = mDrawDistance * 0.5f;
    for (std::int32_t y = mVisibleMinY; y <= mVisibleMaxY; ++y) {
        bool rowVisible = false;
        for (std::int32_t x = mVisibleMinX; x <= mVisibleMaxX; ++x) {
            const auto cx = static_cast<std::uint32_t>(x);
            const auto cy = static_cast<std::uint32_t>(y);
            std::uint32_t& word = mDensity[PointIndex(cx, cy)].mWord;
            // Cleared before any early exit, so a cell that is culled now does not keep the marks
            // of an earlier frame.
            word &= ~0x0000FFFFu;
            if ((word & 0xFFFF0000u) == 0) continue;
            const float heights[4] = {mHeights[PointIndex(cx, cy)], mHeights[PointIndex(cx + 1, cy)],
                                      mHeights[PointIndex(cx, cy + 1)], mHeights[PointIndex(cx + 1, cy + 1)]};
            float low = 999999.0f;
            float high = -999999.0f;
            for (float h : heights) {
                low = std::fmin(low, h);
                high = std::fmax(high, h);
            }
            // The cell's four corners bound it also when the grid is turned.
            KQVector3 corners[4];
            TransformPoint2D(mGridToWorld, static_cast<float>(x), static_cast<float>(y), corners[0].x, corners[0].y);
            TransformPoint2D(mGridToWorld, static_cast<float>(x + 1), static_cast<float>(y), corners[1].x, corners[1].y);
            TransformPoint2D(mGridToWorld, static_cast<float>(x), static_cast<float>(y + 1), corners[2].x, corners[2].y);
            TransformPoint2D(mGridToWorld, static_cast<float>(x + 1), static_cast<float>(y + 1), corners[3].x,
                             corners[3].y);
            KQVector3 lowCorner(corners[0].x, corners[0].y, low);
            KQVector3 highCorner(corners[0].x, corners[0].y, high + mMaxPlaneHeight);
            for (const KQVector3& c : corners) {
                lowCorner.x = std::fmin(lowCorner.x, c.x);
                lowCorner.y = std::fmin(lowCorner.y, c.y);
                highCorner.x = std::fmax(highCorner.x, c.x);
                highCorner.y = std::fmax(highCorner.y, c.y);
            }
            const KQBoundbox box(lowCorner, highCorner);
            const KQVector3 toEye = box.GetCenter() - eye;
            const float distance2 = toEye.x * toEye.x + toEye.y * toEye.y + toEye.z * toEye.z;
            // The distance test also bounds the level below: a distance under the draw distance is
            // under two steps, so the level is 0 or 1.
            if (!(distance2 < drawDistance2) || camera.TestBox(box) == kCull_Outside) continue;
            const float distance = std::sqrt(distance2);
            const std::uint32_t level = distance >= step ? 1u : 0u;
            // The fade falls from 255 to almost 0 across each half of the draw distance. With a
            // draw distance of 100 the step is 50: a cell at 25 gets level 0 and fade 255 - 127 =
            // 128, one at 75 gets level 1 and the same 128.
            const auto fade = static_cast<std::uint32_t>(255 - static_cast<std::int32_t>(std::fmod(distance, step) / step * 255.0f));
            word |= (distance2 < nearDistance2 ? 1u : 0u) | 2u | (level << 4) | ((fade & 0xFFu) << 8);
            rowVisible = true;
        }
        mRowFlags[y] = rowVisible ? 1 : 0;
    }
    // Columns need a second walk, as a column's answer is known only once every row has been
    // classified; it stops at the first visible cell.
    for (std::int32_t x = mVisibleMinX; x <= mVisibleMaxX; ++x) {
        bool columnVisible = false;
        for (std::int32_t y = mVisibleMinY; y <= mVisibleMaxY && !columnVisible; ++y) {
            columnVisible = mDensity[PointIndex(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))].IsVisible();
        }
        mColumnFlags[x] = columnVisible ? 1 : 0;
    }
}

// Prepares 16 quads as offsets from the foot of a blade, shared by all blades of the plane.
// Corners run bottom left, bottom right, top right, top left, the order of the batcher's corner
// words, so v = 1 falls on the ground. Has to run before EmitCellQuads for each plane, since type
// and size differ.
void KQNearFieldNode::BuildShapes(const KQNearFieldPlane& plane, const KQCamera& camera) {
    const float halfWidth = plane.mWidth * 0.5f;
    const float height = plane.mHeight;
    for (std::uint32_t k = 0; k < 16; ++k) {
        KQVector3 across;
        if (plane.mType == KQNearFieldPlane::kBillboard) {
            // Flattened to the ground plane, so a billboard turns with the camera but stays
            // upright; all 16 shapes come out the same.
            across = KQVector3(camera.GetRight().x, camera.GetRight().y, 0.0f);
        } else {
            KQASSERT(plane.mType == KQNearFieldPlane::kCrisscross && "Invalid Nearfield plane type");
            // Table values from 0 to 1 are stretched to -1 to 1 and normalised, so each shape
            // keeps its direction from frame to frame: 0.75 and 0.5 give (0.5, 0) and then (1, 0).
            across = KQVector3(2.0f * sRandomTable[k] - 1.0f, 2.0f * sRandomTable[255 - k] - 1.0f, 0.0f);
            const float length = std::sqrt(across.x * across.x + across.y * across.y);
            across = length > 0.0f ? KQVector3(across.x / length, across.y / length, 0.0f) : KQVector3(1.0f, 0.0f, 0.0f);
        }
        KQVector3* shape = mShapes[k];
        shape[0] = KQVector3(-halfWidth * across.x, -halfWidth * across.y, 0.0f);
        shape[1] = KQVector3(halfWidth * across.x, halfWidth * across.y, 0.0f);
        shape[2] = KQVector3(halfWidth * across.x, halfWidth * across.y, height);
        shape[3] = KQVector3(-halfWidth * across.x, -halfWidth * across.y, height);
        const KQVector3 a = shape[2] - shape[0];
        const KQVector3 b = shape[1] - shape[0];
        KQVector3 normal(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        if (length > 0.0f) normal = KQVector3(normal.x / length, normal.y / length, normal.z / length);
        mShapeNormals[k] = KQPackNormal(normal);
    }
}

// Works out how far away a quad can be and still pass the alpha test, so that EmitCellQuads can
// leave out quads that would show no pixel. The formulas follow the constants DrawGrass sends and
// the shader's arithmetic; a change to either has to be made here as well, or visible blades
// vanish.
void KQNearFieldNode::SetFadeReach(const KQNearFieldPlane& plane, std::uint32_t pass, const KQCamera& camera) {
    mReach = FadeReach{};
    // The pass's fade distance and alpha reference, as DrawGrass gives them to the device.
    const float s = (1.0f - static_cast<float>(1 - pass) * 0.5f) * plane.mFadeDistance;
    const std::uint32_t reference =
        pass == 0 ? static_cast<std::uint32_t>(plane.mAlphaReference) & 0xFFu : static_cast<std::uint32_t>(gGrassAlpha2) & 0xFFu;
    // No fade (a distance of 0 or less) or a test that passes every alpha: every quad may show.
    if (!(s > 0.0f) || reference == 0) return;
    mReach.active = true;
    mReach.eye = camera.GetPosition();
    mReach.fadeDistance = s;
    // A hair below the device's reference, so that rounding in the shader never drops a
    // pixel that would have shown.
    mReach.reference = static_cast<float>(reference) / 255.0f * 0.999f;
    // The shader moves a quad's top corners with the wind (at most 1.35 x displacement x
    // 0.12 at full speed) and away from the wash (at most its strength x 0.6); the fade
    // is taken at the moved corner.
    const float speed = std::fmin(std::fmax(gGrassWindVelocity * 3.0f, 0.0f), 1.0f);
    // With a velocity of 0.3 the speed is 0.9, so a displacement of 1 and a strength of 0.7 give
    // 0.146 + 0.42 + 0.01, about 0.58.
    mReach.sway = 1.35f * std::fabs(plane.mWindDisplace) * 0.12f * speed + std::fabs(mWashStrength) * 0.6f + 0.01f;
    // A quad's corners reach out of its cell by half its width and the sway.
    const float overhang = std::fabs(plane.mWidth) * 0.5f + mReach.sway;
    // Full alpha carries farthest, so its limit holds for each fainter quad of the cell too. A
    // negative limit means that even full alpha fails the test, and the -1 passes that on, as a
    // square could not.
    const float limit = FadeLimit(255);
    mReach.cellReach2 = limit < 0.0f ? -1.0f : (limit + overhang) * (limit + overhang);
}

float KQNearFieldNode::FadeLimit(std::uint32_t alpha) const {
    // The shader's alpha is alpha / 255 x clamp((S - d) x 2 / S, 0, 1): it reaches the
    // reference r only while d <= S x (1 - r / (2 x alpha / 255)).
    const float a = static_cast<float>(alpha & 255u) / 255.0f;
    if (!(a >= mReach.reference)) return -1.0f;
    // With S = 60 and a device reference of 128, r is about 0.501 and full alpha reaches to about
    // 44.97; an alpha of 100 is 0.39 and has no reach at all.
    return mReach.fadeDistance * (1.0f - mReach.reference / (2.0f * a)) + 0.01f;
}

bool KQNearFieldNode::CellOutOfReach(std::uint32_t x, std::uint32_t y) const {
    if (!mReach.active) return false;
    if (mReach.cellReach2 < 0.0f) return true;
    // The horizontal distance from the eye to the cell's box: no corner of its quads, which
    // overhang the cell, comes nearer than that less the overhang (already in cellReach2).
    float lowX = 0.0f, lowY = 0.0f, highX = 0.0f, highY = 0.0f;
    for (std::uint32_t k = 0; k < 4; ++k) {
        float cx;
        float cy;
        TransformPoint2D(mGridToWorld, static_cast<float>(x + (k & 1u)), static_cast<float>(y + (k >> 1)), cx, cy);
        lowX = k == 0 ? cx : std::fmin(lowX, cx);
        lowY = k == 0 ? cy : std::fmin(lowY, cy);
        highX = k == 0 ? cx : std::fmax(highX, cx);
        highY = k == 0 ? cy : std::fmax(highY, cy);
    }
    // Zero when the eye is within the box's span on that axis, so a cell under the camera is kept.
    // Leaving height out can only make the distance shorter, so the test errs toward keeping a
    // cell.
    const float dx = std::fmax(std::fmax(lowX - mReach.eye.x, mReach.eye.x - highX), 0.0f);
    const float dy = std::fmax(std::fmax(lowY - mReach.eye.y, mReach.eye.y - highY), 0.0f);
    return dx * dx + dy * dy > mReach.cellReach2;
}

// Places the blades of one cell for one plane and passes the ones that can show to the batcher.
// Depends on DrawGrass having set mBatcher, and on BuildShapes and SetFadeReach for the same plane
// and pass.
void KQNearFieldNode::EmitCellQuads(std::uint32_t x, std::uint32_t y, std::uint32_t plane, bool fade) {
    if (CellOutOfReach(x, y)) return;
    const KQNearFieldDensity word = mDensity[PointIndex(x, y)];
    float baseX;
    float baseY;
    TransformPoint2D(mGridToWorld, static_cast<float>(x), static_cast<float>(y), baseX, baseY);
    // The seed depends on cell and plane alone, so blades stand in the same spots in every frame,
    // in both passes and at either level of detail.
    const std::uint32_t seed = y ^ plane ^ x;
    // A density of 12 at level 1 with a density scale of 2 gives (12 >> 1) x 2 = 12 blades.
    const std::uint32_t count = (word.GetDensity(plane) >> word.GetLevelOfDetail()) * mDensityScale;
    // The squared distances beyond which a quad's bottom and top corners show nothing, for
    // the full alpha and for the cell's fade (the upper half of the blended pass's quads).
    float bottom2[2] = {0.0f, 0.0f};
    float top2[2] = {0.0f, 0.0f};
    bool never[2] = {false, false};
    if (mReach.active) {
        for (std::uint32_t i = 0; i < 2; ++i) {
            const float limit = FadeLimit(i == 0 ? 255u : word.GetFade());
            // Squaring loses the sign, so an alpha without any reach has to be remembered apart.
            never[i] = limit < 0.0f;
            bottom2[i] = limit * limit;
            // Top corners get the sway added, since the shader may move them toward the eye before
            // it takes the fade.
            top2[i] = (limit + mReach.sway) * (limit + mReach.sway);
        }
    }
    const auto beyondFlat = [&](const KQVector3& corner, float reach2) {
        const float dx = corner.x - mReach.eye.x;
        const float dy = corner.y - mReach.eye.y;
        return dx * dx + dy * dy > reach2;
    };
    const auto beyond = [&](const KQVector3& corner, float reach2) {
        const float dx = corner.x - mReach.eye.x;
        const float dy = corner.y - mReach.eye.y;
        const float dz = corner.z - mReach.eye.z;
        return dx * dx + dy * dy + dz * dz > reach2;
    };
    for (std::uint32_t g = 0; g < count; ++g) {
        // In the blended pass the upper part of the count thins out with distance: of 12 blades, 7
        // to 11 take the cell's fade and 0 to 6 keep full alpha. The higher numbers are also what
        // a coarser level leaves out, so these blades are faint by then.
        const bool faded = fade && g > count / 2;
        const std::uint32_t which = faded ? 1u : 0u;
        if (mReach.active && never[which]) continue;
        // Both indices wrap around the 256 entries, and taking seed and ~seed makes them run from
        // different places. Values below 1 keep the foot inside the cell.
        const float rx = sRandomTable[(seed + g) & 255u];
        const float ry = sRandomTable[(~seed + g) & 255u];
        const float centreX = baseX + rx * mGridToWorld(0, 0) + ry * mGridToWorld(1, 0);
        const float centreY = baseY + rx * mGridToWorld(0, 1) + ry * mGridToWorld(1, 1);
        const KQVector3* shape = mShapes[g & 15u];
        KQVector3 corners[4];
        for (std::uint32_t k = 0; k < 4; ++k) {
            corners[k].x = centreX + shape[k].x;
            corners[k].y = centreY + shape[k].y;
        }
        // Blades whose every corner lies beyond the fade's reach pass no pixel of the alpha
        // test; the ground is looked up only for those that are not that far on the flat.
        if (mReach.active && beyondFlat(corners[0], bottom2[which]) && beyondFlat(corners[1], bottom2[which]) &&
            beyondFlat(corners[2], top2[which]) && beyondFlat(corners[3], top2[which])) {
            continue;
        }
        // Each corner takes the ground under itself, so a quad follows a slope; a corner that
        // hangs out of the cell extends the cell's own surface.
        for (std::uint32_t k = 0; k < 4; ++k)
            corners[k].z = InterpolateHeight(x, y, corners[k].x, corners[k].y) + shape[k].z;
        if (mReach.active && beyond(corners[0], bottom2[which]) && beyond(corners[1], bottom2[which]) &&
            beyond(corners[2], top2[which]) && beyond(corners[3], top2[which])) {
            continue;
        }
        const std::uint32_t alpha = faded ? word.GetFade() : 255u;
        mBatcher->AddQuad(corners, mShapeNormals[g & 15u], alpha);
    }
}

// Sets up the shader constants, then draws each enabled plane in two passes. Without a device or
// programs it still walks the cells with a batcher that only counts, so the batch and quad numbers
// are kept up.
void KQNearFieldNode::DrawGrass(KQCamera& camera) {
    KQRenderer* renderer = KQRenderer::Get();
    plat::GfxDevice* device = KQGetRenderDevice();
    KQShaderManager* shaders = KQShaderManager::Get();
    bool anyPlane = false;
    for (const KQNearFieldPlane& plane : mPlanes) anyPlane = anyPlane || plane.mType != KQNearFieldPlane::kDisabled;
    if (!anyPlane) return;

    KQSavedRenderState cull(plat::kRS_CullMode, plat::kCullNone);
    KQSavedRenderState fog(plat::kRS_FogEnable, 0);
    bool programs = device && shaders;
    if (programs) {
        const plat::GfxResult vertex = shaders->FindVertexShader("vsGrass");
        const plat::GfxResult pixel = shaders->FindPixelShader("psGrass");
        KQ_FAIL_ASSERT(vertex);
        KQ_FAIL_ASSERT(pixel);
        programs = !plat::GfxFailed(vertex) && !plat::GfxFailed(pixel);
    }
    if (programs) {
        KQ_FAIL_ASSERT(shaders->SetVertexShader("vsGrass", &KQGrassBatcher::GetVertexFormat()));
        KQ_FAIL_ASSERT(shaders->SetPixelShader("psGrass"));
        const KQVector3& eye = camera.GetPosition();
        const KQVector3& forward = camera.GetForward();
        KQSetVertexMatrix(0, camera.GetViewProjectionMatrix());
        KQSetVertexConstant(4, eye.x, eye.y, eye.z, 1.0f);
        KQSetVertexConstant(6, forward.x, forward.y, forward.z, 0.0f);
        KQSetVertexConstant(13, 0.707f, 0.707f, 0.0f, 0.0f);
        const float speed = gGrassWindVelocity;
        KQSetVertexConstant(14, sWindPhase1, speed, speed != 0.0f ? 1.0f / speed : 0.0f, 0.0f);
        // Each register takes one column of the matrix, so a dot product with (x, y, 1) gives one
        // grid coordinate, as in TransformPoint2D.
        for (int column = 0; column < 3; ++column) {
            KQSetVertexConstant(16 + column, mWorldToGrid(0, column), mWorldToGrid(1, column), mWorldToGrid(2, column),
                                0.0f);
        }
        KQSetVertexConstant(19, 1.0f / static_cast<float>(mWidth), 1.0f / static_cast<float>(mHeight), 0.0f, 0.0f);
        KQSetVertexConstant(20, mWashPosition.x, mWashPosition.y, mWashStrength, sWindPhase2);
        KQSetPixelConstant(0, mAmbientColor.x, mAmbientColor.y, mAmbientColor.z, mAmbientColor.w);
        const KQComPtr<IKQSurface> darkMap = mDarkMap.Get() || !renderer ? mDarkMap : renderer->GetDefaultSurface();
        ApplyTextureStage(1, KQTextureStage(darkMap, kAddress_Clamp, 1.0f, 1.0f, 0.0f, 0.0f, kFilter_Trilinear));
    }

    // Cells are written farthest first along each line of the traversal (the alpha-tested
    // pass nearest first, below).
    float vx;
    float vy;
    {
        const KQVector3& f = camera.GetForward();
        vx = f.x * mWorldToGrid(0, 0) + f.y * mWorldToGrid(1, 0);
        vy = f.x * mWorldToGrid(0, 1) + f.y * mWorldToGrid(1, 1);
    }
    // Looking toward negative x puts the far cells at the low end, so the walk starts there and
    // counts up; otherwise it starts at the high end. The same holds for y.
    const bool xUp = vx < 0.0f;
    const bool yUp = vy < 0.0f;
    // The inner loop runs along the axis closer to the view direction, and this also decides
    // whether mColumnFlags or mRowFlags is used to skip lines.
    const bool columnsOuter = std::fabs(vy) > std::fabs(vx);
    const std::int32_t xFirst = xUp ? mVisibleMinX : mVisibleMaxX;
    const std::int32_t yFirst = yUp ? mVisibleMinY : mVisibleMaxY;
    const std::int32_t xStep = xUp ? 1 : -1;
    const std::int32_t yStep = yUp ? 1 : -1;
    const std::int32_t xCount = mVisibleMaxX - mVisibleMinX + 1;
    const std::int32_t yCount = mVisibleMaxY - mVisibleMinY + 1;

    KQGrassBatcher batcher(programs ? device : nullptr, programs && renderer ? renderer->GetDynamicVertexBuffer() : nullptr);
    mBatcher = &batcher;
    for (std::uint32_t pass = 0; pass < 2; ++pass) {
        if (programs) {
            if (pass == 0) {
                ApplyDepthState(kDepth_On, kCompare_LessEqual, kDepthWrite_On);
                ApplyBlendState(kBlend_Off, kBlendFactor_SrcColor, kBlendFactor_InvSrcColor);
                ApplyAlphaTestState(kAlphaTest_On, kCompare_GreaterEqual,
                                    static_cast<std::uint8_t>(mPlanes[0].mAlphaReference));
            } else {
                // Near cells are drawn in both passes from the same blades. Less instead of
                // LessEqual rejects pixels at a depth the first pass already wrote, so they are
                // not blended onto themselves, and without depth writes blended blades do not hide
                // one another.
                ApplyDepthState(kDepth_On, kCompare_Less, kDepthWrite_Off);
                ApplyBlendState(kBlend_On, kBlendFactor_SrcColor, kBlendFactor_InvSrcColor);
                ApplyAlphaTestState(kAlphaTest_On, kCompare_GreaterEqual, static_cast<std::uint8_t>(gGrassAlpha2));
            }
        }
        const std::uint32_t flag = pass == 0 ? 1u : 2u;
        for (std::uint32_t p = 0; p < kPlaneCount; ++p) {
            const KQNearFieldPlane& plane = mPlanes[p];
            if (plane.mType == KQNearFieldPlane::kDisabled) continue;
            // Four filter states for each of two texture stages. Declared outside the branch so
            // that they last past EndBatch, where the last draw of the plane happens.
            KQSavedTextureStageState filters[8];
            if (programs) {
                if (pass == 0) {
                    device->SetRenderState(plat::kRS_AlphaRef, static_cast<std::uint32_t>(plane.mAlphaReference) & 0xFFu);
                }
                // The shader's alpha is full up to S / 2 and gone at S: with S = 60, a corner at
                // 45 has (60 - 45) x 2 / 60 = 0.5. Pass 0 uses half the plane's fade distance,
                // pass 1 the whole.
                const float s = (1.0f - static_cast<float>(1 - pass) * 0.5f) * plane.mFadeDistance;
                KQSetVertexConstant(7, s, s != 0.0f ? 2.0f / s : 0.0f, s * 0.5f, plane.mWindDisplace);
                const KQComPtr<IKQSurface> texture =
                    plane.mTexture.Get() || !renderer ? plane.mTexture : renderer->GetDefaultSurface();
                ApplyTextureStage(0, KQTextureStage(texture, kAddress_Clamp, 1.0f, 1.0f, 0.0f, 0.0f,
                                                    kFilter_Trilinear));
                for (std::uint32_t stage = 0; stage < 2; ++stage) {
                    filters[stage * 4 + 0].Set(stage, plat::kTSS_MagFilter, plat::kTexFilterLinear);
                    filters[stage * 4 + 1].Set(stage, plat::kTSS_MinFilter, plat::kTexFilterLinear);
                    filters[stage * 4 + 2].Set(stage, plat::kTSS_MipFilter, plat::kTexFilterLinear);
                    filters[stage * 4 + 3].Set(stage, plat::kTSS_MipMapLodBias, 0);
                }
            }
            BuildShapes(plane, camera);
            SetFadeReach(plane, pass, camera);
            // Quads are drawn with the state current when their batch closes, so each plane opens
            // and ends its own before texture and constants change.
            batcher.BeginBatch();
            const auto visit = [&](std::int32_t x, std::int32_t y) {
                const auto cx = static_cast<std::uint32_t>(x);
                const auto cy = static_cast<std::uint32_t>(y);
                if (mDensity[PointIndex(cx, cy)].mWord & flag) EmitCellQuads(cx, cy, p, pass == 1);
            };
            // The alpha-tested pass writes depth: nearest first, so that the blades in front
            // hide what lies behind them before it is shaded. The blended pass goes farthest
            // first, as blending needs.
            const std::int32_t xFrom = pass == 0 ? xFirst + (xCount - 1) * xStep : xFirst;
            // The other end of the same walk: with rows 2 to 9 and a step of -1, a walk from 9
            // turns into one from 9 + 7 x -1 = 2.
            const std::int32_t yFrom = pass == 0 ? yFirst + (yCount - 1) * yStep : yFirst;
            const std::int32_t xBy = pass == 0 ? -xStep : xStep;
            const std::int32_t yBy = pass == 0 ? -yStep : yStep;
            if (columnsOuter) {
                for (std::int32_t i = 0, x = xFrom; i < xCount; ++i, x += xBy) {
                    if (!mColumnFlags[x]) continue;
                    for (std::int32_t j = 0, y = yFrom; j < yCount; ++j, y += yBy) visit(x, y);
                }
            } else {
                for (std::int32_t j = 0, y = yFrom; j < yCount; ++j, y += yBy) {
                    if (!mRowFlags[y]) continue;
                    for (std::int32_t i = 0, x = xFrom; i < xCount; ++i, x += xBy) visit(x, y);
                }
            }
            batcher.EndBatch();
        }
    }
    // The batcher lives on this stack, so the pointer must not outlast the call.
    mBatcher = nullptr;
    mLastBatchCount = batcher.GetBatchCount();
    mLastQuadCount = batcher.GetQuadCount();
}

void KQNearFieldNode::DrawDebugView(KQCamera& camera) const {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer || !renderer->GetDevice()) return;
    const KQDebugCamera debugCamera{camera.GetViewMatrix(), camera.GetProjectionMatrix()};
    const KQTransform identity;
    const KQVector3 first = GetGridPointPosition(0, 0);
    const KQVector3 last = GetGridPointPosition(mWidth, mHeight);
    renderer->DebugDrawBox(debugCamera, first, last, 0xFF00FF00u, identity);
    const KQVector3 centre = (first + last) * 0.5f;
    const KQVector3 alongX(mGridToWorld(0, 0), mGridToWorld(0, 1), 0.0f);
    const KQVector3 alongY(mGridToWorld(1, 0), mGridToWorld(1, 1), 0.0f);
    renderer->DebugDrawLine(debugCamera, centre, centre + alongX, 0xFFFF0000u, identity);
    renderer->DebugDrawLine(debugCamera, centre, centre + alongY, 0xFF00FF00u, identity);
    for (std::uint32_t y = 0; y < mHeight; ++y) {
        for (std::uint32_t x = 0; x < mWidth; ++x) {
            const KQNearFieldDensity word = mDensity[PointIndex(x, y)];
            // The bar stands as many world units high as the densities of planes 0 and 1 add up
            // to: 5 and 7 give 12.
            const std::uint32_t bar = word.GetDensity(0) + word.GetDensity(1);
            if (bar == 0) continue;
            KQVector3 foot;
            TransformPoint2D(mGridToWorld, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, foot.x, foot.y);
            foot.z = mHeights[PointIndex(x, y)];
            renderer->DebugDrawLine(debugCamera, foot, foot + KQVector3(0.0f, 0.0f, static_cast<float>(bar)),
                                    0xFF00FF00u, identity);
        }
    }
}

std::uint32_t KQNearFieldNode::GetMemoryUsage() const {
    KQMemoryStats stats[kMemoryStatsBuckets];
    KQNode::AddMemoryUsage(stats);
    std::uint32_t total = 0;
    for (const KQMemoryStats& record : stats) total += record.mBytes;
    total += static_cast<std::uint32_t>(sizeof(KQNearFieldNode) - sizeof(KQNode));
    // Eight bytes a point, a density word and a height: a 64 x 64 grid adds 8 x 65 x 65 = 33800.
    if (HasGrid()) total += 8u * (mWidth + 1) * (mHeight + 1);
    return total;
}

// Answers the strongest density among the enabled planes at a position, scaled to 0 to 1, and the
// height of the tallest enabled plane, not of the ground. Both stay 0 off the grid or when every
// plane is disabled. Densities of 6 and 9 give 9 / 15 = 0.6.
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
    // The range is tested on the floats, so the conversion sees only values that fit, and NaN has
    // already been turned away.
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

// The position holds for the next Draw only, which moves it away again; the strength stays set.
void KQNearFieldNode::SetWashPosition(const KQVector3& position, std::uint32_t) {
    mWashPosition = position;
    mWashStrength = 0.7f;
}

void KQNearFieldNode::UpdateWindPhases(float seconds) {
    const float k = gGrassWindVelocity < 0.0f ? 0.0f : (gGrassWindVelocity > 1.0f ? 1.0f : gGrassWindVelocity);
    sWindPhase1 += gRandom.FloatRange(3.0f, 16.0f) * 4.0f * seconds * k * k;
    // Wrapped to one turn so the sum does not grow and lose precision over a long session.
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
    // Plane 1 sits in bits 20 to 23. The value is masked, not clamped, so 18 is stored as 2; the
    // other planes and the marks in the low half are kept.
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
    // Stricter than the point accessors: a cell index has to be below the size, since the corner
    // one further on is read as well.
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
    // Blends along x on both edges, then along y. Nothing holds fx and fy to 0 to 1, so a point
    // past the cell's edge extends the slope: with h00 = 0, h10 = 10 and fy = 0, fx = 0.5 gives 5
    // and fx = 1.2 gives 12.
    return (1.0f - fy) * ((1.0f - fx) * h00 + fx * h10) + fy * ((1.0f - fx) * h01 + fx * h11);
}

// The cell range of the latest Draw that had a camera and a grid, with both ends inclusive.
void KQNearFieldNode::GetVisibleRange(std::int32_t& minX, std::int32_t& maxX, std::int32_t& minY,
                                      std::int32_t& maxY) const {
    minX = mVisibleMinX;
    maxX = mVisibleMaxX;
    minY = mVisibleMinY;
    maxY = mVisibleMaxY;
}
