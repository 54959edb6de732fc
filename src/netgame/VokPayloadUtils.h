// VokPayloadUtils: the compact forms in which network messages send the payloads of frequent
// simulation events: packed integers, angles as a byte or a word, locations (1/64 unit) and
// velocities (1/512 unit) as 16-bit values, unit vectors as two floats or two 16-bit words.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/debug/KQAssertText.h"
#include "core/math/KQVector.h"
#include "core/object/KQPrimitives.h"
#include "sim/payloads/SimWireForms.h"

class KQGameMessage;
class VokStreamReader;

// Each form at up to three levels: values, a stream (reads through the bounded reader: a
// payload cut short fails the reader, never the program) and a message's payloads (a
// reader appends a new payload; a writer takes payload index). Encoders report a value
// outside their range and send what it truncates to; a value that is not a finite number
// is sent as 0. Decoders never produce a NaN.
class VokPayloadUtils {
public:
    static constexpr float kLocationFactor = 64.0f;
    static constexpr float kVelocityFactor = 512.0f;
    static constexpr float kTwoTimesPIf = 6.28318548f;
    static constexpr float kPIf = 3.14159274f;
    static constexpr float kHalfPIf = 1.57079637f;
    static constexpr float kByteScale = 255.0f;
    static constexpr float kWordScale = 65535.0f;
    static constexpr float kUnitWordScale = 32767.0f;
    static constexpr float kCompressedOffset = 10.0f;
    static constexpr float kCompressedThreshold = 5.0f;
    static constexpr float kUnitTolerance = 1.00001f;
    static constexpr float kNearZero = 0.000001f;

    // The angle ranges: [0, 2pi], [0, pi] and [-pi/2, pi/2].
    enum class AngleRange : std::uint8_t { kFull, kHalf, kSigned };

    // --- Values
    static std::uint8_t AngleToByte(AngleRange range, float angle);
    static float ByteToAngle(AngleRange range, std::uint8_t value);
    static std::uint16_t AngleToWord(AngleRange range, float angle);
    static float WordToAngle(AngleRange range, std::uint16_t value);
    // trunc(component x factor), its low 16 bits; beyond the form, the nearest value it holds.
    static std::int16_t LocationToFixed(float component) { return SimQuantise(component, kLocationFactor); }
    static std::int16_t VelocityToFixed(float component) { return SimQuantise(component, kVelocityFactor); }
    // The three components at once.
    static SimFixedVector LocationToFixed(const KQVector3& location) { return SimQuantiseVector(location, kLocationFactor); }
    static SimFixedVector VelocityToFixed(const KQVector3& velocity) { return SimQuantiseVector(velocity, kVelocityFactor); }
    static float FixedToLocation(std::int16_t value) { return value / kLocationFactor; }
    static float FixedToVelocity(std::int16_t value) { return value / kVelocityFactor; }
    // (x, y) with 10 added to x when z >= 0, else to y; and back.
    static KQVector2 CompressUnitVector(const KQVector3& unit);
    static KQVector3 DecompressUnitVector(const KQVector2& compressed);
    using UnitWords = SimUnitWords;
    static UnitWords UnitVectorToWords(const KQVector3& unit) { return SimUnitVectorToWords(unit); }
    static KQVector3 WordsToUnitVector(UnitWords words) { return SimWordsToUnitVector(words); }

    // --- Streams
    // A presence byte (bit k: byte k of the value is not zero), then those bytes, lowest first.
    static void WritePackedUInt32(std::ostream& out, std::uint32_t value);
    static std::uint32_t ReadPackedUInt32(VokStreamReader& in);
    static void WriteLocation(std::ostream& out, const KQVector3& location);
    static KQVector3 ReadLocation(VokStreamReader& in) { return SimReadLocation(in); }
    static void WriteVelocity(std::ostream& out, const KQVector3& velocity);
    static KQVector3 ReadVelocity(VokStreamReader& in);
    static void WriteUnitVector(std::ostream& out, const KQVector3& unit) { SimWriteUnitVector(out, unit); }
    static KQVector3 ReadUnitVector(VokStreamReader& in) { return SimReadUnitVector(in); }
    static void WriteAngle8(std::ostream& out, AngleRange range, float angle);
    static float ReadAngle8(VokStreamReader& in, AngleRange range);
    static void WriteAngle16(std::ostream& out, AngleRange range, float angle);
    static float ReadAngle16(VokStreamReader& in, AngleRange range);

    // --- Payloads. A writer whose payload is missing or of another class reports it and
    // writes the form of zero; a reader that fails appends nothing and answers false.
    static void WriteAngle8(AngleRange range, std::ostream& out, const KQGameMessage* msg, std::uint32_t index);
    static bool ReadAngle8(AngleRange range, VokStreamReader& in, KQGameMessage* msg);
    static void WriteAngle16(AngleRange range, std::ostream& out, const KQGameMessage* msg, std::uint32_t index);
    static bool ReadAngle16(AngleRange range, VokStreamReader& in, KQGameMessage* msg);
    static void WriteLocationPayload(std::ostream& out, const KQGameMessage* msg, std::uint32_t index);
    static bool ReadLocationPayload(VokStreamReader& in, KQGameMessage* msg);
    static void WriteVelocityPayload(std::ostream& out, const KQGameMessage* msg, std::uint32_t index);
    static bool ReadVelocityPayload(VokStreamReader& in, KQGameMessage* msg);
    // The compressed unit vector as its two floats.
    static void WriteCompressedUnitVectorPayload(std::ostream& out, const KQGameMessage* msg, std::uint32_t index);
    // What the payload writers above send, as values of the payload itself, for a body
    // gathered in bytes: a missing payload (null) or one of another class is reported and
    // sends the form of zero, as the writers do.
    static std::uint8_t AnglePayloadToByte(AngleRange range, const KQObject* load) {
        return AngleToByte(range, FloatOf(load));
    }
    static SimFixedVector LocationPayloadToFixed(const KQObject* load);
    static SimFixedVector VelocityPayloadToFixed(const KQObject* load);
    static KQVector2 CompressedUnitVectorPayload(const KQObject* load) { return CompressUnitVector(Float3Of(load)); }
    // The value of a float or three-float payload, read in place from a pooled value (the
    // common case) and through the class's getter otherwise; 0 for null or another class,
    // with the assertion the message's typed getter fires.
    static float FloatOf(const KQObject* load) {
        if (load && load->GetPooledValueClassID() == kClassID_KQFloat) [[likely]]
            return static_cast<const KQFloat*>(load)->KQFloat::GetFloat();
        return OtherFloatOf(load);
    }
    static KQVector3 Float3Of(const KQObject* load) {
        if (load && load->GetPooledValueClassID() == kClassID_KQFloat3) [[likely]]
            return *static_cast<const KQFloat3*>(load)->KQFloat3::GetFloat3();
        return OtherFloat3Of(load);
    }
    static bool ReadCompressedUnitVectorPayload(VokStreamReader& in, KQGameMessage* msg);
    // The bit pattern of a 32-bit integer value of any of the four classes (0, reported, for
    // another class).
    static std::uint32_t IntegerBits(const KQObject& value);
    // The same of a payload that may be missing (0), a pooled value read in place.
    static std::uint32_t IntegerBitsOf(const KQObject* load) {
        if (load) {
            switch (load->GetPooledValueClassID()) {
                case kClassID_KQUInt: return static_cast<const KQUInt*>(load)->KQUInt::GetUInt();
                case kClassID_KQInt: return static_cast<std::uint32_t>(static_cast<const KQInt*>(load)->KQInt::GetInt());
                case kClassID_KQULong: return static_cast<const KQULong*>(load)->KQULong::GetULong();
                case kClassID_KQLong: return static_cast<std::uint32_t>(static_cast<const KQLong*>(load)->KQLong::GetLong());
                default: return IntegerBits(*load);
            }
        }
        return 0;
    }
    // A packed integer from a 32-bit integer payload (its bit pattern), and back as an
    // unsigned 32-bit one.
    static void WritePackedPayload(std::ostream& out, const KQGameMessage* msg, std::uint32_t index);
    static bool ReadPackedPayload(VokStreamReader& in, KQGameMessage* msg);

private:
    [[gnu::noinline]] static float OtherFloatOf(const KQObject* load);
    [[gnu::noinline]] static KQVector3 OtherFloat3Of(const KQObject* load);
};
