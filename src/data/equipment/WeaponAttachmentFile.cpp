/*
 * Holds a list of weapons, each with its own list of attachments, and moves it between memory, XML
 * and a binary stream. The XML reader fills the member list directly through AddWeapon, while the
 * binary reader builds a separate list and assigns it at the end. The two accessors share one
 * empty record, so they can return a reference even on a miss. Attachment names and points are
 * lower-cased when added or read from XML; the binary path takes them as stored.
 */
#include "data/equipment/WeaponAttachmentFile.h"

#include <cstdio>
#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"

namespace {

constexpr const char* kReader = "WeaponAttachmentFile::Read";
// The fewest bytes of a weapon (name length, attachment count) and of an attachment (id,
// name length, point length).
constexpr std::uint32_t kWeaponMinBytes = kStringMinBytes + 4;
constexpr std::uint32_t kAttachmentMinBytes = 1 + 2 * kStringMinBytes;

KQString Lower(const KQString& text) {
    KQString lower = text;
    lower.ToLower();
    return lower;
}

// The record is reached through a pointer that is never deleted, so no destructor runs on it at
// exit and references to it stay valid even in late shutdown code.
const WeaponAttachments& EmptyWeapon() {
    // Built on first use and kept to the end, so callers may hold on to it.
    static const WeaponAttachments* const kEmpty = new WeaponAttachments;
    return *kEmpty;
}

}  // namespace

WeaponAttachmentFile::WeaponAttachmentFile() : KQDataFile(kCurrentVersion) { SetDefaults(); }

void WeaponAttachmentFile::SetDefaults() {
    ResetVersion();
    mWeapons.Clear();
}

const WeaponAttachments& WeaponAttachmentFile::GetWeapon(std::uint32_t index) const {
    if (index >= mWeapons.Size()) {
        KQASSERT(index < mWeapons.Size());
        return EmptyWeapon();
    }
    return mWeapons[index];
}

const WeaponAttachments& WeaponAttachmentFile::FindWeapon(const KQString& weaponName) const {
    for (const WeaponAttachments& weapon : mWeapons) {
        if (weapon.mWeaponName == weaponName) return weapon;
    }
    // The line is written only when KQDebugger::Get(0) answers true, but the assertion below does
    // not depend on that. Negating a string literal gives false, so the condition fails and
    // carries its own message text.
    if (KQDebugger::Get(0)) {
        std::string line = "Can't find weapon ";
        line += weaponName.CStr();
        line += " in the attachment array\n";
        KQWriteChannel0(line.c_str());
    }
    KQASSERT(!"Can't find weapon in the attachment array");
    return EmptyWeapon();
}

// The name is not compared with those already present: a second weapon of the same name is stored,
// yet FindWeapon keeps answering the first.
std::uint32_t WeaponAttachmentFile::AddWeapon(const KQString& weaponName) {
    WeaponAttachments weapon;
    weapon.mWeaponName = weaponName;
    return mWeapons.Add(weapon);
}

bool WeaponAttachmentFile::AddAttachment(std::uint32_t weapon, std::uint8_t id, const KQString& name,
                                         const KQString& point) {
    if (weapon >= mWeapons.Size()) return false;
    WeaponAttachment attachment;
    attachment.mID = id;
    attachment.mName = Lower(name);
    attachment.mPoint = Lower(point);
    mWeapons[weapon].mAttachments.Add(attachment);
    return true;
}

void WeaponAttachmentFile::RemoveWeapon(std::uint32_t index) {
    const std::uint32_t count = mWeapons.Size();
    if (index >= count) return;
    // With three weapons and index 0, slot 1 is copied to 0 and slot 2 to 1, then slot 2 is
    // emptied and the size becomes 2. The check above also covers an empty list, so count - 1
    // cannot wrap around.
    for (std::uint32_t i = index; i + 1 < count; ++i) mWeapons[i] = mWeapons[i + 1];
    // The slot past the new end gives its strings and list back now, not at the next add.
    mWeapons[count - 1] = WeaponAttachments();
    mWeapons.Resize(count - 1);
}

// ------------------------------------------------------------------------- XML form

void WeaponAttachmentFile::ReadTags(const KQXMLTag& root) {
    const std::uint32_t children = root.GetNumChildren();
    mWeapons.Clear();
    // WriteTags puts out one version element beside the weapons, so six children reserve room for
    // five weapons. The test keeps 0 - 1 from wrapping to a huge capacity.
    if (children > 1) mWeapons.SetCapacity(children - 1);
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        // Has to come before the weapon case, which accepts any element name and would store a
        // weapon called "VersionNumber".
        if (tag->GetName() == "VersionNumber") {
            ReadVersion(*tag);
            continue;
        }
        // Any other element is a weapon named by the element; each child is one
        // attachment whose element name is its id.
        const std::uint32_t weapon = AddWeapon(tag->GetName());
        // The reference points into mWeapons, whose storage may move when the list grows, so it is
        // taken after AddWeapon and not kept for the next pass.
        KQArray<WeaponAttachment>& attachments = mWeapons[weapon].mAttachments;
        attachments.SetCapacity(tag->GetNumChildren());
        for (const KQXMLTag* child = tag->GetFirstChild(); child; child = child->GetNext()) {
            WeaponAttachment attachment;
            attachment.mID = static_cast<std::uint8_t>(KQDataValues::ReadInt(child->GetName()));
            // Attributes are matched by name, so their order does not matter; a missing one leaves
            // its string empty.
            for (std::uint32_t i = 0; i < child->GetNumAttributes(); ++i) {
                const KQXMLAttribute& attribute = child->GetAttribute(i);
                if (attribute.GetName() == "Name") attachment.mName = Lower(attribute.GetValue());
                else if (attribute.GetName() == "Point") attachment.mPoint = Lower(attribute.GetValue());
            }
            attachments.Add(attachment);
        }
    }
}

void WeaponAttachmentFile::WriteTags(KQXMLTag& root) const {
    WriteVersion(root);
    for (const WeaponAttachments& weapon : mWeapons) {
        KQXMLTag* weaponTag = KQDataValues::AddElement(root, weapon.mWeaponName.CStr());
        if (!weaponTag) continue;
        for (const WeaponAttachment& attachment : weapon.mAttachments) {
            char id[8];
            // The largest id, 255, needs three digits and a terminator, so eight characters are
            // enough.
            std::snprintf(id, sizeof id, "%d", static_cast<int>(attachment.mID));
            KQXMLTag* tag = KQDataValues::AddElement(*weaponTag, id);
            if (!tag) continue;
            tag->AddAttribute("Name", attachment.mName.CStr());
            tag->AddAttribute("Point", attachment.mPoint.CStr());
        }
    }
}

// ------------------------------------------------------------------------- binary form

void WeaponAttachmentFile::Read(std::istream& in) {
    KQDataFile::Read(in);
    if (!in) return;
    std::uint32_t weaponCount = 0;
    if (!KQReadCount(in, weaponCount, kWeaponMinBytes, kReader)) return;
    // The early returns below drop this local list and leave mWeapons as it was. Reading into
    // mWeapons directly would leave a half-filled list when the stream ends in the middle.
    KQArray<WeaponAttachments> weapons(kWeaponStep);
    if (!weapons.Resize(weaponCount)) return;
    for (WeaponAttachments& weapon : weapons) {
        if (!KQReadString(in, weapon.mWeaponName, kReader)) return;
        std::uint32_t attachmentCount = 0;
        if (!KQReadCount(in, attachmentCount, kAttachmentMinBytes, kReader)) return;
        if (!weapon.mAttachments.Resize(attachmentCount)) return;
        for (WeaponAttachment& attachment : weapon.mAttachments) {
            if (!KQHasBytes(in, 1, kReader)) return;
            KQReadByte(in, &attachment.mID);
            if (!KQReadString(in, attachment.mName, kReader) || !KQReadString(in, attachment.mPoint, kReader)) return;
        }
    }
    mWeapons = weapons;
}

// Each count precedes its entries because Read sizes a list before filling it; the order of id,
// name and point must match Read's as well.
void WeaponAttachmentFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    const std::uint32_t weaponCount = mWeapons.Size();
    KQWriteUInt32(out, &weaponCount);
    for (const WeaponAttachments& weapon : mWeapons) {
        KQString::WriteBinary(out, weapon.mWeaponName);
        const std::uint32_t attachmentCount = weapon.mAttachments.Size();
        KQWriteUInt32(out, &attachmentCount);
        for (const WeaponAttachment& attachment : weapon.mAttachments) {
            KQWriteByte(out, &attachment.mID);
            KQString::WriteBinary(out, attachment.mName);
            KQString::WriteBinary(out, attachment.mPoint);
        }
    }
}

// Must add up to what Write puts out: with no weapons that is the base part plus four bytes for
// the count.
std::uint32_t WeaponAttachmentFile::GetStreamSize() const {
    KQFieldSizer size;
    size.Add(KQDataFile::GetStreamSize());
    size.UInt();  // the weapons' count
    for (const WeaponAttachments& weapon : mWeapons) {
        size.Text(weapon.mWeaponName);
        size.UInt();  // the attachments' count
        for (const WeaponAttachment& attachment : weapon.mAttachments) {
            size.U8();  // the id
            size.Text(attachment.mName);
            size.Text(attachment.mPoint);
        }
    }
    return size.Bytes();
}
