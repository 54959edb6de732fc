// The "PlanList" section of the mission setup: each "Plan" with its editor id, script
// id, name and assignment flag, and its steps in order: one element per step, named after
// its kind, with the kind's attributes and its editor id last; a path's route points are
// its child elements.
#include "core/debug/KQAssertText.h"
#include "core/text/KQXMLTag.h"
#include "data/KQAttributeFields.h"
#include "data/KQDataValues.h"
#include "data/mission/SetupFileData.h"

namespace {

using P = SetupFilePlanEntry;

template <typename Kind>
Kind& As(P::Step& step) {
    return static_cast<Kind&>(step);
}
template <typename Kind>
const Kind& As(const P::Step& step) {
    return static_cast<const Kind&>(step);
}

// ---- the attributes of each step kind, in written order

// "Change" and "Type" of Formation, Pace and Stance.
template <typename Kind, typename Fields>
void ListChangeAndType(Kind& step, Fields& fields) {
    fields.Int("Change", step.mChange, step.mChange != 0);
    fields.Int("Type", step.mType, step.mType != 0);
}

// "Pos0", "Pos1" and "Lvl" of AddZone, Ambush and Cover.
template <typename Kind, typename Fields>
void ListArea(Kind& step, Fields& fields) {
    fields.Vector("Pos0", step.mPos0);
    fields.Vector("Pos1", step.mPos1);
    fields.Int("Lvl", step.mLvl, step.mLvl != 0);
}

// "Target", read as the name given and written as the current name of the entry its id
// names (empty when none does), and "TargetID".
template <typename Kind, typename Fields, typename Name>
void ListTarget(Kind& step, Fields& fields, Name currentName) {
    fields.Via(
        "Target", step.mTarget, [](const KQString& text, KQString& target) { target = text; },
        [&](const KQString&) { return currentName(step.mTargetID); });
    fields.Int("TargetID", step.mTargetID);
}

// The kind's attributes (its editor id is the step's own, listed by StepAttributes).
template <typename Step, typename Fields>
void ListStepKind(Step& step, Fields& fields, const SetupFileData& setup) {
    const auto vehicleName = [&setup](std::int32_t id) {
        const SetupFileVehicleEntry* vehicle = setup.FindVehicle(id);
        return vehicle ? vehicle->mName : KQString();
    };
    const auto actorName = [&setup](std::int32_t id) {
        const SetupFileActorEntry* actor = setup.FindActor(id);
        return actor ? actor->mName : KQString();
    };
    switch (step.GetType()) {
        case P::kAnimation: fields.Text("File", As<P::AnimationStep>(step).mFile); break;
        case P::kVoice: fields.Text("File", As<P::VoiceStep>(step).mFile); break;
        case P::kAlertness: {
            auto& s = As<P::AlertnessStep>(step);
            fields.Int("Change", s.mChange, s.mChange != 0);
            fields.Int("State", s.mState, s.mState != 0);
            break;
        }
        case P::kCombatROE: {
            auto& s = As<P::CombatROEStep>(step);
            fields.Int("State", s.mState, s.mState != 0);
            break;
        }
        case P::kMoveROE: {
            auto& s = As<P::MoveROEStep>(step);
            fields.Int("State", s.mState, s.mState != 0);
            break;
        }
        case P::kFormation: ListChangeAndType(As<P::FormationStep>(step), fields); break;
        case P::kPace: ListChangeAndType(As<P::PaceStep>(step), fields); break;
        case P::kStance: ListChangeAndType(As<P::StanceStep>(step), fields); break;
        case P::kAddZone: {
            auto& s = As<P::AddZoneStep>(step);
            fields.Int("Type", s.mType, s.mType != 0);
            ListArea(s, fields);
            break;
        }
        case P::kAmbush: ListArea(As<P::AmbushStep>(step), fields); break;
        case P::kCover: {
            auto& s = As<P::CoverStep>(step);
            ListArea(s, fields);
            fields.Float("Time", s.mTime, KQNotTiny(s.mTime));
            break;
        }
        case P::kOrientation: {
            auto& s = As<P::OrientationStep>(step);
            fields.Vector("Pos", s.mPos);
            fields.Int("Lvl", s.mLvl, s.mLvl != 0);
            fields.Float("Facing", s.mFacing, KQNotTiny(s.mFacing));
            break;
        }
        case P::kWait: {
            auto& s = As<P::WaitStep>(step);
            fields.Float("Time", s.mTime, KQNotTiny(s.mTime));
            break;
        }
        case P::kPath: {
            auto& s = As<P::PathStep>(step);
            fields.Int("Action", s.mAction, s.mAction != 0);
            break;
        }
        case P::kClearRoom: fields.Int("Room", As<P::ClearRoomStep>(step).mRoom); break;
        case P::kDestroyTarget: fields.Int("Target", As<P::DestroyTargetStep>(step).mTarget); break;
        case P::kEnterVehicle: {
            auto& s = As<P::EnterVehicleStep>(step);
            ListTarget(s, fields, vehicleName);
            fields.Flag("Driver", s.mDriver);
            break;
        }
        case P::kEscortVehicle: {
            auto& s = As<P::EscortVehicleStep>(step);
            ListTarget(s, fields, vehicleName);
            fields.Float("Range", s.mRange, KQNotTiny(s.mRange));
            break;
        }
        case P::kFollow: {
            auto& s = As<P::FollowStep>(step);
            ListTarget(s, fields, actorName);
            fields.Float("Range", s.mRange, KQNotTiny(s.mRange));
            break;
        }
        case P::kGrenades: fields.Int("FragUsage", As<P::GrenadesStep>(step).mFragUsage); break;
        case P::kSpeed: {
            auto& s = As<P::SpeedStep>(step);
            fields.Float("Rate", s.mRate, KQNotTiny(s.mRate));
            break;
        }
        case P::kToggleAI: fields.Flag("Enabled", As<P::ToggleAIStep>(step).mEnabled); break;
        case P::kHelicopterBladesOn:
            // A number here, unlike the other flags: any non-zero value turns the blades.
            fields.Flag("Enabled", As<P::HelicopterBladesOnStep>(step).mEnabled, KQAttributeFlag::Number);
            break;
        case P::kManGun: fields.Flag("Locked", As<P::ManGunStep>(step).mLocked, KQAttributeFlag::OneOrZero); break;
        default: break;  // the kinds with no attributes of their own
    }
}

struct StepAttributes {
    template <typename Step, typename Fields>
    static void List(Step& step, Fields& fields, const SetupFileData& setup) {
        ListStepKind(step, fields, setup);
        fields.Int("VeskId", step.mVeskId);
    }
};

struct PathPointAttributes {
    template <typename Self, typename Fields>
    static void List(Self& point, Fields& fields) {
        fields.Vector("Pos", point.mPos);
        fields.Float("Altitude", point.mAltitude, KQNotTiny(point.mAltitude));
        fields.Float("Speed", point.mSpeed, KQNotTiny(point.mSpeed));
        fields.Float("OffsetAngle", point.mOffsetAngle, KQNotTiny(point.mOffsetAngle));
        fields.Text("OffsetTarget", point.mOffsetTarget, !point.mOffsetTarget.IsEmpty());
        fields.Int("MoveType", point.mMoveType);
    }
};

struct PlanAttributes {
    template <typename Self, typename Fields>
    static void List(Self& plan, Fields& fields) {
        fields.Int("VeskId", plan.mVeskId);
        fields.Int("ScriptId", plan.mScriptId);
        fields.Text("Name", plan.mName);
        fields.Flag("Assigned", plan.mParent);
    }
};

// Every child element of a "Path" is a route point, whatever its name.
void ReadPathPoints(const KQXMLTag& tag, P::PathStep& path) {
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        P::PathPoint point;
        KQReadAttributes<PathPointAttributes>(*child, point);
        path.mPoints.AddTail(point);
    }
}

void WritePathPoints(KQXMLTag& tag, const P::PathStep& path) {
    for (KQListIter<P::PathPoint> it = path.mPoints.Begin(); !it.AtEnd(); ++it) {
        KQXMLTag* point = KQDataValues::AddElement(tag, "Point");
        if (point) KQWriteAttributes<PathPointAttributes>(*point, *it);
    }
}

}  // namespace

void SetupFileData::ReadPlanList(const KQXMLTag& list) {
    // Each plan is read in its place at the end of the list, from one default record made
    // once, instead of into a plan (and its step list) made, copied in and destroyed.
    static const SetupFilePlanEntry kDefault;
    for (const KQXMLTag* tag = list.GetFirstChild(); tag; tag = tag->GetNext()) {
        if (tag->GetName() != "Plan") continue;
        const std::uint32_t index = mPlans.Size();
        if (index == kKQInvalidIndex || !mPlans.Resize(index + 1)) continue;
        SetupFilePlanEntry& plan = mPlans[index];
        plan = kDefault;
        KQReadAttributes<PlanAttributes>(*tag, plan);
        ReadPlanSteps(*tag, plan);
    }
}

void SetupFileData::ReadPlanSteps(const KQXMLTag& tag, SetupFilePlanEntry& plan) {
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        SetupFilePlanEntry::Step* step = SetupFilePlanEntry::CreateStep(child->GetName(), mSpareSteps);
        if (!step) continue;
        KQReadAttributes<StepAttributes>(*child, *step, *this);
        if (step->GetType() == P::kPath) ReadPathPoints(*child, static_cast<P::PathStep&>(*step));
        plan.AddStep(step);
    }
}

void SetupFileData::WritePlanList(KQXMLTag& parent) const {
    if (mPlans.Size() == 0) return;
    KQXMLTag* list = KQDataValues::AddElement(parent, "PlanList");
    for (std::uint32_t i = 0; list && i < mPlans.Size(); ++i) {
        const SetupFilePlanEntry& plan = mPlans[i];
        KQXMLTag* tag = KQDataValues::AddElement(*list, "Plan");
        if (!tag) continue;
        KQWriteAttributes<PlanAttributes>(*tag, plan);
        WritePlanSteps(*tag, plan);
    }
}

void SetupFileData::WritePlanSteps(KQXMLTag& tag, const SetupFilePlanEntry& plan) const {
    for (KQListIter<SetupFilePlanEntry::Step*> it = plan.mSteps.Begin(); !it.AtEnd(); ++it) {
        const SetupFilePlanEntry::Step& step = **it;
        const char* element = SetupFilePlanEntry::GetStepElementName(step.GetType());
        // A kind this writer does not know is left out rather than written half.
        if (!KQVERIFY_TEXT(element != nullptr, "false")) continue;
        KQXMLTag* child = KQDataValues::AddElement(tag, element);
        if (!child) continue;
        KQWriteAttributes<StepAttributes>(*child, step, *this);
        if (step.GetType() == P::kPath) WritePathPoints(*child, As<P::PathStep>(step));
    }
}
