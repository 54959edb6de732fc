// KQSurfaceManager: every loaded texture surface under its file name, so that all users of
// a texture share one surface. Loads on first request and falls back to the default
// surface when no file supplies the texture; lists surfaces and reports, when destroyed,
// every surface that was never released. It holds plain pointers, never a reference.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "render/IKQSurface.h"
#include "render/KQComPtr.h"
#include "render/registry/KQMapMemoryStats.h"
#include "render/texture/KQStringHash.h"
#include "render/texture/KQTextureSurface.h"

class KQSurfaceManager {
public:
    KQSurfaceManager() = default;
    // Writes the leak report on channel 0; the surfaces still registered are not deleted.
    virtual ~KQSurfaceManager();
    KQSurfaceManager(const KQSurfaceManager&) = delete;
    KQSurfaceManager& operator=(const KQSurfaceManager&) = delete;

    // What GetSurface returns for a texture no file supplies (not registered under the name).
    void SetDefaultSurface(const KQComPtr<IKQSurface>& surface) { mDefaultSurface = surface; }
    const KQComPtr<IKQSurface>& GetDefaultSurface() const { return mDefaultSurface; }

    // The registered surface of the name's file name (extension ignored), else a new one
    // loaded from the mod file system, else the default surface.
    KQComPtr<IKQSurface> GetSurface(const char* name, std::uint32_t memoryBlock);
    // The registered surface of that name (the stream left unread, a duplicate reported on
    // channel 2), else one read from the stream; null when it does not load.
    KQComPtr<KQTextureSurface> LoadSurfaceFromStream(std::istream& stream, const char* name,
                                                     std::uint32_t memoryBlock);
    // Loads every texture file of a glob (by extension) into surfaces; reports a glob that
    // cannot be opened and each texture that does not load on channel 2.
    void LoadSurfacesFromGlob(const char* globName, std::vector<KQComPtr<KQTextureSurface>>& surfaces,
                              std::uint32_t memoryBlock);
    KQTextureSurface* Find(const char* name) const;
    // Called by a surface's last release.
    void RemoveSurface(KQTextureSurface* surface);

    void ReloadSurface(const char* name);
    void ReloadAllSurfaces();
    // Lists the surfaces whose memory block name (lower case) contains the filter, with
    // their memory, on the console.
    void DisplayLoadedSurfaces(const char* filter) const;
    void AddMapMemory(KQMapMemoryStats (&entries)[kMapMemoryEntries]) const;
    std::size_t GetCount() const;

private:
    KQStringHash<KQTextureSurface> mSurfaces;
    KQComPtr<IKQSurface> mDefaultSurface;
};
