#include "objects/items/ThrownItem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/debug/KQDebugger.h"
#include "core/text/KQXMLTag.h"
#include "data/equipment/ProjectileFile.h"
#include "frame/messages/VokStreamReader.h"
#include "state/IVokDataMgr.h"

namespace {

void AddChild(KQXMLTag& element, const char* name, const char* text) {
    KQXMLTag* child = KQXMLTag::Create(name);
    child->SetContent(text);
    element.AddChild(child);
}

}  // namespace

const ProjectileFile* ThrownItem::GetProjectile() const {
    IVokDataMgr* data = IVokDataMgr::Get();
    return data ? data->GetProjectile(mDataIndex) : nullptr;
}

void ThrownItem::SetDataIndex(std::uint16_t index) {
    mDataIndex = index;
    const ProjectileFile* projectile = GetProjectile();
    mAlternateThrow = projectile && projectile->GetWeight() >= kAlternateThrowWeight;
    if (!projectile) return;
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

void ThrownItem::Write(std::ostream& out) const {
    KQString::WriteBinary(out, mFileName);
    VokPut<std::uint32_t>(out, mCount);
    VokPut<std::uint32_t>(out, mInitialCount);
}

void ThrownItem::Read(std::istream& in) {
    VokStreamReader r(in, "ThrownItem::Read");
    const KQString name = r.Text();
    const auto count = r.Get<std::uint32_t>();
    const auto initial = r.Get<std::uint32_t>();
    if (!r.Ok()) {
        in.setstate(std::ios::failbit);
        return;
    }
    mCount = count;
    mInitialCount = initial;
    SetDataFile(name);
}

bool ThrownItem::ReadXml(const KQXMLTag& element) {
    KQString fileName;
    bool haveFile = false;
    bool haveCount = false;
    unsigned long count = 0;
    for (const KQXMLTag* child = element.GetFirstChild(); child; child = child->GetNext()) {
        const KQString& name = child->GetName();
        if (name == "ItemFileName") {
            fileName = child->GetContent();
            haveFile = true;
        } else if (name == "Count") {
            const char* begin = child->GetContent().CStr();
            char* end = nullptr;
            errno = 0;
            count = std::strtoul(begin, &end, 10);
            haveCount = end != begin && *end == '\0' && errno != ERANGE && *begin != '-' && count <= 0xFFFFFFFFul;
            if (!haveCount) {
                KQChannelLine(0, "ThrownItem::ReadXml - count \"", begin, "\" out of range, item not read");
                return false;
            }
        }
    }
    if (haveFile) SetDataFile(fileName);
    if (haveCount) SetInitialCount(static_cast<std::uint32_t>(count));
    return true;
}

void ThrownItem::WriteXml(KQXMLTag& element) const {
    char text[32];
    std::snprintf(text, sizeof text, "%f", 1.0);
    AddChild(element, "VersionNumber", text);
    AddChild(element, "ItemFileName", mFileName.CStr());
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(mCount));
    AddChild(element, "Count", text);
}
