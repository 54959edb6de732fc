// ProjectileFile: a ".prj" projectile a weapon fires or a vehicle launches: ballistic or
// an unguided missile, its tokens, model, flight and fuse values and the explosion it
// causes. The data manager keeps every one by file name.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/text/KQString.h"
#include "data/KQDataFile.h"
#include "data/equipment/ExplosionData.h"

inline constexpr std::uint16_t kClassID_ProjectileFile = 113;

enum ProjectileType : std::int32_t {
    kProjectileType_Ballistic = 0,
    kProjectileType_DumbMissile = 1,
    kNumberOfProjectileTypes = 2,
};

class ProjectileFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 2.1f;

    ProjectileFile();
    static ProjectileFile* Create() { return new ProjectileFile; }

    bool Load(const KQString& path) override { return LoadXML(path); }
    bool Save(const KQString& path) override { return SaveXML(path); }
    void SetDefaults() override;

    std::uint16_t GetClassID() const override { return kClassID_ProjectileFile; }
    // Type, the three texts, weight, air resistance, delay, the impact flag (1 byte),
    // initial velocity, icon index, then the explosion's 149 bytes. A type other than
    // ballistic or missile fails the stream, as it is refused in the XML form.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetStreamSize() const override;

    // The debug listing, the explosion's own included.
    void Print(std::ostream& out) const override;

    std::int32_t GetType() const { return mType; }
    void SetType(std::int32_t type) { mType = type; }
    const KQString& GetNameToken() const { return mNameToken; }
    void SetNameToken(const KQString& token) { mNameToken = token; }
    const KQString& GetInfoToken() const { return mInfoToken; }
    void SetInfoToken(const KQString& token) { mInfoToken = token; }
    const KQString& GetModelFileName() const { return mModelFileName; }
    void SetModelFileName(const KQString& name) { mModelFileName = name; }
    float GetWeight() const { return mWeight; }
    void SetWeight(float weight) { mWeight = weight; }
    float GetAirResistanceConstant() const { return mAirResistanceConstant; }
    void SetAirResistanceConstant(float value) { mAirResistanceConstant = value; }
    float GetDelayTime() const { return mDelayTime; }
    void SetDelayTime(float seconds) { mDelayTime = seconds; }
    bool GetDetonateOnImpact() const { return mDetonateOnImpact; }
    void SetDetonateOnImpact(bool detonate) { mDetonateOnImpact = detonate; }
    float GetInitialVelocity() const { return mInitialVelocity; }
    void SetInitialVelocity(float velocity) { mInitialVelocity = velocity; }
    std::int32_t GetIconIndex() const { return mIconIndex; }
    void SetIconIndex(std::int32_t index) { mIconIndex = index; }
    const ExplosionData& GetExplosionData() const { return mExplosion; }
    ExplosionData& EditExplosionData() { return mExplosion; }
    // "Ballistic", "Dumb Missile", or "Unknown type".
    static const char* GetTypeName(std::int32_t type);

    // The stored fields, in binary order (KQDataFields.h); the explosion follows them.
    template <typename Self, typename Fields>
    static void ListFields(Self& self, Fields& fields);

protected:
    const char* GetDataClassName() const override { return "ProjectileFile"; }
    void ReadTags(const KQXMLTag& root) override;
    // The icon index is written too (after the initial velocity), so it survives a save.
    void WriteTags(KQXMLTag& root) const override;

private:
    std::int32_t mType = kProjectileType_Ballistic;
    KQString mNameToken;
    KQString mInfoToken;
    KQString mModelFileName;
    float mWeight = 0.0f;
    float mAirResistanceConstant = 0.0f;
    float mDelayTime = 0.0f;
    bool mDetonateOnImpact = false;
    float mInitialVelocity = 20.0f;
    std::int32_t mIconIndex = -1;
    ExplosionData mExplosion;
};
