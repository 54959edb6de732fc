// Reads class ids and typed values from arbitrary bytes through the class registry, as
// a game message reader would. Nothing may read outside its object, no pointer may come
// out of a stream, and what was read must write back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/object/KQPrimitives.h"
#include "frame/classes/KQClassUtils.h"

namespace {
std::string Written(KQClassUtils& registry, const KQStreamable* object) {
    std::ostringstream out;
    registry.WriteStreamable(object, out);
    return out.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static KQClassUtils* registry = [] {
        KQClassUtils* made = KQClassUtils::Create();
        made->Initialize();
        return made;
    }();

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    int& fatalErrors = tavrin::fuzz::FatalErrorCount();
    // At most a few hundred objects per input: each takes at least its two id bytes.
    for (int count = 0; count < 512 && in.good(); ++count) {
        fatalErrors = 0;
        KQStreamable* read = registry->ReadStreamable(in);
        if (!read) continue;
        KQObject* object = dynamic_cast<KQObject*>(read);
        if (!object || object->GetRefCount() != 1) std::abort();
        if (object->GetClassID() == kClassID_KQVoidPtr && object->GetVoidPtr() != nullptr) std::abort();
        if (fatalErrors == 0) {
            const std::string once = Written(*registry, object);
            std::istringstream again(once);
            KQStreamable* back = registry->ReadStreamable(again);
            if (!back || fatalErrors != 0) std::abort();
            if (Written(*registry, back) != once) std::abort();
            static_cast<KQObject*>(back)->Release();
        }
        object->Release();
    }
    return 0;
}
