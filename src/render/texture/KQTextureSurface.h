// KQTextureSurface: a named, reference-counted texture read from a file (.kqb, .dds, the
// packed "KQPR" form, .tga, .bmp, .png, .jpg), kept as RGBA pixels that the renderer
// uploads through the graphics layer. Made and shared by KQSurfaceManager; hold it through
// KQComPtr. A surface that failed to load has no pixels (HasTexture false).
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "render/IKQSurface.h"
#include "render/KQComPtr.h"

class KQSurfaceManager;

class KQTextureSurface final : public IKQSurface {
public:
    // Result codes of Reload.
    static constexpr std::int32_t kOk = 0;
    static constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005u);
    static constexpr std::int32_t kNotFound = static_cast<std::int32_t>(0x88760866u);
    // Largest texture file read into memory.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

    // Looks the file name (after the last '\' or '/', lower-cased) up in the mod file
    // system, then the same stem with "kqb", "dds", "xpr", "tga", "bmp"; null, with an
    // "ARTIST_OUT: " line on channel 2, when none is found or the file does not load.
    static KQComPtr<KQTextureSurface> CreateFromName(const char* name, std::uint32_t memoryBlock);
    // A game path found in the mod file system.
    static KQComPtr<KQTextureSurface> CreateFromFile(const char* fullPath, std::uint32_t memoryBlock);
    // An open stream (a file inside a glob) named name.
    static KQComPtr<KQTextureSurface> CreateFromStream(std::istream& stream, const char* name,
                                                       std::uint32_t memoryBlock);
    // Bytes in memory named name (the extension decides how they are read).
    static KQComPtr<KQTextureSurface> CreateFromBytes(const std::uint8_t* bytes, std::size_t size, const char* name,
                                                      std::uint32_t memoryBlock);
    // "kqb", "bmp", "tga", "dds", "xpr", "jpg", "png" in any letter case.
    static bool IsTextureExtension(const char* extension);

    void AddRef() override { ++mRefCount; }
    // The last release takes the surface out of its registry and deletes it. A release at
    // a count of 0 is a caller's fault: asserted, and the count stays 0.
    void Release() override;
    std::int32_t GetRefCount() const { return mRefCount; }
    // Surfaces alive now, and the number that were alive just before this one was made.
    static std::int32_t GetLiveCount() { return sLiveCount; }
    std::int32_t GetCreationNumber() const { return mCreationNumber; }

    std::uint32_t GetWidth() const override { return mWidth; }
    std::uint32_t GetHeight() const override { return mHeight; }
    const std::uint8_t* GetPixelData() const override { return mPixels.empty() ? nullptr : mPixels.data(); }
    bool HasTexture() const { return !mPixels.empty(); }
    // 1 to 5 when the file held DXT1 to DXT5 blocks, which the device takes compressed with
    // their mip levels (GetDxtLevel(0) the top); 0 for a texture of RGBA pixels, whose
    // levels below the top are GetRgbaMip(0), (1), ...
    std::uint32_t GetDxtFormat() const { return mDxtFormat; }
    std::uint32_t GetLevelCount() const {
        if (mDxtFormat) return static_cast<std::uint32_t>(mDxtLevels.size());
        return mPixels.empty() ? 0u : 1u + static_cast<std::uint32_t>(mRgbaMips.size());
    }
    const std::vector<std::uint8_t>& GetDxtLevel(std::uint32_t level) const { return mDxtLevels[level]; }
    const std::vector<std::uint8_t>& GetRgbaMip(std::uint32_t index) const { return mRgbaMips[index]; }

    const std::string& GetName() const { return mName; }
    const char* GetTextureName() const override { return mName.c_str(); }
    std::uint32_t GetMemoryBlock() const { return mMemoryBlock; }
    // Reads the texture again from the mod file system under newName (null: the current
    // name), without an extension search. kNotFound when the file is missing; kFail when
    // it does not load (the surface then has no texture).
    std::int32_t Reload(const char* newName);
    // The object's own bytes and the texture's bytes (4 a pixel, or its DXT levels).
    void GetMemoryUsage(std::uint32_t& systemBytes, std::uint32_t& videoBytes) const;

    void SetRegistry(KQSurfaceManager* registry) { mRegistry = registry; }

    KQTextureSurface(const KQTextureSurface&) = delete;
    KQTextureSurface& operator=(const KQTextureSurface&) = delete;

private:
    KQTextureSurface(const char* name, std::uint32_t memoryBlock);
    ~KQTextureSurface();
    bool Load(const std::uint8_t* bytes, std::size_t size);

    static inline std::int32_t sLiveCount = 0;

    std::int32_t mRefCount = 0;
    std::int32_t mCreationNumber;
    std::uint32_t mMemoryBlock;
    std::string mName;
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::vector<std::uint8_t> mPixels;
    std::uint32_t mDxtFormat = 0;
    std::vector<std::vector<std::uint8_t>> mDxtLevels;
    std::vector<std::vector<std::uint8_t>> mRgbaMips;
    KQSurfaceManager* mRegistry = nullptr;
};

// The file-name part of a name: after its last '\' or '/'.
std::string KQTextureFileName(const char* name);
// Writes "ARTIST_OUT: " and text on debugging channel 2, when that channel exists.
void KQArtistOut(const std::string& text);
