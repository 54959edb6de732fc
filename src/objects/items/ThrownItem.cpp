/*
 * Keeps a thrown item's link to its projectile data as an index and looks the record up at each
 * query instead of holding a pointer. Setting a file name resolves it to an index, and setting an
 * index derives the throw flag and loads the model; Read ends in that same path, so a streamed
 * item is set up like any other.
 */
#include "objects/items/ThrownItem.h"

#include <cstdio>

#include "data/equipment/ProjectileFile.h"
#include "frame/messages/VokStreamReader.h"
#include "state/IVokDataMgr.h"

const ProjectileFile* ThrownItem::GetProjectile() const {
    IVokDataMgr* data = IVokDataMgr::Get();
    return data ? data->GetProjectile(mDataIndex) : nullptr;
}

void ThrownItem::SetDataIndex(std::uint16_t index) {
    mDataIndex = index;
    const ProjectileFile* projectile = GetProjectile();
    // Weighs one projectile, not the stack: six at 0.5 weigh 3.0 in GetWeight, yet leave the flag
    // false.
    mAlternateThrow = projectile && projectile->GetWeight() >= kAlternateThrowWeight;
    if (!projectile) return;
    // A name already held stays, such as the one SetDataFile stores before it comes here.
    if (mFileName.IsEmpty()) mFileName = projectile->GetFileName();
    // Placed-object models (".pob") are not the item's to load.
    if (!projectile->GetModelFileName().IsEmpty() && !projectile->GetModelFileName().EndsWith(KQString(".pob")))
        LoadModel(projectile->GetModelFileName());
}

void ThrownItem::SetDataFile(const KQString& fileName) {
    mFileName = fileName;
    IVokDataMgr* data = IVokDataMgr::Get();
    SetDataIndex(data ? data->GetProjectileIndex(fileName) : kNullDataIndex);
}

float ThrownItem::GetWeight() const {
    const ProjectileFile* projectile = GetProjectile();
    return projectile ? static_cast<float>(mCount) * projectile->GetWeight() : 0.0f;
}

KQString ThrownItem::GetCountText() const {
    char text[32];
    // Two 32-bit counts need at most 10 + 1 + 10 characters and the terminator, 22 of the 32
    // bytes.
    std::snprintf(text, sizeof text, "%u/%u", static_cast<unsigned>(mCount), static_cast<unsigned>(mInitialCount));
    return KQString(text);
}

KQString ThrownItem::GetNameToken() const {
    const ProjectileFile* projectile = GetProjectile();
    return projectile ? projectile->GetNameToken() : KQString();
}

KQString ThrownItem::GetModelFileName() const {
    const ProjectileFile* projectile = GetProjectile();
    return projectile ? projectile->GetModelFileName() : KQString();
}

void ThrownItem::Write(std::ostream& out) const { WriteHead(out); }

void ThrownItem::Read(std::istream& in) {
    VokStreamReader r(in, "ThrownItem::Read");
    KQString name;
    std::uint32_t count = 0, initial = 0;
    ReadHead(r, name, count, initial);
    if (!r.Ok()) {
        // Passes the reader's failure on to the stream, where the caller can see it.
        in.setstate(std::ios::failbit);
        return;
    }
    mCount = count;
    mInitialCount = initial;
    SetDataFile(name);
}
