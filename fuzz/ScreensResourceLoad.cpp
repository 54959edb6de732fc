// Reads arbitrary bytes as the UI resource file through the root container with the full
// factory of the front-end screens (every class code reachable): whatever loads is finished,
// each screen opened, navigated, chosen at, accepted, backed out of, updated and closed;
// nothing may read outside a list, dereference a missing child or hang.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "screens/VokScreenFactory.h"
#include "ui/component/KQRootContainer.h"
#include "ui/component/KQUITextureTable.h"

namespace {

void Send(KQComponent& to, std::uint16_t id, std::int32_t a = -1, std::int32_t b = -1) {
    KQGameMessage* msg = KQGameMessage::Create(id);
    msg->SetSenderPlayerNdx(0);
    if (a >= 0) msg->AddPayload(static_cast<int>(a));
    if (b >= 0) msg->AddPayload(static_cast<int>(b));
    to.ProcessMessage(msg);
    msg->Release();
}

void Open(KQRootContainer& root, const char* name) {
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_OpenScreen);
    msg->AddPayload("");
    msg->AddPayload(name);
    msg->AddPayload(true);
    root.ProcessMessage(msg);
    msg->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    VokScreenFactory::Install();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    {
        KQRootContainer root;
        root.Initialize();
        root.LoadResource(in, false, "fuzz");
        root.UpdatePosition();
        root.Finish();
        for (std::uint16_t i = 0; i < root.GetChildCount() && i < 8; ++i) {
            KQComponent* screen = root.GetChild(i);
            const KQString name = screen->GetName();
            Open(root, name.CStr());
            Send(*screen, kMsgID_UIMessage, kUIMessage_Navigate, 3);
            Send(*screen, kMsgID_UIMessage, kUIMessage_Navigate, 1);
            root.Update();
            KQGameMessage* selected = KQGameMessage::Create(kMsgID_ComponentSelected);
            selected->SetSenderPlayerNdx(0);
            auto* container = dynamic_cast<KQContainer*>(screen);
            selected->AddPayload(static_cast<KQObject*>(container && container->GetChildCount() ? container->GetChild(0) : screen));
            selected->AddPayload(false);
            screen->ProcessMessage(selected);
            selected->Release();
            Send(*screen, kMsgID_Accept);
            Send(*screen, kMsgID_Back);
            root.Update();
        }
        root.CloseAllOpenScreens();
        for (std::uint16_t i = 0; i < root.GetChildCount(); ++i) root.GetChild(i)->UnregisterHandlers();
    }
    VokScreenFactory::Uninstall();
    KQUITextureTable::Get().Clear();
    return 0;
}
