/*
 * Locates texture files through the mod file system, reads them whole into memory and decodes them
 * into RGBA pixels with mips or into DXT levels. The creation routes feed one another: a name is
 * resolved to a path, a path or stream is read into bytes, and CreateFromBytes builds the object
 * and runs Load on it. Reload uses the same lookup, reading and Load on an existing object, so
 * holders keep their pointer while the content changes. Load chooses the decoder from the
 * extension in mName, so the name has to be set first.
 */
#include "render/texture/KQTextureSurface.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "render/KQRenderer.h"
#include "render/KQRendererGlobal.h"
#include "render/texture/KQSurfaceManager.h"
#include "render/texture/KQTextureDecode.h"

namespace {

std::string Lower(std::string text) {
    // tolower is defined only for unsigned char values and EOF, so a negative char must be cast
    // before the call.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Extension(const std::string& name) {
    // Only the last dot counts: "Wall.Old.DDS" gives "dds", while "wall" and "wall." both give an
    // empty string.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : Lower(name.substr(dot + 1));
}

// Reads the rest of a stream, at most kMaxFileBytes; false when it is larger or broken.
bool ReadAll(std::istream& in, std::vector<std::uint8_t>& bytes) {
    char buffer[16384];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last read is usually short and puts the stream in a failed state, yet gcount still
        // tells how many bytes arrived, so the tail is kept.
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > KQTextureSurface::kMaxFileBytes) return false;
    }
    // Reaching the end sets the eof and fail bits but not the bad bit, so a normal end counts as
    // success.
    return !in.bad();
}

// Opens a game path through the mod file system and closes it on leaving.
class ModStream {
public:
    explicit ModStream(const std::string& path) {
        if (KQModSystem* mods = KQModSystem::Get()) mStream = mods->OpenForReadBinary(KQString(path.c_str()));
    }
    ~ModStream() {
        // mStream is set only when a mod system existed at opening; that system must still exist
        // here, as it closes the stream.
        if (mStream) KQModSystem::Get()->CloseForRead(mStream);
    }
    // A stream read to its end is no longer good and also gives null, so callers fetch it before
    // reading.
    std::istream* Get() const { return mStream && mStream->good() ? mStream : nullptr; }

private:
    std::istream* mStream = nullptr;
};

// Leaves fullPath untouched when it answers false, which lets CreateFromName call it repeatedly
// with the same string.
bool FindFile(const std::string& name, std::string& fullPath) {
    KQModSystem* mods = KQModSystem::Get();
    if (!mods) return false;
    KQString found;
    if (!mods->FindFile(KQString(name.c_str()), &found)) return false;
    fullPath = found.CStr();
    return true;
}

}  // namespace

std::string KQTextureFileName(const char* name) {
    const std::string text = name ? name : "";
    // Both separators count: "art\walls/brick.dds" gives "brick.dds", and a name ending in a
    // separator gives an empty string.
    const std::size_t cut = text.find_last_of("\\/");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

void KQArtistOut(const std::string& text) {
    KQDebugger* channel = KQDebugger::Get(2);
    if (!channel) return;
    // The mark, the text and the flush stay inside one lock of the channel; the return above comes
    // before the lock, so it has nothing to undo.
    KQDebugger::Lock(2);
    // The artists' lines are about data the program could not use: warnings.
    channel->MarkWarning();
    *channel << "ARTIST_OUT: " << text;
    channel->Flush();
    KQDebugger::Unlock(2);
}

KQTextureSurface::KQTextureSurface(const char* name, std::uint32_t memoryBlock)
    : mCreationNumber(sLiveCount++), mMemoryBlock(memoryBlock), mName(KQTextureFileName(name)) {}

KQTextureSurface::~KQTextureSurface() {
    --sLiveCount;
    KQWriteChannel0(("Destroying KQSurface with name '" + mName + "'.\n").c_str());
    // The device texture made from it goes with it.
    if (gRenderer) gRenderer->ForgetSurfaceTexture(this);
}

void KQTextureSurface::Release() {
    if (mRefCount == 0) {
        // Deleting here would free a surface its registry and other holders still point at.
        KQASSERT(mRefCount != 0 && "Surface Refcount has gotten out of sync");
        return;
    }
    if (--mRefCount > 0) return;
    // The registry is told while the object is still whole; a surface that was never given a
    // registry skips this.
    if (mRegistry) mRegistry->RemoveSurface(this);
    delete this;
}

// Empties the surface before decoding, so a failed decode leaves no pixels, levels or size from an
// earlier load.
bool KQTextureSurface::Load(const std::uint8_t* bytes, std::size_t size) {
    mPixels.clear();
    mDxtLevels.clear();
    mRgbaMips.clear();
    mDxtFormat = 0;
    mWidth = mHeight = 0;
    KQDecodedTexture decoded;
    if (!KQDecodeTextureFile(Extension(mName).c_str(), bytes, size, decoded)) return false;
    mWidth = decoded.width;
    mHeight = decoded.height;
    mPixels = std::move(decoded.rgba);
    mDxtFormat = decoded.dxtFormat;
    mDxtLevels = std::move(decoded.dxtLevels);
    mRgbaMips = std::move(decoded.rgbaMips);
    return true;
}

bool KQTextureSurface::IsTextureExtension(const char* extension) {
    const std::string ext = Lower(extension ? extension : "");
    for (const char* known : {"kqb", "bmp", "tga", "dds", "xpr", "jpg", "png"}) {
        if (ext == known) return true;
    }
    return false;
}

KQComPtr<KQTextureSurface> KQTextureSurface::CreateFromBytes(const std::uint8_t* bytes, std::size_t size,
                                                             const char* name, std::uint32_t memoryBlock) {
    auto* surface = new (std::nothrow) KQTextureSurface(name, memoryBlock);
    if (surface == nullptr) return nullptr;
    // The count starts at 0, so the pointer takes the first reference here. Holding it before Load
    // means that the failure return below also destroys the surface.
    KQComPtr<KQTextureSurface> pointer(surface);
    if (!surface->Load(bytes, size)) return nullptr;
    return pointer;
}

KQComPtr<KQTextureSurface> KQTextureSurface::CreateFromStream(std::istream& stream, const char* name,
                                                              std::uint32_t memoryBlock) {
    std::vector<std::uint8_t> bytes;
    KQComPtr<KQTextureSurface> surface;
    // Reading and decoding failures both leave surface null and share the one message below;
    // CreateFromBytes reports nothing itself.
    if (ReadAll(stream, bytes)) surface = CreateFromBytes(bytes.data(), bytes.size(), name, memoryBlock);
    if (surface == nullptr) KQArtistOut(std::string("Failed to load texture '") + (name ? name : "") + "' from stream.\n");
    return surface;
}

KQComPtr<KQTextureSurface> KQTextureSurface::CreateFromFile(const char* fullPath, std::uint32_t memoryBlock) {
    ModStream stream(fullPath ? fullPath : "");
    // A file that cannot be opened gives null without a message; only one that opens and then
    // fails to read or decode is reported here.
    if (!stream.Get()) return nullptr;
    std::vector<std::uint8_t> bytes;
    KQComPtr<KQTextureSurface> surface;
    if (ReadAll(*stream.Get(), bytes)) surface = CreateFromBytes(bytes.data(), bytes.size(), fullPath, memoryBlock);
    if (surface == nullptr) KQArtistOut(std::string("Failed to load texture '") + fullPath + "' from file.\n");
    return surface;
}

KQComPtr<KQTextureSurface> KQTextureSurface::CreateFromName(const char* name, std::uint32_t memoryBlock) {
    const std::string fileName = Lower(KQTextureFileName(name));
    std::string fullPath;
    bool found = FindFile(fileName, fullPath);
    const std::size_t dot = fileName.rfind('.');
    const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    // The order decides which file wins. "Brick.TGA" is tried as brick.tga, then brick.kqb,
    // brick.dds and so on, so an existing brick.tga is taken before a brick.dds.
    for (const char* extension : {"kqb", "dds", "xpr", "tga", "bmp"}) {
        if (found) break;
        found = FindFile(stem + "." + extension, fullPath);
    }
    if (!found) {
        KQArtistOut(std::string("Could not find texture '") + (name ? name : "") + "'.\n");
        return nullptr;
    }
    return CreateFromFile(fullPath.c_str(), memoryBlock);
}

std::int32_t KQTextureSurface::Reload(const char* newName) {
    const std::string name = newName ? newName : mName;
    std::string fullPath;
    // Nothing has been cleared yet, so a failed lookup keeps the old texture. The kNotFound
    // further down comes after the clearing and leaves the surface empty.
    if (!FindFile(name, fullPath)) return kNotFound;
    // The renderer drops its device texture before the pixels it was made from change.
    if (gRenderer) gRenderer->ForgetSurfaceTexture(this);
    mPixels.clear();
    mDxtLevels.clear();
    mRgbaMips.clear();
    mDxtFormat = 0;
    mWidth = mHeight = 0;
    // Set before Load, which reads the extension from mName; the found file may be of another
    // format than the old one.
    mName = KQTextureFileName(fullPath.c_str());
    ModStream stream(fullPath);
    if (!stream.Get()) return kNotFound;
    std::vector<std::uint8_t> bytes;
    if (!ReadAll(*stream.Get(), bytes) || !Load(bytes.data(), bytes.size())) return kFail;
    return kOk;
}

void KQTextureSurface::GetMemoryUsage(std::uint32_t& systemBytes, std::uint32_t& videoBytes) const {
    systemBytes = sizeof(KQTextureSurface);
    std::size_t bytes = mPixels.size();
    for (const auto& mip : mRgbaMips) bytes += mip.size();
    if (mDxtFormat != 0) {
        // With DXT data only the compressed levels count, so the sum of RGBA bytes is thrown away.
        // An RGBA texture of 256 x 256 without mips gives 262,144.
        bytes = 0;
        for (const auto& level : mDxtLevels) bytes += level.size();
    }
    videoBytes = static_cast<std::uint32_t>(bytes);
}
