// DestructibleObjectFile: a map's ".dso" file: how its destructible objects break. Each
// object (named like the map object) has a settle time, its sections (the pieces, named
// like the parts of its model) with their physical properties, and its constraints
// (joints between two sections that break above a threshold). No binary form.
#pragma once

#include <cstdint>
#include <istream>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "data/KQDataFile.h"

// The rigid-body motion kinds of the physics engine, by value.
enum DestructibleMotionType : std::int32_t {
    kMotion_Invalid = 0,
    kMotion_Dynamic = 1,
    kMotion_SphereInertia = 2,
    kMotion_StabilizedSphereInertia = 3,
    kMotion_BoxInertia = 4,
    kMotion_StabilizedBoxInertia = 5,
    kMotion_Keyframed = 6,
    kMotion_Fixed = 7,
    kMotion_Count = 8,
};

// A piece. A "Section" element that leaves a value out gets these.
struct DestructibleSection {
    KQString mName;
    float mMass = 1.0f;
    std::int32_t mMotionType = kMotion_Dynamic;
    float mLinearDamping = 0.0f;
    float mAngularDamping = 0.05f;
    float mRestitution = 0.4f;
};

struct DestructibleConstraint {
    KQString mBody1;
    KQString mBody2;
    float mThreshold = -1.0f;
};

struct DestructibleObject {
    static constexpr float kDefaultStabilizeTime = 10.0f;

    KQString mName;
    float mStabilizeTime = kDefaultStabilizeTime;
    KQArray<DestructibleSection> mSections{2};
    KQArray<DestructibleConstraint> mConstraints{2};
};

class DestructibleObjectFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;
    // The most objects, sections of an object and constraints of an object a file holds;
    // elements past these are skipped.
    static constexpr std::uint32_t kMaxEntries = 0xFFFF;

    DestructibleObjectFile() : KQDataFile(kCurrentVersion) {}

    bool Load(const KQString& path) override { return LoadXML(path); }
    bool Save(const KQString& path) override { return SaveXML(path); }
    // Starts from the defaults, as Load does.
    bool LoadFromStream(std::istream& in) override;
    // Empties the object list.
    void SetDefaults() override;

    std::uint32_t GetNumObjects() const { return mObjects.Size(); }
    // An index at or past the count asserts and answers an empty object.
    const DestructibleObject& GetObject(std::uint32_t index) const { return mObjects.Get(index); }
    void AddObject(const DestructibleObject& object) { mObjects.Add(object); }

    // The motion type's name ("DYNAMIC" ...); "INVALID" for a value outside the table.
    static const char* GetMotionTypeName(std::int32_t motionType);
    // The value of an exactly matching name, or -1.
    static std::int32_t FindMotionType(const KQString& name);

protected:
    const char* GetDataClassName() const override { return "DestructibleObjectFile"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    KQArray<DestructibleObject> mObjects{2};
};
