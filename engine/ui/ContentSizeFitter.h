#pragma once
#include "engine/core/Component.h"

namespace engine::ui {

// Sizes its object to its content along either axis: its preferred size (text, layout group) or its
// minimum size.
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    void Fields(FieldVisitor& v) override;

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

} // namespace engine::ui
