/*
 * Finds, loads, counts and reports models. GetModel and the stream readers get their models from
 * Sources(); editable ones are put in mModels, which owns them, while converted ones are returned
 * without being listed. An editable model gets its count after it is listed, and ReleaseModel
 * unlists and deletes it when the count reaches zero. The two snapshot arrays run in parallel, by
 * snapshot number and then by position, and DiffLoadedModels reads what SnapshotLoadedModels
 * stored there.
 */
#include "render/resources/KQModelManager.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"

namespace {

// The last four texts stay empty because DisplayMemoryStats below writes its own report, split by
// memory block.
constexpr KQListRegistryTexts kModelTexts = {
    "KQModelManager: DisplayLoadedModels (Title) ",
    "KQModelManager: DisplayLoadedModels() : ",
    "KQModelManager::DisplayLoadedModels() Number Loadded: ",
    "",
    "",
    "",
    "",
};

// The lower-cased file name (after the last backslash or slash).
std::string LowerFileName(const char* name) {
    std::string text = name ? name : "";
    // Either separator may come last: Data\Props/Crate.QOB is cut to Crate.QOB and then lowered to
    // crate.qob.
    const std::size_t cut = text.find_last_of("\\/");
    if (cut != std::string::npos) text.erase(0, cut + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a signed char above 127 would give.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Replaces what follows the last dot, or appends when there is no dot: both crate.qob and crate
// become crate.xqob. The extension is passed without its dot.
std::string ChangeExtension(const std::string& name, const char* extension) {
    const std::size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + "." + extension;
}

void Line(const std::string& text) { KQWriteChannel0((text + "\n").c_str()); }

}  // namespace

KQModelManager::KQModelManager() : mModels(kModelTexts) {}

KQModelManager::~KQModelManager() {
    mModels.Display("Shutdown");
    ReleaseAllModels();
    // The registry member is destroyed after this body; its own shutdown listing is switched off
    // because the listing was written above, while the models still existed.
    mModels.SetShutdownListing(false);
}

IKQModel* KQModelManager::FindModelByName(const char* name) const {
    // Only the requested name is reduced to a lower-case file name. GetName() is compared as it
    // comes, so a model matches when that is already such a name.
    const std::string key = LowerFileName(name);
    return mModels.FindFirst([&](const IKQModel& model) { return key == model.GetName(); });
}

IKQModel* KQModelManager::FindModelByID(const std::array<std::uint8_t, 16>& id) const {
    return mModels.FindFirst([&](const IKQModel& model) { return model.GetModelID() == id; });
}

IKQModel* KQModelManager::GetModel(const char* name, std::uint32_t memoryBlock) {
    std::string fileName = LowerFileName(name);
    if (IKQModel* model = FindModelByName(fileName.c_str())) {
        model->IncRefCount();
        return model;
    }
    // From here the extension asked for no longer matters: Props\Crate.qob, crate.xqob and crate
    // are all looked for as crate.xqob first, and as crate.qob when no such file is found.
    fileName = ChangeExtension(fileName, "xqob");
    if (IKQModelSources* sources = Sources()) {
        if (IKQModel* model = sources->FindLoadedModel(fileName.c_str())) return model;
    }
    KQModSystem* mods = KQModSystem::Get();
    KQString fullPath;
    bool found = mods && mods->FindFile(KQString(fileName.c_str()), &fullPath);
    if (!found) fileName = ChangeExtension(fileName, "qob");
    if (found || (mods && mods->FindFile(KQString(fileName.c_str()), &fullPath))) {
        const std::string path = fullPath.CStr();
        // Once the path found is a converted file, this branch returns whatever the reader gives.
        // A failed read yields null and does not fall back to the text form.
        if (Extension(path) == "xqob") {
            std::istream* stream = mods->OpenForReadBinary(fullPath);
            IKQModel* model = nullptr;
            if (IKQModelSources* sources = Sources(); stream && sources) {
                model = sources->LoadXQOB(KQGetFileName(fullPath).CStr(), *stream, memoryBlock);
            }
            if (stream) mods->CloseForRead(stream);
            return model;
        }
    }
    // The lookup at the top used the name as asked. A request for plain crate can arrive here as
    // crate.qob, which may already be listed; without this second lookup it would be loaded and
    // listed twice.
    IKQModel* model = FindModelByName(fileName.c_str());
    if (!model) {
        model = LoadModel(fileName, memoryBlock);
        if (model) mModels.Add(model);
    }
    // Found and newly loaded models alike get their one count here, since LoadModel raises none.
    if (model) model->IncRefCount();
    return model;
}

IKQModel* KQModelManager::LoadModel(const std::string& name, std::uint32_t memoryBlock) {
    IKQModelSources* sources = Sources();
    if (!sources) return nullptr;
    IKQModel* model = sources->CreateModelEdit(name.c_str(), memoryBlock);
    if (!model) return nullptr;
    if (!sources->LoadQOB(model, name.c_str())) {
        // The model is not listed yet, so it is deleted directly; ReleaseModel expects a raised
        // count and a list entry.
        delete model;
        return nullptr;
    }
    return model;
}

IKQModel* KQModelManager::LoadModelFromStream(std::istream& stream, const char* name, std::uint32_t memoryBlock) {
    const std::string text = name ? name : "";
    IKQModelSources* sources = Sources();
    if (!sources) return nullptr;
    if (Extension(text) == "xqob") {
        if (IKQModel* model = sources->FindLoadedModel(text.c_str())) return model;
        return sources->LoadXQOB(LowerFileName(text.c_str()).c_str(), stream, memoryBlock);
    }
    // A text-form model is not looked up by name first, so two reads under one name list two
    // models, and FindModelByName returns the first match.
    IKQModel* model = sources->CreateModelEdit(text.c_str(), memoryBlock);
    KQASSERT(model);
    if (!model) return nullptr;
    if (!sources->LoadQOBFromStream(model, stream)) {
        delete model;
        return nullptr;
    }
    mModels.Add(model);
    model->IncRefCount();
    return model;
}

bool KQModelManager::SkipModelInStream(std::istream& stream, const char* name, std::uint32_t memoryBlock) {
    // The same readers as LoadModelFromStream: the installed ones when none were set.
    IKQModelSources* sources = Sources();
    if (!sources) return false;
    IKQModel* model = sources->CreateModelEdit(name ? name : "", memoryBlock);
    if (!model) return false;
    // Reading into a throwaway model is what moves the stream past the data. The model is neither
    // listed nor counted, so it can be deleted whatever the result.
    const bool read = sources->LoadQOBFromStream(model, stream);
    delete model;
    return read;
}

IKQModel* KQModelManager::CreateModelEdit(const char* name, std::uint32_t memoryBlock) {
    IKQModelSources* sources = Sources();
    IKQModel* model = sources ? sources->CreateModelEdit(name ? name : "", memoryBlock) : nullptr;
    KQASSERT(model);
    if (!model) return nullptr;
    mModels.Add(model);
    model->IncRefCount();
    return model;
}

std::int32_t KQModelManager::ReleaseModel(IKQModel* model) {
    if (!model) return -1;
    // Refusing a zero count keeps it from being lowered below zero.
    if (model->GetRefCount() == 0) {
        KQASSERT(!"Model Release() was called when model already has a zero refcount!");
        return -1;
    }
    // A converted model's last release may destroy it with its memory block: ask first.
    const bool editable = model->IsEditable();
    model->DecRefCount();
    // A converted model may be gone by now, so its count must not be read; -1 stands in for it.
    if (!editable) return -1;
    const std::int32_t left = model->GetRefCount();
    if (left != 0) return left;
    // Unlisting comes before the delete so that the list does not keep a pointer to a destroyed
    // model.
    const bool listed = mModels.Remove(model);
    KQASSERT(listed && "entry.IsNull() == false");
    delete model;
    return 0;
}

// TakeFirst unlists each model before it is deleted, and the loop ends when it returns null.
// Pointers still held by callers are invalid afterwards.
void KQModelManager::ReleaseAllModels() {
    while (IKQModel* model = mModels.TakeFirst()) delete model;
}

void KQModelManager::DisplayLoadedModels(const char* title) const { mModels.Display(title); }

void KQModelManager::SnapshotLoadedModels(std::uint32_t snapshot) {
    // Both arrays grow together so that one number indexes both. Recording snapshot 3 first makes
    // four entries, with 0 to 2 left empty.
    if (snapshot >= mDisplayModelStringArray.size()) {
        mDisplayModelStringArray.resize(snapshot + 1);
        mDisplayModelRefCountArray.resize(snapshot + 1);
    }
    mDisplayModelStringArray[snapshot].clear();
    mDisplayModelRefCountArray[snapshot].clear();
    mModels.ForEach([&](const IKQModel* model) {
        if (!model) return;
        mDisplayModelStringArray[snapshot].push_back(model->GetName());
        mDisplayModelRefCountArray[snapshot].push_back(model->GetRefCount());
    });
}

void KQModelManager::DiffLoadedModels(std::uint32_t a, std::uint32_t b) const {
    // A number that was skipped but lies below the size passes this test and compares as an empty
    // snapshot.
    const bool inRange = a < mDisplayModelStringArray.size() && b < mDisplayModelStringArray.size();
    KQASSERT(inRange && "index1 < mDisplayModelStringArray.Size()");
    if (!inRange) return;
    Line("KQModelManager: DiffLoadedModels");
    const std::vector<std::string>& first = mDisplayModelStringArray[a];
    const std::vector<std::string>& second = mDisplayModelStringArray[b];
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Only names are compared: a model present in both snapshots is left out even if its count
        // changed.
        bool present = false;
        for (const std::string& other : second) present = present || other == first[i];
        if (present) continue;
        // Room for 260 characters and the terminator. Shorter names are padded to 20 columns, and
        // snprintf cuts longer ones to fit.
        char padded[261];
        std::snprintf(padded, sizeof padded, "%-20s", first[i].c_str());
        Line(std::string("KQModelManager: DiffLoadedModels: ") + padded + " Reference Count:" +
             std::to_string(mDisplayModelRefCountArray[a][i]));
    }
    Line("KQModelManager: DiffLoadedModels");
}

void KQModelManager::DisplayMemoryStats() const {
    // The ten lines of the report: the block each one counts and its text.
    static constexpr struct {
        // Rows stand in print order and not by block number, so they are searched and not indexed.
        std::uint32_t block;
        const char* text;
    } kKinds[] = {{0, " level models at "},   {1, " character models at "}, {2, " vehicle models at "},
                  {3, " inventory models at "}, {8, " dynamic object models at "}, {5, " tree models at "},
                  {4, " grass models at "},   {6, " effects models at "},   {7, " interface models at "},
                  {~0u, " unspecified models at "}};
    constexpr std::size_t kKindCount = sizeof kKinds / sizeof kKinds[0];
    std::uint32_t bytes[kKindCount] = {};
    std::uint32_t counts[kKindCount] = {};
    std::uint32_t totalBytes = 0;
    std::uint32_t total = 0;
    mModels.ForEach([&](const IKQModel* model) {
        if (!model) return;
        const std::uint32_t size = model->GetMemorySize();
        // The last row is the default and the loop stops before it, so its ~0u is not compared.
        // Block 8 is counted in the fifth row, while block 9 matches none and counts as
        // unspecified.
        std::size_t kind = kKindCount - 1;
        for (std::size_t k = 0; k + 1 < kKindCount; ++k) {
            if (kKinds[k].block == model->GetMemoryBlock()) kind = k;
        }
        bytes[kind] += size;
        ++counts[kind];
        totalBytes += size;
        ++total;
    });
    KQWriteChannel0(" \n");
    KQWriteChannel0("  -- Model Manager Memory Stats --\n");
    KQWriteChannel0("  ( Not Including Geometry, Material, or PhysicsInfo )\n");
    for (std::size_t k = 0; k < kKindCount; ++k) {
        KQWriteChannel0(("   " + std::to_string(counts[k]) + kKinds[k].text + std::to_string(bytes[k]) +
                         " total bytes\n")
                            .c_str());
    }
    KQWriteChannel0((" Total Model Memory: " + std::to_string(total) + " models at " + std::to_string(totalBytes) +
                     " bytes\n")
                        .c_str());
    KQWriteChannel0("  -- End Model Manager Memory Stats --\n");
}

void KQModelManager::AddMapMemory(KQMapMemoryStats (&entries)[kMapMemoryEntries]) const {
    mModels.AddMapMemory(entries);
}
