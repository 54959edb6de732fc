/*
 * Runs one pulsing flash for each firing node, all drawn with a single shared model node.
 * AddMuzzleFlash takes a record from the pool, places it in the world and starts the first
 * companion effect; Update then advances the shots and rescales the flash, and Draw uses the world
 * transforms that Update left behind. Initialize has to come before any flash can be added, and
 * finished records go back to the pool through End. The model is fetched lazily, so it can be
 * released between missions and loaded again by the next Draw that has a flash running.
 */
#include "effects/MuzzleFlashEffect.h"

#include <cmath>

#include "effects/kinds/ComboEffect.h"
#include "effects/registry/EffectManager.h"
#include "render/IKQNode.h"
#include "render/KQRenderer.h"
#include "scene/model/KQModel.h"
#include "scene/node/KQModelNode.h"
#include "scene/node/KQNode.h"
#include "scene/portal/IActor.h"

namespace {

constexpr std::int32_t kPoolBlockSize = 10;
constexpr std::int32_t kPoolBlocks = 5;
constexpr std::int32_t kPoolGrowBlocks = 1;
constexpr std::uint32_t kModelBlock = 6;

}  // namespace

MuzzleFlashEffect::~MuzzleFlashEffect() { Shutdown(); }

void MuzzleFlashEffect::Initialize() {
    // A second start keeps what the first made (it would leak the pool and the model).
    if (mPool) return;
    mPool = new KQMemoryPool<MuzzleFlash>(kPoolBlockSize, kPoolBlocks, kPoolGrowBlocks, "MuzzleFlashPool");
    mModelNode = new KQModelNode();
    mModelLoaded = false;
    LoadModel();
}

// Without a renderer the flag stays false, so Draw tries again later. Once a renderer has been
// asked, even a failed load isn't repeated until ReleaseModel clears the flag.
void MuzzleFlashEffect::LoadModel() {
    KQRenderer* renderer = KQRenderer::Get();
    if (mModelLoaded || !mModelNode || !renderer) return;
    // Asked once: a missing file is the loader's line, not one a frame.
    mModelLoaded = true;
    if (auto* model = dynamic_cast<KQModel*>(renderer->GetModel(kModelFile, kModelBlock))) {
        mModelNode->SetModel(model);  // the node keeps the reference
    }
}

void MuzzleFlashEffect::ReleaseModel() {
    if (mModelNode) mModelNode->SetModel(nullptr);
    mModelLoaded = false;
}

void MuzzleFlashEffect::Shutdown() {
    // Must come before the pool is deleted, because End returns each record to it. With the
    // pointers nulled afterwards, a second call, such as the destructor's, finds nothing left to
    // delete.
    Reset();
    delete mPool;
    mPool = nullptr;
    delete mModelNode;
    mModelNode = nullptr;
}

// Rebuilds the world transform from the local one, since combining the node's transform changes it
// in place. A caller that alters the local scale must call this again for it to show.
void MuzzleFlashEffect::PlaceInWorld(MuzzleFlash& flash) {
    flash.mWorldTransform = flash.mLocalTransform;
    if (flash.mNode) flash.mWorldTransform.Combine(flash.mNode->GetWorldTransform());
}

void MuzzleFlashEffect::StartCompanion(EffectManager& registry, MuzzleFlash& flash) {
    // The effect is aimed along the flash's own x axis, turned into the world. PlaceInWorld must
    // therefore have run first.
    const KQVector3 direction = flash.mWorldTransform.Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    flash.mEffect = registry.CreatePresetCombo(kCompanionPreset, flash.mWorldTransform.GetPosition(), direction,
                                               nullptr, flash.mActor ? flash.mActor->GetRoom() : nullptr, nullptr,
                                               1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

void MuzzleFlashEffect::AddMuzzleFlash(EffectManager& registry, KQNode* node, IActor* actor, float size,
                                       float halfPeriod, std::uint32_t count, const KQVector3& position,
                                       const KQQuat& rotation) {
    if (!node || !mPool) return;
    // Keeps at most one flash per node, which lets Find and RemoveMuzzleFlash stop at the first
    // match. The earlier flash is ended even if the pool then has no record for the new one.
    RemoveMuzzleFlash(node);
    MuzzleFlash* flash = mPool->Allocate();
    if (!flash) return;
    *flash = MuzzleFlash{};
    flash->mNode = node;
    flash->mActor = actor;
    flash->mSize = std::isfinite(size) ? size : 1.0f;
    flash->mLocalTransform.SetRotation(KQMatrix33(rotation));
    flash->mLocalTransform.SetTranslation(position);
    flash->mLocalTransform.SetScale(flash->mSize);
    PlaceInWorld(*flash);
    // A half period of 0.05 gives 0.1 per shot: rising for 0.05, falling for 0.05. A single shot
    // with a half period of 0.1 would last 0.2 and is cut to 0.17.
    flash->mPeriod = halfPeriod * 2.0f;
    flash->mFlashCount = count;
    if (count == 1 && flash->mPeriod > kLongestSingleShot) flash->mPeriod = kLongestSingleShot;
    mActive.Add(flash);
    ++mAddedCount;
    StartCompanion(registry, *flash);
}

void MuzzleFlashEffect::Update(EffectManager& registry, float frameTime) {
    for (std::uint32_t i = 0; i < mActive.Size();) {
        MuzzleFlash& flash = *mActive[i];
        flash.mElapsed += frameTime;
        // A period of no length (or not a number) is a flash that is over.
        bool finished = !(flash.mPeriod > 0.0f) || flash.mFlashCount == 0;
        // Tested before the loop below takes the elapsed time down. It starts one companion effect
        // per update, however many shots a long frame covers, and refreshes the placement first
        // because the node may have moved.
        if (!finished && flash.mElapsed > flash.mPeriod && flash.mFlashesDone + 1 < flash.mFlashCount) {
            PlaceInWorld(flash);
            StartCompanion(registry, flash);
        }
        // With a period of 0.1, three shots and 0.25 elapsed, this counts two shots done and
        // leaves 0.05 for the third. A period of 0 never gets here, as it would loop forever.
        while (!finished && flash.mElapsed > flash.mPeriod) {
            flash.mElapsed -= flash.mPeriod;
            ++flash.mFlashesDone;
            finished = flash.mFlashesDone >= flash.mFlashCount;
        }
        if (finished) {
            // The index isn't advanced, since the removal may bring another flash to this
            // position. The record is back in the pool, so the reference must not be used after
            // this call.
            End(i);
            continue;
        }
        const float phase = flash.mElapsed / flash.mPeriod;
        // A triangle wave: phase 0.25 gives 0.5, phase 0.5 the full size, phase 0.75 gives 0.5
        // again.
        const float pulse = phase <= 0.5f ? 2.0f * phase : 1.0f - (phase - 0.5f) * 2.0f;
        flash.mLocalTransform.SetScale(pulse * flash.mSize);
        PlaceInWorld(flash);
        ++i;
    }
}

void MuzzleFlashEffect::Draw(KQCamera* camera) {
    if (!camera || !mModelNode) return;
    if (mActive.Size() != 0) LoadModel();
    // The one model node is moved, updated and drawn again for each flash, so its transform
    // afterwards is that of the last flash drawn.
    for (MuzzleFlash* flash : mActive) {
        if (!flash->mNode) continue;
        const IKQNode* actorNode = flash->mActor ? flash->mActor->GetNodeInterface() : nullptr;
        if (actorNode && actorNode->GetStateFlag()) continue;
        mModelNode->SetLocalTransform(flash->mWorldTransform);
        mModelNode->Update();
        mModelNode->Draw(camera);
        ++mDrawnCount;
    }
}

// The companion effect isn't stopped here; it runs on by itself.
void MuzzleFlashEffect::End(std::uint32_t index) {
    MuzzleFlash* flash = mActive[index];
    flash->mNode = nullptr;
    mActive.RemoveAt(index);
    if (mPool) mPool->Free(flash);
}

void MuzzleFlashEffect::RemoveMuzzleFlash(const KQNode* node) {
    for (std::uint32_t i = 0; i < mActive.Size(); ++i) {
        if (mActive[i]->mNode == node) {
            End(i);
            return;
        }
    }
}

void MuzzleFlashEffect::Reset() {
    while (mActive.Size() != 0) End(mActive.Size() - 1);
}

// The result points at a pool record and holds only until that flash ends.
const MuzzleFlashEffect::MuzzleFlash* MuzzleFlashEffect::Find(const KQNode& node) const {
    for (const MuzzleFlash* flash : mActive) {
        if (flash->mNode == &node) return flash;
    }
    return nullptr;
}
