// A soldier as the player camera's leader: the HUD's accuracy fraction is his reticule's, and
// the camera's "fov" sets the current and target field of view of his state.
#include <gtest/gtest.h>

#include "human/soldier/SoldierFixture.h"
#include "simulation/SimCameraSoldier.h"

namespace {

using human_test::SoldierTest;

TEST_F(SoldierTest, TheCameraReadsTheReticulesAccuracyAndSetsTheFieldsOfView) {
    SimHuman& s = Make(700);
    SimHumanInitData init = Record(KQVector3(1.0f, 1.0f, 0.0f), 0.0f);
    s.Initialize(&init);
    SimCameraSoldier leader;
    EXPECT_FLOAT_EQ(leader.GetAccuracyFraction(), 0.0f) << "no soldier bound";
    leader.Bind(&s);
    s.GetReticule().AddInaccuracy(20000.0f);
    EXPECT_FLOAT_EQ(leader.GetAccuracyFraction(), s.GetReticule().GetAccuracyFraction());
    EXPECT_GT(leader.GetAccuracyFraction(), 0.0f);

    leader.SetFieldsOfView(0.5f);
    EXPECT_FLOAT_EQ(s.GetCurrentState().GetFieldOfView(), 0.5f);
    EXPECT_FLOAT_EQ(s.GetCurrentState().GetTargetFieldOfView(), 0.5f);
    EXPECT_FLOAT_EQ(leader.GetCurrentFieldOfView(), 0.5f);
}

}  // namespace
