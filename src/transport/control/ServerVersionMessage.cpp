#include "transport/control/ServerVersionMessage.h"

void ServerVersionMessage::DescribeFields(KQString* description) const {
    // ToString reuses one buffer: one version at a time.
    description->Set("ServerVersionMessage object: ");
    *description += mVersion.ToString();
    *description += ", ";
    *description += mRequiredVersion.ToString();
}
