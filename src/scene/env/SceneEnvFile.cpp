/*
 * Reads and writes the scene environment as XML, with the same field listings serving both
 * directions. ReadTags offers each child tag to the listings in turn and then corrects the shadow
 * factor or the clip planes if that tag held one; WriteTags runs the listings once over the whole
 * object. The fog layer values are checked separately, after a file or stream has parsed
 * successfully. Colours and positions travel as semicolon-separated text through ReadNumbers and
 * FormatList, and map effects have a small attribute listing of their own.
 */
#include "scene/env/SceneEnvFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/debug/KQDebugger.h"
#include "core/text/KQXMLTag.h"
#include "data/KQAttributeFields.h"
#include "data/KQDataFields.h"
#include "data/KQDataValues.h"

namespace {

// Up to `count` numbers of a ';'-separated list; a number the list does not hold is 0.
void ReadNumbers(const KQString& text, float* out, int count) {
    // Zeroing first means a short or empty list needs no further handling: "0.5" read as three
    // numbers gives 0.5, 0, 0.
    for (int i = 0; i < count; ++i) out[i] = 0.0f;
    const char* p = text.CStr();
    for (int i = 0; i < count && p && *p != '\0'; ++i) {
        const char* end = p;
        while (*end != '\0' && *end != ';') ++end;
        // The copy ends at the separator, so strtod sees one field only. An empty field converts
        // to 0 but keeps its place: "0.5;;1" gives 0.5, 0, 1.
        const std::string field(p, end);
        out[i] = static_cast<float>(std::strtod(field.c_str(), nullptr));
        // After the last field p stays on the terminator, which ends the loop; otherwise it steps
        // past the ';'.
        p = *end == ';' ? end + 1 : end;
    }
}

void ArtistLine(const char* text) { KQChannelText(2, "ARTIST_OUT: ", text); }

// Two decimals are all that is kept, so 0.004 is written as 0.00 and reads back as 0. The closing
// ';' does no harm on reading, since ReadNumbers stops at the end of the text.
std::string FormatList(float a, float b, float c) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.2f;%.2f;%.2f;", a, b, c);
    return buffer;
}

}  // namespace

SceneEnvFile& SceneEnvFile::Get() {
    // Built by the first call, so its constructor has already filled in the defaults before a
    // caller sees it.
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

// The constructor calls this after the in-class initialisers have run, so the values here are the
// ones that count: a default changed only in the header has no effect. A new setting needs a line
// here too, or a reset would leave its old value in place.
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
    // Runs once the whole file is in, so it sees the final values, including defaults for
    // attributes that were left out. A failed parse returns before it.
    CheckFogLayer(path.CStr());
    return true;
}

bool SceneEnvFile::LoadFromStream(std::istream& in) {
    if (!ParseXML(in)) return false;
    CheckFogLayer(mFileName.CStr());
    return true;
}

void SceneEnvFile::CheckFogLayer(const char* path) {
    // The negated comparison also catches NaN, which a plain <= 0 test would let through. The
    // message has to come before the assignment because it prints the rejected value.
    if (!(mFogLayerHeight > 0.0f)) {
        KQChannelText(2, "ARTIST_OUT: ", "SceneEnvFile ", path, " has a fog layer height of ", mFogLayerHeight,
                      ", must be greater than 0, defaulting it to 1", "\n");
        mFogLayerHeight = 1.0f;
    }
    // Checked independently of the height, so one file can have both values replaced and get two
    // messages.
    if (!(mFogLayerRange > 0.0f)) {
        KQChannelText(2, "ARTIST_OUT: ", "SceneEnvFile ", path, " has a fog layer range of ", mFogLayerRange,
                      ", must be greater than 0, defaulting it to 1", "\n");
        mFogLayerRange = 1.0f;
    }
}

namespace {

// A colour or a position as the file writes it: three numbers with two decimals.
KQString ListText(const KQColor& color) { return KQString(FormatList(color.r, color.g, color.b).c_str()); }
KQString ListText(const KQVector3& position) {
    return KQString(FormatList(position.x, position.y, position.z).c_str());
}

}  // namespace

// Self is the const object when writing and the mutable one when reading, so one listing keeps
// both directions in step. A value added here is both loaded and saved.
template <typename Self, typename Fields>
void SceneEnvFile::ListEffectElements(Self& self, Fields& fields) {
    // The two converters given to Via: text to colour for reading, colour to text for writing. The
    // text carries no alpha, so a colour that has been read has alpha 1.
    const auto readColor = [](const KQString& text, KQColor& color) { color = ReadColorList(text); };
    const auto colorText = [](const KQColor& color) { return ListText(color); };
    fields.Attributes("Fog", [&](auto& fog) {
        fog.Float("Near", self.mFogNear, true, "%g");
        fog.Float("Far", self.mFogFar, true, "%g");
        fog.Via("FogColor", self.mFogColor, readColor, colorText);
        fog.Float("LayerRange", self.mFogLayerRange, true, "%g");
        fog.Float("LayerHeight", self.mFogLayerHeight, true, "%g");
    });
    fields.Attributes("Lightning", [&](auto& lightning) {
        lightning.Via("Color", self.mLightningColor, readColor, colorText);
    });
}

namespace {

// Names the attributes of one map effect for both KQReadAttributes and KQWriteAttributes, so the
// two cannot drift apart.
struct MapEffectAttributes {
    template <typename Self, typename Fields>
    static void List(Self& effect, Fields& fields) {
        fields.Text("Name", effect.name);
        fields.Via(
            "Pos", effect.position, [](const KQString& text, KQVector3& position) {
                position = SceneEnvFile::ReadVectorList(text);
            },
            [](const KQVector3& position) { return ListText(position); });
        fields.Int("Type", effect.type);
        fields.Float("Scale", effect.scale, true, "%g");
    }
};

}  // namespace

// Every child of the list is an effect, whatever its name.
void SceneEnvFile::ReadMapEffects(const KQXMLTag& tag) {
    // A fresh MapEffect for each child keeps one entry's values from leaking into the next; a
    // child without "Scale" gets 1. Entries are appended, so a second list in the same file adds
    // to the first.
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        MapEffect effect;
        KQReadAttributes<MapEffectAttributes>(*child, effect);
        mMapEffects.Add(effect);
    }
}

// The order of these lines is the order of the written elements. Each name is the key for loading
// as well as saving, so after a rename the value under the old name in existing files is no longer
// picked up here.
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

// Kept apart from ListFields so that WriteTags can put the fog, lightning and map effects between
// the two groups.
template <typename Self, typename Fields>
void SceneEnvFile::ListTrailingFields(Self& self, Fields& fields) {
    fields.Text("RemapDefault", nullptr, self.mRemapDefault);
    fields.Text("RemapNightVision", nullptr, self.mRemapNightVision);
    fields.Text("RemapWounded", nullptr, self.mRemapWounded);
    fields.Text("RemapBitmap", nullptr, self.mRemapBitmap);
    fields.Text("NearFieldFileName", nullptr, self.mNearFieldFileName);
}

// Each tag gets its own reader and is matched by name, so the order of elements in the file does
// not have to follow the written order.
void SceneEnvFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        KQFieldXMLReader fields(*tag, GetDataClassName(), GetReadName());
        ListFields(*this, fields);
        ListTrailingFields(*this, fields);
        // Took tells which field this tag supplied, so each correction runs right after its own
        // value was read and not for unrelated tags.
        if (fields.Took("ShadowDarkeningFactor")) {
            // The factor is always within [0, 1].
            const float value = mShadowDarkeningFactor;
            // Values outside the range move to the nearer end: 1.5 becomes 1 and -0.2 becomes 0.
            // The negated first test sends NaN to 0 as well.
            mShadowDarkeningFactor = !(value >= 0.0f) ? 0.0f : (value > 1.0f ? 1.0f : value);
        } else if (fields.Took("NearPlane")) {
            // Zero, negative and NaN distances fall back to the same 0.1 that SetDefaults uses;
            // keep the two in step. The far plane below follows the same pattern with 100.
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
        ListEffectElements(*this, fields);
        // Asked last, when all three listings have had their chance at the tag. The list needs its
        // own branch because its children are repeated entries, not single fields.
        if (!fields.Matched() && tag->GetName() == "MapEffects") ReadMapEffects(*tag);
    }
}

void SceneEnvFile::WriteTags(KQXMLTag& root) const {
    KQFieldXMLWriter fields(root);
    ListFields(*this, fields);

    ListEffectElements(*this, fields);
    // The list is written even when it holds no effect.
    if (KQXMLTag* effects = KQDataValues::AddElement(root, "MapEffects")) {
        // An entry whose element could not be added is skipped and the remaining ones are still
        // written.
        for (const MapEffect& effect : mMapEffects) {
            KQXMLTag* child = KQDataValues::AddElement(*effects, "MapEffect");
            if (child) KQWriteAttributes<MapEffectAttributes>(*child, effect);
        }
    }

    // Stays last to keep the file's element order: settings, fog and lightning, map effects, then
    // the remaps and the near-field file.
    ListTrailingFields(*this, fields);
}
