/*
 * Holds a character's looks as names, numbers and a keyed attachment list, and moves them through
 * binary streams. Read, Write and GetStreamSize each spell out the same sequence after the base
 * part, so a new field must go into all three, at the same place in the first two. The character
 * file, short name and type text are worked out from the fields on each call, so they follow any
 * change at once.
 */
#include "data/character/ActorData.h"

#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/streams/KQStreamIO.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"
#include "ui/IKQStringTable.h"

namespace {

constexpr const char* kReader = "ActorData::Read";
// An attachment's fewest bytes: two string lengths.
constexpr std::uint32_t kAttachmentMinBytes = 2 * kStringMinBytes;

}  // namespace

bool ActorData::Load(const KQString& path) {
    (void)path;
    KQASSERT(false);
    return false;
}

bool ActorData::Save(const KQString& path) {
    (void)path;
    KQASSERT(false);
    return false;
}

void ActorData::SetDefaults() {
    ResetVersion();
    mName.Clear();
    mSecondName.Clear();
    mModelName.Clear();
    mCharacterType = kDefaultType;
    mVoice = kDefaultVoice;
    mActorFlag = 0;
    mFaceName.Clear();
    mAttachments.Clear();
}

// GetCharacterFileName depends on this name and gives an empty result without it.
void ActorData::SetModelName(const KQString& name) {
    KQASSERT_TEXT(name.Length() != 0, "name.Length()");
    mModelName = name;
}

void ActorData::SetFaceName(const KQString& name) {
    KQASSERT_TEXT(name.Length() != 0, "name.Length()");
    mFaceName = name;
}

KQString ActorData::GetCharacterFileName() const {
    if (mModelName.IsEmpty()) return KQString();
    std::string base = mModelName.CStr();
    // The directory goes first so that a dot in it is not taken for the extension: gear.v2\pack
    // gives pack, where cutting at the dot first would leave gear.
    const std::size_t slash = base.find_last_of("\\/");
    if (slash != std::string::npos) base.erase(0, slash + 1);
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.erase(dot);
    KQString file(("character\\" + base + ".chr").c_str());
    file.ToLower();
    return file;
}

// The index is written only on a match; otherwise the caller's value stays.
bool ActorData::FindAttachment(const KQString& key, std::uint32_t& index) const {
    for (std::uint32_t i = 0; i < mAttachments.Size(); ++i) {
        if (mAttachments[i].mKey == key) {
            index = i;
            return true;
        }
    }
    return false;
}

// A repeated key drops the new value. Read does not pass through here, so repeated keys in a
// stream are kept and lookups find the first.
void ActorData::AddAttachment(const KQString& key, const KQString& value) {
    std::uint32_t index = 0;
    if (FindAttachment(key, index)) return;
    ActorAttachment attachment;
    attachment.mKey = key;
    attachment.mValue = value;
    mAttachments.Add(attachment);
}

// "John Smith" gives "J. Smith" and "Juan de Silva" gives "J. de Silva"; a single word such as
// "Ana" gives "A. " with its trailing blank.
KQString ActorData::GetShortName() const {
    KQString shortName;
    if (mName.Length() == 0) return shortName;
    const char first[2] = {mName[0], '\0'};
    shortName = first;
    shortName.Append(". ");
    const unsigned short blank = mName.Find(' ');
    if (blank != KQString::kNotFound) shortName.Append(mName.CStr() + blank + 1);
    return shortName;
}

KQUnicodeString ActorData::GetTypeText() const {
    // Types 0, 1 and 3 have entries of their own; the rest, including the default type 7, keep
    // 524.
    std::int32_t entry = 524;
    if (mCharacterType == 0) entry = 522;
    if (mCharacterType == 1) entry = 521;
    if (mCharacterType == 3) entry = 523;
    KQUnicodeString text;
    if (const IKQStringTable* table = IKQStringTable::Get()) table->GetText(IKQStringTable::MakeId(14, entry), text);
    return text;
}

void ActorData::Read(std::istream& in) {
    // Cleared before anything can fail, so an early return cannot leave the previous attachments
    // behind.
    mAttachments.Clear();
    KQDataFile::Read(in);
    // The 9 bytes are the flag (1), type (4) and voice (4), checked together because the three
    // reads below are not tested one by one.
    if (!KQReadString(in, mName, kReader) || !KQReadString(in, mSecondName, kReader) ||
        !KQReadString(in, mModelName, kReader) || !KQHasBytes(in, 9, kReader)) {
        return;
    }
    KQReadByte(in, &mActorFlag);
    KQReadUInt32(in, &mCharacterType);
    KQReadUInt32(in, &mVoice);
    std::uint32_t count = 0;
    if (!KQReadString(in, mFaceName, kReader) || !KQReadCount(in, count, kAttachmentMinBytes, kReader)) return;
    if (count == 0 || !mAttachments.Resize(count)) return;
    for (ActorAttachment& attachment : mAttachments) {
        if (!KQReadString(in, attachment.mKey, kReader) || !KQReadString(in, attachment.mValue, kReader)) {
            // A broken pair discards the whole list, while the names and numbers already read keep
            // their new values.
            mAttachments.Clear();
            return;
        }
    }
}

// The flag goes out before type and voice, unlike the member order; Read expects it there.
void ActorData::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    KQString::WriteBinary(out, mName);
    KQString::WriteBinary(out, mSecondName);
    KQString::WriteBinary(out, mModelName);
    KQWriteByte(out, &mActorFlag);
    KQWriteUInt32(out, &mCharacterType);
    KQWriteUInt32(out, &mVoice);
    KQString::WriteBinary(out, mFaceName);
    const std::uint32_t count = mAttachments.Size();
    KQWriteUInt32(out, &count);
    for (const ActorAttachment& attachment : mAttachments) {
        KQString::WriteBinary(out, attachment.mKey);
        KQString::WriteBinary(out, attachment.mValue);
    }
}

// Must equal the bytes Write produces. Strings and attachments vary, so it is summed afresh on
// each call.
std::uint32_t ActorData::GetStreamSize() const {
    KQFieldSizer size;
    size.Add(KQDataFile::GetStreamSize());
    size.Text(mName);
    size.Text(mSecondName);
    size.Text(mModelName);
    size.U8();    // the actor flag
    size.UInt();  // the character type
    size.UInt();  // the voice
    size.Text(mFaceName);
    size.UInt();  // the attachments' count
    for (const ActorAttachment& attachment : mAttachments) {
        size.Text(attachment.mKey);
        size.Text(attachment.mValue);
    }
    return size.Bytes();
}
