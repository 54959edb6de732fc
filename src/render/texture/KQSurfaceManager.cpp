/*
 * Registers loaded texture surfaces under the key KQTextureFileName makes of their name, so that a
 * second request for a texture gets the surface that already exists. GetSurface and
 * LoadSurfaceFromStream both look the key up first and add a surface that loads, then hand it this
 * registry through SetRegistry; RemoveSurface takes it out again. The registry counts no
 * references, so a surface lives as long as its users hold it. The reports and reloads walk the
 * same table, and the console commands at the end reach it through the renderer.
 */
#include "render/texture/KQSurfaceManager.h"

#include <cctype>
#include <cstdio>

#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "render/KQRenderer.h"

// Surfaces still listed here have users left. Each is detached from the registry, so that a last
// release after this point does not call RemoveSurface on a destroyed manager.
KQSurfaceManager::~KQSurfaceManager() {
    bool any = false;
    mSurfaces.ForEach([&](KQTextureSurface* surface) {
        any = true;
        KQWriteChannel0(("Surface with name '" + surface->GetName() + "' was not properly freed before shutdown.\n").c_str());
        surface->SetRegistry(nullptr);
    });
    if (!any) KQWriteChannel0("All surfaces were properly freed before shutdown. Congratulations.\n");
}

KQTextureSurface* KQSurfaceManager::Find(const char* name) const {
    return mSurfaces.Find(KQTextureFileName(name));
}

KQComPtr<IKQSurface> KQSurfaceManager::GetSurface(const char* name, std::uint32_t memoryBlock) {
    const std::string fileName = KQTextureFileName(name);
    // Here memoryBlock plays no part: a registered surface is returned as it is, even if it was
    // loaded with another block.
    if (KQTextureSurface* found = mSurfaces.Find(fileName)) return KQComPtr<IKQSurface>(found);
    KQComPtr<KQTextureSurface> surface = KQTextureSurface::CreateFromName(fileName.c_str(), memoryBlock);
    // The default surface is not added under the failed name, so the next request for that name
    // tries to load it again.
    if (surface == nullptr) return mDefaultSurface;
    // The table stores the bare pointer; the local KQComPtr keeps the surface alive until the
    // returned one holds its own reference.
    mSurfaces.Add(surface.Get());
    surface->SetRegistry(this);
    return KQComPtr<IKQSurface>(surface.Get());
}

KQComPtr<KQTextureSurface> KQSurfaceManager::LoadSurfaceFromStream(std::istream& stream, const char* name,
                                                                   std::uint32_t memoryBlock) {
    const std::string fileName = KQTextureFileName(name);
    if (KQTextureSurface* found = mSurfaces.Find(fileName)) {
        KQArtistOut("KQSurfaceManager: Ignoring already-loaded texture '" + fileName +
                    "' in glob file. This means the glob file has a texture in it that was already loaded. \n");
        return KQComPtr<KQTextureSurface>(found);
    }
    KQComPtr<KQTextureSurface> surface = KQTextureSurface::CreateFromStream(stream, fileName.c_str(), memoryBlock);
    // A surface that failed to load is left out of the table, and the null goes back to the
    // caller.
    if (surface != nullptr) {
        mSurfaces.Add(surface.Get());
        surface->SetRegistry(this);
    }
    return surface;
}

void KQSurfaceManager::LoadSurfacesFromGlob(const char* globName, std::vector<KQComPtr<KQTextureSurface>>& surfaces,
                                            std::uint32_t memoryBlock) {
    KQModSystem* mods = KQModSystem::Get();
    std::int32_t glob = -1;
    // A glob that does not open returns before surfaces is cleared, so the caller's vector keeps
    // its old contents in that case.
    if (!mods || !mods->OpenGlob(KQString(globName), &glob)) {
        KQArtistOut(std::string("LoadGlob. Unable to open glob file: ") + globName + "\n");
        return;
    }
    surfaces.clear();
    const std::int32_t files = mods->GetGlobFileCount(glob);
    // A negative count cast to size_t would become an enormous reservation and throw, so it
    // reserves nothing. The count is a hint here; the loop runs until GetNextGlobFile returns
    // null.
    surfaces.reserve(files > 0 ? static_cast<std::size_t>(files) : 0);
    KQString fileName;
    while (std::iostream* stream = mods->GetNextGlobFile(glob, &fileName)) {
        std::string name = fileName.CStr();
        const std::size_t dot = name.rfind('.');
        // Files without a dot or with an extension that is no texture's are passed over without a
        // message; the loop then asks for the next stream.
        if (dot == std::string::npos || !KQTextureSurface::IsTextureExtension(name.c_str() + dot + 1)) continue;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        KQComPtr<KQTextureSurface> surface = LoadSurfaceFromStream(*stream, name.c_str(), memoryBlock);
        if (surface != nullptr) {
            // The vector's reference is what keeps a newly loaded surface alive once the local
            // pointer goes. A texture that was already registered is added too, so the caller
            // holds it like the others.
            surfaces.push_back(surface);
        } else {
            KQArtistOut("Failed to load texture '" + name + "' from glob.\n");
        }
    }
    mods->CloseGlob(glob);
}

void KQSurfaceManager::RemoveSurface(KQTextureSurface* surface) { mSurfaces.Remove(surface); }

void KQSurfaceManager::ReloadSurface(const char* name) {
    if (KQTextureSurface* surface = Find(name)) surface->Reload(nullptr);
}

void KQSurfaceManager::ReloadAllSurfaces() {
    mSurfaces.ForEach([](KQTextureSurface* surface) { surface->Reload(nullptr); });
}

void KQSurfaceManager::DisplayLoadedSurfaces(const char* filter) const {
    KQConsole* console = KQConsole::GetInstancePointer();
    const std::string wanted = filter ? filter : "";
    if (console) console->Print("KQSurfaceManager: DisplayLoadedSurfaces %s\n", wanted.c_str());
    std::uint32_t videoTotal = 0, systemTotal = 0, count = 0;
    mSurfaces.ForEach([&](KQTextureSurface* surface) {
        std::string perfType = KQMemoryBlockName(surface->GetMemoryBlock());
        for (char& c : perfType) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The memory block name has just been lowered but the filter is compared as given, so
        // callers pass it in lower case. An empty filter lists every surface, and the skipped ones
        // stay out of the totals.
        if (!wanted.empty() && perfType.find(wanted) == std::string::npos) return;
        std::uint32_t system = 0, video = 0;
        surface->GetMemoryUsage(system, video);
        videoTotal += video;
        systemTotal += system;
        ++count;
        if (console) {
            console->Print("\t%-40s. PerfType: %-15s. Vidmem Size: %7d Bytes. Sysmem Size: %7d Bytes.\n",
                           surface->GetName().c_str(), perfType.c_str(), static_cast<int>(video),
                           static_cast<int>(system));
        }
    });
    if (console) {
        console->Print("KQSurfaceManager: DisplayLoadedSurfaces (Total Number of Surfaces) %d. (Total Vidmem Size) "
                       "%.3f MBytes. (Total Sysmem Size) %.3f MBytes\n",
                       static_cast<int>(count), videoTotal / 1048576.0, systemTotal / 1048576.0);
    }
}

// Adds to the sizes already in entries and clears nothing, so the caller sets the starting values.
// System memory goes to OtherSize, video memory to SurfaceSize.
void KQSurfaceManager::AddMapMemory(KQMapMemoryStats (&entries)[kMapMemoryEntries]) const {
    mSurfaces.ForEach([&](KQTextureSurface* surface) {
        std::uint32_t system = 0, video = 0;
        surface->GetMemoryUsage(system, video);
        KQMapMemoryStats& entry = entries[KQMapMemoryEntry(surface->GetMemoryBlock())];
        entry.OtherSize += system;
        entry.SurfaceSize += video;
    });
}

// Counts by walking the whole table, so the cost grows with the number of surfaces.
std::size_t KQSurfaceManager::GetCount() const {
    std::size_t count = 0;
    mSurfaces.ForEach([&](KQTextureSurface*) { ++count; });
    return count;
}

// The console commands on the renderer's surface registry: "ReloadSurfaces",
// "ReloadSurface <filename>" and "displayloadedsurfaces [perf type]".
namespace {

// Null while there is no renderer; the commands below then do nothing. They ask again on each call
// and keep no pointer.
KQSurfaceManager* Registry() {
    KQRenderer* renderer = KQRenderer::Get();
    return renderer ? &renderer->GetSurfaceManager() : nullptr;
}

void ReloadSurfacesCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (KQSurfaceManager* registry = Registry()) registry->ReloadAllSurfaces();
}

void ReloadSurfaceCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // The count includes the command's own name, so 2 means exactly one file name in argv[1].
    if (argc != 2) {
        if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("Usage: ReloadSurface <filename>\n");
        return;
    }
    if (KQSurfaceManager* registry = Registry()) registry->ReloadSurface(argv[1]);
}

void DisplayLoadedSurfacesCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    std::string filter = argc > 1 ? argv[1] : "";
    // DisplayLoadedSurfaces expects lower case. The cast to unsigned char matters because tolower
    // is undefined for negative char values.
    for (char& c : filter) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (KQSurfaceManager* registry = Registry()) registry->DisplayLoadedSurfaces(filter.c_str());
}

// These objects are built during static initialisation, which is why the handlers look the
// renderer up when called.
KQConsoleFunction gReloadSurfacesFunction("ReloadSurfaces", ReloadSurfacesCommand, 0, false);
KQConsoleFunction gReloadSurfaceFunction("ReloadSurface", ReloadSurfaceCommand, 0, false);
KQConsoleFunction gDisplayLoadedSurfacesFunction("displayloadedsurfaces", DisplayLoadedSurfacesCommand, 0, false);

}  // namespace
