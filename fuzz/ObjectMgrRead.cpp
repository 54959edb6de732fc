// Reads arbitrary bytes as the object manager's stream form: a refused read throws
// KQFileException and raises no fatal error; an accepted one writes back to bytes that read
// the same into an emptied manager.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "ObjectMgrWorld.h"
#include "core/files/KQFileException.h"

namespace {

std::string Written(const VokObjectMgr& objects) {
    std::ostringstream out;
    objects.Write(out);
    return out.str();
}

bool ReadFrom(VokObjectMgr& objects, const std::string& bytes) {
    std::istringstream in(bytes);
    try {
        objects.Read(in);
    } catch (const KQFileException&) {
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static tavrin::fuzz::ObjectMgrWorld world;
    VokObjectMgr& objects = *world.objects;
    objects.Reset();
    tavrin::fuzz::FatalErrorCount() = 0;
    const bool read = ReadFrom(objects, std::string(reinterpret_cast<const char*>(data), size));
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (objects.CountGameObjects() > VokObjectMgr::kMaxGameObjectID + 1) std::abort();
    if (read) {
        const std::string once = Written(objects);
        objects.Reset();
        if (!ReadFrom(objects, once) || Written(objects) != once) std::abort();
    }
    objects.Reset();
    return 0;
}
