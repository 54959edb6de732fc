// RemapPreset: a colour-remap preset as its ".remap" file gives it (the remap and the light
// bloom with their selectors and values, the combine values, the duration and the fade
// share), and the table of them: rows 0 to 2 the default, night-vision and wounded base
// presets, then one row per colour-remap trigger template. Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"

class KQXMLTag;

struct RemapPreset {
    KQString mName;
    std::uint8_t mRemapOn = 0;
    std::uint8_t mBloomOn = 0;
    std::int32_t mRemapSelector = 0;
    float mRemap[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t mBloomSelector = 0;
    float mBloom[3] = {0.0f, 0.0f, 0.0f};
    float mCombine[2] = {0.0f, 0.0f};
    // Seconds; the share of it (0 to 1) spent fading in and out together.
    float mDuration = 0.0f;
    float mFadeShare = 0.0f;

    // The record's name becomes the path; false without a line when the file is not there,
    // false with "ARTIST_OUT: Failed to load remap effect <path>" on channel 2 when it does
    // not read (the values read before stay). Success turns both flags on.
    bool Load(const char* path);
    // The children of a "preset" root by position: optional "colorremap" and "lightbloom"
    // (an integer and three floats), then "combine" (two floats) and "timing" (duration,
    // fade percentage); false when the last two are missing or misnamed.
    bool Read(const KQXMLTag& root);
};

class RemapPresetTable {
public:
    static constexpr std::int32_t kDefault = 0;
    static constexpr std::int32_t kNightVision = 1;
    static constexpr std::int32_t kWounded = 2;
    static constexpr std::uint32_t kBaseRows = 3;

    // The one table, made with its three base rows.
    static RemapPresetTable& Get();

    // Loads "default.remap", "nightvision.remap" and "wounded.remap" into rows 0 to 2 when
    // row 0 has no name yet.
    void LoadBaseRows();
    // A base row (0 to 2) from that file; a file that is missing keeps the row's values.
    void LoadBaseRow(std::int32_t row, const char* path);
    // A new row from the file: its index, or 0 (nothing added) when it does not load.
    std::int32_t AddRow(const char* path);
    // Every row again from its own name, in order.
    void ReloadAll();
    // Back to the three base rows.
    void CutToBase();

    std::uint32_t GetNumRows() const { return mRows.Size(); }
    // The row, or row 0 for an index that is not one.
    const RemapPreset& GetRow(std::int32_t index) const;
    RemapPreset& GetRow(std::int32_t index);

private:
    RemapPresetTable();

    KQArray<RemapPreset> mRows{8};
};
