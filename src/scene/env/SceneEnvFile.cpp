#include "scene/env/SceneEnvFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/debug/KQDebugger.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataValues.h"

namespace {

// Up to `count` numbers of a ';'-separated list; a number the list does not hold is 0.
void ReadNumbers(const KQString& text, float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = 0.0f;
    const char* p = text.CStr();
    for (int i = 0; i < count && p && *p != '\0'; ++i) {
        const char* end = p;
        while (*end != '\0' && *end != ';') ++end;
        const std::string field(p, end);
        out[i] = static_cast<float>(std::strtod(field.c_str(), nullptr));
        p = *end == ';' ? end + 1 : end;
    }
}

void ArtistLine(const char* text) { KQChannelText(2, "ARTIST_OUT: ", text); }

std::string FormatList(float a, float b, float c) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.2f;%.2f;%.2f;", a, b, c);
    return buffer;
}

}  // namespace

SceneEnvFile& SceneEnvFile::Get() {
    static SceneEnvFile file;
    return file;
}

KQColor SceneEnvFile::ReadColorList(const KQString& text) {
    float rgb[3];
    ReadNumbers(text, rgb, 3);
    return KQColor(rgb[0], rgb[1], rgb[2], 1.0f);
}

KQVector3 SceneEnvFile::ReadVectorList(const KQString& text) {
    float xyz[3];
    ReadNumbers(text, xyz, 3);
    return KQVector3(xyz[0], xyz[1], xyz[2]);
}

void SceneEnvFile::SetDefaults() {
    ResetVersion();
    mFileName.Clear();
    mGlobalEnvFileName.Clear();
    mSkyboxFileName.Clear();
    mSkyboxSunFileName.Clear();
    mSkyboxGlowFileName.Clear();
    mLensFlareFileName.Clear();
    mSunScale = 1.0f;
    mRemapDefault = "default.remap";
    mRemapNightVision = "nightvision.remap";
    mRemapWounded = "wounded.remap";
    mRemapBitmap = "colorremap.bmp";
    mNearFieldFileName.Clear();
    mNearPlane = 0.1f;
    mFarPlane = 100.0f;
    mShadowDarkeningFactor = 0.5f;
    mLightningColor = KQColor(1.0f, 1.0f, 1.0f, 1.0f);
    mNight = false;
    mFogColor = KQColor(0.5f, 0.5f, 0.5f, 1.0f);
    mFogNear = 80.0f;
    mFogFar = 100.0f;
    mFogLayerRange = 90.0f;
    mFogLayerHeight = 20.0f;
    mSunTriangleFanRadius = 1.0f;
    mCloudHeight = 0.5f;
    mCloudTextureFileName.Clear();
    mCloudTileU = mCloudTileV = 1.0f;
    mCloudScrollU = mCloudScrollV = 0.0f;
    mCloudOffsetU = mCloudOffsetV = 0.0f;
    mCloudClampU = mCloudClampV = false;
    mCloudMaskTextureFileName.Clear();
    mCloudMaskTileU = mCloudMaskTileV = 1.0f;
    mCloudMaskScrollU = mCloudMaskScrollV = 0.0f;
    mCloudMaskOffsetU = mCloudMaskOffsetV = 0.0f;
    mCloudMaskClampU = mCloudMaskClampV = true;
    mMapEffects.Clear();
}

bool SceneEnvFile::Load(const KQString& path) {
    if (!LoadXML(path)) return false;
    CheckFogLayer(path.CStr());
    return true;
}

bool SceneEnvFile::LoadFromStream(std::istream& in) {
    if (!ParseXML(in)) return false;
    CheckFogLayer(mFileName.CStr());
    return true;
}

void SceneEnvFile::CheckFogLayer(const char* path) {
    if (!(mFogLayerHeight > 0.0f)) {
        KQChannelText(2, "ARTIST_OUT: ", "SceneEnvFile ", path, " has a fog layer height of ", mFogLayerHeight,
                      ", must be greater than 0, defaulting it to 1", "\n");
        mFogLayerHeight = 1.0f;
    }
    if (!(mFogLayerRange > 0.0f)) {
        KQChannelText(2, "ARTIST_OUT: ", "SceneEnvFile ", path, " has a fog layer range of ", mFogLayerRange,
                      ", must be greater than 0, defaulting it to 1", "\n");
        mFogLayerRange = 1.0f;
    }
}

void SceneEnvFile::ReadFog(const KQXMLTag& tag) {
    using KQDataValues::ReadFloat;
    for (std::uint32_t i = 0; i < tag.GetNumAttributes(); ++i) {
        const KQXMLAttribute& attribute = tag.GetAttribute(i);
        const KQString& name = attribute.GetName();
        const KQString& value = attribute.GetValue();
        if (name == "Near") {
            mFogNear = ReadFloat(value);
        } else if (name == "Far") {
            mFogFar = ReadFloat(value);
        } else if (name == "LayerRange") {
            mFogLayerRange = ReadFloat(value);
        } else if (name == "LayerHeight") {
            mFogLayerHeight = ReadFloat(value);
        } else if (name == "FogColor") {
            mFogColor = ReadColorList(value);
        }
    }
}

void SceneEnvFile::ReadMapEffects(const KQXMLTag& tag) {
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        MapEffect effect;
        for (std::uint32_t i = 0; i < child->GetNumAttributes(); ++i) {
            const KQXMLAttribute& attribute = child->GetAttribute(i);
            const KQString& name = attribute.GetName();
            if (name == "Name") {
                effect.name = attribute.GetValue();
            } else if (name == "Pos") {
                effect.position = ReadVectorList(attribute.GetValue());
            } else if (name == "Type") {
                effect.type = KQDataValues::ReadInt(attribute.GetValue());
            } else if (name == "Scale") {
                effect.scale = KQDataValues::ReadFloat(attribute.GetValue());
            }
        }
        mMapEffects.Add(effect);
    }
}

template <typename Self, typename Fields>
void SceneEnvFile::ListFields(Self& self, Fields& fields) {
    constexpr KQFlagStyle kFlag = KQFlagStyle::TrueFalse;
    fields.Version(self.mVersion, "%f");
    fields.Text("GlobalEnvFileName", nullptr, self.mGlobalEnvFileName);
    fields.Text("SkyboxFileName", nullptr, self.mSkyboxFileName);
    fields.Text("SkyboxSunFileName", nullptr, self.mSkyboxSunFileName);
    fields.Text("SkyboxGlowFileName", nullptr, self.mSkyboxGlowFileName);
    fields.Text("LensFlareFileName", nullptr, self.mLensFlareFileName);
    fields.Float("SunScale", nullptr, self.mSunScale);
    fields.Float("SunTriangleFanRadius", nullptr, self.mSunTriangleFanRadius);
    fields.Text("CloudTextureFileName", nullptr, self.mCloudTextureFileName);
    fields.Text("CloudMaskTextureFileName", nullptr, self.mCloudMaskTextureFileName);
    fields.Float("CloudHeight", nullptr, self.mCloudHeight);
    fields.Float("CloudTileU", nullptr, self.mCloudTileU);
    fields.Float("CloudTileV", nullptr, self.mCloudTileV);
    fields.Float("CloudScrollU", nullptr, self.mCloudScrollU);
    fields.Float("CloudScrollV", nullptr, self.mCloudScrollV);
    fields.Float("CloudOffsetU", nullptr, self.mCloudOffsetU);
    fields.Float("CloudOffsetV", nullptr, self.mCloudOffsetV);
    fields.Flag("CloudClampU", nullptr, self.mCloudClampU, kFlag);
    fields.Flag("CloudClampV", nullptr, self.mCloudClampV, kFlag);
    fields.Float("CloudMaskTileU", nullptr, self.mCloudMaskTileU);
    fields.Float("CloudMaskTileV", nullptr, self.mCloudMaskTileV);
    fields.Float("CloudMaskScrollU", nullptr, self.mCloudMaskScrollU);
    fields.Float("CloudMaskScrollV", nullptr, self.mCloudMaskScrollV);
    fields.Float("CloudMaskOffsetU", nullptr, self.mCloudMaskOffsetU);
    fields.Float("CloudMaskOffsetV", nullptr, self.mCloudMaskOffsetV);
    fields.Flag("CloudMaskClampU", nullptr, self.mCloudMaskClampU, kFlag);
    fields.Flag("CloudMaskClampV", nullptr, self.mCloudMaskClampV, kFlag);
    fields.Flag("Night", nullptr, self.mNight, kFlag);
    fields.Float("ShadowDarkeningFactor", nullptr, self.mShadowDarkeningFactor);
    fields.Float("NearPlane", nullptr, self.mNearPlane);
    fields.Float("FarPlane", nullptr, self.mFarPlane);
}

template <typename Self, typename Fields>
void SceneEnvFile::ListTrailingFields(Self& self, Fields& fields) {
    fields.Text("RemapDefault", nullptr, self.mRemapDefault);
    fields.Text("RemapNightVision", nullptr, self.mRemapNightVision);
    fields.Text("RemapWounded", nullptr, self.mRemapWounded);
    fields.Text("RemapBitmap", nullptr, self.mRemapBitmap);
    fields.Text("NearFieldFileName", nullptr, self.mNearFieldFileName);
}

void SceneEnvFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        KQFieldXMLReader fields(*tag, GetDataClassName(), GetReadName());
        ListFields(*this, fields);
        ListTrailingFields(*this, fields);
        if (fields.Took("ShadowDarkeningFactor")) {
            // The factor is always within [0, 1].
            const float value = mShadowDarkeningFactor;
            mShadowDarkeningFactor = !(value >= 0.0f) ? 0.0f : (value > 1.0f ? 1.0f : value);
        } else if (fields.Took("NearPlane")) {
            if (!(mNearPlane > 0.0f)) {
                mNearPlane = 0.1f;
                ArtistLine("Environment File: NearPlane must be greater than zero.\n");
            }
        } else if (fields.Took("FarPlane")) {
            if (!(mFarPlane > 0.0f)) {
                mFarPlane = 100.0f;
                ArtistLine("Environment File: FarPlane must be greater than zero.\n");
            }
        }
        if (fields.Matched()) continue;
        const KQString& name = tag->GetName();
        if (name == "Fog") {
            ReadFog(*tag);
        } else if (name == "Lightning") {
            KQString color;
            if (tag->GetAttributeValue("Color", color)) mLightningColor = ReadColorList(color);
        } else if (name == "MapEffects") {
            ReadMapEffects(*tag);
        }
    }
}

void SceneEnvFile::WriteTags(KQXMLTag& root) const {
    KQFieldXMLWriter fields(root);
    ListFields(*this, fields);

    KQXMLTag* fog = KQDataValues::AddElement(root, "Fog");
    fog->AddAttribute("Near", mFogNear);
    fog->AddAttribute("Far", mFogFar);
    fog->AddAttribute("FogColor", FormatList(mFogColor.r, mFogColor.g, mFogColor.b).c_str());
    fog->AddAttribute("LayerRange", mFogLayerRange);
    fog->AddAttribute("LayerHeight", mFogLayerHeight);

    KQXMLTag* lightning = KQDataValues::AddElement(root, "Lightning");
    lightning->AddAttribute("Color", FormatList(mLightningColor.r, mLightningColor.g, mLightningColor.b).c_str());

    KQXMLTag* effects = KQDataValues::AddElement(root, "MapEffects");
    for (const MapEffect& effect : mMapEffects) {
        KQXMLTag* child = KQDataValues::AddElement(*effects, "MapEffect");
        child->AddAttribute("Name", effect.name.CStr());
        child->AddAttribute("Pos", FormatList(effect.position.x, effect.position.y, effect.position.z).c_str());
        child->AddAttribute("Type", effect.type);
        child->AddAttribute("Scale", effect.scale);
    }

    ListTrailingFields(*this, fields);
}
