// KQModelManager: hands out models by file name and owns the editable models it makes or
// reads. A request is served from the editable models already loaded, then from a loaded
// memory block, then from a converted file (.xqob), then from a text file (.qob). Models
// come back with their count raised; ReleaseModel gives them back. Also lists the models,
// diffs snapshots of them (models left loaded between front-end visits) and reports
// their memory by block. The renderer installs it as the scene's model source
// (IKQModelSource).
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "render/IKQModel.h"
#include "render/registry/KQListRegistry.h"
#include "render/registry/KQMapMemoryStats.h"
#include "render/resources/IKQModelSources.h"

inline std::string KQListingName(const IKQModel& model) { return model.GetName(); }

class KQModelManager : public IKQModelSource {
public:
    KQModelManager();
    // The "Shutdown" listing, then every owned model is deleted.
    virtual ~KQModelManager();
    KQModelManager(const KQModelManager&) = delete;
    KQModelManager& operator=(const KQModelManager&) = delete;

    // The converted-form and text-form readers (not owned); without them those of the
    // process slot (IKQModelSources::Get), and without either only the loaded editable
    // models are found.
    void SetSources(IKQModelSources* sources) { mSources = sources; }

    IKQModel* GetModel(const char* name, std::uint32_t memoryBlock) override;
    IKQModel* LoadModelFromStream(std::istream& stream, const char* name, std::uint32_t memoryBlock) override;
    bool SkipModelInStream(std::istream& stream, const char* name, std::uint32_t memoryBlock) override;
    IKQModel* CreateModelEdit(const char* name, std::uint32_t memoryBlock);
    // Lowers the count; an editable model at 0 is unlisted and deleted (0 is returned).
    // Returns the count left to an editable model; -1 otherwise.
    std::int32_t ReleaseModel(IKQModel* model) override;
    // Deletes every owned model, whatever its count.
    void ReleaseAllModels();
    IKQModel* FindModelByName(const char* name) const;
    IKQModel* FindModelByID(const std::array<std::uint8_t, 16>& id) const;

    void DisplayLoadedModels(const char* title) const;
    // Records the loaded models and their counts under the number, in place of what it held.
    void SnapshotLoadedModels(std::uint32_t snapshot);
    // On channel 0: the models of snapshot a that snapshot b lacks, with their counts then.
    void DiffLoadedModels(std::uint32_t a, std::uint32_t b) const;
    void DisplayMemoryStats() const;
    void AddMapMemory(KQMapMemoryStats (&entries)[kMapMemoryEntries]) const;
    std::size_t GetCount() const { return mModels.GetCount(); }

private:
    IKQModel* LoadModel(const std::string& name, std::uint32_t memoryBlock);
    IKQModelSources* Sources() const { return mSources ? mSources : IKQModelSources::Get(); }

    std::vector<std::vector<std::string>> mDisplayModelStringArray;
    std::vector<std::vector<std::int32_t>> mDisplayModelRefCountArray;
    KQListRegistry<IKQModel> mModels;
    IKQModelSources* mSources = nullptr;
};
