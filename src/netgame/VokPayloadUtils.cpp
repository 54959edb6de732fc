/*
 * Turns angles, velocities, locations, unit vectors and 32-bit integers into short wire forms and
 * back. A value encoder checks the range and packs the value, a stream writer puts it out, and a
 * payload writer first takes the value from a message by index. Reading runs the other way, from
 * the bounded reader through the decoder to a payload appended to the message. Writers put out a
 * whole field even for a missing payload, so later fields keep their place. The wire names neither
 * form nor angle range, so both ends must make matching calls in the same order.
 */
#include "netgame/VokPayloadUtils.h"

#include <cmath>

#include "core/debug/KQAssertText.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/VokStreamReader.h"

namespace {

using Range = VokPayloadUtils::AngleRange;

// The angle's offset into [0, span] and the span of its range.
struct RangeForm {
    float offset;
    float span;
};

// kSigned leaves the switch for the shared return, so a value outside the enum also gets a defined
// form. Its offset of pi/2 moves [-pi/2, pi/2] onto [0, pi] before scaling.
RangeForm FormOf(Range range) {
    switch (range) {
        case Range::kFull: return {0.0f, VokPayloadUtils::kTwoTimesPIf};
        case Range::kHalf: return {0.0f, VokPayloadUtils::kPIf};
        case Range::kSigned: break;
    }
    return {VokPayloadUtils::kHalfPIf, VokPayloadUtils::kPIf};
}

// Reports only and changes nothing. A NaN fails both comparisons, so it is reported as well.
void AssertAngleRange(Range range, float angle) {
    switch (range) {
        case Range::kFull:
            KQASSERT_TEXT(angle >= 0.0f && angle <= VokPayloadUtils::kTwoTimesPIf,
                          "(angle >= 0.0F) && (angle <= kTwoTimesPIf)");
            return;
        case Range::kHalf:
            KQASSERT_TEXT(angle >= 0.0f && angle <= VokPayloadUtils::kPIf, "(angle >= 0.0F) && (angle <= kPIf)");
            return;
        case Range::kSigned:
            KQASSERT_TEXT(angle >= -VokPayloadUtils::kHalfPIf && angle <= VokPayloadUtils::kHalfPIf,
                          "(angle >= -kHalfPIf) && (angle <= kHalfPIf)");
            return;
    }
}

// trunc(scale x (angle + offset) / span), cut to the form's low bits as the form sends it;
// a value that is not a finite number is 0 (its conversion to an integer is undefined).
std::uint32_t ScaledAngle(Range range, float angle, float scale) {
    AssertAngleRange(range, angle);
    const RangeForm form = FormOf(range);
    const float scaled = std::trunc(scale * (angle + form.offset) / form.span);
    // The bound is 2 to the 31st: the cast to int32 below is defined only under it.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 2147483648.0f) return 0;
    // Going through int32 keeps negative results defined, and the callers' narrowing then wraps
    // instead of clamping. With kFull and the byte scale, an angle of 6.4 gives 259, sent as 3.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled));
}

// Inverse of ScaledAngle: 0 gives the low end of the range and scale the high end. Since encoding
// truncates, an angle inside the range comes back up to one step low, about 0.025 for a kFull
// byte.
float AngleOf(Range range, float value, float scale) {
    const RangeForm form = FormOf(range);
    return value * form.span / scale - form.offset;
}

// z from what x and y leave of the unit square, signed; 0 when nothing (or less) is left.
float RemainingZ(float x, float y, float sign) {
    const float left = 1.0f - x * x - y * y;
    return left > 0.0f && std::fabs(left) > VokPayloadUtils::kNearZero ? sign * std::sqrt(left) : 0.0f;
}

// A null message goes on as a null payload, which FloatOf reports and reads as 0, so the writer
// still has a value to send.
float FloatPayload(const KQGameMessage* msg, std::uint32_t index) {
    KQASSERT_TEXT(msg, "msg");
    return VokPayloadUtils::FloatOf(msg ? msg->GetPayloadChecked(index, kClassID_KQFloat) : nullptr);
}

KQVector3 Float3Payload(const KQGameMessage* msg, std::uint32_t index) {
    KQASSERT_TEXT(msg, "msg");
    return VokPayloadUtils::Float3Of(msg ? msg->GetPayloadChecked(index, kClassID_KQFloat3) : nullptr);
}

// Appends value when the reader still holds and a message is given.
template <typename Value>
bool Append(VokStreamReader& in, KQGameMessage* msg, const Value& value) {
    KQASSERT_TEXT(msg, "msg");
    // Callers read the value while forming the arguments, so the reader's state here already
    // covers that read. A short read therefore adds no payload.
    if (!in.Ok() || !msg) return false;
    msg->AddPayload(value);
    return true;
}

void AssertLocation(const KQVector3& v) {
    // 32767 / 64 is about 511.98, the largest component an int16 holds at this factor.
    constexpr float kMost = 32767.0f / VokPayloadUtils::kLocationFactor;
    KQASSERT_TEXT(std::fabs(v.x) <= kMost, "fabsf(location.x)<=(32767.0f/kLocationFactor)");
    KQASSERT_TEXT(std::fabs(v.y) <= kMost, "fabsf(location.y)<=(32767.0f/kLocationFactor)");
    KQASSERT_TEXT(std::fabs(v.z) <= kMost, "fabsf(location.z)<=(32767.0f/kLocationFactor)");
}

void AssertVelocity(const KQVector3& v) {
    // 32767 / 512 is about 63.998, an eighth of the reach of locations in exchange for finer
    // steps.
    constexpr float kMost = 32767.0f / VokPayloadUtils::kVelocityFactor;
    KQASSERT_TEXT(std::fabs(v.x) <= kMost, "fabsf(velocity->mValue.x)<=(32767.0f/kVelocityFactor)");
    KQASSERT_TEXT(std::fabs(v.y) <= kMost, "fabsf(velocity->mValue.y)<=(32767.0f/kVelocityFactor)");
    KQASSERT_TEXT(std::fabs(v.z) <= kMost, "fabsf(velocity->mValue.z)<=(32767.0f/kVelocityFactor)");
}

}  // namespace

// --- Values

float VokPayloadUtils::OtherFloatOf(const KQObject* load) {
    // FloatOf comes here when the payload is not a pooled float: a float held another way is still
    // read, through its getter.
    const bool taken = load && load->GetClassID() == kClassID_KQFloat;
    KQASSERT_TEXT(taken, "load->GetClassID() == kClassID_KQFloat");
    return taken ? load->GetFloat() : 0.0f;
}

KQVector3 VokPayloadUtils::OtherFloat3Of(const KQObject* load) {
    // The getter's pointer is tested too, since it is dereferenced below.
    const bool taken = load && load->GetClassID() == kClassID_KQFloat3 && load->GetFloat3();
    KQASSERT_TEXT(taken, "load->GetClassID() == kClassID_KQFloat3");
    return taken ? *load->GetFloat3() : KQVector3();
}

// With kSigned, an angle of 0 scales to 127.5 and is sent as 127, which ByteToAngle turns into
// about -0.006. Zero does not survive the trip exactly in this range.
std::uint8_t VokPayloadUtils::AngleToByte(AngleRange range, float angle) {
    return static_cast<std::uint8_t>(ScaledAngle(range, angle, kByteScale));
}

float VokPayloadUtils::ByteToAngle(AngleRange range, std::uint8_t value) {
    return AngleOf(range, static_cast<float>(value), kByteScale);
}

std::uint16_t VokPayloadUtils::AngleToWord(AngleRange range, float angle) {
    return static_cast<std::uint16_t>(ScaledAngle(range, angle, kWordScale));
}

float VokPayloadUtils::WordToAngle(AngleRange range, std::uint16_t value) {
    return AngleOf(range, static_cast<float>(value), kWordScale);
}

KQVector2 VokPayloadUtils::CompressUnitVector(const KQVector3& unit) {
    // IsUnit's test, |1 - length| < 0.001, on the squared length: no root per vector sent.
    const float lengthSquared = unit.LengthSquared();
    // The bounds are 0.999 and 1.001 squared.
    KQASSERT_TEXT(lengthSquared > 0.998001f && lengthSquared < 1.002001f, "unitVec->mValue.IsUnit()");
    KQVector2 compressed(std::isfinite(unit.x) ? unit.x : 0.0f, std::isfinite(unit.y) ? unit.y : 0.0f);
    // The offset carries the sign of z: (0.6, 0, 0.8) becomes (10.6, 0) and (0.6, 0, -0.8) becomes
    // (0.6, 10). A z of exactly 0 counts as positive.
    if (unit.z >= 0.0f) compressed.x += kCompressedOffset;
    else compressed.y += kCompressedOffset;
    return compressed;
}

KQVector3 VokPayloadUtils::DecompressUnitVector(const KQVector2& compressed) {
    float x = compressed.x;
    float y = compressed.y;
    float sign = -1.0f;
    // A unit component lies within [-1, 1], so x is near 10 with the offset and near 0 without it;
    // 5 separates the two cases clearly. A NaN x takes the else branch and is caught by the test
    // below.
    if (x > kCompressedThreshold) {
        x -= kCompressedOffset;
        sign = 1.0f;
    } else {
        y -= kCompressedOffset;
    }
    // Whatever a peer sent: a component that is no number leaves a horizontal zero.
    if (!std::isfinite(x) || !std::isfinite(y)) return KQVector3(0.0f, 0.0f, 0.0f);
    // Adding and removing 10 rounds a component by up to about a millionth, which the tolerance
    // absorbs. Larger sums are reported but x and y are kept, with z at 0: (13, 0) decodes to (3,
    // 0, 0).
    KQASSERT_TEXT(x * x + y * y <= kUnitTolerance, "(x*x + y*y) <= 1.00001F");
    return KQVector3(x, y, RemainingZ(x, y, sign));
}

// --- Streams

void VokPayloadUtils::WritePackedUInt32(std::ostream& out, std::uint32_t value) { VokPutCompactInt(out, value); }

std::uint32_t VokPayloadUtils::ReadPackedUInt32(VokStreamReader& in) { return in.CompactInt(); }

void VokPayloadUtils::WriteLocation(std::ostream& out, const KQVector3& location) {
    AssertLocation(location);
    SimWriteLocation(out, location);
}

namespace {

// The order x, y, z is part of the wire form; ReadVelocity takes the components back in that
// order.
void PutFixed(std::ostream& out, const SimFixedVector& fixed) {
    VokPut<std::int16_t>(out, fixed.x);
    VokPut<std::int16_t>(out, fixed.y);
    VokPut<std::int16_t>(out, fixed.z);
}

}  // namespace

void VokPayloadUtils::WriteVelocity(std::ostream& out, const KQVector3& velocity) {
    AssertVelocity(velocity);
    PutFixed(out, VelocityToFixed(velocity));
}

KQVector3 VokPayloadUtils::ReadVelocity(VokStreamReader& in) {
    // Three separate statements, because C++ does not fix the order in which function arguments
    // are evaluated: reading inside the constructor call could swap the axes. The result is
    // returned even after a failed read, so the caller must ask the reader.
    const auto x = in.Get<std::int16_t>();
    const auto y = in.Get<std::int16_t>();
    const auto z = in.Get<std::int16_t>();
    return KQVector3(FixedToVelocity(x), FixedToVelocity(y), FixedToVelocity(z));
}

void VokPayloadUtils::WriteAngle8(std::ostream& out, AngleRange range, float angle) {
    VokPut<std::uint8_t>(out, AngleToByte(range, angle));
}

// The range must be the writer's: byte 255 is 2pi under kFull but pi/2 under kSigned.
float VokPayloadUtils::ReadAngle8(VokStreamReader& in, AngleRange range) {
    return ByteToAngle(range, in.Get<std::uint8_t>());
}

void VokPayloadUtils::WriteAngle16(std::ostream& out, AngleRange range, float angle) {
    VokPut<std::uint16_t>(out, AngleToWord(range, angle));
}

float VokPayloadUtils::ReadAngle16(VokStreamReader& in, AngleRange range) {
    return WordToAngle(range, in.Get<std::uint16_t>());
}

// --- Payloads

void VokPayloadUtils::WriteAngle8(AngleRange range, std::ostream& out, const KQGameMessage* msg, std::uint32_t index) {
    // The payload overloads take the range first and the stream forms take the stream first; that
    // order tells the two sets apart.
    VokPut<std::uint8_t>(out, AngleToByte(range, FloatPayload(msg, index)));
}


bool VokPayloadUtils::ReadAngle8(AngleRange range, VokStreamReader& in, KQGameMessage* msg) {
    return Append(in, msg, ReadAngle8(in, range));
}

void VokPayloadUtils::WriteAngle16(AngleRange range, std::ostream& out, const KQGameMessage* msg, std::uint32_t index) {
    WriteAngle16(out, range, FloatPayload(msg, index));
}

bool VokPayloadUtils::ReadAngle16(AngleRange range, VokStreamReader& in, KQGameMessage* msg) {
    return Append(in, msg, ReadAngle16(in, range));
}

void VokPayloadUtils::WriteLocationPayload(std::ostream& out, const KQGameMessage* msg, std::uint32_t index) {
    const KQVector3 location = Float3Payload(msg, index);
    AssertLocation(location);
    // ReadLocationPayload reads these three words through ReadLocation, so the layout here must
    // stay the one that function expects.
    PutFixed(out, LocationToFixed(location));
}

SimFixedVector VokPayloadUtils::LocationPayloadToFixed(const KQObject* load) {
    const KQVector3 location = Float3Of(load);
    AssertLocation(location);
    return LocationToFixed(location);
}

bool VokPayloadUtils::ReadLocationPayload(VokStreamReader& in, KQGameMessage* msg) {
    return Append(in, msg, ReadLocation(in));
}

void VokPayloadUtils::WriteVelocityPayload(std::ostream& out, const KQGameMessage* msg, std::uint32_t index) {
    const KQVector3 velocity = Float3Payload(msg, index);
    AssertVelocity(velocity);
    PutFixed(out, VelocityToFixed(velocity));
}

// Takes the same steps as WriteVelocityPayload but hands back the words; a change to one must be
// made to the other.
SimFixedVector VokPayloadUtils::VelocityPayloadToFixed(const KQObject* load) {
    const KQVector3 velocity = Float3Of(load);
    AssertVelocity(velocity);
    return VelocityToFixed(velocity);
}

bool VokPayloadUtils::ReadVelocityPayload(VokStreamReader& in, KQGameMessage* msg) {
    return Append(in, msg, ReadVelocity(in));
}

void VokPayloadUtils::WriteCompressedUnitVectorPayload(std::ostream& out, const KQGameMessage* msg,
                                                       std::uint32_t index) {
    const KQVector2 compressed = CompressUnitVector(Float3Payload(msg, index));
    VokPut<float>(out, compressed.x);
    VokPut<float>(out, compressed.y);
}

bool VokPayloadUtils::ReadCompressedUnitVectorPayload(VokStreamReader& in, KQGameMessage* msg) {
    const auto a = in.Get<float>();
    const auto b = in.Get<float>();
    // Tested before the call below, whose argument is evaluated first: values from a short read
    // must not reach DecompressUnitVector and its assertion.
    if (!in.Ok()) return false;
    return Append(in, msg, DecompressUnitVector(KQVector2(a, b)));
}

std::uint32_t VokPayloadUtils::IntegerBits(const KQObject& value) {
    switch (value.GetClassID()) {
        case kClassID_KQUInt: return value.GetUInt();
        // The cast keeps the bit pattern, so -1 becomes 4294967295 and all four of its bytes are
        // sent.
        case kClassID_KQInt: return static_cast<std::uint32_t>(value.GetInt());
        case kClassID_KQULong: return value.GetULong();
        case kClassID_KQLong: return static_cast<std::uint32_t>(value.GetLong());
        default: break;
    }
    KQASSERT_TEXT(false, "32-bit integer payload");
    return 0;
}

void VokPayloadUtils::WritePackedPayload(std::ostream& out, const KQGameMessage* msg, std::uint32_t index) {
    KQASSERT_TEXT(msg, "msg");
    // Fetched without a class check, as four integer classes are accepted; IntegerBits sorts them
    // out. A payload that is missing is sent as 0.
    const KQObject* load = msg ? msg->GetPayload(index) : nullptr;
    WritePackedUInt32(out, load ? IntegerBits(*load) : 0u);
}

bool VokPayloadUtils::ReadPackedPayload(VokStreamReader& in, KQGameMessage* msg) {
    const std::uint32_t value = ReadPackedUInt32(in);
    if (!in.Ok()) return false;
    KQASSERT_TEXT(msg, "msg");
    if (!msg) return false;
    // The payload is unsigned whatever class was sent, so a handler expecting a signed value must
    // convert it: a sent -1 arrives as 4294967295.
    msg->AddPayloadULong(value);
    return true;
}
