// ExplosionData: the blast of a projectile or a thrown item (visual type, radii, the two
// zones of a directional blast, four combat coefficient sets). Projectile and item files
// embed one and hand it their XML elements and their binary stream; 149 bytes in binary.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/text/KQString.h"

class KQXMLTag;

// One directional zone: a frustum given by its near and far half sizes and its length.
struct ExplosionZone {
    float mNearHalfHeight = 0.5f;
    float mNearHalfWidth = 0.5f;
    float mFarHalfHeight = 0.5f;
    float mFarHalfWidth = 0.5f;
    float mLength = 1.0f;
};

// The kill coefficients of one set: velocities V0 to V2 and kill factors K1, K2.
struct CombatCoefficients {
    float mV0 = 0.0f;
    float mV1 = 0.0f;
    float mV2 = 0.0f;
    float mK1 = 0.0f;
    float mK2 = 0.0f;
};

class ExplosionData {
public:
    static constexpr std::int32_t kNumberOfVisualTypes = 14;
    static constexpr std::uint32_t kNumberOfCoefficientSets = 4;

    ExplosionData() = default;
    void SetDefaults() { *this = ExplosionData(); }

    // One child element of the owner; true when it is one of this record's nine names.
    // A "VisualExplosionType" outside 0 to 13 and coefficient values under a
    // "CombatCoefficientIndex" outside 0 to 3 are refused (the earlier values stay).
    // A value that is not a finite number is refused with a log line that begins with
    // `who` and names the file and the element.
    bool ReadElement(const KQXMLTag* tag, const char* who = "ExplosionData", const KQString& file = KQString());
    // Appends this record's elements to the owner's element, in the file's order.
    void WriteXML(KQXMLTag& parent) const;

    // Binary form; a visual type outside 0 to 13 or a value that is not a finite number
    // fails the stream.
    void Read(std::istream& in);
    void Write(std::ostream& out) const;
    std::uint32_t GetStreamSize() const;
    // The binary form's fields, in stream order (KQDataFields.h).
    template <typename Self, typename Fields>
    static void ListFields(Self& self, Fields& fields);

    // The debug listing the owners append to their own.
    void Print(std::ostream& out) const;
    // "No visual" ... "Katyusha"; "Unknown" outside the range.
    static const char* GetVisualTypeName(std::int32_t type);

    void SetBlastRadius(float radius) {
        mBlastRadius = radius;
        mBlastRadiusSquared = radius * radius;
    }
    void SetBackBlastRadius(float radius) {
        mBackBlastRadius = radius;
        mBackBlastRadiusSquared = radius * radius;
    }
    void SetVersion(std::uint32_t version) { mVersion = version; }
    void SetDirectional(bool directional) { mIsDirectional = directional; }
    // False (nothing changed) for a type outside 0 to 13.
    bool SetVisualType(std::int32_t type);
    void SetDamageThroughWalls(float factor) { mDamageThroughWalls = factor; }
    ExplosionZone& GetFrontZone() { return mFrontZone; }
    ExplosionZone& GetBackZone() { return mBackZone; }
    // Null for a set outside 0 to 3.
    CombatCoefficients* EditCoefficients(std::uint32_t set) {
        return set < kNumberOfCoefficientSets ? &mCoefficients[set] : nullptr;
    }

    std::uint32_t GetVersion() const { return mVersion; }
    bool IsDirectional() const { return mIsDirectional; }
    std::int32_t GetVisualType() const { return mVisualType; }
    float GetBlastRadius() const { return mBlastRadius; }
    float GetBlastRadiusSquared() const { return mBlastRadiusSquared; }
    float GetBackBlastRadius() const { return mBackBlastRadius; }
    float GetBackBlastRadiusSquared() const { return mBackBlastRadiusSquared; }
    const ExplosionZone& GetFrontZone() const { return mFrontZone; }
    const ExplosionZone& GetBackZone() const { return mBackZone; }
    // Set 0 for a set outside 0 to 3.
    const CombatCoefficients& GetCoefficients(std::uint32_t set) const {
        return mCoefficients[set < kNumberOfCoefficientSets ? set : 0];
    }
    // The blast's velocity and kill energy at a distance, by a set's coefficients: v = V0 +
    // V1 d + V2 d^2, energy = K1 v + K2 v^2. A set the record does not have (above 0 for a
    // blast that is not directional, above 3 for one that is) takes set 0.
    float GetVelocity(std::uint32_t set, float distance) const;
    float GetKillEnergy(std::uint32_t set, float distance) const;
    float GetDamageThroughWalls() const { return mDamageThroughWalls; }

private:
    // The XML form's fields but the coefficient sets, in written order.
    template <typename Self, typename Fields>
    static void ListXMLFields(Self& self, Fields& fields);
    void ReadCoefficients(const KQXMLTag& coefficientTag, const char* who, const KQString& file);

    std::uint32_t mVersion = 1;
    bool mIsDirectional = false;
    std::int32_t mVisualType = 0;
    float mBlastRadius = 0.0f;
    float mBlastRadiusSquared = 0.0f;
    ExplosionZone mFrontZone;
    ExplosionZone mBackZone;
    float mBackBlastRadius = 0.0f;
    float mBackBlastRadiusSquared = 0.0f;
    CombatCoefficients mCoefficients[kNumberOfCoefficientSets];
    float mDamageThroughWalls = 0.0f;
};
