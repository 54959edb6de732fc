/*
 * Keeps two parallel tables indexed by class id, one of creator functions and one of wire marks,
 * and uses the first to turn ids into new objects. Initialize empties both and runs the
 * registration steps; after that, CreateObject looks ids up. The streaming methods build on it: an
 * object is stored as a 16-bit id followed by its own body, and reading creates the object from
 * the id before letting it read that body.
 */
#include "frame/classes/KQClassUtils.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "core/streams/KQStreamIO.h"

namespace {

void LogRefusedClassID(std::uint32_t id, const char* reason) {
    KQChannelLine(0, "KQClassUtils: Could not create object for class id ", id, " (", reason, ")");
}

}  // namespace

// The lambda is written inside a member because the constructor is protected and could not be
// called from outside the class.
KQClassUtils* KQClassUtils::Create() {
    return Fill<KQClassUtils>([] { return new KQClassUtils; });
}

KQClassUtils::KQClassUtils() {
    for (KQClassCreator& creator : mCreators) creator = nullptr;
    for (bool& wire : mWire) wire = false;
}

KQClassUtils::~KQClassUtils() {
    Vacate(this);
}

// Registrations made before this call are lost, since both tables are emptied first. The three
// steps are virtual and run in this order, so a later one that registers an id already taken
// replaces the earlier creator.
std::int32_t KQClassUtils::Initialize() {
    for (KQClassCreator& creator : mCreators) creator = nullptr;
    for (bool& wire : mWire) wire = false;
    RegisterCoreClasses();
    RegisterPlatformClasses();
    RegisterTitleClasses();
    return 0;
}

// Id 0 is refused because the stream format uses it for a null object. Registering an id again
// replaces its creator and takes off an earlier wire mark.
void KQClassUtils::RegisterClass(std::uint32_t id, KQClassCreator creator) {
    if (id == 0 || id >= kMaxClassIDs) return;
    mCreators[id] = creator;
    mWire[id] = false;
}

void KQClassUtils::RegisterWireClass(std::uint32_t id, KQClassCreator creator) {
    if (id == 0 || id >= kMaxClassIDs) return;
    mCreators[id] = creator;
    // A null creator empties the entry, so it must not stay marked.
    mWire[id] = creator != nullptr;
}

// Id 0 needs no check of its own: neither register method accepts it, so its mark stays false.
bool KQClassUtils::IsWireClass(std::uint32_t id) const { return id < kMaxClassIDs && mWire[id]; }

KQStreamable* KQClassUtils::CreateObject(std::uint32_t id) {
    if (id == 0 || id >= kMaxClassIDs) {
        LogRefusedClassID(id, "out of range");
        return nullptr;
    }
    if (!mCreators[id]) {
        LogRefusedClassID(id, "not registered");
        return nullptr;
    }
    return mCreators[id]();
}

KQStreamable* KQClassUtils::ReadStreamable(std::istream& in) {
    std::uint16_t id = 0;
    KQReadUInt16(in, &id);
    if (id == 0) return nullptr;  // a null object, or the id could not be read
    // When the id is refused, the result is null and no body is read.
    KQStreamable* object = CreateObject(id);
    if (object) object->Read(in);
    return object;
}

// A null object becomes the id 0 alone, which ReadStreamable turns back into null.
void KQClassUtils::WriteStreamable(const KQStreamable* object, std::ostream& out) {
    const std::uint16_t id = object ? object->GetClassID() : 0;
    KQWriteUInt16(out, &id);
    if (object) object->Write(out);
}

KQObject* KQClassUtils::ReadObject(std::istream& in) {
    KQStreamable* rval = ReadStreamable(in);
    KQASSERT((dynamic_cast< KQObject* > (rval)));
    // A null result stays null through the cast.
    KQObject* object = dynamic_cast<KQObject*>(rval);
    // A streamable that is no KQObject cannot be handed out here, and nobody else
    // holds it: it is deleted rather than lost.
    if (rval && !object) delete rval;
    return object;
}

void KQClassUtils::WriteObject(const KQObject* object, std::ostream& out) { WriteStreamable(object, out); }

bool KQClassUtils::QueryReady(std::uint32_t argument) {
    (void)argument;
    return true;
}

void KQClassUtils::RegisterCoreClasses() {
    RegisterWireClass(kClassID_KQBool, []() -> KQStreamable* { return KQBool::Create(); });
    RegisterWireClass(kClassID_KQChar, []() -> KQStreamable* { return KQChar::Create(); });
    RegisterWireClass(kClassID_KQUChar, []() -> KQStreamable* { return KQUChar::Create(); });
    RegisterWireClass(kClassID_KQShort, []() -> KQStreamable* { return KQShort::Create(); });
    RegisterWireClass(kClassID_KQUShort, []() -> KQStreamable* { return KQUShort::Create(); });
    RegisterWireClass(kClassID_KQInt, []() -> KQStreamable* { return KQInt::Create(); });
    RegisterWireClass(kClassID_KQUInt, []() -> KQStreamable* { return KQUInt::Create(); });
    RegisterWireClass(kClassID_KQLong, []() -> KQStreamable* { return KQLong::Create(); });
    RegisterWireClass(kClassID_KQULong, []() -> KQStreamable* { return KQULong::Create(); });
    RegisterWireClass(kClassID_KQInt64, []() -> KQStreamable* { return KQInt64::Create(); });
    RegisterWireClass(kClassID_KQFloat, []() -> KQStreamable* { return KQFloat::Create(); });
    RegisterWireClass(kClassID_KQFloat2, []() -> KQStreamable* { return KQFloat2::Create(); });
    RegisterWireClass(kClassID_KQFloat3, []() -> KQStreamable* { return KQFloat3::Create(); });
    RegisterWireClass(kClassID_KQFloat4, []() -> KQStreamable* { return KQFloat4::Create(); });
    RegisterWireClass(kClassID_KQDouble, []() -> KQStreamable* { return KQDouble::Create(); });
    RegisterWireClass(kClassID_KQStr, []() -> KQStreamable* { return KQStr::Create(); });
    RegisterWireClass(kClassID_KQUIStr, []() -> KQStreamable* { return KQUIStr::Create(); });
    // Registered without the wire mark: CreateObject can make one, but IsWireClass answers false
    // for it.
    RegisterClass(kClassID_KQVoidPtr, []() -> KQStreamable* { return KQVoidPtr::Create(); });
}
