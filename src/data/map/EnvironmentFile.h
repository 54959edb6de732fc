// EnvironmentFile: a map's environment: the map file, its effect file, the scene
// environment file, a reference bitmap of the map with the world coordinates of its
// corners, the maximum spot value and the prone and night-vision flags. No binary form.
#pragma once

#include "core/text/KQString.h"
#include "data/KQDataFile.h"

class EnvironmentFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;
    static constexpr float kDefaultMaxSpot = 75.0f;

    EnvironmentFile() : KQDataFile(kCurrentVersion) { SetDefaults(); }

    bool Load(const KQString& path) override { return LoadXML(path); }
    bool Save(const KQString& path) override { return SaveXML(path); }
    // Every field to its default, the registered file name emptied too.
    void SetDefaults() override;

    const KQString& GetRefBitmap() const { return mRefBitmap; }
    // Held in lower case.
    void SetRefBitmap(const KQString& name);
    float GetRefMapTopLeftX() const { return mRefMapTopLeftX; }
    float GetRefMapTopLeftY() const { return mRefMapTopLeftY; }
    float GetRefMapBottomRightX() const { return mRefMapBottomRightX; }
    float GetRefMapBottomRightY() const { return mRefMapBottomRightY; }
    void SetRefMapCorners(float topLeftX, float topLeftY, float bottomRightX, float bottomRightY);
    const KQString& GetMapFileName() const { return mMapFileName; }
    void SetMapFileName(const KQString& name) { mMapFileName = name; }
    const KQString& GetMapEffectFileName() const { return mMapEffectFileName; }
    void SetMapEffectFileName(const KQString& name) { mMapEffectFileName = name; }
    const KQString& GetSceneEnvFileName() const { return mSceneEnvFileName; }
    void SetSceneEnvFileName(const KQString& name) { mSceneEnvFileName = name; }
    float GetMaxSpot() const { return mMaxSpot; }
    void SetMaxSpot(float spot) { mMaxSpot = spot; }
    bool IsProneRestricted() const { return mRestrictProne; }
    void SetProneRestricted(bool restricted) { mRestrictProne = restricted; }
    bool HasNightVision() const { return mNightVision; }
    void SetNightVision(bool nightVision) { mNightVision = nightVision; }

    // The file's elements in written order (KQDataFields.h).
    template <typename Self, typename Fields>
    static void ListFields(Self& self, Fields& fields);

protected:
    const char* GetDataClassName() const override { return "EnvironmentFile"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    KQString mRefBitmap;
    float mRefMapTopLeftX = 0.0f;
    float mRefMapTopLeftY = 0.0f;
    float mRefMapBottomRightX = 0.0f;
    float mRefMapBottomRightY = 0.0f;
    KQString mMapFileName;
    KQString mMapEffectFileName;
    KQString mSceneEnvFileName;
    float mMaxSpot = kDefaultMaxSpot;
    bool mRestrictProne = false;
    bool mNightVision = false;
};
