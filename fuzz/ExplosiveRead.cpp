// Reads arbitrary bytes as a placed explosive's or a rigid body's outside forms: the first
// byte picks the payloads of 444 (each taken from the bytes, one of them perhaps of another
// kind), the explosive's stream form, or the rigid body's (which either fails or reads back
// to the same bytes). The explosives' items are three of the types they take and one they do
// not; their models load as empty nodes. Nothing may crash or raise a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/IKQSystemDirectory.h"
#include "objects/PlacedModels.h"
#include "objects/mapobjects/ExplosiveItems.h"
#include "objects/mapobjects/SimExplosive.h"
#include "objects/mapobjects/SimRigidBody.h"
#include "state/IVokDataMgr.h"

namespace {

class ItemData final : public IVokDataMgr {
public:
    ItemData() { IVokDataMgr::Set(this); }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::HandHeldItems ? &mItems.table : nullptr;
    }

private:
    objects_test::ExplosiveItems mItems;
};

struct World {
    KQSystemDirectoryStandIn systems;
    ItemData data;
    objects_test::PlacedModels models;
    World() {
        KQClockMgr::Create()->Initialize();
        IKQSystemDirectory::Set(&systems);
    }
};

void Initialize(tavrin::fuzz::ByteReader& in) {
    KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimExplosive);
    const std::uint8_t odd = in.Byte() % 8;  // the payload of another kind (none from 6)
    for (std::uint8_t i = 0; i < 6; ++i) {
        if (i == odd) {
            init->AddPayload(in.Value<float>());
            continue;
        }
        switch (i) {
            case 0: {
                char text[32] = {};
                const std::size_t length = in.Byte() % sizeof(text);
                for (std::size_t k = 0; k < length && in.More(); ++k) text[k] = static_cast<char>(in.Byte());
                init->AddPayload(static_cast<const char*>(text));
                break;
            }
            case 1: init->AddPayload(static_cast<unsigned short>(in.Byte() % 6)); break;
            case 2: init->AddPayload(KQVector3(in.Value<float>(), in.Value<float>(), in.Value<float>())); break;
            case 3:
                init->AddPayload(KQQuat(in.Value<float>(), in.Value<float>(), in.Value<float>(), in.Value<float>()));
                break;
            case 4: init->AddPayload(in.Value<float>()); break;
            default: init->AddPayload(static_cast<unsigned int>(in.Value<std::uint32_t>())); break;
        }
    }
    SimExplosive explosive;
    explosive.Initialize(init);
    init->Release();
    explosive.Update();
    explosive.Destroy(SimDynamic::kApplyDynamicExplosionDamageFlag, KQVector3(), KQVector3(), KQVector3());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    static World world;
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: {
            tavrin::fuzz::ByteReader in(data + 1, size - 1);
            Initialize(in);
            break;
        }
        case 1: {
            SimExplosive explosive;
            std::istringstream in(bytes);
            explosive.Read(in);
            if (in) {
                std::ostringstream out;
                explosive.Write(out);
            }
            break;
        }
        default: {
            SimRigidBody body;
            std::istringstream in(bytes);
            body.Read(in);
            if (in) tavrin::fuzz::CheckReadsBackTheSameBytes(body);
            break;
        }
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
