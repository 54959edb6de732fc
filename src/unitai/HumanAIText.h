// HumanAIText: the soldier AI's lines to the debugging tool's text stream and its floating
// text over the body; nothing is built while nobody listens or no display is on.
#pragma once

#include <sstream>

#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "simulation/druvo/DruvoAccess.h"

namespace humanai_text {

// The name, then the values, as one line about the id.
template <typename... Values>
void Line(const char* name, std::uint32_t id, const Values&... values) {
    if (!DruvoAccess::IsListening()) return;
    DruvoAccess& link = DruvoAccess::Get();
    std::ostringstream& out = link.GetTextStream();
    out << name;
    (out << ... << values);
    link.FlushText(static_cast<std::int32_t>(id));
}

// The body's floating text; the caller asks only while a display shows it.
template <typename... Values>
void Show(SimHuman& body, const Values&... values) {
    HumanMotion* motion = body.GetHumanMotion();
    if (!motion) return;
    std::ostringstream out;
    out << body.GetActorName().CStr();
    (out << ... << values);
    motion->AddDebugTextLine("AI", out.str().c_str());
}

}  // namespace humanai_text

#include "unitai/HumanAI.h"

template <typename... Values>
void HumanAI::Text(const Values&... values) const {
    humanai_text::Line(GetName().CStr(), mControllerID, values...);
}
