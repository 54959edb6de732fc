// ServerVersionMessage: the two version numbers a server sends a joining client, so that
// builds that cannot play together refuse each other. Game networking processes it.
#pragma once

#include <cstdint>

#include "core/version/KQGameVersion.h"
#include "transport/control/KQControlMessage.h"

inline constexpr std::uint16_t kServerVersionMessage = 1008;

// The library registers no creator: a derived class's owner registers its own under 1008.
class ServerVersionMessage : public KQControlMessage<ServerVersionMessage, kServerVersionMessage> {
public:
    static constexpr const char* kName = "ServerVersionMessage";
    static constexpr KQControlSource kSource = KQControlSource::kAnyNetworkID;
    ServerVersionMessage(const KQGameVersion& version, const KQGameVersion& requiredVersion)
        : mVersion(version), mRequiredVersion(requiredVersion) {}
    ServerVersionMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    ServerVersionMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    ServerVersionMessage(const ServerVersionMessage&) = default;
    // A derived class does the comparing; here only the line.
    void Process(KQConnection*) override { ProcessUnhandled(); }

    const KQGameVersion& Version() const { return mVersion; }
    const KQGameVersion& RequiredVersion() const { return mRequiredVersion; }

private:
    friend KQControlMessage;
    bool EncodeFields(KQCommBuffer* buffer) const { return mVersion.Encode(buffer) && mRequiredVersion.Encode(buffer); }
    bool DecodeFields(KQCommBuffer* buffer) { return mVersion.Decode(buffer) && mRequiredVersion.Decode(buffer); }
    void DescribeFields(KQString* description) const;

    KQGameVersion mVersion;
    KQGameVersion mRequiredVersion;
};
