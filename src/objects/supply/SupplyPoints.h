// SupplyPoints: the mission's ammunition supply points, crates whose ammunition boxes show the
// refills left and whose lid closes over a second when the last one is taken. Every system
// builds its own copy from the master's messages; the simulation updates and streams them.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray16.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "core/text/KQString.h"
#include "simulation/queries/ISimSupplyPoints.h"

class Actor;
class KQNode;

class SupplyPoints : public ISimSupplyPoints {
public:
    // The game's one set, filling the slot; Destroy empties it.
    static SupplyPoints* Create();
    static void Destroy();

    SupplyPoints();
    ~SupplyPoints() override;
    SupplyPoints(const SupplyPoints&) = delete;
    SupplyPoints& operator=(const SupplyPoints&) = delete;

    std::uint32_t GetCount() const override { return mPoints.Size(); }
    void MarkUsed(std::uint32_t index) override { UseRefill(index); }
    void SetShown(std::uint32_t index, bool shown) override { SetHidden(index, shown); }
    void Create(const KQGameMessage& msg) override;
    std::uint8_t FindInRange(const KQVector3& point, float range) const override;
    void Update() override;
    void Clear() override;
    void Write(std::ostream& out) const override;
    bool CreateFromSetupData(std::istream& in) override;

    // A point with the crate's node (null: no model), as Create makes it from a message.
    void Add(const KQString& name, const KQString& modelFile, const KQVector3& location, const KQVector3& facing,
             std::uint16_t refills, KQNode* node);
    // hidden = !show.
    void SetHidden(std::uint32_t index, bool show);
    void UseRefill(std::uint32_t index);

    // What a point shows, for its tests.
    std::uint16_t GetRefills(std::uint32_t index) const { return mPoints[index].mRefills; }
    bool IsHidden(std::uint32_t index) const { return mPoints[index].mHidden; }
    const KQNode* GetNode(std::uint32_t index) const { return mPoints[index].mNode; }

private:
    struct Point {
        KQString mName;
        KQString mModelFile;
        KQVector3 mLocation{0.0f, 0.0f, 0.0f};
        KQVector3 mFacing{1.0f, 0.0f, 0.0f};
        std::uint16_t mRefills = 0;
        Actor* mActor = nullptr;
        KQNode* mNode = nullptr;
        KQNode* mLid = nullptr;
        KQTransform mLidOpen;
        KQTransform mLidClosed;
        float mLidClosingStart = 0.0f;
        KQArray16<KQNode*> mBoxes{5};
        bool mHidden = false;
    };

    static void Release(Point& point);

    KQArray16<Point> mPoints{4};
};
