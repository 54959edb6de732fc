/*
 * Keeps one model per objective kind and a fixed set of scene nodes that borrow those models to
 * mark objectives in the world. Load fetches and tints the models and readies the nodes, Place
 * assigns nodes to the current objectives, and Draw renders just the nodes placed last. Place does
 * nothing until Load has obtained the first model, and Release returns everything to that state.
 */
#include "presentation/hud/ObjectiveIndicators.h"

#include <cmath>

#include "assets/model/KQModelEdit.h"
#include "core/debug/KQDebugger.h"
#include "presentation/hud/RadarPanel.h"
#include "render/IKQModel.h"
#include "ui/component/KQColorTable.h"

ObjectiveIndicators::~ObjectiveIndicators() { Release(); }

void ObjectiveIndicators::Release() {
    // The nodes let go of their models before the models' own references are given back.
    for (KQStaticNode& node : mNodes) node.SetModel(nullptr);
    for (KQModel*& model : mModels) {
        IKQModelSource::Release(model);
        model = nullptr;
    }
    mHasNodes = false;
    mPlaced = 0;
}

void ObjectiveIndicators::Load() {
    Release();
    IKQModelSource* source = IKQModelSource::Get();
    for (std::uint32_t kind = 0; kind < kKinds; ++kind) {
        IKQModel* loaded = source ? source->GetModel(kModelNames[kind], 0) : nullptr;
        auto* model = dynamic_cast<KQModel*>(loaded);
        if (!model) {
            // The load may have succeeded with another model type, so the reference is returned
            // through the pointer from before the cast.
            IKQModelSource::Release(loaded);
            KQChannelLine(2, "ARTIST_OUT: ", "Could not find/load ObjIndicatorCylinder.qob");
            continue;
        }
        mModels[kind] = model;
        auto* editable = dynamic_cast<KQModelEdit*>(model);
        if (!editable) {
            KQChannelText(0, "Warning: Objective indicator cylinder was converted. Cannot support the color changes now.\n");
            // The model is already stored, so one that cannot be tinted is still used in its own
            // colours.
            continue;
        }
        const KQColor colour = KQColorTableMgr::ColorOrWhite(static_cast<std::uint32_t>(RadarPanel::kObjectiveColors[kind]));
        for (std::uint16_t m = 0; m < editable->GetNumberOfMeshes(); ++m) {
            KQTriListMesh* mesh = editable->GetMesh(m);
            if (KQMaterial* material = mesh ? mesh->GetMaterial() : nullptr) material->SetDiffuseColor(colour);
        }
    }
    // Every node starts on this model, so without it the other kinds are not shown either, even if
    // they loaded.
    if (!mModels[0]) return;
    mHasNodes = true;
    for (KQStaticNode& node : mNodes) {
        // One reference for each node, on top of the one held in mModels.
        mModels[0]->IncRefCount();
        node.SetModel(mModels[0]);
        KQTransform placement;
        placement.SetScale(kNodeScale);
        node.SetTransform(placement);
    }
}

void ObjectiveIndicators::Place(const KQVector3& player, const KQVector3& viewDirection, const Objective* objectives,
                                std::uint32_t count) {
    // Entries past the new count keep their old kind, distance and facing, so readers should stay
    // below GetPlaced.
    mPlaced = 0;
    if (!mHasNodes || !objectives) return;
    for (std::uint32_t i = 0; i < count && mPlaced < kMaxNodes; ++i) {
        const std::int32_t kind = objectives[i].kind;
        // A kind outside the three, or one whose model is missing, has no cylinder.
        if (kind < 0 || static_cast<std::uint32_t>(kind) >= kKinds || !mModels[kind]) continue;
        KQVector3 position = objectives[i].position;
        const KQVector3 diff = position - player;
        const float distance = std::sqrt(diff.x * diff.x + diff.y * diff.y + diff.z * diff.z);
        // Recorded for callers only; an objective behind the view is still placed and drawn.
        mInFront[mPlaced] = diff.x * viewDirection.x + diff.y * viewDirection.y + diff.z * viewDirection.z > 0.0f;
        mDistances[mPlaced] = distance;
        mKinds[mPlaced] = kind;
        // The distance was taken to the unraised centre, so the lift does not feed back into it.
        // At 15 m the cylinder rises 0.5 x 9 = 4.5 m, and at 30 m not at all.
        if (distance < kRaiseDistance) position.z += (1.0f - distance / kRaiseDistance) * kRaiseHeight;
        KQStaticNode& node = mNodes[mPlaced];
        // A node keeps its model between calls, so a new reference is taken only when its kind
        // changes.
        if (node.GetModel() != mModels[kind]) {
            mModels[kind]->IncRefCount();
            node.SetModel(mModels[kind]);
        }
        // Starts from the node's own transform to keep the scale set in Load.
        KQTransform placement = node.GetTransform();
        placement.SetTranslation(position);
        node.SetTransform(placement);
        ++mPlaced;
    }
}

void ObjectiveIndicators::Draw(KQCamera* camera) {
    if (!camera) return;
    for (std::uint32_t i = 0; i < mPlaced; ++i) mNodes[i].Draw(camera, camera);
}
