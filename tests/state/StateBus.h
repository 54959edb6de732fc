// The frame's message world as the state tests use it: the bus over rules set by hand
// (VokRulesStandIn, installed as rules and as the system directory) and a recording network manager.
#pragma once

#include "frame/messages/BusFixture.h"
#include "state/IVokNetworkMgr.h"
#include "state/IVokRulesMgr.h"

namespace bus_test {

using RecordingNetworkMgr = RecordingSender<IVokNetworkMgr>;
using StateBusTest = BusTestWith<VokRulesStandIn, RecordingNetworkMgr>;

}  // namespace bus_test
