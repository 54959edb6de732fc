// The script manager on the real message bus in the Action phase of a single-player game, with
// compiled scripts written by hand and a few trivial query and response entries the tests install.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/VokStreamReader.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptTriggers.h"
#include "state/IVokStateMgr.h"
#include "state/StateBus.h"

namespace script_test {

using Op = VokScriptMgr::Op;

// A compiled script's decoded bytes: the string table, then the blocks.
class ScriptBytes {
public:
    ScriptBytes& String(std::int32_t id, const std::string& text) {
        Put(strings_, id);
        Put(strings_, static_cast<std::int32_t>(text.size()));
        strings_ += text;
        ++stringCount_;
        return *this;
    }
    ScriptBytes& Block(std::int32_t id, std::uint32_t type, std::vector<std::int32_t> params, std::vector<Op> ops) {
        Put(blocks_, id);
        Put(blocks_, static_cast<std::int32_t>(type));
        for (std::int32_t p : params) Put(blocks_, p);
        Put(blocks_, static_cast<std::int32_t>(ops.size()));
        for (const Op& op : ops) {
            Put(blocks_, op.opcode);
            Put(blocks_, op.operand);
        }
        ++blockCount_;
        return *this;
    }
    // A block record written by hand.
    ScriptBytes& RawBlock(const std::string& bytes) {
        blocks_ += bytes;
        ++blockCount_;
        return *this;
    }
    std::string Bytes() const {
        std::string out;
        Put(out, stringCount_);
        out += strings_;
        Put(out, blockCount_);
        return out + blocks_;
    }
    // The stored text: two letters a byte, the low nibble first.
    static std::string Encode(const std::string& bytes) {
        std::string text;
        for (unsigned char b : bytes) {
            text += static_cast<char>('A' + (b & 0xF));
            text += static_cast<char>('A' + (b >> 4));
        }
        return text;
    }
    static void Put(std::string& out, std::int32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

private:
    std::string strings_;
    std::string blocks_;
    std::int32_t stringCount_ = 0;
    std::int32_t blockCount_ = 0;
};

// The ids of the messages the manager sends this console, with their first payload where it is a number
// (or, with allIntegers, every Int and UInt payload).
class Sent {
public:
    explicit Sent(std::initializer_list<std::uint16_t> ids, bool allIntegers = false) : mIDs(ids), mAllIntegers(allIntegers) {
        for (std::uint16_t id : mIDs) KQGameMessageHandler<Sent>::Register(this, id, &Sent::Handle);
    }
    ~Sent() {
        for (std::uint16_t id : mIDs) IKQGameMessageMgr::Get()->UnregisterProcessor(id, this);
    }
    void Handle(KQGameMessage* msg) {
        std::string line = std::to_string(msg->GetMessageID());
        const std::uint32_t count = mAllIntegers ? msg->GetPayloadCount() : 1;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (msg->GetPayloadChecked(i, kClassID_KQUInt)) line += " " + std::to_string(msg->GetPayloadUInt(i));
            if (msg->GetPayloadChecked(i, kClassID_KQInt)) line += " " + std::to_string(msg->GetPayloadInt(i));
        }
        if (msg->GetPayloadChecked(0, kClassID_KQULong)) line += " phase " + std::to_string(msg->GetPayloadULong(0) >> 24);
        lines.push_back(line);
    }
    std::size_t Count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
    std::vector<std::string> lines;

private:
    std::vector<std::uint16_t> mIDs;
    bool mAllIntegers;
};

// The test entries of the tables.
enum : std::int32_t {
    kQueryAnswer = 100,       // 42
    kQueryTempObject = 101,   // a temporary id for object 77
    kQueryPopSum = 102,       // the sum of two popped ints
    kRespRecord = 260,        // records one popped int
    kRespStop = 261,          // ends the run
    kRespKeepArmed = 262,
    kRespFireBlack = 263,     // queues the TrigBlack blocks from inside the run
    kRespRecordObject = 264,  // records the object the popped script id is bound to (or -1)
    kRespEndGame = 265,       // a scripted mission failure
    kRespNop = 266,
};

inline std::vector<std::int32_t>& Recorded() {
    static std::vector<std::int32_t> recorded;
    return recorded;
}

inline void InstallTestEntries(bool on) {
    VokScriptMgr::InstallQuery(kQueryAnswer, on ? +[](VokScriptMgr&) { return 42u; } : nullptr);
    VokScriptMgr::InstallQuery(kQueryTempObject, on ? +[](VokScriptMgr& s) {
        return static_cast<std::uint32_t>(s.AddTemporaryObject(77));
    } : nullptr);
    VokScriptMgr::InstallQuery(kQueryPopSum, on ? +[](VokScriptMgr& s) {
        const std::int32_t last = s.PopInt();
        return static_cast<std::uint32_t>(s.PopInt() * 10 + last);
    } : nullptr);
    VokScriptMgr::InstallResponse(kRespRecord, on ? +[](VokScriptMgr& s) {
        Recorded().push_back(s.PopInt());
        return true;
    } : nullptr);
    VokScriptMgr::InstallResponse(kRespStop, on ? +[](VokScriptMgr&) { return false; } : nullptr);
    VokScriptMgr::InstallResponse(kRespKeepArmed, on ? +[](VokScriptMgr& s) {
        s.SetKeepArmed(true);
        return true;
    } : nullptr);
    VokScriptMgr::InstallResponse(kRespFireBlack, on ? +[](VokScriptMgr& s) {
        s.FireBlack();
        return true;
    } : nullptr);
    VokScriptMgr::InstallResponse(kRespRecordObject, on ? +[](VokScriptMgr& s) {
        std::uint32_t object = 0;
        Recorded().push_back(s.LookupObject(s.PopInt(), object) ? static_cast<std::int32_t>(object) : -1);
        return true;
    } : nullptr);
    VokScriptMgr::InstallResponse(kRespEndGame, on ? +[](VokScriptMgr& s) {
        s.BeginEndOfGame(true);
        s.SetGameResult(2);
        return true;
    } : nullptr);
    VokScriptMgr::InstallResponse(kRespNop, on ? +[](VokScriptMgr&) { return true; } : nullptr);
}

inline Op Push(std::int32_t value) { return {VokScriptMgr::kOp_PushInt, value}; }
inline Op Query(std::int32_t id) { return {VokScriptMgr::kOp_Query, id}; }
inline Op Respond(std::int32_t id) { return {VokScriptMgr::kOp_Response, id}; }
// A block that records the value.
inline std::vector<Op> Records(std::int32_t value) { return {Push(value), Respond(kRespRecord)}; }

inline std::vector<Op> Join(std::vector<Op> a, const std::vector<Op>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Trigger types the tests use.
inline constexpr std::uint32_t kStartup = 0;
inline constexpr std::uint32_t kTimeElapsed = 1;
inline constexpr std::uint32_t kTimerExpired = 2;
inline constexpr std::uint32_t kDeathActor = 8;
inline constexpr std::uint32_t kCall = 33;
inline constexpr std::uint32_t kPreAction = 38;
inline constexpr std::uint32_t kBlack = 40;

class ScriptTest : public bus_test::StateBusTest {
protected:
    void SetUp() override {
        BusTestWith::SetUp();
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        previousState_ = IVokStateMgr::Set(&state_);
        scripts_ = VokScriptMgr::Create();
        ASSERT_EQ(scripts_->Initialize(), 0);
        InstallTestEntries(true);
        Recorded().clear();
        log_.Clear();
    }
    void TearDown() override {
        delete scripts_;
        InstallTestEntries(false);
        IVokStateMgr::Set(previousState_);
        BusTestWith::TearDown();
    }

    bool Load(const ScriptBytes& script) {
        std::istringstream in(script.Bytes());
        return scripts_->Load(in);
    }
    // Loads the script and arms its blocks of id -1 (as the pre-action step does, without running them).
    void Arm(const ScriptBytes& script) {
        ASSERT_TRUE(Load(script));
        scripts_->EnableBlocks(-1);
    }
    std::int32_t BlockCount() const { return scripts_->GetBlocks().GetCount(); }
    std::string Saved() const {
        std::ostringstream out;
        scripts_->Write(out);
        return out.str();
    }

    VokStateStandIn state_;
    IVokStateMgr* previousState_ = nullptr;
    VokScriptMgr* scripts_ = nullptr;
};

}  // namespace script_test
