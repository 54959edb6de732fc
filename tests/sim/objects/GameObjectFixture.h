// The world of a game object's tests: the frame's message world (rules that play any
// console, a clock on a fake tick), an object manager that keeps the per-object handler
// table and delivers by payload 0, and a session that answers the players' names.
#pragma once

#include <map>
#include <utility>

#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/IKQGameObjectSession.h"
#include "sim/objects/KQGameObject.h"
#include "sim/objects/KQGameObjectMessageHandler.h"

namespace sim_test {

class HandlerTable : public IVokObjectMgr {
public:
    ~HandlerTable() override {
        for (auto& [key, handler] : mHandlers) handler->Delete();
    }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    bool RegisterGameObjectMessageHandler(std::uint16_t msgID, std::uint32_t gameObjectID,
                                          IKQGameObjectMessageHandler* handler, bool owning) override {
        EXPECT_TRUE(owning);
        auto [it, added] = mHandlers.emplace(std::make_pair(msgID, gameObjectID), handler);
        if (!added) handler->Delete();
        return added;
    }
    void UnregisterGameObjectMessageHandler(std::uint16_t msgID, std::uint32_t gameObjectID) override {
        const auto it = mHandlers.find({msgID, gameObjectID});
        if (it == mHandlers.end()) return;
        it->second->Delete();
        mHandlers.erase(it);
    }
    // Delivers to the handler of the message's id and the object named by payload 0.
    bool Deliver(KQGameMessage* msg, std::uint32_t gameObjectID) {
        const auto it = mHandlers.find({msg->GetMessageID(), gameObjectID});
        if (it == mHandlers.end()) return false;
        it->second->HandleMessage(msg);
        return true;
    }
    std::size_t Count() const { return mHandlers.size(); }
    // Objects a test files by id for the manager's look-up; none unless filed.
    KQGameObject* GetGameObject(std::uint32_t id) const override {
        const auto it = mObjects.find(id);
        return it == mObjects.end() ? nullptr : it->second;
    }
    std::map<std::uint32_t, KQGameObject*>& Objects() { return mObjects; }

private:
    std::map<std::uint32_t, KQGameObject*> mObjects;
    std::map<std::pair<std::uint16_t, std::uint32_t>, IKQGameObjectMessageHandler*> mHandlers;
};

class NamedSession : public IKQGameObjectSession {
public:
    bool IsJournalPlayActive() const override { return mJournal; }
    KQString GetLocalPlayerName() const override { return KQString("Local Lee"); }
    KQString GetSystemPlayerName(KQSystemIDValue system) const override {
        return KQString(system == 1 ? "Remote Rue" : "");
    }
    bool mJournal = false;
};

// A plain game object of a class of the tests' own.
class TestObject : public KQGameObject {
public:
    std::uint16_t GetClassID() const override { return 250; }
    void Initialize(KQObject*) override {}
    void Update() override {}
};

class GameObjectTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        previousObjects_ = IVokObjectMgr::Set(&handlers_);
        previousSession_ = IKQGameObjectSession::Set(&session_);
        clock_->Initialize();
        clock_->Unsuspend();
        clock_->Update();
    }
    void TearDown() override {
        IKQGameObjectSession::Set(previousSession_);
        IVokObjectMgr::Set(previousObjects_);
        bus_test::BusTest::TearDown();
    }
    // Lets the game clock run for that long, in frames of 100 ms.
    void Run(std::uint32_t ms) {
        for (; ms > 0; ms -= std::min<std::uint32_t>(ms, 100)) {
            bus_test::FakeNow() += std::min<std::uint32_t>(ms, 100);
            clock_->Update();
        }
    }
    // A console of a three-system game (systems 0, 1 and 2): system 0 hosts the simulation.
    void BeSystem(KQSystemIDValue local) {
        PlayThreeSystems(local, local == 0);
        rules_.SetMasterSystemID(kSystemChannel_Sim, 0);
    }

    HandlerTable handlers_;
    NamedSession session_;

private:
    IVokObjectMgr* previousObjects_ = nullptr;
    IKQGameObjectSession* previousSession_ = nullptr;
};

}  // namespace sim_test
