#pragma once
#include "engine/core/Component.h"

namespace engine::ui {

// Overrides what layouts and size fitters read for its object: sizes of 0 or more win over the
// object's own (text, sprite, nested layout); flexible sizes share the space a layout has left over.
class LayoutElement : public Component {
public:
    void Fields(FieldVisitor& v) override;

    bool ignoreLayout = false;
    float minWidth = -1.f, minHeight = -1.f;
    float preferredWidth = -1.f, preferredHeight = -1.f;
    float flexibleWidth = -1.f, flexibleHeight = -1.f;
};

} // namespace engine::ui
