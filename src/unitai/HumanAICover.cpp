// The soldier's claim on a cover point and his use of it: claiming marks the point taken so
// that no one else is sent there, using it is what the frame's cover step watches, and
// stopping frees the point for the others.
#include "unitai/HumanAI.h"
#include "unitai/HumanAIText.h"
#include "world/cover/CoverPoint.h"
#include "world/cover/CoverPointMgr.h"
#include "world/scene/SimScene.h"

namespace {

CoverPointMgr* Covers() {
    const SimScene* scene = SimScene::Get();
    return scene ? scene->GetCoverPointMgr() : nullptr;
}

}  // namespace

CoverPoint* HumanAI::GetCoverPoint() const {
    CoverPointMgr* covers = Covers();
    if (!mHasCoverPoint || !covers) return nullptr;
    CoverPoint* point = nullptr;
    KQVector3 at = mCoverPointLocation;
    return covers->FindCoverPointAt(at, &point) ? point : nullptr;
}

void HumanAI::ClaimCoverPoint(CoverPoint* point, const KQVector3& position) {
    if (CoverPoint* held = GetCoverPoint(); held && held != point) held->SetTaken(false);
    if (!point) {
        SetCoverPoint(nullptr, position);
        return;
    }
    point->SetTaken(true);
    SetCoverPoint(&point->GetLocation(), position);
}

void HumanAI::StartUsingCover() {
    Text(": Starting To Use Cover");
    mUsingCover = true;
    mCoverPaused = false;
}

void HumanAI::StopUsingCover() {
    if (mHasCoverPoint) {
        if (!mUsingCover) {
            Text(": Freeing up cover point - even tho I'm not actively using it");
        } else {
            Text(": freeing up cover point ", mCoverPointLocation.x, " ", mCoverPointLocation.y, " ",
                 mCoverPointLocation.z);
        }
        if (CoverPoint* held = GetCoverPoint()) held->SetTaken(false);
        mHasCoverPoint = false;
    }
    mUsingCover = false;
}
