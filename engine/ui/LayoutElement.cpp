/*
 * Hands each layout override to a field visitor under its own name, unchecked, so negative values
 * meaning unset are not filtered here.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/core/Fields.h"

namespace engine::ui {

void LayoutElement::Fields(FieldVisitor& v) {
    v("ignoreLayout", ignoreLayout);
    v("minWidth", minWidth);
    v("minHeight", minHeight);
    v("preferredWidth", preferredWidth);
    v("preferredHeight", preferredHeight);
    v("flexibleWidth", flexibleWidth);
    v("flexibleHeight", flexibleHeight);
}

} // namespace engine::ui
