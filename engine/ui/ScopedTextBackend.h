#pragma once

#include "engine/core/ScopedService.h"
#include "engine/ui/ITextBackend.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// A text backend for one scope (tests and tools); the caller keeps it alive.
class ScopedTextBackend : public ScopedCurrent<ITextBackend, &Text::SetBackend> {
public:
    explicit ScopedTextBackend(ITextBackend& backend) : ScopedCurrent(backend) {}
};

} // namespace engine::ui
