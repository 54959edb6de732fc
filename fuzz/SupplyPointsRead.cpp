// Reads arbitrary bytes as the supply points' stream form on the master, which sends each
// point's creation and shown state; a second set built from those messages, as every system
// builds its own, must hold as many points and write a form that reads again. A form that does
// not read sends nothing. Nothing may read out of bounds, hang or raise a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/object/KQPrimitives.h"
#include "TwoSystems.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/IKQSystemDirectory.h"
#include "objects/supply/SupplyPoints.h"

namespace {

// Hands the master's messages to the set under test, as the simulation does on every system.
struct World {
    KQGameMessageMgr* messages = nullptr;
    KQSystemDirectoryStandIn systems;
    SupplyPoints* points = nullptr;
    std::uint32_t sent = 0;

    World() {
        KQClassUtils::Create()->Initialize();
        KQClockMgr::Create()->Initialize();
        IKQSystemDirectory::Set(&systems);
        tavrin::fuzz::PlayTwoSystems(systems, 0);
        messages = KQGameMessageMgr::Create();
        messages->Initialize();
        KQGameMessageHandler<World>::Register(this, kMsgID_CreateSupplyPoint, &World::OnCreate);
        KQGameMessageHandler<World>::Register(this, kMsgID_SetSupplyPointHideShow, &World::OnShown);
    }
    void OnCreate(KQGameMessage* msg) {
        ++sent;
        if (points) points->Create(*msg);
    }
    void OnShown(KQGameMessage* msg) {
        ++sent;
        if (!points || !msg->HasPayloads({kClassID_KQUShort, kClassID_KQBool})) return;
        const std::uint32_t index = msg->GetPayloadUShort(0);
        if (index < points->GetCount()) points->SetShown(index, msg->GetPayloadBool(1));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    static World world;
    SupplyPoints read;
    SupplyPoints copy;
    world.points = &copy;
    world.sent = 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const bool ok = read.CreateFromSetupData(in);
    world.messages->Update();
    if (!ok) {
        if (world.sent != 0 || copy.GetCount() != 0) std::abort();
    } else {
        if (world.sent != 2 * copy.GetCount()) std::abort();
        std::ostringstream out;
        copy.Write(out);
        std::istringstream back(out.str());
        world.points = nullptr;
        if (!read.CreateFromSetupData(back)) std::abort();
        world.messages->Update();
        copy.Update();
    }
    world.points = nullptr;
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
