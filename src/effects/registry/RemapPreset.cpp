/*
 * Reads remap presets from XML and keeps them in one process-wide table. RemapPreset::Load finds
 * the file through the mod system, parses it and hands the root to Read, which walks the children
 * in a fixed order and writes fields as it goes. The table makes its base rows in the constructor,
 * so row 0 exists before anything is loaded and can stand in for a bad index. Each row remembers
 * the path it was given, and ReloadAll depends on that.
 */
#include "effects/registry/RemapPreset.h"

#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "effects/kinds/EffectKind.h"
#include "effects/kinds/EffectTracks.h"

namespace {

// The children of a tag in order, as many as there are up to count; the number found.
std::uint32_t Children(const KQXMLTag& tag, const KQXMLTag* (&out)[4], std::uint32_t count) {
    // The out array has four places, so count must not exceed 4; entries past the number found are
    // left as they were.
    std::uint32_t found = 0;
    for (const KQXMLTag* child = tag.GetFirstChild(); child && found < count; child = child->GetNext()) {
        out[found++] = child;
    }
    return found;
}

// An integer and three floats; false when the element has fewer children.
bool ReadSelectorAndValues(const KQXMLTag& tag, std::int32_t& selector, float (&values)[3]) {
    const KQXMLTag* c[4] = {};
    // All four children are required before the first is converted, so a short element leaves the
    // selector and the values untouched.
    if (Children(tag, c, 4) < 4) return false;
    EffectRead::Int32(*c[0], selector);
    for (int i = 0; i < 3; ++i) EffectRead::Float(*c[i + 1], values[i]);
    return true;
}

}  // namespace

bool RemapPreset::Read(const KQXMLTag& root) {
    const KQXMLTag* tag = root.GetFirstChild();
    // An absent optional element does not move the tag on, so the same tag is then tried against
    // the next name.
    if (tag && tag->GetName() == "colorremap") {
        if (!ReadSelectorAndValues(*tag, mRemapSelector, mRemap)) return false;
        tag = tag->GetNext();
    }
    if (tag && tag->GetName() == "lightbloom") {
        if (!ReadSelectorAndValues(*tag, mBloomSelector, mBloom)) return false;
        tag = tag->GetNext();
    }
    const KQXMLTag* c[4] = {};
    if (!tag || tag->GetName() != "combine" || Children(*tag, c, 2) < 2) return false;
    EffectRead::Float(*c[0], mCombine[0]);
    EffectRead::Float(*c[1], mCombine[1]);
    tag = tag->GetNext();
    if (!tag || tag->GetName() != "timing" || Children(*tag, c, 2) < 2) return false;
    float duration = 0.0f;
    EffectRead::Float(*c[0], duration);
    mDuration = duration < 0.0f ? 0.0f : duration;
    float percent = 0.0f;
    EffectRead::Float(*c[1], percent);
    // The file gives a percentage: 25 becomes 0.25, while 150 becomes 1.5 and is held at 1.
    const float share = percent * 0.01f;
    mFadeShare = share < 0.0f ? 0.0f : (share > 1.0f ? 1.0f : share);
    // Reached only after "combine" and "timing" have both been read, so a failed read leaves the
    // flags as they were.
    mRemapOn = 1;
    mBloomOn = 1;
    return true;
}

bool RemapPreset::Load(const char* path) {
    // The name is stored before anything can fail, so a row whose file was not found still has a
    // name for ReloadAll to try again.
    mName = path ? path : "";
    if (!path || !*path) return false;
    // Only the lower-cased file name takes part in the search; folders in the path matter just for
    // the stored name and the log line.
    KQString fileName = KQGetFileName(KQString(path));
    fileName.ToLower();
    KQModSystem* mods = KQModSystem::Get();
    KQString fullPath;
    if (!mods || !mods->FindFile(fileName, &fullPath)) return false;
    KQMMFile file(fullPath.CStr());
    KQXMLFile document;
    const KQXMLTag* root = nullptr;
    if (file.GetStreamPtr() && document.Parse(*file.GetStreamPtr(), path)) root = document.GetRootTag("preset");
    const KQReadingFile reading("RemapPreset", mName);
    if (root && Read(*root)) return true;
    KQChannelLine(2, "ARTIST_OUT: ", "Failed to load remap effect ", path);
    return false;
}

RemapPresetTable::RemapPresetTable() {
    for (std::uint32_t i = 0; i < kBaseRows; ++i) mRows.Add(RemapPreset{});
}

RemapPresetTable& RemapPresetTable::Get() {
    static RemapPresetTable table;
    return table;
}

void RemapPresetTable::LoadBaseRows() {
    // Row 0's name marks the work as done. Load sets it even on failure, so a second call does
    // nothing either way.
    if (mRows[0].mName.LengthGreaterThanZero()) return;
    LoadBaseRow(kDefault, "default.remap");
    LoadBaseRow(kNightVision, "nightvision.remap");
    LoadBaseRow(kWounded, "wounded.remap");
}

void RemapPresetTable::LoadBaseRow(std::int32_t row, const char* path) {
    if (row < 0 || row >= static_cast<std::int32_t>(kBaseRows)) return;
    mRows[static_cast<std::uint32_t>(row)].Load(path);
}

std::int32_t RemapPresetTable::AddRow(const char* path) {
    RemapPreset preset;
    // Loading into a local first keeps a failed preset out of the table. The 0 returned then is
    // also the default row's index, so GetRow still gives the caller a usable preset.
    if (!preset.Load(path)) return 0;
    mRows.Add(preset);
    // With just the three base rows present, the first added row gets index 3.
    return static_cast<std::int32_t>(mRows.Size() - 1);
}

void RemapPresetTable::ReloadAll() {
    for (RemapPreset& row : mRows) {
        // A copy is needed because Load assigns mName while still using the path pointer, which
        // would otherwise point into the string being replaced.
        const KQString name = row.mName;
        if (name.LengthGreaterThanZero()) row.Load(name.CStr());
    }
}

void RemapPresetTable::CutToBase() { mRows.Resize(kBaseRows); }

const RemapPreset& RemapPresetTable::GetRow(std::int32_t index) const {
    return index >= 0 && static_cast<std::uint32_t>(index) < mRows.Size() ? mRows[static_cast<std::uint32_t>(index)]
                                                                           : mRows[0];
}

RemapPreset& RemapPresetTable::GetRow(std::int32_t index) {
    // A bad index, such as -1 or one cut off by CutToBase, gives row 0 for writing too, so changes
    // made through it reach the default preset.
    return index >= 0 && static_cast<std::uint32_t>(index) < mRows.Size() ? mRows[static_cast<std::uint32_t>(index)]
                                                                           : mRows[0];
}
