// HandHeldItemFile: an ".itm" item a soldier carries and uses by hand (grenades, charges,
// binoculars ...): its tokens, model, weight, icon, the item type the inventory reads
// and the explosion it causes. The data manager keeps every one by file name.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/text/KQString.h"
#include "data/KQDataFile.h"
#include "data/equipment/ExplosionData.h"

inline constexpr std::uint16_t kClassID_HandHeldItemFile = 111;

class HandHeldItemFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.1f;

    HandHeldItemFile();
    static HandHeldItemFile* Create() { return new HandHeldItemFile; }

    bool Load(const KQString& path) override { return LoadXML(path); }
    bool Save(const KQString& path) override { return SaveXML(path); }
    void SetDefaults() override;

    std::uint16_t GetClassID() const override { return kClassID_HandHeldItemFile; }
    // The three texts, weight, icon index, item type, then the explosion's 149 bytes.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetStreamSize() const override;

    // The debug listing, the explosion's own included.
    void Print(std::ostream& out) const override;

    const KQString& GetNameToken() const { return mNameToken; }
    void SetNameToken(const KQString& token) { mNameToken = token; }
    const KQString& GetInfoToken() const { return mInfoToken; }
    void SetInfoToken(const KQString& token) { mInfoToken = token; }
    const KQString& GetModelFileName() const { return mModelFileName; }
    void SetModelFileName(const KQString& name) { mModelFileName = name; }
    float GetWeight() const { return mWeight; }
    void SetWeight(float weight) { mWeight = weight; }
    std::int32_t GetIconIndex() const { return mIconIndex; }
    void SetIconIndex(std::int32_t index) { mIconIndex = index; }
    // Interpreted by the inventory; -1 for none.
    std::int32_t GetItemType() const { return mItemType; }
    void SetItemType(std::int32_t type) { mItemType = type; }
    const ExplosionData& GetExplosionData() const { return mExplosion; }
    ExplosionData& EditExplosionData() { return mExplosion; }

    // The stored fields, in binary order (KQDataFields.h); the explosion follows them.
    template <typename Self, typename Fields>
    static void ListFields(Self& self, Fields& fields);

protected:
    const char* GetDataClassName() const override { return "HandHeldItemFile"; }
    void ReadTags(const KQXMLTag& root) override;
    // The icon index is written too (after the weight), so it survives a save.
    void WriteTags(KQXMLTag& root) const override;

private:
    KQString mNameToken;
    KQString mInfoToken;
    KQString mModelFileName;
    float mWeight = 0.0f;
    std::int32_t mIconIndex = -1;
    std::int32_t mItemType = -1;
    ExplosionData mExplosion;
};
