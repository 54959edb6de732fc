// The "PlanList" section of the mission setup: each "Plan" with its editor id, script
// id, name and assignment flag, and its steps in order.
#include "core/text/KQXMLTag.h"
#include "data/KQDataValues.h"
#include "data/mission/SetupFileData.h"

void SetupFileData::ReadPlanList(const KQXMLTag& list) {
    for (const KQXMLTag* tag = list.GetFirstChild(); tag; tag = tag->GetNext()) {
        if (tag->GetName() != "Plan") continue;
        SetupFilePlanEntry plan;
        for (std::uint32_t i = 0; i < tag->GetNumAttributes(); ++i) {
            const KQXMLAttribute& attribute = tag->GetAttribute(i);
            const KQString& name = attribute.GetName();
            if (name == "VeskId") {
                plan.mVeskId = KQDataValues::ReadInt(attribute.GetValue());
            } else if (name == "ScriptId") {
                plan.mScriptId = KQDataValues::ReadInt(attribute.GetValue());
            } else if (name == "Name") {
                plan.mName = attribute.GetValue();
            } else if (name == "Assigned") {
                plan.mParent = KQDataValues::ReadFlag(attribute.GetValue());
            }
        }
        const std::uint32_t index = mPlans.Add(plan);
        if (index != kKQInvalidIndex) ReadPlanSteps(*tag, mPlans[index]);
    }
}

void SetupFileData::ReadPlanSteps(const KQXMLTag& tag, SetupFilePlanEntry& plan) {
    // No step kinds are known yet: every child is skipped.
    (void)tag;
    (void)plan;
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
    (void)tag;
    (void)plan;
}
