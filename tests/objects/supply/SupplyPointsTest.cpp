// The supply points: the boxes a crate shows for its refills, the lid that closes over a second
// when the last box goes, hiding, the search for a crate in reach, and the stream form the master
// reads back and sends to every system (refused whole when it is damaged).
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/math/KQQuat.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "objects/supply/SupplyPoints.h"
#include "scene/node/KQNode.h"

namespace {

// A crate's node: "<lid>" when asked for, and that many "<ammo_box%d>" children.
KQNode* Crate(std::uint32_t boxes, bool lid = true) {
    auto* crate = new KQNode();
    crate->SetName(KQString("crate"));
    if (lid) {
        auto* node = new KQNode();
        node->SetName(KQString("<lid>"));
        crate->AddChild(node);
    }
    for (std::uint32_t n = 0; n < boxes; ++n) {
        char name[24];
        std::snprintf(name, sizeof name, "<ammo_box%u>", n);
        auto* box = new KQNode();
        box->SetName(KQString(name));
        crate->AddChild(box);
    }
    return crate;
}

// The boxes shown, as a string of 1s and 0s in box order.
std::string Shown(const KQNode* crate) {
    std::string shown;
    for (std::uint32_t n = 0; n < 10; ++n) {
        char name[24];
        std::snprintf(name, sizeof name, "<ammo_box%u>", n);
        IKQNode* box = const_cast<KQNode*>(crate)->FindNode(KQString(name));
        if (box) shown += box->GetNode()->GetStateFlag() ? '0' : '1';
    }
    return shown;
}

// The lid's turn from closed, in radians.
float LidAngle(const KQNode* crate) {
    IKQNode* lid = const_cast<KQNode*>(crate)->FindNode(KQString("<lid>"));
    KQQuat q;
    q.FromMatrix(lid->GetNode()->GetLocalTransform().GetRotation());
    return 2.0f * KQQuat::AngleBetween(q, KQQuat());
}

class SupplyPointsTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        rules_.SetMaster(kSystemChannel_Sim, true);
        clock_->Unsuspend();  // the game clock runs
    }
    void Add(std::uint16_t refills, KQNode* node, const char* name = "cache") {
        points_.Add(KQString(name), KQString("supply_crate"), KQVector3(2.0f, 3.0f, 0.0f), KQVector3(0.0f, 1.0f, 0.0f),
                    refills, node);
    }
    // Frames of 20 ms (one frame moves the game clock 0.1 s at most).
    void Advance(std::uint32_t ms) {
        for (std::uint32_t t = 0; t < ms; t += 20) {
            FakeNow() += 20;
            clock_->Update();
            points_.Update();
        }
    }
    static std::uint32_t& FakeNow() { return bus_test::FakeNow(); }

    SupplyPoints points_;
};

TEST_F(SupplyPointsTest, TheBoxesShowTheRefillsAndTheLastOneClosesTheLid) {
    KQNode* crate = Crate(10);
    Add(3, crate);
    EXPECT_EQ(Shown(crate), "1110000000");
    EXPECT_NEAR(LidAngle(crate), 1.0471976f, 1e-4f) << "open";
    points_.UseRefill(0);
    points_.UseRefill(0);
    EXPECT_EQ(Shown(crate), "1000000000") << "boxes 2 and 1 went, in that order";
    EXPECT_NEAR(LidAngle(crate), 1.0471976f, 1e-4f);
    points_.UseRefill(0);
    EXPECT_EQ(Shown(crate), "0000000000");
    Advance(500);
    EXPECT_NEAR(LidAngle(crate), 1.0471976f * 0.5f, 0.05f) << "half closed after half a second";
    Advance(600);
    EXPECT_NEAR(LidAngle(crate), 0.0f, 1e-4f);
    points_.UseRefill(0);
    EXPECT_EQ(points_.GetRefills(0), 0u) << "an empty crate stays empty";
}

TEST_F(SupplyPointsTest, CratesOfOtherShapes) {
    KQNode* empty = Crate(10);
    Add(0, empty);
    EXPECT_EQ(Shown(empty), "0000000000");
    EXPECT_NEAR(LidAngle(empty), 0.0f, 1e-4f) << "closed from the start";

    KQNode* full = Crate(10);
    Add(12, full);
    EXPECT_EQ(Shown(full), "1111111111");
    points_.UseRefill(1);
    points_.UseRefill(1);
    EXPECT_EQ(Shown(full), "1111111111") << "two refills above the boxes hide none";
    points_.UseRefill(1);
    EXPECT_EQ(Shown(full), "1111111110");

    KQNode* bare = Crate(0);
    Add(1, bare);
    points_.UseRefill(2);
    Advance(2000);
    EXPECT_NEAR(LidAngle(bare), 1.0471976f, 1e-4f) << "no box, so the lid never closes";

    Add(2, nullptr, "invisible");
    points_.UseRefill(3);
    EXPECT_EQ(points_.GetRefills(3), 1u) << "a point without a model still counts";
}

TEST_F(SupplyPointsTest, HidingAndReach) {
    KQNode* crate = Crate(2);
    Add(2, crate);
    Add(0, Crate(2), "empty");
    EXPECT_EQ(points_.FindInRange(KQVector3(2.0f, 4.5f, 0.0f), 2.0f), 0u);
    EXPECT_EQ(points_.FindInRange(KQVector3(2.0f, 5.5f, 0.0f), 2.0f), 255u) << "out of reach";
    points_.SetHidden(0, false);
    EXPECT_FALSE(crate->GetStateFlag()) << "until the next update";
    Advance(16);
    EXPECT_TRUE(crate->GetStateFlag());
    EXPECT_EQ(points_.GetRefills(0), 2u);
    EXPECT_EQ(points_.FindInRange(KQVector3(2.0f, 3.0f, 0.0f), 2.0f), 255u) << "hidden, and the other is empty";
}

// The master's copy sends 461 and 462 for each point it reads; a client copy made from them
// matches it.
class Copier {
public:
    explicit Copier(SupplyPoints& copy) : mCopy(copy) {
        KQGameMessageHandler<Copier>::Register(this, kMsgID_CreateSupplyPoint, &Copier::Create);
        KQGameMessageHandler<Copier>::Register(this, kMsgID_SetSupplyPointHideShow, &Copier::Show);
    }
    ~Copier() {
        IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_CreateSupplyPoint, this);
        IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_SetSupplyPointHideShow, this);
    }
    void Create(KQGameMessage* msg) { mCopy.Create(*msg); }
    void Show(KQGameMessage* msg) { mCopy.SetShown(msg->GetPayloadUShort(0), msg->GetPayloadBool(1)); }
    SupplyPoints& mCopy;
};

TEST_F(SupplyPointsTest, TheStreamFormMakesThePointsAgainOnEverySystem) {
    Add(3, nullptr, "north");
    Add(1, nullptr, "south");
    points_.SetHidden(1, false);
    std::ostringstream out;
    points_.Write(out);

    SupplyPoints copy;
    {
        Copier copier(copy);
        std::istringstream in(out.str());
        ASSERT_TRUE(copy.CreateFromSetupData(in));
    }
    ASSERT_EQ(copy.GetCount(), 2u);
    EXPECT_EQ(copy.GetRefills(0), 3u);
    EXPECT_FALSE(copy.IsHidden(0));
    EXPECT_EQ(copy.GetRefills(1), 1u);
    EXPECT_TRUE(copy.IsHidden(1));
    std::ostringstream again;
    copy.Write(again);
    EXPECT_EQ(again.str(), out.str());

    // Damaged, it is refused whole: nothing is sent.
    SupplyPoints refused;
    Copier copier(refused);
    for (const std::string& bytes : {out.str().substr(0, out.str().size() - 1), std::string("\xff\xff", 2)}) {
        std::istringstream in(bytes);
        EXPECT_FALSE(refused.CreateFromSetupData(in));
        EXPECT_EQ(refused.GetCount(), 0u);
    }
}

}  // namespace
