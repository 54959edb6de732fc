/*
 * Answers the address requests that a network type has not overridden with one shared refusal.
 * Each getter ignores its arguments and returns NotSupported, so the output address keeps what it
 * held and its pointer is never dereferenced here. A derived class overrides the getters for the
 * ports it has, and may still call the base version to refuse in some cases, as
 * KQXboxQDPNetworkInfo does while diagnostics are off.
 */
#include "transport/settings/KQNetworkInfo.h"

#include "core/debug/KQAssert.h"

// Callers still have to test the result: where the assertion lets execution go on, false is the
// only sign of the refusal.
bool KQNetworkInfo::NotSupported() {
    KQASSERT(false);
    return false;
}

bool KQNetworkInfo::GetLocalOrderedReliableAddress(KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetLocalUnorderedReliableAddress(KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetLocalUnreliableAddress(KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetLocalVoiceAddress(KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetBroadcastAddress(KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetGameInfoAddress(KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetHostOrderedReliableAddress(KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetHostUnorderedReliableAddress(KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetHostUnreliableAddress(KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetAuxiliaryUnreliableAddress(KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetHostVoiceAddress(KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetDiagnosticsAddress(KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetMulticastAddress(KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetServerOrderedReliableAddress(const KQAddress&, KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetServerUnorderedReliableAddress(const KQAddress&, KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetServerUnreliableAddress(const KQAddress&, KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetServerVoiceAddress(const KQAddress&, KQAddress*) const { return NotSupported(); }
bool KQNetworkInfo::GetMulticastPeerAddress(const KQAddress&, KQAddress*) const { return NotSupported(); }
