// Reads arbitrary bytes as a movable map object: the first byte picks the stream form of a
// SimDynamic, a pane, a target or a searchlight, or the rest as the property text of a map object's model
// (through its initialisation). A stream read either fails or gives an object whose written
// form reads back to the same bytes; a property text always gives a category of the table
// and its hit points. Nothing may crash or raise a fatal error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/IKQSystemDirectory.h"
#include "objects/mapobjects/SimDynamic.h"
#include "objects/mapobjects/SimGlass.h"
#include "objects/mapobjects/SimSpotlight.h"
#include "objects/mapobjects/SimTarget.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"

namespace {

class TextNode final : public KQNode {
public:
    explicit TextNode(const std::string& text) {
        mFileName = text.c_str();
        SetName(KQString("fuzz_root"));
    }
};

struct World {
    KQSystemDirectoryStandIn systems;
    World() {
        KQClockMgr::Create()->Initialize();
        IKQSystemDirectory::Set(&systems);
    }
};

std::unique_ptr<SimDynamic> Make(std::uint8_t kind) {
    switch (kind % 4) {
        case 1: return std::make_unique<SimGlass>();
        case 2: return std::make_unique<SimTarget>();
        case 3: return std::make_unique<SimSpotlight>();
        default: return std::make_unique<SimDynamic>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    tavrin::fuzz::FatalErrorCount() = 0;
    static World world;
    if (size == 0) return 0;
    const std::uint8_t kind = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (kind >= 0x80) {
        // The text up to its first zero, as a node's text is kept.
        Actor actor(1);
        actor.SetNode(new TextNode(bytes));
        std::unique_ptr<SimDynamic> object = Make(kind);
        KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimMapObject);
        init->AddPayload(static_cast<void*>(static_cast<IActor*>(&actor)));
        init->AddPayload(static_cast<void*>(actor.GetNode()));
        init->AddPayload(static_cast<void*>(nullptr));
        init->AddPayload(true);
        object->Initialize(init);
        init->Release();
        const std::int32_t category = object->GetDestroyCategory();
        if (category < 0 || category > SimDynamic::kCategory_Indestructible || !(object->GetHitPoints() > 0.0f))
            std::abort();
        object.reset();
    } else {
        std::unique_ptr<SimDynamic> object = Make(kind);
        std::istringstream in(bytes);
        object->Read(in);
        if (in) {
            std::ostringstream out;
            object->Write(out);
            std::unique_ptr<SimDynamic> again = Make(kind);
            std::istringstream back(out.str());
            again->Read(back);
            std::ostringstream twice;
            again->Write(twice);
            if (!back || twice.str() != out.str()) std::abort();
        }
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
