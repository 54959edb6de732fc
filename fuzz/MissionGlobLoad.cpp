// The sample mission loaded again, whole, while it runs, from its real map glob with one
// member rewritten: the map, its collision cache, its destructible objects and textures, or
// the mission file with its setup data beside the glob. The first byte picks the member, the
// second how: 0, the rest of the input replaces it; otherwise the rest is laid over the
// member's bytes (XOR) from the offset in the next four bytes. The glob is written back as
// the packer writes it, into a scratch copy of the game data the mission is played from, and
// the mission is locked and loaded again as the launch line loads it. Nothing may crash or
// hang, and the game runs on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "GlobWriter.h"
#include "RunningMission.h"
#include "core/files/KQGlob.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMission = "m01_kessa_pumphouse.mis";
constexpr const char* kGlob = "maps/kessa_valley.glb";

struct Members {
    fs::path data;
    std::vector<globpack::InputFile> glob;  // as the real glob holds them
    std::vector<std::uint8_t> mission;
};

Members& Real() {
    static Members members;
    return members;
}

std::vector<std::uint8_t> ReadHost(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every member of the glob, in its order.
std::vector<globpack::InputFile> ReadGlob(const fs::path& path) {
    std::vector<globpack::InputFile> files;
    const std::vector<std::uint8_t> bytes = ReadHost(path);
    KQGlobInfo glob;
    if (glob.Open(new std::istringstream(std::string(bytes.begin(), bytes.end())), "real.glb") !=
        KQGlobInfo::OpenResult::Opened)
        return files;
    glob.SetGrowable();
    const char* name = nullptr;
    std::uint32_t nameLength = 0;
    while (std::iostream* entry = glob.Next(&name, &nameLength)) {
        globpack::InputFile file;
        file.name.assign(name, std::strlen(name));
        file.data.assign(std::istreambuf_iterator<char>(*entry), std::istreambuf_iterator<char>());
        files.push_back(std::move(file));
    }
    return files;
}

void Rewrite(std::vector<std::uint8_t>& member, const std::uint8_t* data, std::size_t size, bool replace) {
    if (replace) {
        member.assign(data, data + size);
        return;
    }
    std::uint32_t at = 0;
    for (int i = 0; i < 4 && i < static_cast<int>(size); ++i) at |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    if (member.empty() || size <= 4) return;
    at %= static_cast<std::uint32_t>(member.size());
    for (std::size_t k = 4; k < size && at < member.size(); ++k, ++at) member[at] ^= data[k];
}

void LoadMissionAgain() {
    KQSendMessage(kMsgID_MissionLocked, KQMessageRoute::MasterSendAll(kSystemChannel_Sim, true), [](KQGameMessage* msg) {
        msg->AddPayload(kMission);
        msg->AddPayload(false);
    });
    KQSendMessage(kMsgID_LoadMission, KQMessageRoute::MasterPostScope0(kSystemChannel_Sim),
                  [](KQGameMessage* msg) { msg->AddPayload(kMission); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Members& real = Real();
    static std::string scratch = (fs::temp_directory_path() / "tavrin-fuzz-glob-XXXXXX").string();
    if (!mkdtemp(scratch.data())) std::abort();
    // The copy of the data goes with the process.
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    });
    real.data = fs::path(scratch) / "data";
    fs::copy(fs::path(TAVRIN_SOURCE_DIR) / "data", real.data, fs::copy_options::recursive);
    real.glob = ReadGlob(real.data / kGlob);
    real.mission = ReadHost(real.data / kMission);
    if (real.glob.empty() || real.mission.empty()) std::abort();
    fuzz_mission::DataDirectory() = real.data.string();
    fuzz_mission::StartForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const Members& real = Real();
    std::vector<globpack::InputFile> glob = real.glob;
    std::vector<std::uint8_t> mission = real.mission;
    const std::size_t pick = data[0] % (glob.size() + 1);
    std::vector<std::uint8_t>& member = pick < glob.size() ? glob[pick].data : mission;
    Rewrite(member, data + 2, size - 2, data[1] == 0);
    {
        std::ofstream out(real.data / kGlob, std::ios::binary | std::ios::trunc);
        if (!globpack::WriteGlob(out, glob, globpack::Packing::Stored)) return 0;
    }
    std::ofstream(real.data / kMission, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(mission.data()), static_cast<std::streamsize>(mission.size()));
    LoadMissionAgain();
    // Loaded and running again, or refused, within ten seconds of frames.
    for (int frame = 0; frame < 600 && fuzz_mission::Frames(1); ++frame) {
        if (frame > 2 && fuzz_mission::IsRunning()) break;
    }
    if (!fuzz_mission::Frames(1)) std::abort();
    return 0;
}
