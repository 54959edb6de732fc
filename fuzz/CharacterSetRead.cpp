// Reads arbitrary bytes as the binary form of a game type, a character model set, a
// character game set or an actor data record, chosen by the first byte. A read either
// fails the stream without raising the file error, or succeeds and then writes back
// exactly GetStreamSize bytes, which read again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "data/character/ActorData.h"
#include "data/character/CharacterGameSetFile.h"
#include "data/character/CharacterModelSetFile.h"
#include "data/gametype/GameTypeFile.h"

namespace {

template <typename Object>
void Check(const std::string& bytes) {
    Object object;
    std::istringstream in(bytes);
    object.Read(in);
    if (!in) return;
    tavrin::fuzz::CheckWritesBackTheSameBytes(object);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: Check<GameTypeFile>(bytes); break;
        case 1: Check<CharacterModelSetFile>(bytes); break;
        case 2: Check<CharacterGameSetFile>(bytes); break;
        default: Check<ActorData>(bytes); break;
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
