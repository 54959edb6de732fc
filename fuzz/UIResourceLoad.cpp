// Reads arbitrary bytes as the UI resource file through the root container with the
// framework's classes (texts, buttons, button lists, the game's buttons, the images, the
// framed panels and the three-part image): whatever loads is positioned, finished, each
// screen opened, pressed at, updated and closed; nothing may read outside a list, divide by
// a size it lacks or hang.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "ui/component/KQRootContainer.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/widgets/KQUIClassFactory.h"

namespace {

void Send(KQRootContainer& root, std::uint16_t id, const char* name, std::int32_t x, std::int32_t y) {
    KQGameMessage* msg = KQGameMessage::Create(id);
    msg->SetSenderPlayerNdx(0);
    if (name) {
        msg->AddPayload("");
        msg->AddPayload(name);
        msg->AddPayload(true);
    } else {
        msg->AddPayloadLong(x);
        msg->AddPayloadLong(y);
    }
    root.ProcessMessage(msg);
    msg->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFrameworkComponentFactory::Install();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    {
        KQRootContainer root;
        root.Initialize();
        root.LoadResource(in, false, "fuzz");
        root.UpdatePosition();
        root.Finish();
        for (std::uint16_t i = 0; i < root.GetChildCount() && i < 8; ++i) {
            const KQString name = root.GetChild(i)->GetName();
            Send(root, kMsgID_OpenScreen, name.CStr(), 0, 0);
            Send(root, kMsgID_Mouse1Press, nullptr, 320, 240);
            root.AdvanceRepeat(0.3f);
            root.AdvanceRepeat(0.06f);
            Send(root, kMsgID_Mouse1Release, nullptr, 320, 240);
            KQGameMessage* accept = KQGameMessage::Create(kMsgID_Accept);
            accept->SetSenderPlayerNdx(0);
            root.ProcessMessage(accept);
            accept->Release();
            root.Update();
        }
        root.CloseAllOpenScreens();
    }
    KQUITextureTable::Get().Clear();
    return 0;
}
