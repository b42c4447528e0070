#pragma once
#include <string>

#include "engine/core/DelegateList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextStyle.h"

namespace engine::ui {

class ITextBackend;

// A text label. Sizes are canvas units; the label is measured and drawn at its size in pixels, so it
// stays sharp on every screen. Right-to-left scripts and font fallback are the text backend's work.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    void Fields(FieldVisitor& v) override;
    void Populate(UiDrawContext& ctx, const RectTransform& rt, float groupAlpha) override;
    bool PreferredSize(glm::vec2& out, float width) const override;

    std::string text;
    float fontSize = 32.f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    std::string font;
    bool bold = false;
    float lineSpacing = 1.f;

    const std::string& GetText() const { return text; }
    void SetText(std::string t) { text = std::move(t); }

    // 0 left, 1 centre, 2 right as drawn: a mirrored label takes the other side.
    int Column() const;

    // Called in the layout pass whenever what the label draws changes: its text, style, scale or the
    // width it wraps in (and on its first layout).
    DelegateList<> onGeometryRebuilt;
    // The layout pass asks after every resolve of the label's rectangle.
    void CheckGeometry();

    // The style this label is set in at `pixelsPerUnit`.
    TextStyle StyleAt(float pixelsPerUnit) const;

    // The backend every label uses: the current world's (its service), else the one set for the process
    // (not owned), else a fixed-advance stand-in.
    // Hands back the one it replaces.
    static ITextBackend* SetBackend(ITextBackend* backend);
    static ITextBackend& Backend();

private:
    struct Drawn {
        std::string text;
        float fontSize = 0.f, lineSpacing = 0.f, scale = 0.f, wrapWidth = 0.f;
        std::string font;
        bool bold = false, wrap = false, valid = false;
        bool operator==(const Drawn&) const = default;
    };
    Drawn m_drawn;
};

} // namespace engine::ui
