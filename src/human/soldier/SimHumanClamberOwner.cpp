/*
 * Lets the clamber motion state work on the soldier: obstacle, location and moves are forwarded to
 * SimHuman, while ground height and location fix-ups are asked of the current scene and fall back
 * to the input when there is none.
 */
#include "human/soldier/SimHumanClamberOwner.h"

#include "human/soldier/SimHuman.h"
#include "world/scene/SimScene.h"

KQVector3 SimHumanClamberOwner::GetClamberPoint() const { return mSoldier.GetClamberPoint(); }

float SimHumanClamberOwner::GetClamberHeight() const { return mSoldier.GetClamberHeight(); }

float SimHumanClamberOwner::FindClamberGround(const KQVector3& point) const {
    const SimScene* scene = SimScene::Get();
    float height = point.z;
    // Only a successful search returns height; a failed one gives back the point's own z.
    if (scene && scene->FindHeight(point, &height, true)) return height;
    return point.z;
}

KQVector3 SimHumanClamberOwner::GetClamberLocation() const { return mSoldier.GetLocation(); }

void SimHumanClamberOwner::MoveClamberTo(const KQVector3& location) { mSoldier.MoveTo(location); }

void SimHumanClamberOwner::ResetClamberMovement() { mSoldier.ResetGameObjectState(); }

KQVector3 SimHumanClamberOwner::GetClamberFeetPosition() const { return mSoldier.GetLocation(); }

KQVector3 SimHumanClamberOwner::FixupClamberLocation(const KQVector3& location) const {
    KQVector3 fixed = location;
    if (SimScene* scene = SimScene::Get()) scene->FixupLocation(fixed, true);
    return fixed;
}
