// The compiled script's stored forms (the two-letters-a-byte text and a block's stream form) and the
// location value the triggers, queries and responses test against.
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/math/KQGeometry2.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "frame/messages/VokStreamReader.h"
#include "script/ScriptLocation.h"
#include "script/VokScriptMgr.h"

namespace {

// id, trigger type and operation count.
constexpr std::uint32_t kBlockFixedBytes = 12;
// Opcode and operand, four bytes each, as Block::Write puts them out.
constexpr std::uint32_t kOpBytes = 8;

}  // namespace

// The type is checked before it indexes the table; one outside it counts as having no parameters.
std::int32_t VokScriptMgr::GetNumTriggerParams(std::uint32_t triggerType) {
    return triggerType < kScriptTriggerTypeCount ? kTriggerParamCounts[triggerType] : 0;
}

// Each pair of letters gives one byte, low half first, with A standing for 0. "BC" gives 1 + 16 *
// 2 = 33. Null text fails, while empty text succeeds with no bytes.
bool VokScriptMgr::DecodeCompiledText(const char* text, KQArray<std::uint8_t>& bytes) {
    bytes.RemoveAll();
    if (!text) return false;
    // The search for the terminator stops at the limit, so text that reaches the limit is refused
    // without reading further.
    const std::size_t length = strnlen(text, kMaxCompiledScriptLength);
    if (length >= kMaxCompiledScriptLength) return false;
    // An odd last letter is dropped: five letters give two bytes.
    const std::uint32_t count = static_cast<std::uint32_t>(length / 2);
    if (!bytes.SetSize(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned low = static_cast<unsigned char>(text[2 * i]) - 'A';
        const unsigned high = static_cast<unsigned char>(text[2 * i + 1]) - 'A';
        bytes[i] = static_cast<std::uint8_t>(low + 16 * high);
    }
    return true;
}

// Reads the fields in the order Write puts them out. On false the block may be partly filled and
// must not be used.
bool VokScriptMgr::Block::Read(VokStreamReader& in) {
    id = in.Get<std::int32_t>();
    triggerType = in.Get<std::uint32_t>();
    if (!in.Ok()) return false;
    // A type outside the table, or one no trigger serves, could never be armed or run.
    if (!IsScriptTriggerType(triggerType)) {
        in.Fail("trigger type", triggerType);
        return false;
    }
    const std::int32_t paramCount = GetNumTriggerParams(triggerType);
    // Only the parameters the type has are in the stream. For a type with one, slots 1 and 2
    // become 0 and no bytes are taken for them.
    for (std::int32_t i = 0; i < 3; ++i) params[i] = i < paramCount ? in.Get<std::int32_t>() : 0;
    const std::int32_t count = in.Get<std::int32_t>();
    if (!in.Ok()) return false;
    // Checked before anything is allocated. The product is taken in 64 bits so it cannot wrap; a
    // count of 3 needs 24 bytes left in the stream.
    if (count < 0 || count >= kMaxScriptBlockOps || std::uint64_t(count) * kOpBytes > in.Left()) {
        in.Fail("operation count", static_cast<std::uint32_t>(count));
        return false;
    }
    mNumOps = count;
    // With no operations the pointer stays null, and the loops bounded by the count do not touch
    // it.
    ops.reset(count > 0 ? new Op[static_cast<std::uint32_t>(count)] : nullptr);
    for (std::int32_t i = 0; i < count; ++i) {
        ops[i].opcode = in.Get<std::int32_t>();
        ops[i].operand = in.Get<std::int32_t>();
    }
    return in.Ok();
}

bool VokScriptMgr::Block::Write(std::ostream& out) const {
    VokPut<std::int32_t>(out, id);
    VokPut<std::uint32_t>(out, triggerType);
    const std::int32_t paramCount = GetNumTriggerParams(triggerType);
    for (std::int32_t i = 0; i < paramCount; ++i) VokPut<std::int32_t>(out, params[i]);
    VokPut<std::int32_t>(out, mNumOps);
    for (std::int32_t i = 0; i < mNumOps; ++i) {
        VokPut<std::int32_t>(out, ops[i].opcode);
        VokPut<std::int32_t>(out, ops[i].operand);
    }
    return static_cast<bool>(out);
}

// Has to change together with Write. Two parameters and three operations give 12 + 8 + 24 = 44
// bytes.
std::uint32_t VokScriptMgr::Block::GetStreamSize() const {
    return kBlockFixedBytes + 4 * static_cast<std::uint32_t>(GetNumTriggerParams(triggerType)) +
           kOpBytes * static_cast<std::uint32_t>(mNumOps);
}

// ---- locations

void ScriptLocation::SetSphere(const KQVector3& centre, float radius, std::int32_t level) {
    // Each setter fills only the fields of its own kind, so mKind has to be looked at before the
    // others are read.
    mKind = kSphere;
    mCentre = centre;
    mRadius = radius;
    mLevel = level;
}

void ScriptLocation::SetBox(const KQVector3& a, const KQVector3& b, std::int32_t level) {
    mKind = kBox;
    mBox = KQBoundbox(a, b);
    mLevel = level;
}

void ScriptLocation::SetPolygon(const KQArray<KQVector3>& points, std::int32_t level) {
    mKind = kPolygon;
    mPoints = points;
    mLevel = level;
}

// The polygon flag is tested first and overrides the zone type. For a sphere the second corner is
// a point on the surface: corners (0,0,0) and (3,4,0) give radius 5.
void ScriptLocation::SetFromZoneEntry(const SetupFileZoneEntry& zone) {
    if (zone.mPolygon) {
        SetPolygon(zone.mPolygonPoints, -1);
    } else if (zone.mType == ztBox) {
        SetBox(zone.mCorner0, zone.mCorner1, zone.mLevel);
    } else {
        SetSphere(zone.mCorner0, (zone.mCorner1 - zone.mCorner0).Length(), zone.mLevel);
    }
}

// The first zone with the id wins. When none has it, the location keeps its former contents.
bool ScriptLocation::SetFromZone(const SetupFileData& setup, std::int32_t zoneID) {
    for (std::uint32_t i = 0; i < setup.GetNumZones(); ++i) {
        const SetupFileZoneEntry& zone = setup.GetZone(i);
        if (zone.mScriptId != zoneID) continue;
        SetFromZoneEntry(zone);
        return true;
    }
    return false;
}

// Polygons and boxes are tested in plan only, so height does not matter. A point on a box edge is
// inside, but one exactly at a sphere's radius is outside.
bool ScriptLocation::Contains(const KQVector3& p) const {
    switch (mKind) {
    case kPolygon: {
        const KQVector2 from(p.x, p.y);
        const KQVector2 to(p.x + kCrossingRay, p.y);
        // An odd number of edges crossed along +x means inside: one crossing is inside, two are
        // outside.
        return (KQGeometry2::CountEdgeCrossings(mPoints.Ptr(), mPoints.Size(), from, to) & 1u) != 0;
    }
    case kBox: {
        const KQVector3& lo = mBox.GetMin();
        const KQVector3& hi = mBox.GetMax();
        return lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y;
    }
    case kSphere:
    default: {
        const float dx = p.x - mCentre.x;
        const float dy = p.y - mCentre.y;
        // Height counts only at level -1; otherwise the sphere acts as an upright cylinder. With
        // radius 5 about the origin, (3,0,4.5) gives 29.25 against 25 and is outside at level -1,
        // but 9 and inside at level 2.
        const float dz = mLevel == -1 ? p.z - mCentre.z : 0.0f;
        return dx * dx + dy * dy + dz * dz < mRadius * mRadius;
    }
    }
}

// For a polygon this is the mean of the corners, which can lie outside a concave outline. An empty
// one asserts and gives the origin.
KQVector3 ScriptLocation::GetCenter() const {
    if (mKind == kPolygon) {
        KQVector3 sum(0.0f, 0.0f, 0.0f);
        if (mPoints.Size() == 0) {
            KQASSERT(false);
            return sum;
        }
        for (const KQVector3& point : mPoints) sum += point;
        return sum * (1.0f / static_cast<float>(mPoints.Size()));
    }
    if (mKind == kSphere) return mCentre;
    return mBox.GetCenter();
}

void ScriptLocation::ApplyFallbackRadius(float radius) {
    // Contains compares strictly, so a sphere of radius 0 would hold no point at all. Other kinds
    // and larger radii are left alone.
    if (mKind == kSphere && mRadius > -1e-6f && mRadius < 1e-6f) mRadius = radius;
}
