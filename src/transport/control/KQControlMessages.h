// The library's control messages (type ids 1 to 13; the bundle, 14, has its own header):
// the diagnostics tool's requests and the server's reports, and the settings a server
// gives its clients.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "transport/control/KQControlMessage.h"
#include "transport/ports/KQCommMetrics.h"

// Each id is the second template argument of one class below. Both ends must agree on these
// numbers, so changing or reusing one breaks the exchange with a program built with the old value;
// a new message needs a number of its own.
inline constexpr std::uint16_t kRequestMetricsMessage = 1;
inline constexpr std::uint16_t kReportMetricsMessage = 2;
inline constexpr std::uint16_t kSetLagMessage = 3;
inline constexpr std::uint16_t kReportServerCapabilitiesMessage = 4;
inline constexpr std::uint16_t kSetServerCapabilitiesMessage = 5;
inline constexpr std::uint16_t kSetUnreliableLagMessage = 6;
inline constexpr std::uint16_t kSetUnreliableFailureOddsMessage = 7;
inline constexpr std::uint16_t kReportUnreliableFailureOddsMessage = 8;
inline constexpr std::uint16_t kDisconnectClientMessage = 9;
inline constexpr std::uint16_t kSetClientDataThrottleMessage = 10;
inline constexpr std::uint16_t kSetDataThrottleMessage = 11;
inline constexpr std::uint16_t kRegisterUnreliablePort = 12;
inline constexpr std::uint16_t kRegisterNetworkSettingsMessage = 13;

// One reported connection of a metrics report.
struct KQConnectionData {
    // ReportMetricsMessage's EncodeFields and DecodeFields list these members by hand, so a new
    // one must be added to both, in the same place.
    std::int8_t networkID = kNoNetworkID;  // a client id, or kOutputOnlyNetworkID
    KQString description;
    // Encodes and decodes itself, so a change to its own fields changes the wire form of the
    // report as well.
    KQCommMetrics metrics;
    std::uint32_t lag = 0;
    bool throttled = false;
    // On the wire even when throttled is false, so a record has the same fields in either case.
    std::uint16_t throttleRate = 0;
};

// Type 1, from the diagnostics tool: the server answers with a metrics report.
class RequestMetricsMessage final : public KQControlMessage<RequestMetricsMessage, kRequestMetricsMessage> {
public:
    // kName and kSource are static constants, so the base, which gets the class as a template
    // argument, can read them with no object at hand. Where a Process() drops a message through
    // the shared checks, kName opens the logged line.
    static constexpr const char* kName = "RequestMetricsMessage";
    // Follows the direction of the message: kDiagnostics on the tool's requests, kNothing on the
    // reports to it, kAnyNetworkID on what a server sends its clients, kAddress on the
    // registration of an unreliable port.
    static constexpr KQControlSource kSource = KQControlSource::kDiagnostics;
    RequestMetricsMessage() = default;
    // DecodeAll runs in this body and not in the base constructor because the members' default
    // values are set in between: fields decoded earlier would be overwritten by them. The same
    // holds for the receiving constructors of the other classes, so a new class must make this
    // call itself.
    RequestMetricsMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    RequestMetricsMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    void Process(KQConnection* connection) override;

    // With no fields to visit, f is not called and the answer is true: the request is complete
    // with its type alone.
    template <typename S, typename F>
    static bool EachField(S&, F&&) { return true; }
};

// Type 2, to the diagnostics tool: one record per connection of the server.
class ReportMetricsMessage final : public KQControlMessage<ReportMetricsMessage, kReportMetricsMessage> {
public:
    static constexpr const char* kName = "ReportMetricsMessage";
    static constexpr KQControlSource kSource = KQControlSource::kNothing;
    explicit ReportMetricsMessage(const KQArray<KQConnectionData>& connectionData);
    ReportMetricsMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    ReportMetricsMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    // The class is final, so no subclass can give the report a Process() of its own; a receiver
    // reads ConnectionData() instead.
    void Process(KQConnection*) override { ProcessUnhandled(); }

    const KQArray<KQConnectionData>& ConnectionData() const { return mConnectionData; }

private:
    // Lets the base class reach the two private functions below. They stand in for EachField,
    // which suits a fixed set of fields and not a list whose length is itself on the wire.
    friend KQControlMessage;
    // False for a list of 65535 entries or more, and when the buffer refuses a field.
    bool EncodeFields(KQCommBuffer* buffer) const;
    // Adds to mConnectionData without clearing it first, so a second run on the same message would
    // append to the records of the first.
    bool DecodeFields(KQCommBuffer* buffer);

    KQArray<KQConnectionData> mConnectionData{1};
};

// Type 3, from the diagnostics tool: the lag of one client's connection.
class SetLagMessage final : public KQControlMessage<SetLagMessage, kSetLagMessage> {
public:
    static constexpr const char* kName = "SetLagMessage";
    static constexpr KQControlSource kSource = KQControlSource::kDiagnostics;
    // Stores the lag unchecked; the receiving Process() tests it. A literal 0 as the lag also fits
    // the buffer pointer of the next constructor, which makes the call ambiguous: pass 0u or a
    // std::uint32_t.
    SetLagMessage(std::int8_t networkID, std::uint32_t lag) : mNetworkID(networkID), mLag(lag) {}
    SetLagMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    SetLagMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    void Process(KQConnection* connection) override;

    std::int8_t NetworkID() const { return mNetworkID; }
    std::uint32_t Lag() const { return mLag; }
    // S is deduced as const or not, so one list can serve both reading and filling the message.
    // The && stops at the first field f refuses, and the order written here is the order in which
    // f sees the fields, so both ends must keep it.
    template <typename S, typename F>
    static bool EachField(S& m, F&& f) { return f(m.mNetworkID) && f(m.mLag); }

private:
    std::int8_t mNetworkID = kNoNetworkID;
    // Unsigned, so a negative number passed by a sender turns into a huge one: -1 becomes
    // 4294967295, which the range check in Process() refuses.
    std::uint32_t mLag = 0;
};

// Type 4, to the diagnostics tool: what the server can do and what it does.
class ReportServerCapabilitiesMessage final
    : public KQControlMessage<ReportServerCapabilitiesMessage, kReportServerCapabilitiesMessage> {
public:
    static constexpr const char* kName = "ReportServerCapabilitiesMessage";
    static constexpr KQControlSource kSource = KQControlSource::kNothing;
    // Five bools in a row: a swapped pair compiles without complaint. Multicast comes before
    // unreliable data, and within each pair capable before enabled.
    ReportServerCapabilitiesMessage(bool multicastCapable, bool multicastEnabled, bool unreliableCapable,
                                    bool unreliableEnabled, bool throttling, std::uint16_t throttleRate);
    ReportServerCapabilitiesMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    ReportServerCapabilitiesMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    void Process(KQConnection*) override { ProcessUnhandled(); }

    // The two capable flags have no getter; EachField is what gives them out.
    bool MulticastEnabled() const { return mMulticastEnabled; }
    bool UnreliableEnabled() const { return mUnreliableEnabled; }
    bool Throttling() const { return mThrottling; }
    std::uint16_t ThrottleRate() const { return mThrottleRate; }
    // All six fields are visited in every report, the rate too when mThrottling is false, unlike
    // in type 5.
    template <typename S, typename F>
    static bool EachField(S& m, F&& f) {
        return f(m.mMulticastCapable) && f(m.mMulticastEnabled) && f(m.mUnreliableCapable) &&
               f(m.mUnreliableEnabled) && f(m.mThrottling) && f(m.mThrottleRate);
    }

private:
    bool mMulticastCapable = false;
    bool mMulticastEnabled = false;
    bool mUnreliableCapable = false;
    bool mUnreliableEnabled = false;
    bool mThrottling = false;
    std::uint16_t mThrottleRate = 0;
};

// Type 5, from the diagnostics tool: multicast, unreliable data and the server's throttle;
// the rate is on the wire only when throttling.
class SetServerCapabilitiesMessage final
    : public KQControlMessage<SetServerCapabilitiesMessage, kSetServerCapabilitiesMessage> {
public:
    static constexpr const char* kName = "SetServerCapabilitiesMessage";
    static constexpr KQControlSource kSource = KQControlSource::kDiagnostics;
    // A disabled throttle drops the given rate, so the sent message equals the one rebuilt from
    // the wire: (true, false, false, 500) stores 0, and the receiver, which gets no rate, keeps
    // its default of 0.
    SetServerCapabilitiesMessage(bool multicastEnabled, bool unreliableEnabled, bool throttleEnabled,
                                 std::uint16_t throttleRate)
        : mMulticastEnabled(multicastEnabled), mUnreliableEnabled(unreliableEnabled),
          mThrottleEnabled(throttleEnabled), mThrottleRate(throttleEnabled ? throttleRate : 0) {}
    SetServerCapabilitiesMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    SetServerCapabilitiesMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    void Process(KQConnection* connection) override;

    template <typename S, typename F>
    static bool EachField(S& m, F&& f) {
        // The flag must be visited before the rate, since in decoding the condition reads the
        // value f has just stored. An enabled throttle gives four fields; a disabled one gives
        // three, and the result is still true.
        return f(m.mMulticastEnabled) && f(m.mUnreliableEnabled) && f(m.mThrottleEnabled) &&
               (!m.mThrottleEnabled || f(m.mThrottleRate));
    }

private:
    bool mMulticastEnabled = false;
    bool mUnreliableEnabled = false;
    bool mThrottleEnabled = false;
    std::uint16_t mThrottleRate = 0;
};

// Type 6, to a client: the lag of its unreliable connection.
class SetUnreliableLagMessage final : public KQControlMessage<SetUnreliableLagMessage, kSetUnreliableLagMessage> {
public:
    static constexpr const char* kName = "SetUnreliableLagMessage";
    static constexpr KQControlSource kSource = KQControlSource::kAnyNetworkID;
    // No limit is applied on the sending side, so Lag() may return more than the client will
    // finally use.
    explicit SetUnreliableLagMessage(std::uint32_t lag) : mLag(lag) {}
    SetUnreliableLagMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    SetUnreliableLagMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    void Process(KQConnection* connection) override;

    std::uint32_t Lag() const { return mLag; }
    template <typename S, typename F>
    static bool EachField(S& m, F&& f) { return f(m.mLag); }

private:
    // Unsigned here, while a connection takes a signed lag: BoundedLag() in the source file makes
    // the change when the message is processed.
    std::uint32_t mLag = 0;
};

// Type 7, from the diagnostics tool, and type 8, to it: the simulated loss of the server's
// unreliable connection in percent (above kMaxFailureOdds stored as 0).
class SetUnreliableFailureOddsMessage final
    : public KQControlMessage<SetUnreliableFailureOddsMessage, kSetUnreliableFailureOddsMessage> {
public:
    static constexpr const char* kName = "SetUnreliableFailureOddsMessage";
    static constexpr KQControlSource kSource = KQControlSource::kDiagnostics;
    // The reset to 0 happens without a logged line or an assertion, so a caller who needs to know
    // must compare FailureOdds() with what it passed.
    explicit SetUnreliableFailureOddsMessage(std::uint8_t failureOdds);
    SetUnreliableFailureOddsMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    SetUnreliableFailureOddsMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    void Process(KQConnection* connection) override;

    std::uint8_t FailureOdds() const { return mFailureOdds; }
    template <typename S, typename F>
    static bool EachField(S& m, F&& f) { return f(m.mFailureOdds); }

private:
    std::uint8_t mFailureOdds = 0;
};

// Has the same single byte as type 7, so the type id is what tells the two apart. The server acts
// on type 7; type 8 only states a value, and its Process() ends in ProcessUnhandled().
class ReportUnreliableFailureOddsMessage final
    : public KQControlMessage<ReportUnreliableFailureOddsMessage, kReportUnreliableFailureOddsMessage> {
public:
    static constexpr const char* kName = "ReportUnreliableFailureOddsMessage";
    static constexpr KQControlSource kSource = KQControlSource::kNothing;
    // Applies the same reset as the request, so a report built from a value never states odds
    // above the maximum.
    explicit ReportUnreliableFailureOddsMessage(std::uint8_t failureOdds);
    ReportUnreliableFailureOddsMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    ReportUnreliableFailureOddsMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    void Process(KQConnection*) override { ProcessUnhandled(); }

    std::uint8_t FailureOdds() const { return mFailureOdds; }
    template <typename S, typename F>
    static bool EachField(S& m, F&& f) { return f(m.mFailureOdds); }

private:
    std::uint8_t mFailureOdds = 0;
};

// Type 9, from the diagnostics tool: one client disconnected by force.
class DisconnectClientMessage final : public KQControlMessage<DisconnectClientMessage, kDisconnectClientMessage> {
public:
    static constexpr const char* kName = "DisconnectClientMessage";
    static constexpr KQControlSource kSource = KQControlSource::kDiagnostics;
    // Takes any id. Whether it names a client is decided by the server when the message is
    // processed, as the client may have left by then.
    explicit DisconnectClientMessage(std::int8_t clientID) : mClientID(clientID) {}
    DisconnectClientMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    DisconnectClientMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    void Process(KQConnection* connection) override;

    std::int8_t ClientID() const { return mClientID; }
    template <typename S, typename F>
    static bool EachField(S& m, F&& f) { return f(m.mClientID); }

private:
    std::int8_t mClientID = kNoNetworkID;
};

// Type 10, from the diagnostics tool: one client's throttle, ordered through the server.
class SetClientDataThrottleMessage final
    : public KQControlMessage<SetClientDataThrottleMessage, kSetClientDataThrottleMessage> {
public:
    static constexpr const char* kName = "SetClientDataThrottleMessage";
    static constexpr KQControlSource kSource = KQControlSource::kDiagnostics;
    // Keeps the rate even when the throttle is disabled, unlike type 5's constructor: (3, false,
    // 500) still carries 500, which the server then ignores.
    SetClientDataThrottleMessage(std::int8_t clientID, bool throttleEnabled, std::uint16_t throttleRate)
        : mClientID(clientID), mThrottleEnabled(throttleEnabled), mThrottleRate(throttleRate) {}
    SetClientDataThrottleMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    SetClientDataThrottleMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    void Process(KQConnection* connection) override;

    // The rate is visited for both settings of the flag, so the message has three fields either
    // way. Making it conditional as in type 5 would change the wire form, and both ends would have
    // to change together.
    template <typename S, typename F>
    static bool EachField(S& m, F&& f) { return f(m.mClientID) && f(m.mThrottleEnabled) && f(m.mThrottleRate); }

private:
    std::int8_t mClientID = kNoNetworkID;
    bool mThrottleEnabled = false;
    std::uint16_t mThrottleRate = 0;
};

// Type 11, to a client: its own throttle.
class SetDataThrottleMessage final : public KQControlMessage<SetDataThrottleMessage, kSetDataThrottleMessage> {
public:
    static constexpr const char* kName = "SetDataThrottleMessage";
    static constexpr KQControlSource kSource = KQControlSource::kAnyNetworkID;
    // A swapped call still compiles: (500, true) becomes an enabled throttle with a rate of 1.
    SetDataThrottleMessage(bool throttleEnabled, std::uint16_t throttleRate)
        : mThrottleEnabled(throttleEnabled), mThrottleRate(throttleRate) {}
    SetDataThrottleMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    SetDataThrottleMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    void Process(KQConnection* connection) override;

    bool ThrottleEnabled() const { return mThrottleEnabled; }
    // Has a meaning only while ThrottleEnabled() is true; otherwise it is whatever the sender
    // passed.
    std::uint16_t ThrottleRate() const { return mThrottleRate; }
    template <typename S, typename F>
    static bool EachField(S& m, F&& f) { return f(m.mThrottleEnabled) && f(m.mThrottleRate); }

private:
    bool mThrottleEnabled = false;
    std::uint16_t mThrottleRate = 0;
};

// Type 12, from a client over its unreliable port: where that port is. Only rebuilt from a
// sender known by its address, which the message keeps.
class RegisterUnreliablePortMessage final
    : public KQControlMessage<RegisterUnreliablePortMessage, kRegisterUnreliablePort> {
public:
    static constexpr const char* kName = "RegisterUnreliablePortMessage";
    static constexpr KQControlSource kSource = KQControlSource::kAddress;
    // Only the id goes in. The port's address is not a field: the receiver takes it from where the
    // message came from, so the message has to be sent from the very port it is to register.
    explicit RegisterUnreliablePortMessage(std::int8_t networkID) : mNetworkID(networkID) {}
    RegisterUnreliablePortMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    RegisterUnreliablePortMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    void Process(KQConnection* connection) override;

    std::int8_t NetworkID() const { return mNetworkID; }
    template <typename S, typename F>
    static bool EachField(S& m, F&& f) { return f(m.mNetworkID); }

private:
    // Needed for the private DescribeFields; the wire fields go through the public EachField.
    friend KQControlMessage;
    void DescribeFields(KQString* description) const;

    std::int8_t mNetworkID = kNoNetworkID;
};

// Type 13, to a client (and to the diagnostics tool): its network id and whether the server
// takes unreliable data.
class RegisterNetworkSettingsMessage final
    : public KQControlMessage<RegisterNetworkSettingsMessage, kRegisterNetworkSettingsMessage> {
public:
    static constexpr const char* kName = "RegisterNetworkSettingsMessage";
    static constexpr KQControlSource kSource = KQControlSource::kAnyNetworkID;
    RegisterNetworkSettingsMessage(std::int8_t clientID, bool serverAllowsUnreliable)
        : mClientID(clientID), mServerAllowsUnreliable(serverAllowsUnreliable) {}
    RegisterNetworkSettingsMessage(std::int8_t source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    RegisterNetworkSettingsMessage(KQAddress* source, KQCommBuffer* buffer) : KQControlMessage(source, buffer) { DecodeAll(buffer); }
    // Takes effect only while the client has no id yet. When the message is ignored, for that
    // reason or for an id out of range, the flag for unreliable data is ignored with it.
    void Process(KQConnection* connection) override;

    std::int8_t ClientID() const { return mClientID; }
    bool ServerAllowsUnreliable() const { return mServerAllowsUnreliable; }
    template <typename S, typename F>
    static bool EachField(S& m, F&& f) { return f(m.mClientID) && f(m.mServerAllowsUnreliable); }

private:
    friend KQControlMessage;
    // Writes the flag as TRUE or FALSE. A longer wording must still fit the fixed buffer of 112
    // bytes in the source file, or its end is cut off.
    void DescribeFields(KQString* description) const;

    // Eight bits and signed, so the highest client id that can be sent is 127; the range of ids a
    // server gives out must stay below that limit.
    std::int8_t mClientID = kNoNetworkID;
    bool mServerAllowsUnreliable = false;
};
