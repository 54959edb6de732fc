// The "PlanList" section of the mission setup: each "Plan" with its editor id, script
// id, name and assignment flag, and its steps in order: one element per step, named after
// its kind, with the kind's attributes and its editor id last; a path's route points are
// its child elements.
#include <cmath>
#include <cstdio>

#include "core/debug/KQAssertText.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataValues.h"
#include "data/mission/SetupFileData.h"

namespace {

using P = SetupFilePlanEntry;
using KQDataValues::ReadFlag;
using KQDataValues::IsName;
using KQDataValues::ReadInt;

template <typename Kind>
Kind& As(P::Step& step) {
    return static_cast<Kind&>(step);
}
template <typename Kind>
const Kind& As(const P::Step& step) {
    return static_cast<const Kind&>(step);
}

// "Change" and "Type" of Alertness-like kinds; true when the attribute was one of them.
template <typename Kind>
bool ReadChangeAndType(Kind& step, const KQString& name, const KQString& value) {
    if (IsName(name, "Change")) {
        step.mChange = ReadInt(value);
    } else if (IsName(name, "Type")) {
        step.mType = ReadInt(value);
    } else {
        return false;
    }
    return true;
}

// "Pos0", "Pos1" and "Lvl" of AddZone, Ambush and Cover.
template <typename Kind>
bool ReadArea(Kind& step, const KQString& name, const KQString& value) {
    if (IsName(name, "Pos0")) {
        KQReadingFile::ReadFiniteVector(value, step.mPos0, name.CStr());
    } else if (IsName(name, "Pos1")) {
        KQReadingFile::ReadFiniteVector(value, step.mPos1, name.CStr());
    } else if (IsName(name, "Lvl")) {
        step.mLvl = ReadInt(value);
    } else {
        return false;
    }
    return true;
}

// "Target", "TargetID" and "Range" of EscortVehicle and Follow.
template <typename Kind>
void ReadTargetAndRange(Kind& step, const KQString& name, const KQString& value) {
    if (IsName(name, "Target")) {
        step.mTarget = value;
    } else if (IsName(name, "TargetID")) {
        step.mTargetID = ReadInt(value);
    } else if (IsName(name, "Range")) {
        KQReadingFile::ReadFinite(value, step.mRange, name.CStr());
    }
}

// One attribute of a step other than "VeskId"; names the kind does not know are ignored.
void ReadStepAttribute(P::Step& step, const KQString& name, const KQString& value) {
    switch (step.GetType()) {
        case P::kAnimation:
            if (IsName(name, "File")) As<P::AnimationStep>(step).mFile = value;
            break;
        case P::kVoice:
            if (IsName(name, "File")) As<P::VoiceStep>(step).mFile = value;
            break;
        case P::kAlertness: {
            auto& s = As<P::AlertnessStep>(step);
            if (IsName(name, "Change")) s.mChange = ReadInt(value);
            if (IsName(name, "State")) s.mState = ReadInt(value);
            break;
        }
        case P::kCombatROE:
            if (IsName(name, "State")) As<P::CombatROEStep>(step).mState = ReadInt(value);
            break;
        case P::kMoveROE:
            if (IsName(name, "State")) As<P::MoveROEStep>(step).mState = ReadInt(value);
            break;
        case P::kFormation: ReadChangeAndType(As<P::FormationStep>(step), name, value); break;
        case P::kPace: ReadChangeAndType(As<P::PaceStep>(step), name, value); break;
        case P::kStance: ReadChangeAndType(As<P::StanceStep>(step), name, value); break;
        case P::kAddZone: {
            auto& s = As<P::AddZoneStep>(step);
            if (!ReadArea(s, name, value) && IsName(name, "Type")) s.mType = ReadInt(value);
            break;
        }
        case P::kAmbush: ReadArea(As<P::AmbushStep>(step), name, value); break;
        case P::kCover: {
            auto& s = As<P::CoverStep>(step);
            if (!ReadArea(s, name, value) && IsName(name, "Time")) KQReadingFile::ReadFinite(value, s.mTime, name.CStr());
            break;
        }
        case P::kOrientation: {
            auto& s = As<P::OrientationStep>(step);
            if (IsName(name, "Pos")) KQReadingFile::ReadFiniteVector(value, s.mPos, name.CStr());
            if (IsName(name, "Lvl")) s.mLvl = ReadInt(value);
            if (IsName(name, "Facing")) KQReadingFile::ReadFinite(value, s.mFacing, name.CStr());
            break;
        }
        case P::kWait:
            if (IsName(name, "Time")) KQReadingFile::ReadFinite(value, As<P::WaitStep>(step).mTime, name.CStr());
            break;
        case P::kPath:
            if (IsName(name, "Action")) As<P::PathStep>(step).mAction = ReadInt(value);
            break;
        case P::kClearRoom:
            if (IsName(name, "Room")) As<P::ClearRoomStep>(step).mRoom = ReadInt(value);
            break;
        case P::kDestroyTarget:
            if (IsName(name, "Target")) As<P::DestroyTargetStep>(step).mTarget = ReadInt(value);
            break;
        case P::kEnterVehicle: {
            auto& s = As<P::EnterVehicleStep>(step);
            if (IsName(name, "Target")) s.mTarget = value;
            if (IsName(name, "TargetID")) s.mTargetID = ReadInt(value);
            if (IsName(name, "Driver")) s.mDriver = ReadFlag(value);
            break;
        }
        case P::kEscortVehicle: ReadTargetAndRange(As<P::EscortVehicleStep>(step), name, value); break;
        case P::kFollow: ReadTargetAndRange(As<P::FollowStep>(step), name, value); break;
        case P::kGrenades:
            if (IsName(name, "FragUsage")) As<P::GrenadesStep>(step).mFragUsage = ReadInt(value);
            break;
        case P::kSpeed:
            if (IsName(name, "Rate")) KQReadingFile::ReadFinite(value, As<P::SpeedStep>(step).mRate, name.CStr());
            break;
        case P::kToggleAI:
            if (IsName(name, "Enabled")) As<P::ToggleAIStep>(step).mEnabled = ReadFlag(value);
            break;
        case P::kHelicopterBladesOn:
            // A number here, unlike the other flags: any non-zero value turns the blades.
            if (IsName(name, "Enabled")) As<P::HelicopterBladesOnStep>(step).mEnabled = ReadInt(value) != 0;
            break;
        case P::kManGun:
            if (IsName(name, "Locked")) As<P::ManGunStep>(step).mLocked = ReadFlag(value);
            break;
        default: break;
    }
}

// Every child element of a "Path" is a route point, whatever its name.
void ReadPathPoints(const KQXMLTag& tag, P::PathStep& path) {
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        P::PathPoint point;
        for (std::uint32_t i = 0; i < child->GetNumAttributes(); ++i) {
            const KQXMLAttribute& attribute = child->GetAttribute(i);
            const KQString& name = attribute.GetName();
            const KQString& value = attribute.GetValue();
            if (IsName(name, "Pos")) {
                KQReadingFile::ReadFiniteVector(value, point.mPos, name.CStr());
            } else if (IsName(name, "Altitude")) {
                KQReadingFile::ReadFinite(value, point.mAltitude, name.CStr());
            } else if (IsName(name, "Speed")) {
                KQReadingFile::ReadFinite(value, point.mSpeed, name.CStr());
            } else if (IsName(name, "OffsetAngle")) {
                KQReadingFile::ReadFinite(value, point.mOffsetAngle, name.CStr());
            } else if (IsName(name, "OffsetTarget")) {
                point.mOffsetTarget = value;
            } else if (IsName(name, "MoveType")) {
                point.mMoveType = ReadInt(value);
            }
        }
        path.mPoints.AddTail(point);
    }
}

// ---- writing

void WriteText(KQXMLTag& tag, const char* name, const KQString& value) { tag.AddAttribute(name, value.CStr()); }
void WriteIntIfSet(KQXMLTag& tag, const char* name, std::int32_t value) {
    if (value != 0) tag.AddAttribute(name, value);
}
void WriteFloatIfNotTiny(KQXMLTag& tag, const char* name, float value) {
    if (std::fabs(value) <= 0.000001f) return;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    tag.AddAttribute(name, text);
}
void WriteVector(KQXMLTag& tag, const char* name, const KQVector3& value) {
    char text[128];
    KQXMLFile::FormatVector3(value, text);
    tag.AddAttribute(name, text);
}
template <typename Kind>
void WriteChangeAndType(KQXMLTag& tag, const Kind& step) {
    WriteIntIfSet(tag, "Change", step.mChange);
    WriteIntIfSet(tag, "Type", step.mType);
}

}  // namespace

void SetupFileData::ReadPlanList(const KQXMLTag& list) {
    for (const KQXMLTag* tag = list.GetFirstChild(); tag; tag = tag->GetNext()) {
        if (tag->GetName() != "Plan") continue;
        SetupFilePlanEntry plan;
        for (std::uint32_t i = 0; i < tag->GetNumAttributes(); ++i) {
            const KQXMLAttribute& attribute = tag->GetAttribute(i);
            const KQString& name = attribute.GetName();
            if (IsName(name, "VeskId")) {
                plan.mVeskId = ReadInt(attribute.GetValue());
            } else if (IsName(name, "ScriptId")) {
                plan.mScriptId = ReadInt(attribute.GetValue());
            } else if (IsName(name, "Name")) {
                plan.mName = attribute.GetValue();
            } else if (IsName(name, "Assigned")) {
                plan.mParent = ReadFlag(attribute.GetValue());
            }
        }
        const std::uint32_t index = mPlans.Add(plan);
        if (index != kKQInvalidIndex) ReadPlanSteps(*tag, mPlans[index]);
    }
}

void SetupFileData::ReadPlanSteps(const KQXMLTag& tag, SetupFilePlanEntry& plan) {
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        SetupFilePlanEntry::Step* step = SetupFilePlanEntry::CreateStep(child->GetName());
        if (!step) continue;
        for (std::uint32_t i = 0; i < child->GetNumAttributes(); ++i) {
            const KQXMLAttribute& attribute = child->GetAttribute(i);
            if (IsName(attribute.GetName(), "VeskId")) {
                step->mVeskId = ReadInt(attribute.GetValue());
            } else {
                ReadStepAttribute(*step, attribute.GetName(), attribute.GetValue());
            }
        }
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
        tag->AddAttribute("VeskId", plan.mVeskId);
        tag->AddAttribute("ScriptId", plan.mScriptId);
        tag->AddAttribute("Name", plan.mName.CStr());
        if (plan.mParent) tag->AddAttribute("Assigned", "1");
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
        WriteStepAttributes(*child, step);
        child->AddAttribute("VeskId", step.mVeskId);
    }
}

void SetupFileData::WriteStepAttributes(KQXMLTag& tag, const SetupFilePlanEntry::Step& step) const {
    switch (step.GetType()) {
        case P::kAnimation: WriteText(tag, "File", As<P::AnimationStep>(step).mFile); break;
        case P::kVoice: WriteText(tag, "File", As<P::VoiceStep>(step).mFile); break;
        case P::kAlertness: {
            const auto& s = As<P::AlertnessStep>(step);
            WriteIntIfSet(tag, "Change", s.mChange);
            WriteIntIfSet(tag, "State", s.mState);
            break;
        }
        case P::kCombatROE: WriteIntIfSet(tag, "State", As<P::CombatROEStep>(step).mState); break;
        case P::kMoveROE: WriteIntIfSet(tag, "State", As<P::MoveROEStep>(step).mState); break;
        case P::kFormation: WriteChangeAndType(tag, As<P::FormationStep>(step)); break;
        case P::kPace: WriteChangeAndType(tag, As<P::PaceStep>(step)); break;
        case P::kStance: WriteChangeAndType(tag, As<P::StanceStep>(step)); break;
        case P::kAddZone: {
            const auto& s = As<P::AddZoneStep>(step);
            WriteIntIfSet(tag, "Type", s.mType);
            WriteVector(tag, "Pos0", s.mPos0);
            WriteVector(tag, "Pos1", s.mPos1);
            WriteIntIfSet(tag, "Lvl", s.mLvl);
            break;
        }
        case P::kAmbush: {
            const auto& s = As<P::AmbushStep>(step);
            WriteVector(tag, "Pos0", s.mPos0);
            WriteVector(tag, "Pos1", s.mPos1);
            WriteIntIfSet(tag, "Lvl", s.mLvl);
            break;
        }
        case P::kCover: {
            const auto& s = As<P::CoverStep>(step);
            WriteVector(tag, "Pos0", s.mPos0);
            WriteVector(tag, "Pos1", s.mPos1);
            WriteIntIfSet(tag, "Lvl", s.mLvl);
            WriteFloatIfNotTiny(tag, "Time", s.mTime);
            break;
        }
        case P::kOrientation: {
            const auto& s = As<P::OrientationStep>(step);
            WriteVector(tag, "Pos", s.mPos);
            WriteIntIfSet(tag, "Lvl", s.mLvl);
            WriteFloatIfNotTiny(tag, "Facing", s.mFacing);
            break;
        }
        case P::kWait: WriteFloatIfNotTiny(tag, "Time", As<P::WaitStep>(step).mTime); break;
        case P::kPath: {
            const auto& s = As<P::PathStep>(step);
            WriteIntIfSet(tag, "Action", s.mAction);
            for (KQListIter<P::PathPoint> it = s.mPoints.Begin(); !it.AtEnd(); ++it) {
                const P::PathPoint& at = *it;
                KQXMLTag* point = KQDataValues::AddElement(tag, "Point");
                if (!point) continue;
                WriteVector(*point, "Pos", at.mPos);
                WriteFloatIfNotTiny(*point, "Altitude", at.mAltitude);
                WriteFloatIfNotTiny(*point, "Speed", at.mSpeed);
                WriteFloatIfNotTiny(*point, "OffsetAngle", at.mOffsetAngle);
                if (!at.mOffsetTarget.IsEmpty()) WriteText(*point, "OffsetTarget", at.mOffsetTarget);
                point->AddAttribute("MoveType", at.mMoveType);
            }
            break;
        }
        case P::kClearRoom: tag.AddAttribute("Room", As<P::ClearRoomStep>(step).mRoom); break;
        case P::kDestroyTarget: tag.AddAttribute("Target", As<P::DestroyTargetStep>(step).mTarget); break;
        case P::kEnterVehicle: {
            const auto& s = As<P::EnterVehicleStep>(step);
            const SetupFileVehicleEntry* vehicle = FindVehicle(s.mTargetID);
            WriteText(tag, "Target", vehicle ? vehicle->mName : KQString());
            tag.AddAttribute("TargetID", s.mTargetID);
            if (s.mDriver) tag.AddAttribute("Driver", "1");
            break;
        }
        case P::kEscortVehicle: {
            const auto& s = As<P::EscortVehicleStep>(step);
            const SetupFileVehicleEntry* vehicle = FindVehicle(s.mTargetID);
            WriteText(tag, "Target", vehicle ? vehicle->mName : KQString());
            tag.AddAttribute("TargetID", s.mTargetID);
            WriteFloatIfNotTiny(tag, "Range", s.mRange);
            break;
        }
        case P::kFollow: {
            const auto& s = As<P::FollowStep>(step);
            const SetupFileActorEntry* actor = FindActor(s.mTargetID);
            WriteText(tag, "Target", actor ? actor->mName : KQString());
            tag.AddAttribute("TargetID", s.mTargetID);
            WriteFloatIfNotTiny(tag, "Range", s.mRange);
            break;
        }
        case P::kGrenades: tag.AddAttribute("FragUsage", As<P::GrenadesStep>(step).mFragUsage); break;
        case P::kSpeed: WriteFloatIfNotTiny(tag, "Rate", As<P::SpeedStep>(step).mRate); break;
        case P::kToggleAI:
            if (As<P::ToggleAIStep>(step).mEnabled) tag.AddAttribute("Enabled", "1");
            break;
        case P::kHelicopterBladesOn:
            tag.AddAttribute("Enabled", As<P::HelicopterBladesOnStep>(step).mEnabled ? "1" : "0");
            break;
        case P::kManGun: tag.AddAttribute("Locked", As<P::ManGunStep>(step).mLocked ? "1" : "0"); break;
        default: break;  // the kinds with no attributes of their own
    }
}
