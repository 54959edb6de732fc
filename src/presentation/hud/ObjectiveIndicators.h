// ObjectiveIndicators: the cylinders that stand in the world at the centre of each objective
// marked by a zone, one model per objective kind, raised above the ground as the player nears.
// One set of eight nodes is placed each frame before the 3D scene and drawn inside it.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "scene/node/KQStaticNode.h"

class KQCamera;
class KQModel;

class ObjectiveIndicators {
public:
    static constexpr std::uint32_t kKinds = 3;
    static constexpr std::uint32_t kMaxNodes = 8;
    static constexpr const char* kModelNames[kKinds] = {"objindicatorcylinder.qob", "objindicatorcylinder2.qob",
                                                        "objindicatorcylinder3.qob"};
    static constexpr float kNodeScale = 4.0f;
    // Within this distance the cylinder rises, up to kRaiseHeight metres at the player.
    static constexpr float kRaiseDistance = 30.0f;
    static constexpr float kRaiseHeight = 9.0f;

    // An objective marked by a zone: its centre and its kind (0 to 2).
    struct Objective {
        KQVector3 position;
        std::int32_t kind = 0;
    };

    ObjectiveIndicators() = default;
    // Gives the models and the nodes' references back.
    ~ObjectiveIndicators();
    ObjectiveIndicators(const ObjectiveIndicators&) = delete;
    ObjectiveIndicators& operator=(const ObjectiveIndicators&) = delete;

    // Loads the three models through the installed model source (a missing one is logged)
    // and tints an editable one in its kind's colour. Without the first model no node is
    // made. A second Load gives the first one's models back.
    void Load();
    // Places a node for each zone objective in turn, at most 8, skipping one whose kind has
    // no model; the cylinder is raised by (1 - d / 30) x 9 m within 30 m of the player.
    void Place(const KQVector3& player, const KQVector3& viewDirection, const Objective* objectives,
               std::uint32_t count);
    // The placed nodes in the 3D scene.
    void Draw(KQCamera* camera);
    // The HUD's step of the indicators: nothing to draw on the screen.
    void Draw2D() {}

    // Gives the models and the nodes' references back: nothing is placed or drawn until the
    // next Load.
    void Release();

    bool HasModel(std::uint32_t kind) const { return kind < kKinds && mModels[kind] != nullptr; }
    bool HasNodes() const { return mHasNodes; }
    std::uint32_t GetPlaced() const { return mPlaced; }
    const KQStaticNode& GetNode(std::uint32_t i) const { return mNodes[i < kMaxNodes ? i : 0]; }
    std::int32_t GetKind(std::uint32_t i) const { return i < kMaxNodes ? mKinds[i] : -1; }
    float GetDistance(std::uint32_t i) const { return i < kMaxNodes ? mDistances[i] : 0.0f; }
    bool IsInFront(std::uint32_t i) const { return i < kMaxNodes && mInFront[i]; }

private:
    KQModel* mModels[kKinds] = {};
    KQStaticNode mNodes[kMaxNodes];
    bool mInFront[kMaxNodes] = {};
    float mDistances[kMaxNodes] = {};
    std::int32_t mKinds[kMaxNodes] = {};
    std::uint32_t mPlaced = 0;
    bool mHasNodes = false;
};
