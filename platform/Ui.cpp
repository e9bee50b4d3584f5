/*
 * Computes an element's pixel rectangle from anchors, offsets and transform scales, and tells
 * whether it can be seen. Both queries walk from the element up to its canvas. Rect lays out
 * unscaled rectangles from the canvas down, because each needs its parent's, then applies the
 * scales from the element outwards. Nothing is cached, so each call reflects the current
 * transforms.
 */
#include "platform/Ui.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/GameObject.h"

namespace pf {

namespace {

// The element and its ancestors up to (and including) the canvas, element first.
std::vector<const GameObject*> ChainToCanvas(const GameObject& element) {
    // Never empty, since the element itself goes in first; Rect relies on that for rects[0].
    // Without a canvas the chain ends at the root object.
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &element; o;) {
        chain.push_back(o);
        if (o->GetComponent<UiCanvas>()) break;
        const Transform* p = o->transform().parent();
        o = p ? &p->gameObject() : nullptr;
    }
    return chain;
}

// Lays one element out inside its parent's rectangle, before any transform scale.
ScreenRect Layout(const GameObject& o, const ScreenRect& parent, float unit) {
    const UiRect* r = o.GetComponent<UiRect>();
    if (!r || o.GetComponent<UiCanvas>()) return parent;  // a plain object fills its parent
    const Vec2 shift = Vec2(o.transform().localPosition()) * unit;
    ScreenRect out;
    for (int i = 0; i < 2; ++i) {
        const float a0 = parent.min[i] + r->anchorMin[i] * parent.size()[i];
        const float a1 = parent.min[i] + r->anchorMax[i] * parent.size()[i];
        // Each axis chooses by itself. With a parent of 0..1080 and unit 1, both anchors at 0.5,
        // size 100 and pivot 0.5 give 490..590; anchors 0 and 1 with offset 20 and size 30 give
        // 20..1050.
        if (std::abs(r->anchorMax[i] - r->anchorMin[i]) < 1e-6f) {
            const float size = r->size[i] * unit;
            const float at = a0 + r->offset[i] * unit + shift[i];
            out.min[i] = at - r->pivot[i] * size;
            out.max[i] = out.min[i] + size;
        } else {
            out.min[i] = a0 + r->offset[i] * unit + shift[i];
            out.max[i] = a1 - r->size[i] * unit + shift[i];
        }
    }
    return out;
}

Vec2 PivotOf(const GameObject& o, const ScreenRect& rect) {
    const UiRect* r = o.GetComponent<UiRect>();
    const Vec2 pivot = r && !o.GetComponent<UiCanvas>() ? r->pivot : Vec2(0.5f);
    return rect.min + pivot * rect.size();
}

ScreenRect ScaleAbout(const ScreenRect& r, const Vec2& at, const Vec2& scale) {
    ScreenRect out{at + (r.min - at) * scale, at + (r.max - at) * scale};
    for (int i = 0; i < 2; ++i)
        if (out.min[i] > out.max[i]) std::swap(out.min[i], out.max[i]);  // a mirrored element
    return out;
}

}  // namespace

ScreenRect UiRect::Rect(int screenWidth, int screenHeight) const {
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    // The smaller ratio keeps the whole reference area inside the window: 1080 x 2400 gives min(1,
    // 1.25) = 1.
    const float unit = std::min(w / kUiReferenceWidth, h / kUiReferenceHeight);
    const std::vector<const GameObject*> chain = ChainToCanvas(gameObject());

    // Unscaled rectangles from the canvas down to this element.
    std::vector<ScreenRect> rects(chain.size());
    ScreenRect parent{Vec2(0.0f), Vec2(w, h)};
    for (std::size_t k = chain.size(); k-- > 0;) {
        rects[k] = Layout(*chain[k], parent, unit);
        parent = rects[k];
    }
    // Then each transform scale about its own pivot, innermost first.
    ScreenRect out = rects[0];
    for (std::size_t k = 0; k < chain.size(); ++k) {
        const Vec3 s = chain[k]->transform().localScale();
        // The pivot comes from the unscaled rectangle, because the scales of the ancestors have
        // not been applied to `out` yet at this step.
        out = ScaleAbout(out, PivotOf(*chain[k], rects[k]), Vec2(s.x, s.y));
    }
    return out;
}

bool UiRect::Visible() const {
    if (!gameObject().activeInHierarchy() || gameObject().destroyed()) return false;
    for (const GameObject* o : ChainToCanvas(gameObject())) {
        const Vec3 s = o->transform().localScale();
        // One flat axis is enough to hide the element, while a negative scale only mirrors it.
        if (std::abs(s.x) < 1e-6f || std::abs(s.y) < 1e-6f) return false;
    }
    return true;
}

}  // namespace pf
