// SceneEnvFile: the look of a map's surroundings: near and far planes, distance fog and a
// fog layer, the sky-box, sun, lens-flare and cloud settings, the lightning colour, the
// colour-remap tables, the global environment texture, the near-field file, the shadow
// darkening, a night flag and the map effects. One process-wide object (Get) is read by
// the sky, the effects and the display; Load always starts from the defaults, so keys a
// file leaves out keep them, and values an artist got wrong are replaced and reported on
// the artists' channel (2) while the load still succeeds.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "data/KQDataFile.h"
#include "render/KQColor.h"

// One effect the map places in the world at start-up.
struct MapEffect {
    KQString name;
    KQVector3 position{0.0f, 0.0f, 0.0f};  // zero when the file gives no "Pos"
    std::int32_t type = 0;                 // zero when the file gives no "Type"
    float scale = 1.0f;
};

class SceneEnvFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;

    SceneEnvFile() : KQDataFile(kCurrentVersion), mMapEffects(1) { SetDefaults(); }
    ~SceneEnvFile() override = default;

    // The process-wide object (made on first use, gone at exit).
    static SceneEnvFile& Get();

    bool Load(const KQString& path) override;
    bool Save(const KQString& path) override { return SaveXML(path); }
    bool LoadFromStream(std::istream& in) override;
    void SetDefaults() override;

    // A colour list "r;g;b[;...]": the first three numbers, a missing one 0, alpha 1.
    static KQColor ReadColorList(const KQString& text);
    // A position list "x;y;z[;...]": a missing number is 0.
    static KQVector3 ReadVectorList(const KQString& text);

    const KQString& GetGlobalEnvFileName() const { return mGlobalEnvFileName; }
    const KQString& GetSkyboxFileName() const { return mSkyboxFileName; }
    const KQString& GetSkyboxSunFileName() const { return mSkyboxSunFileName; }
    const KQString& GetSkyboxGlowFileName() const { return mSkyboxGlowFileName; }
    const KQString& GetLensFlareFileName() const { return mLensFlareFileName; }
    float GetSunScale() const { return mSunScale; }
    const KQString& GetRemapDefault() const { return mRemapDefault; }
    const KQString& GetRemapNightVision() const { return mRemapNightVision; }
    const KQString& GetRemapWounded() const { return mRemapWounded; }
    const KQString& GetRemapBitmap() const { return mRemapBitmap; }
    const KQString& GetNearFieldFileName() const { return mNearFieldFileName; }
    float GetNearPlane() const { return mNearPlane; }
    float GetFarPlane() const { return mFarPlane; }
    float GetShadowDarkeningFactor() const { return mShadowDarkeningFactor; }
    const KQColor& GetLightningColor() const { return mLightningColor; }
    bool GetNight() const { return mNight; }
    const KQColor& GetFogColor() const { return mFogColor; }
    float GetFogNear() const { return mFogNear; }
    float GetFogFar() const { return mFogFar; }
    float GetFogLayerRange() const { return mFogLayerRange; }
    float GetFogLayerHeight() const { return mFogLayerHeight; }
    float GetSunTriangleFanRadius() const { return mSunTriangleFanRadius; }
    float GetCloudHeight() const { return mCloudHeight; }
    const KQString& GetCloudTextureFileName() const { return mCloudTextureFileName; }
    float GetCloudTileU() const { return mCloudTileU; }
    float GetCloudTileV() const { return mCloudTileV; }
    float GetCloudScrollU() const { return mCloudScrollU; }
    float GetCloudScrollV() const { return mCloudScrollV; }
    float GetCloudOffsetU() const { return mCloudOffsetU; }
    float GetCloudOffsetV() const { return mCloudOffsetV; }
    bool GetCloudClampU() const { return mCloudClampU; }
    bool GetCloudClampV() const { return mCloudClampV; }
    const KQString& GetCloudMaskTextureFileName() const { return mCloudMaskTextureFileName; }
    float GetCloudMaskTileU() const { return mCloudMaskTileU; }
    float GetCloudMaskTileV() const { return mCloudMaskTileV; }
    float GetCloudMaskScrollU() const { return mCloudMaskScrollU; }
    float GetCloudMaskScrollV() const { return mCloudMaskScrollV; }
    float GetCloudMaskOffsetU() const { return mCloudMaskOffsetU; }
    float GetCloudMaskOffsetV() const { return mCloudMaskOffsetV; }
    bool GetCloudMaskClampU() const { return mCloudMaskClampU; }
    bool GetCloudMaskClampV() const { return mCloudMaskClampV; }
    std::uint32_t GetNumMapEffects() const { return mMapEffects.Size(); }
    // Asserts the index.
    const MapEffect& GetMapEffect(std::uint32_t index) const { return mMapEffects[index]; }

    // Setters for tools and tests that build a file in code.
    void SetSkyboxFileName(const KQString& name) { mSkyboxFileName = name; }
    void SetSkyboxSunFileName(const KQString& name) { mSkyboxSunFileName = name; }
    void SetSkyboxGlowFileName(const KQString& name) { mSkyboxGlowFileName = name; }
    void SetLensFlareFileName(const KQString& name) { mLensFlareFileName = name; }
    void SetSunScale(float scale) { mSunScale = scale; }
    void SetSunTriangleFanRadius(float radius) { mSunTriangleFanRadius = radius; }
    void SetCloudHeight(float height) { mCloudHeight = height; }
    void SetCloudTextureFileName(const KQString& name) { mCloudTextureFileName = name; }
    void SetCloudTile(float u, float v) { mCloudTileU = u; mCloudTileV = v; }
    void SetCloudScroll(float u, float v) { mCloudScrollU = u; mCloudScrollV = v; }
    void SetCloudOffset(float u, float v) { mCloudOffsetU = u; mCloudOffsetV = v; }
    void SetCloudClamp(bool u, bool v) { mCloudClampU = u; mCloudClampV = v; }
    void SetCloudMaskTextureFileName(const KQString& name) { mCloudMaskTextureFileName = name; }
    void SetCloudMaskTile(float u, float v) { mCloudMaskTileU = u; mCloudMaskTileV = v; }
    void SetCloudMaskScroll(float u, float v) { mCloudMaskScrollU = u; mCloudMaskScrollV = v; }
    void SetCloudMaskOffset(float u, float v) { mCloudMaskOffsetU = u; mCloudMaskOffsetV = v; }
    void SetCloudMaskClamp(bool u, bool v) { mCloudMaskClampU = u; mCloudMaskClampV = v; }
    void SetLightningColor(const KQColor& color) { mLightningColor = color; }
    void SetFogColor(const KQColor& color) { mFogColor = color; }
    void AddMapEffect(const MapEffect& effect) { mMapEffects.Add(effect); }

protected:
    const char* GetDataClassName() const override { return "SceneEnvFile"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    // The elements of the file in written order: the settings, then (after the fog, the
    // lightning and the map effects) the colour remaps and the near-field file.
    template <typename Self, typename Fields>
    static void ListFields(Self& self, Fields& fields);
    template <typename Self, typename Fields>
    static void ListTrailingFields(Self& self, Fields& fields);
    // Replaces a fog layer height or range that is not above 0 with 1 and tells the artists.
    void CheckFogLayer(const char* path);
    // The fog and the lightning, elements with their values as attributes.
    template <typename Self, typename Fields>
    static void ListEffectElements(Self& self, Fields& fields);
    void ReadMapEffects(const KQXMLTag& tag);

    KQString mGlobalEnvFileName;
    KQString mSkyboxFileName;
    KQString mSkyboxSunFileName;
    KQString mSkyboxGlowFileName;
    KQString mLensFlareFileName;
    float mSunScale = 1.0f;
    KQString mRemapDefault;
    KQString mRemapNightVision;
    KQString mRemapWounded;
    KQString mRemapBitmap;
    KQString mNearFieldFileName;
    float mNearPlane = 0.1f;
    float mFarPlane = 100.0f;
    float mShadowDarkeningFactor = 0.5f;
    KQColor mLightningColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool mNight = false;
    KQColor mFogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float mFogNear = 80.0f;
    float mFogFar = 100.0f;
    float mFogLayerRange = 90.0f;
    float mFogLayerHeight = 20.0f;
    float mSunTriangleFanRadius = 1.0f;
    float mCloudHeight = 0.5f;
    KQString mCloudTextureFileName;
    float mCloudTileU = 1.0f;
    float mCloudTileV = 1.0f;
    float mCloudScrollU = 0.0f;
    float mCloudScrollV = 0.0f;
    float mCloudOffsetU = 0.0f;
    float mCloudOffsetV = 0.0f;
    bool mCloudClampU = false;
    bool mCloudClampV = false;
    KQString mCloudMaskTextureFileName;
    float mCloudMaskTileU = 1.0f;
    float mCloudMaskTileV = 1.0f;
    float mCloudMaskScrollU = 0.0f;
    float mCloudMaskScrollV = 0.0f;
    float mCloudMaskOffsetU = 0.0f;
    float mCloudMaskOffsetV = 0.0f;
    bool mCloudMaskClampU = true;
    bool mCloudMaskClampV = true;
    KQArray<MapEffect> mMapEffects;
};
