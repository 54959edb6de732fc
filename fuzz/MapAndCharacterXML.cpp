// Reads arbitrary bytes as the XML text of a game type, a character model or game set,
// or one of a map's companion files (vehicle grid, sounds, environment, TOE,
// destructible objects), chosen by the first byte, as a mod delivers them. Nothing may
// crash, hang or raise the file error; what has a binary form streams to its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/math/KQRandom.h"
#include "data/character/ActorData.h"
#include "data/character/CharacterGameSetFile.h"
#include "data/character/CharacterModelSetFile.h"
#include "data/gametype/GameTypeFile.h"
#include "data/map/DestructibleObjectFile.h"
#include "data/map/EnvironmentFile.h"
#include "data/map/SoundFileReader.h"
#include "data/map/TOEFile.h"
#include "data/map/VehicleGridFileReader.h"

namespace {

template <typename File>
bool Load(File& file, const std::string& bytes) {
    std::istringstream in(bytes);
    return file.LoadFromStream(in);
}

template <typename File>
void LoadAndStream(const std::string& bytes) {
    File file;
    if (Load(file, bytes)) tavrin::fuzz::CheckWritesBackTheSameBytes(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 8) {
        case 0: LoadAndStream<GameTypeFile>(bytes); break;
        case 1: {
            CharacterModelSetFile models;
            if (Load(models, bytes)) {
                tavrin::fuzz::CheckWritesBackTheSameBytes(models);
                KQRandom random;
                random.Seed(static_cast<std::uint32_t>(size));
                ActorData actor;
                models.GenerateActorData(actor, &random);
                tavrin::fuzz::CheckWritesBackTheSameBytes(actor);
            }
            break;
        }
        case 2: LoadAndStream<CharacterGameSetFile>(bytes); break;
        case 3: {
            VehicleGridFileReader grid;
            Load(grid, bytes);
            break;
        }
        case 4: {
            SoundFileReader sounds;
            Load(sounds, bytes);
            break;
        }
        case 5: {
            EnvironmentFile env;
            Load(env, bytes);
            break;
        }
        case 6: {
            TOEFile toe;
            Load(toe, bytes);
            break;
        }
        default: {
            DestructibleObjectFile objects;
            Load(objects, bytes);
            break;
        }
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
