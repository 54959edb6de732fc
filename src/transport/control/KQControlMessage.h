// KQControlMessage: the frame every control message of the library shares: its type id,
// the fields it encodes in order, its copy, its texts, and the source its creator accepts.
#pragma once

#include <cstdint>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/streams/KQCommBuffer.h"
#include "core/text/KQString.h"
#include "transport/network/KQMessage.h"
#include "transport/network/KQNetwork.h"

// Which senders a control message's creator builds a message for.
enum class KQControlSource {
    kDiagnostics,      // only the diagnostics connection (kDiagnosticNetworkID)
    kAnyNetworkID,     // any sender with a network id
    kAddress,          // only a sender known by its address (kUnknownNetworkID)
    kNothing,          // only ever sent: never rebuilt here
};

// Derived lists its fields once: template <class S, class F> static bool EachField(S& m, F&& f)
// calls f on each in wire order and stops at the first that fails. Decoding starts from the
// fields' defaults (network ids kNoNetworkID, the rest 0).
template <typename Derived, std::uint16_t kTypeID>
class KQControlMessage : public KQMessage {
public:
    static constexpr std::uint16_t kType = kTypeID;

    bool Encode(KQCommBuffer* buffer) const override {
        KQASSERT_TEXT(IsInitialized(), "IsInitialized()");
        if (!IsInitialized() || !buffer) return false;
        const bool dataEncoded = KQMessage::Encode(buffer) && Self().EncodeFields(buffer);
        KQASSERT_TEXT(dataEncoded, "dataEncoded");
        return dataEncoded;
    }
    void Describe(KQString* description) const override {
        if (!KQVERIFY_TEXT(description, "description")) return;
        if (!IsInitialized()) {
            description->Set("Uninitialized ");
            *description += Derived::kName;
            *description += " object";
            return;
        }
        Self().DescribeFields(description);
    }
    KQMessage* Clone() const override { return new (std::nothrow) Derived(Self()); }

    // The creator of the class's registry entry (see KQMessageCreator).
    static KQMessage* Create(std::int8_t sourceID, KQAddress* sourceAddress, KQCommBuffer* buffer) {
        if (!KQVERIFY_TEXT(buffer, "buffer")) {
            delete sourceAddress;
            return nullptr;
        }
        if (sourceID == kUnknownNetworkID) {
            if (!sourceAddress || Derived::kSource != KQControlSource::kAddress) {
                delete sourceAddress;
                return nullptr;
            }
            auto* message = new (std::nothrow) Derived(sourceAddress, buffer);
            if (!message) delete sourceAddress;
            return message;
        }
        delete sourceAddress;
        switch (Derived::kSource) {
            case KQControlSource::kDiagnostics:
                if (sourceID != kDiagnosticNetworkID) return nullptr;
                break;
            case KQControlSource::kAnyNetworkID: break;
            case KQControlSource::kAddress:
            case KQControlSource::kNothing: return nullptr;
        }
        return new (std::nothrow) Derived(sourceID, buffer);
    }
    static void Register(KQNetwork* network) {
        if (KQVERIFY_TEXT(network, "network")) network->RegisterMessageType(kTypeID, &Derived::Create);
    }

protected:
    KQControlMessage() : KQMessage(kTypeID, kLocalNetworkID) {}
    KQControlMessage(std::int8_t source, KQCommBuffer* buffer) : KQMessage(source, buffer) {}
    KQControlMessage(KQAddress* sourceAddress, KQCommBuffer* buffer) : KQMessage(sourceAddress, buffer) {}
    KQControlMessage(const KQControlMessage&) = default;

    // The decoding constructors' second step: the fields, or an uninitialised message.
    void DecodeAll(KQCommBuffer* buffer) {
        if (!IsInitialized()) return;
        if (Type() != kTypeID || !Self().DecodeFields(buffer)) SetUninitialized();
    }

    // The defaults of a frame whose class has no texts or fields of its own.
    bool EncodeFields(KQCommBuffer* buffer) const {
        return Derived::EachField(Self(), [buffer](const auto& field) { return buffer->Encode(field); });
    }
    bool DecodeFields(KQCommBuffer* buffer) {
        return Derived::EachField(Self(), [buffer](auto& field) { return buffer->Decode(&field); });
    }
    void DescribeFields(KQString* description) const {
        description->Set(Derived::kName);
        *description += " object";
    }

    // The line of a message this library only sends.
    void ProcessUnhandled() const;

private:
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
    Derived& Self() { return static_cast<Derived&>(*this); }
};

// "Process(): No subclass defined to process <description>" on channel 1, and the assertion.
void KQLogUnhandledMessage(const KQMessage& message);

template <typename Derived, std::uint16_t kTypeID>
void KQControlMessage<Derived, kTypeID>::ProcessUnhandled() const {
    KQLogUnhandledMessage(*this);
}
