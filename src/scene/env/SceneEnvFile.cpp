#include "scene/env/SceneEnvFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/debug/KQDebugger.h"
#include "core/text/KQXMLTag.h"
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

void AddText(KQXMLTag& root, const char* name, const KQString& value) {
    KQDataValues::AddElement(root, name, value.CStr());
}

void AddBool(KQXMLTag& root, const char* name, bool value) {
    KQDataValues::AddElement(root, name, value ? "TRUE" : "FALSE");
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

void SceneEnvFile::ReadTags(const KQXMLTag& root) {
    using KQDataValues::ReadFloat;
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        const KQString& name = tag->GetName();
        const KQString& text = tag->GetContent();
        const bool flag = text == "TRUE";
        if (name == "VersionNumber") {
            ReadVersion(*tag);
        } else if (name == "GlobalEnvFileName") {
            mGlobalEnvFileName = text;
        } else if (name == "SkyboxFileName") {
            mSkyboxFileName = text;
        } else if (name == "SkyboxSunFileName") {
            mSkyboxSunFileName = text;
        } else if (name == "SkyboxGlowFileName") {
            mSkyboxGlowFileName = text;
        } else if (name == "LensFlareFileName") {
            mLensFlareFileName = text;
        } else if (name == "CloudTextureFileName") {
            mCloudTextureFileName = text;
        } else if (name == "CloudMaskTextureFileName") {
            mCloudMaskTextureFileName = text;
        } else if (name == "RemapDefault") {
            mRemapDefault = text;
        } else if (name == "RemapNightVision") {
            mRemapNightVision = text;
        } else if (name == "RemapWounded") {
            mRemapWounded = text;
        } else if (name == "RemapBitmap") {
            mRemapBitmap = text;
        } else if (name == "NearFieldFileName") {
            mNearFieldFileName = text;
        } else if (name == "SunScale") {
            mSunScale = ReadFloat(text);
        } else if (name == "SunTriangleFanRadius") {
            mSunTriangleFanRadius = ReadFloat(text);
        } else if (name == "CloudHeight") {
            mCloudHeight = ReadFloat(text);
        } else if (name == "CloudTileU") {
            mCloudTileU = ReadFloat(text);
        } else if (name == "CloudTileV") {
            mCloudTileV = ReadFloat(text);
        } else if (name == "CloudScrollU") {
            mCloudScrollU = ReadFloat(text);
        } else if (name == "CloudScrollV") {
            mCloudScrollV = ReadFloat(text);
        } else if (name == "CloudOffsetU") {
            mCloudOffsetU = ReadFloat(text);
        } else if (name == "CloudOffsetV") {
            mCloudOffsetV = ReadFloat(text);
        } else if (name == "CloudClampU") {
            mCloudClampU = flag;
        } else if (name == "CloudClampV") {
            mCloudClampV = flag;
        } else if (name == "CloudMaskTileU") {
            mCloudMaskTileU = ReadFloat(text);
        } else if (name == "CloudMaskTileV") {
            mCloudMaskTileV = ReadFloat(text);
        } else if (name == "CloudMaskScrollU") {
            mCloudMaskScrollU = ReadFloat(text);
        } else if (name == "CloudMaskScrollV") {
            mCloudMaskScrollV = ReadFloat(text);
        } else if (name == "CloudMaskOffsetU") {
            mCloudMaskOffsetU = ReadFloat(text);
        } else if (name == "CloudMaskOffsetV") {
            mCloudMaskOffsetV = ReadFloat(text);
        } else if (name == "CloudMaskClampU") {
            mCloudMaskClampU = flag;
        } else if (name == "CloudMaskClampV") {
            mCloudMaskClampV = flag;
        } else if (name == "Night") {
            mNight = flag;
        } else if (name == "ShadowDarkeningFactor") {
            const float value = ReadFloat(text);
            // Not a number reads as 0 too, so the factor is always within [0, 1].
            mShadowDarkeningFactor = !(value >= 0.0f) ? 0.0f : (value > 1.0f ? 1.0f : value);
        } else if (name == "NearPlane") {
            mNearPlane = ReadFloat(text);
            if (!(mNearPlane > 0.0f)) {
                mNearPlane = 0.1f;
                ArtistLine("Environment File: NearPlane must be greater than zero.\n");
            }
        } else if (name == "FarPlane") {
            mFarPlane = ReadFloat(text);
            if (!(mFarPlane > 0.0f)) {
                mFarPlane = 100.0f;
                ArtistLine("Environment File: FarPlane must be greater than zero.\n");
            }
        } else if (name == "Fog") {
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
    using KQDataValues::AddFloat;
    WriteVersion(root);
    AddText(root, "GlobalEnvFileName", mGlobalEnvFileName);
    AddText(root, "SkyboxFileName", mSkyboxFileName);
    AddText(root, "SkyboxSunFileName", mSkyboxSunFileName);
    AddText(root, "SkyboxGlowFileName", mSkyboxGlowFileName);
    AddText(root, "LensFlareFileName", mLensFlareFileName);
    AddFloat(root, "SunScale", mSunScale);
    AddFloat(root, "SunTriangleFanRadius", mSunTriangleFanRadius);
    AddText(root, "CloudTextureFileName", mCloudTextureFileName);
    AddText(root, "CloudMaskTextureFileName", mCloudMaskTextureFileName);
    AddFloat(root, "CloudHeight", mCloudHeight);
    AddFloat(root, "CloudTileU", mCloudTileU);
    AddFloat(root, "CloudTileV", mCloudTileV);
    AddFloat(root, "CloudScrollU", mCloudScrollU);
    AddFloat(root, "CloudScrollV", mCloudScrollV);
    AddFloat(root, "CloudOffsetU", mCloudOffsetU);
    AddFloat(root, "CloudOffsetV", mCloudOffsetV);
    AddBool(root, "CloudClampU", mCloudClampU);
    AddBool(root, "CloudClampV", mCloudClampV);
    AddFloat(root, "CloudMaskTileU", mCloudMaskTileU);
    AddFloat(root, "CloudMaskTileV", mCloudMaskTileV);
    AddFloat(root, "CloudMaskScrollU", mCloudMaskScrollU);
    AddFloat(root, "CloudMaskScrollV", mCloudMaskScrollV);
    AddFloat(root, "CloudMaskOffsetU", mCloudMaskOffsetU);
    AddFloat(root, "CloudMaskOffsetV", mCloudMaskOffsetV);
    AddBool(root, "CloudMaskClampU", mCloudMaskClampU);
    AddBool(root, "CloudMaskClampV", mCloudMaskClampV);
    AddBool(root, "Night", mNight);
    AddFloat(root, "ShadowDarkeningFactor", mShadowDarkeningFactor);
    AddFloat(root, "NearPlane", mNearPlane);
    AddFloat(root, "FarPlane", mFarPlane);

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

    AddText(root, "RemapDefault", mRemapDefault);
    AddText(root, "RemapNightVision", mRemapNightVision);
    AddText(root, "RemapWounded", mRemapWounded);
    AddText(root, "RemapBitmap", mRemapBitmap);
    AddText(root, "NearFieldFileName", mNearFieldFileName);
}
