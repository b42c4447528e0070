/*
 * Serializes the two fit modes as readable strings, through one helper that serves both axes.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/Fields.h"

namespace engine::ui {
namespace {
void Mode(FieldVisitor& v, const char* name, ContentSizeFitter::FitMode& m) {
    using F = ContentSizeFitter::FitMode;
    std::string s = m == F::MinSize ? "MinSize" : m == F::PreferredSize ? "PreferredSize" : "Unconstrained";
    v(name, s);
    // Text that matches neither name reads as Unconstrained, so unknown data turns fitting off for
    // that axis.
    if (v.GetMode() == FieldVisitor::Mode::Read)
        m = s == "MinSize" ? F::MinSize : s == "PreferredSize" ? F::PreferredSize : F::Unconstrained;
}
} // namespace

void ContentSizeFitter::Fields(FieldVisitor& v) {
    Mode(v, "horizontalFit", horizontalFit);
    Mode(v, "verticalFit", verticalFit);
}

} // namespace engine::ui
