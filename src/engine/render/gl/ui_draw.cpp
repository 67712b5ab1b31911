/*
 * Turns the interface's images and labels into one list of coloured, textured triangles in screen
 * pixels. uiLayers() supplies the objects in drawing order with their placements; a Builder walks
 * them and sends every image and glyph through vertex(), which groups neighbours of the same
 * texture into batches. List order is paint order, so nothing is sorted by texture.
 * appendFocusRing() adds to a finished list and has to come after buildUiDrawList(), which empties
 * the list first.
 */
#include "engine/render/gl/ui_draw.h"

#include <algorithm>
#include <cmath>

namespace rf::engine::gl {

namespace {

Vec4 colorRgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Appends to one draw list for the length of a build. It holds references to the list, the text
// engine and the metrics function, so these must outlive it. frame_ is null until object() sets
// it, and both screen() and label() read it.
class Builder {
 public:
  Builder(UiDrawList& list, TextEngine& text, const SpriteMetricsFn& metrics, LabelCache* labels)
      : list_(list), text_(text), metrics_(metrics), labels_(labels) {}

  void object(const Object& o, const RectPlacement& p, const CanvasFrame& frame) {
    frame_ = &frame;
    for (const auto& c : o.components()) {
      if (!c->enabled() || !c->alive()) continue;
      const size_t before = list_.vertices.size();
      if (const auto* img = dynamic_cast<const Image*>(c.get())) {
        image(*img, p);
      } else if (const auto* t = dynamic_cast<const Text*>(c.get())) {
        label(t, t->text, t->color, t->richText, [t] { return t->runs(); }, t->font,
              static_cast<float>(t->fontSize), t->alignment, p);
      } else if (const auto* tm = dynamic_cast<const TextMeshUI*>(c.get())) {
        label(tm, tm->text, tm->color, true,
              [tm] { return parseColorMarkup(tm->text, tm->color); }, nullptr, tm->fontSize,
              tm->alignment, p);
      }
      // A component that added no vertices, such as an empty label or an image filled to 0, gets
      // no element. An object with both an image and a text gets one for each.
      if (list_.vertices.size() != before)
        list_.elements.push_back({&o, before, list_.vertices.size() - before});
    }
  }

 private:
  // The third coordinate of 1 makes the matrix's translation apply; the canvas frame then takes
  // canvas units to pixels.
  Vec2 screen(const RectPlacement& p, Vec2 layoutPoint) const {
    return frame_->toScreen(Vec2(p.toCanvas * Vec3(layoutPoint, 1)));
  }

  void vertex(const UiTexture& tex, const UiVertex& v) {
    // Only the last batch may grow. Sprite, glyph page, same sprite again gives three batches,
    // since joining the first and third would paint the second sprite under the text.
    if (list_.batches.empty() || !(list_.batches.back().texture == tex))
      list_.batches.push_back({tex, list_.vertices.size(), 0});
    list_.vertices.push_back(v);
    ++list_.batches.back().count;
  }

  // `uvLo` belongs to r.min (lower left), `uvHi` to r.max.
  void quad(const UiTexture& tex, const RectPlacement& p, const Rect& r, Vec2 uvLo, Vec2 uvHi,
            const Vec4& color) {
    // Drops rectangles without area, which a fill of 0 and collapsed slices produce. The negated
    // test drops NaN sizes too.
    if (!(r.max.x > r.min.x && r.max.y > r.min.y)) return;
    const UiVertex a{screen(p, r.min), uvLo, color};
    const UiVertex b{screen(p, {r.max.x, r.min.y}), {uvHi.x, uvLo.y}, color};
    const UiVertex c{screen(p, r.max), uvHi, color};
    const UiVertex d{screen(p, {r.min.x, r.max.y}), {uvLo.x, uvHi.y}, color};
    for (const UiVertex& v : {a, b, c, a, c, d}) vertex(tex, v);
  }

  void image(const Image& img, const RectPlacement& p) {
    const SpriteMetrics m = img.sprite ? metrics_(img.sprite) : SpriteMetrics{};
    const UiTexture tex{img.sprite, -1};
    const Vec4 color = colorRgba(img.color);
    Rect r = p.rect;
    if (img.preserveAspect && img.sprite && m.width > 0 && m.height > 0) {
      const Vec2 size = r.size();
      // The smaller ratio makes the whole picture fit. A 64 by 64 picture in a 200 by 100
      // rectangle gets min(3.125, 1.5625), so it is drawn 100 by 100 in the centre.
      const float s = std::min(size.x / m.width, size.y / m.height);
      const Vec2 fitted = Vec2(m.width, m.height) * s;
      r.min = r.center() - fitted * 0.5f;
      r.max = r.min + fitted;
    }
    const float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
    switch (img.fillMethod) {
      case ImageFill::None:
        if (m.border > 0)
          sliced(tex, p, r, m, color);
        else
          quad(tex, p, r, {0, 1}, {1, 0}, color);
        break;
      case ImageFill::Horizontal:  // from the left, as progress bars grow
        // The right edge and u are cut by the same share, so the picture is uncovered, not
        // squeezed: at 0.25 a 200 wide bar is 50 wide and shows u from 0 to 0.25.
        r.max.x = r.min.x + r.size().x * fill;
        quad(tex, p, r, {0, 1}, {fill, 0}, color);
        break;
      case ImageFill::Vertical:  // from the bottom
        r.max.y = r.min.y + r.size().y * fill;
        // The lower edge stays at v = 1, the picture's bottom; at a fill of 0.25 the upper edge is
        // at v = 0.75.
        quad(tex, p, r, {0, 1}, {1, 1 - fill}, color);
        break;
      case ImageFill::Radial:
        radial(tex, p, r, fill, color);
        break;
    }
  }

  // Nine slices: the corners keep the picture's border size, the edges and middle stretch.
  void sliced(const UiTexture& tex, const RectPlacement& p, const Rect& r, const SpriteMetrics& m,
              const Vec4& color) {
    const Vec2 size = r.size();
    // Half the size is the limit, so opposite borders meet but never cross. A border of 16 in a
    // width of 20 becomes 10, and quad() drops the middle column, now of zero width. The uv
    // borders below stay at the full 16 pixels, so the corners shrink instead of being cropped.
    const float bx = std::min(static_cast<float>(m.border), size.x * 0.5f);
    const float by = std::min(static_cast<float>(m.border), size.y * 0.5f);
    const float xs[4] = {r.min.x, r.min.x + bx, r.max.x - bx, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + by, r.max.y - by, r.max.y};
    const float bu = static_cast<float>(m.border) / m.width,
                bv = static_cast<float>(m.border) / m.height;
    const float us[4] = {0, bu, 1 - bu, 1};
    const float vs[4] = {1, 1 - bv, bv, 0};  // v = 0 is the top of the picture
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        quad(tex, p, {{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}}, {us[i], vs[j]},
             {us[i + 1], vs[j + 1]}, color);
  }

  // A clockwise sweep from twelve o'clock over `fill` of the full turn.
  void radial(const UiTexture& tex, const RectPlacement& p, const Rect& r, float fill,
              const Vec4& color) {
    if (fill <= 0) return;
    const Vec2 c = r.center(), h = r.size() * 0.5f;
    if (!(h.x > 0 && h.y > 0)) return;
    // Degrees run counterclockwise from the right with y up, so a clockwise sweep counts down: a
    // fill of 0.25 ends at 0, a full turn at -270.
    const float start = 90.0f, end = 90.0f - 360.0f * fill;
    // The start, the corners swept past (at most eight) and the end.
    float angles[10];
    size_t count = 0;
    angles[count++] = start;
    // Angle of the upper right corner; the other three follow by symmetry. Each is also tried a
    // turn lower, because the sweep goes below -180. A full turn of a square passes 45, -45, -135
    // and -225, the last being the upper left corner. Without these points a triangle would cut
    // straight across the corner.
    const float cornerAngle = std::atan2(h.y, h.x) * kRadToDeg;
    for (float corner :
         {cornerAngle, 180 - cornerAngle, -180 + cornerAngle, -cornerAngle, cornerAngle - 360,
          180 - cornerAngle - 360, -180 + cornerAngle - 360, -cornerAngle - 360})
      if (corner < start && corner > end) angles[count++] = corner;
    angles[count++] = end;
    // The candidates above are not in sweep order, and the fan needs neighbouring angles side by
    // side or its triangles would overlap.
    for (size_t i = 1; i < count; ++i)  // descending; a handful of entries
      for (size_t j = i; j > 0 && angles[j] > angles[j - 1]; --j) std::swap(angles[j], angles[j - 1]);
    auto edgePoint = [&](float deg) {
      const Vec2 d(std::cos(deg * kDegToRad), std::sin(deg * kDegToRad));
      // Distance along the ray to the left or right side, and below to the top or bottom; the
      // nearer one is the border. The huge value stands in for a ray that runs parallel to a side
      // and never meets it.
      const float sx = std::fabs(d.x) > 1e-6f ? h.x / std::fabs(d.x) : 1e30f;
      const float sy = std::fabs(d.y) > 1e-6f ? h.y / std::fabs(d.y) : 1e30f;
      return c + d * std::min(sx, sy);
    };
    auto uvOf = [&](Vec2 q) {
      const Vec2 t = (q - r.min) / r.size();
      return Vec2(t.x, 1 - t.y);
    };
    // A fan around the centre, one triangle per pair of neighbouring angles. These wind the
    // opposite way to the triangles of quad(), so drawing must not depend on winding.
    const UiVertex centre{screen(p, c), uvOf(c), color};
    for (size_t i = 0; i + 1 < count; ++i) {
      const Vec2 a = edgePoint(angles[i]), b = edgePoint(angles[i + 1]);
      vertex(tex, centre);
      vertex(tex, {screen(p, a), uvOf(a), color});
      vertex(tex, {screen(p, b), uvOf(b), color});
    }
  }

  template <class MakeRuns>
  void label(const void* owner, const std::string& source, Color color, bool markup,
             MakeRuns&& makeRuns, const Font* font, float fontSize, TextAlign align,
             const RectPlacement& p) {
    if (source.empty()) return;
    // Rasterize at the size the text has on screen, rotation and scale included.
    const float det =
        std::fabs(p.toCanvas[0][0] * p.toCanvas[1][1] - p.toCanvas[0][1] * p.toCanvas[1][0]);
    TextStyle style;
    style.fontSize = fontSize;
    // The determinant is the area scale, so its root is the length scale, whatever the rotation or
    // mirroring. Scaled by 2 both ways, it is 4 and the root 2; a frame scale of 1.5 then gives 3
    // pixels per unit.
    style.pixelsPerUnit = std::sqrt(det) * frame_->scale;
    style.alignment = align;
    if (!(style.pixelsPerUnit > 0)) return;
    auto emit = [&](const std::vector<GlyphQuad>& glyphs) {
      for (const GlyphQuad& q : glyphs)
        quad({nullptr, q.page}, p, {q.min, q.max}, q.uvMin, q.uvMax, colorRgba(q.color));
    };
    // The cache compares `source`, `color` and `markup` in place of the runs, so everything
    // makeRuns() depends on has to be among them.
    if (labels_)
      emit(labels_->glyphs(owner, source, color, markup, font, p.rect, style, text_, makeRuns));
    else
      emit(text_.layout(makeRuns(), font, p.rect, style));
  }

  UiDrawList& list_;
  TextEngine& text_;
  const SpriteMetricsFn& metrics_;
  LabelCache* labels_;
  const CanvasFrame* frame_ = nullptr;
};

}  // namespace

// Clearing keeps the vectors' capacity for the next frame. The frame calls of the text engine and
// the label cache are left to the caller.
void buildUiDrawList(World& world, Vec2 screenSize, TextEngine& text,
                     const SpriteMetricsFn& metrics, UiDrawList& out, LabelCache* labels) {
  out.vertices.clear();
  out.batches.clear();
  out.elements.clear();
  Builder b(out, text, metrics, labels);
  uiLayers(world, screenSize, out.layers);
  for (const UiLayer& l : out.layers)
    for (const auto& [o, p] : l.objects) b.object(*o, p, l.frame);
}

void appendFocusRing(UiDrawList& list, const Rect& around, Vec2 screenSize) {
  // 4 pixels of light band at 900 pixels high, never under 2; the dark edge half as wide.
  const float band = std::max(2.0f, std::round(screenSize.y / 225.0f));
  // At 900 pixels high the band is 4, the edge 2 and the gap 4. At 1080 the band rounds from 4.8
  // to 5 and the edge from 2.5 to 3.
  const float edge = std::max(1.0f, std::round(band * 0.5f));
  const float gap = band;  // between the widget and the ring
  const UiTexture white{nullptr, -1};
  if (list.batches.empty() || !(list.batches.back().texture == white))
    list.batches.push_back({white, list.vertices.size(), 0});
  // A frame between an inner and an outer rectangle, as four bars.
  auto frame = [&](float inset, float width, const Vec4& color) {
    const Vec2 lo = around.min - Vec2(inset + width), hi = around.max + Vec2(inset + width);
    const Vec2 innerLo = lo + Vec2(width), innerHi = hi - Vec2(width);
    // The first two bars span the full width and the side bars only fit between them, so no corner
    // is painted twice; with the translucent dark colour an overlap would show.
    const Rect bars[4] = {{lo, {hi.x, innerLo.y}},
                          {{lo.x, innerHi.y}, hi},
                          {{lo.x, innerLo.y}, {innerLo.x, innerHi.y}},
                          {{innerHi.x, innerLo.y}, {hi.x, innerHi.y}}};
    for (const Rect& r : bars) {
      const UiVertex a{r.min, {0, 0}, color}, b{{r.max.x, r.min.y}, {1, 0}, color},
          c{r.max, {1, 1}, color}, d{{r.min.x, r.max.y}, {0, 1}, color};
      for (const UiVertex& v : {a, b, c, a, c, d}) list.vertices.push_back(v);
      list.batches.back().count += 6;
    }
  };
  const Vec4 dark(0.05f, 0.05f, 0.08f, 0.85f), light(1.0f, 0.86f, 0.2f, 1.0f);
  // Outward from the widget at 900 pixels high: dark from 4 to 6, light from 6 to 10, dark from 10
  // to 12. The frames touch without overlapping.
  frame(gap, edge, dark);                // inside the band
  frame(gap + edge + band, edge, dark);  // outside it
  frame(gap + edge, band, light);
}

}  // namespace rf::engine::gl
