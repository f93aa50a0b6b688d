/*
 * Builds the mesh of a sprite image: one stretched quad, a nine-part frame, repeated tiles or a
 * partial fill. OnPopulateMesh picks the builder by type, after handling a lost sprite and setting
 * the texture and colour. The builders share SpriteSizeInUnits for sizes and OuterUV for the
 * sprite's place in its texture, and the radial fills are put together from SectorFan. The setters
 * change a field and mark the vertices dirty; the geometry itself is made at the next UpdateMesh.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/console/Console.h"
#include "engine/content/FieldReader.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/TypeRegistry.h"

namespace engine {
namespace {

// Tiles beyond this many are drawn larger instead: a tiny sprite over a huge rectangle must
// not turn into millions of quads.
constexpr int kMaxTiles = 16384;

// The texture coordinate of a point of the rectangle, mapping the rectangle onto the uv rect.
Vector2 UvAt(Rect rect, Rect uv, Vector2 p) {
  // A rectangle without width or height maps to the near edge of the uv rect instead of dividing
  // by zero.
  const float tx = rect.width != 0 ? (p.x - rect.x) / rect.width : 0;
  const float ty = rect.height != 0 ? (p.y - rect.y) / rect.height : 0;
  return {uv.x + uv.width * tx, uv.y + uv.height * ty};
}

// Where a ray from c at the angle (radians) leaves the rectangle.
Vector2 RayExit(Rect r, Vector2 c, float angle) {
  const Vector2 d{std::cos(angle), std::sin(angle)};
  float t = 1e30f;
  // The nearest side that the ray heads for wins. The small threshold matters when c lies on an
  // edge: std::cos of a float quarter turn is about -4e-8, not 0, and without the threshold a ray
  // running up the left edge would seem to leave at once, with t = 0.
  if (d.x > 1e-7f) t = std::min(t, (r.x + r.width - c.x) / d.x);
  if (d.x < -1e-7f) t = std::min(t, (r.x - c.x) / d.x);
  if (d.y > 1e-7f) t = std::min(t, (r.y + r.height - c.y) / d.y);
  if (d.y < -1e-7f) t = std::min(t, (r.y - c.y) / d.y);
  // Rounding can put c just outside the rectangle; the floor of 0 keeps the exit from landing
  // behind the ray.
  return c + d * std::max(t, 0.0f);
}

// The part of the rectangle swept by a ray from c turning from `start` by `sweep` radians
// (negative: clockwise), as a fan of triangles around c.
void SectorFan(Mesh& mesh, Rect rect, Rect uv, Color32 color, Vector2 c, float start, float sweep) {
  if (std::fabs(sweep) < 1e-6f) return;
  const float dir = sweep < 0 ? -1.0f : 1.0f;
  std::array<std::pair<float, Vector2>, 6> points{};
  size_t n = 0;
  // Each point is stored with its angle along the sweep, from 0 at the start ray to the full sweep
  // at the end ray. With four corners between them, six places are enough.
  points[n++] = {0.0f, RayExit(rect, c, start)};
  const std::array<Vector2, 4> corners = {
      Vector2{rect.x, rect.y}, Vector2{rect.x, rect.y + rect.height},
      Vector2{rect.x + rect.width, rect.y + rect.height}, Vector2{rect.x + rect.width, rect.y}};
  constexpr float kTau = 2 * std::numbers::pi_v<float>;
  for (const Vector2 corner : corners) {
    const Vector2 v = corner - c;
    // A corner that coincides with c has no direction. This happens in Radial90, which turns
    // around a corner.
    if (v.Magnitude() < 1e-6f) continue;
    float along = (std::atan2(v.y, v.x) - start) * dir;
    // The double fmod brings negative angles into 0 to a full turn. With a clockwise start at 90
    // degrees, a corner at 45 lies 45 along the sweep, and one at 135 gives -45, which becomes
    // 315.
    along = std::fmod(std::fmod(along, kTau) + kTau, kTau);
    // Corners inside the sweep need a vertex of their own, or the fan would cut straight across
    // them. Those on the start or end ray are left out because RayExit already gives that point.
    if (along > 1e-5f && along < std::fabs(sweep) - 1e-5f) points[n++] = {along, corner};
  }
  points[n++] = {std::fabs(sweep), RayExit(rect, c, start + sweep)};
  // At most six points: an insertion sort by the angle along the sweep.
  for (size_t i = 1; i < n; ++i) {
    // Corners were gathered in the rectangle's order, but the triangles below join neighbours
    // along the sweep.
    for (size_t j = i; j > 0 && points[j].first < points[j - 1].first; --j)
      std::swap(points[j], points[j - 1]);
  }
  // The centre vertex is shared, so n points make n - 1 triangles. A full Radial90 on a square has
  // three points and two triangles.
  const uint32_t centre = mesh.AddVertex({c, color, UvAt(rect, uv, c)});
  uint32_t previous = mesh.AddVertex({points[0].second, color, UvAt(rect, uv, points[0].second)});
  for (size_t i = 1; i < n; ++i) {
    const uint32_t next =
        mesh.AddVertex({points[i].second, color, UvAt(rect, uv, points[i].second)});
    mesh.AddTriangle(centre, previous, next);
    previous = next;
  }
}

}  // namespace

void Image::SetSprite(Sprite* sprite) {
  // A destroyed sprite also reads as null. Setting null then must still go through, to clear
  // hadSprite_ and turn a missing sprite into an image without one.
  if (sprite == sprite_.Get() && (sprite != nullptr || !hadSprite_)) return;
  sprite_ = AssetRef<Sprite>(sprite);
  hadSprite_ = sprite != nullptr;
  // A new assignment may be reported again if its sprite is lost later.
  reportedMissing_ = false;
  SetVerticesDirty();
}
void Image::SetType(Type type) {
  type_ = type;
  SetVerticesDirty();
}
void Image::SetFillMethod(FillMethod method) {
  fillMethod_ = method;
  SetVerticesDirty();
}
void Image::SetFillOrigin(int origin) {
  // Any integer is accepted; Filled reduces it to its lowest bit for the straight fills and to
  // 0..3 for the radial ones.
  fillOrigin_ = origin;
  SetVerticesDirty();
}
void Image::SetFillAmount(float amount) {
  // An amount that is not finite becomes 0, which draws nothing.
  fillAmount_ = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
  SetVerticesDirty();
}
void Image::SetFillClockwise(bool clockwise) {
  fillClockwise_ = clockwise;
  SetVerticesDirty();
}
void Image::SetFillCenter(bool fill) {
  // Read by Sliced alone; a sprite without a border goes to Simple and keeps its centre.
  fillCenter_ = fill;
  SetVerticesDirty();
}
void Image::SetPreserveAspect(bool preserve) {
  // Read by Simple alone, which also draws a Sliced image whose sprite has no border.
  preserveAspect_ = preserve;
  SetVerticesDirty();
}

Texture2D* Image::MainTexture() const {
  const Sprite* s = sprite_.Get();
  return s != nullptr ? s->GetTexture() : nullptr;
}

Vector2 Image::SpriteSizeInUnits() const {
  const Sprite* s = sprite_.Get();
  if (s == nullptr) return {};
  // The size is pixels times 100 over pixels per unit: 64 pixels at 200 per unit make 32 canvas
  // units. Sliced scales its borders by the same factor, so that they fit this size.
  const float unit = 100.0f / s->PixelsPerUnit();
  return {s->GetRect().width * unit, s->GetRect().height * unit};
}

void Image::SetNativeSize() {
  RectTransform* rect = GetRectTransform();
  // Without a sprite the size would be zero and the rectangle would collapse, so it is left alone.
  if (sprite_.Get() == nullptr || rect == nullptr) return;
  const Vector2 size = SpriteSizeInUnits();
  // The anchors are brought together so that the size delta alone gives the size, with no
  // stretched span added to it.
  rect->SetAnchorMax(rect->AnchorMin());
  rect->SetSizeDelta(size);
  SetVerticesDirty();
}

// Sprite rectangles are measured from the bottom-left of their texture, as texture coordinates.
Rect Image::OuterUV() const {
  const Sprite* s = sprite_.Get();
  const Texture2D* t = s != nullptr ? s->GetTexture() : nullptr;
  // Without a texture the whole 0..1 range is used, which also avoids dividing by a zero side.
  if (t == nullptr || t->Width() == 0 || t->Height() == 0) return {0, 0, 1, 1};
  const Rect r = s->GetRect();
  const float w = static_cast<float>(t->Width());
  const float h = static_cast<float>(t->Height());
  return {r.x / w, r.y / h, r.width / w, r.height / h};
}

void Image::OnPopulateMesh(Mesh& mesh, Rect rect) {
  // hadSprite_ tells a lost sprite from one that was never set; an image that never had one goes
  // on and draws its rectangle without a texture. UpdateMesh has already cleared the mesh, so
  // returning here leaves it empty.
  if (hadSprite_ && sprite_.Get() == nullptr) {
    // The sprite was destroyed under the image: say so once, draw nothing.
    if (!reportedMissing_) {
      Console::LogError("Image '" + ObjectName() + "': its sprite is missing; nothing is drawn");
      reportedMissing_ = true;
    }
    return;
  }
  mesh.SetTexture(MainTexture());
  const Color32 color = Color32::From(GetColor());
  // False without a sprite, which is what lets Sliced use its sprite without a null check.
  const bool hasBorder = sprite_.Get() != nullptr && !(sprite_->Border() == Vector4{});
  switch (type_) {
    case Type::Simple:
      Simple(mesh, rect, color);
      break;
    case Type::Sliced:
      hasBorder ? Sliced(mesh, rect, color) : Simple(mesh, rect, color);
      break;
    case Type::Tiled:
      Tiled(mesh, rect, color);
      break;
    case Type::Filled:
      Filled(mesh, rect, color);
      break;
  }
}

void Image::Simple(Mesh& mesh, Rect rect, Color32 color) const {
  Rect r = rect;
  const Vector2 size = SpriteSizeInUnits();
  if (preserveAspect_ && size.x > 0 && size.y > 0 && rect.width > 0 && rect.height > 0) {
    // Fitted inside, centred on the pivot's share of the leftover space.
    const float aspect = size.x / size.y;
    const RectTransform* rt = GetRectTransform();
    const Vector2 pivot = rt != nullptr ? rt->Pivot() : Vector2{0.5f, 0.5f};
    // The rectangle is too wide for the sprite, so the height sets the size. A 2:1 sprite in 300 ×
    // 100 becomes 200 wide, and pivot 0.5 moves it right by 50 of the spare 100.
    if (rect.width / rect.height > aspect) {
      r.width = rect.height * aspect;
      r.x += (rect.width - r.width) * pivot.x;
    } else {
      r.height = rect.width / aspect;
      r.y += (rect.height - r.height) * pivot.y;
    }
  }
  mesh.AddRect(r, OuterUV(), color);
}

void Image::Sliced(Mesh& mesh, Rect rect, Color32 color) const {
  const Sprite& s = *sprite_.Get();
  const Vector4 b = s.Border();
  const float unit = 100.0f / s.PixelsPerUnit();
  // In canvas units, in the order left, bottom, right, top, as the grid lines below use them.
  Vector4 border{b.x * unit, b.y * unit, b.z * unit, b.w * unit};
  // Borders wider than the rectangle shrink in proportion, so that the sides never overlap.
  const float sx = border.x + border.z;
  const float sy = border.y + border.w;
  if (sx > rect.width && sx > 0) {
    // Borders of 30 and 10 in a width of 20 are halved to 15 and 5; the middle column is then
    // empty and skipped. A negative width counts as 0.
    const float k = std::max(rect.width, 0.0f) / sx;
    border.x *= k;
    border.z *= k;
  }
  if (sy > rect.height && sy > 0) {
    const float k = std::max(rect.height, 0.0f) / sy;
    border.y *= k;
    border.w *= k;
  }
  const Rect outer = OuterUV();
  const Rect sr = s.GetRect();
  // Texture coordinates per sprite pixel. The uv grid uses the sprite's unscaled border, so a
  // shrunken border still shows all of its picture, squeezed.
  const float uvx = sr.width > 0 ? outer.width / sr.width : 0;
  const float uvy = sr.height > 0 ? outer.height / sr.height : 0;
  const std::array<float, 4> xs = {rect.x, rect.x + border.x, rect.x + rect.width - border.z,
                                   rect.x + rect.width};
  const std::array<float, 4> ys = {rect.y, rect.y + border.y, rect.y + rect.height - border.w,
                                   rect.y + rect.height};
  const std::array<float, 4> us = {outer.x, outer.x + b.x * uvx, outer.x + outer.width - b.z * uvx,
                                   outer.x + outer.width};
  const std::array<float, 4> vs = {outer.y, outer.y + b.y * uvy, outer.y + outer.height - b.w * uvy,
                                   outer.y + outer.height};
  // The four grid lines in each direction bound three columns and three rows, from the
  // bottom-left. Corners keep the border's size while the edges and the centre stretch.
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !fillCenter_) continue;
      const Rect p{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      if (p.width <= 0 || p.height <= 0) continue;
      mesh.AddRect(p, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, color);
    }
  }
}

void Image::Tiled(Mesh& mesh, Rect rect, Color32 color) const {
  Vector2 tile = SpriteSizeInUnits();
  // A zero tile, as without a sprite, would divide by zero below and never advance the loops.
  if (tile.x <= 0 || tile.y <= 0 || rect.width <= 0 || rect.height <= 0) {
    Simple(mesh, rect, color);
    return;
  }
  // Too many tiles: grow them (keeping their aspect) until the count fits.
  const double count = std::ceil(rect.width / tile.x) * std::ceil(rect.height / tile.y);
  // With many tiles both ways, growing each side by the root of the excess divides the count by
  // the excess. Tiles of 1 × 1 over 1000 × 1000 grow to about 7.89, which makes 127 × 127 = 16129.
  if (count > kMaxTiles) tile = tile * static_cast<float>(std::sqrt(count / kMaxTiles) * 1.01);
  const Rect uv = OuterUV();
  // The small margin keeps rounding in the running sum from adding a sliver of a row at the far
  // edge; the columns do the same.
  for (float y = rect.y; y < rect.y + rect.height - 1e-4f; y += tile.y) {
    const float h = std::min(tile.y, rect.y + rect.height - y);
    for (float x = rect.x; x < rect.x + rect.width - 1e-4f; x += tile.x) {
      const float w = std::min(tile.x, rect.x + rect.width - x);
      // The last tile is cut, not squeezed: its uv shrinks by the same share as its size. A width
      // of 250 with tiles of 100 gives 100, 100 and 50, the last with half the uv width.
      mesh.AddRect({x, y, w, h}, {uv.x, uv.y, uv.width * w / tile.x, uv.height * h / tile.y},
                   color);
    }
  }
}

void Image::Filled(Mesh& mesh, Rect rect, Color32 color) const {
  if (fillAmount_ <= 0) return;
  const Rect uv = OuterUV();
  constexpr float kPi = std::numbers::pi_v<float>;
  // Angles grow counter-clockwise, so a clockwise sweep is negative.
  const float turn = fillClockwise_ ? -1.0f : 1.0f;
  switch (fillMethod_) {
    case FillMethod::Horizontal: {
      const float w = rect.width * fillAmount_;
      const bool fromRight = (fillOrigin_ & 1) == 1;
      const Rect p{fromRight ? rect.x + rect.width - w : rect.x, rect.y, w, rect.height};
      // The uv is cut along with the quad, so the fill uncovers the picture instead of squeezing
      // it. A quarter from the right of a width of 200 starts at 150 and at 0.75 of the uv width.
      mesh.AddRect(p, {UvAt(rect, uv, p.Min()).x, uv.y, uv.width * fillAmount_, uv.height}, color);
      return;
    }
    case FillMethod::Vertical: {
      const float h = rect.height * fillAmount_;
      // An odd origin fills from the top, an even one from the bottom.
      const bool fromTop = (fillOrigin_ & 1) == 1;
      const Rect p{rect.x, fromTop ? rect.y + rect.height - h : rect.y, rect.width, h};
      mesh.AddRect(p, {uv.x, UvAt(rect, uv, p.Min()).y, uv.width, uv.height * fillAmount_}, color);
      return;
    }
    case FillMethod::Radial90: {
      // Around a corner; clockwise starts along the edge that a clockwise turn leaves first.
      const int o = ((fillOrigin_ % 4) + 4) % 4;
      const std::array<Vector2, 4> corners = {rect.Min(), Vector2{rect.x, rect.y + rect.height},
                                              rect.Max(), Vector2{rect.x + rect.width, rect.y}};
      const std::array<float, 4> clockwiseStart = {kPi / 2, 0, -kPi / 2, kPi};
      const float sweep = kPi / 2 * fillAmount_;
      // Counter-clockwise starts at the other edge of the same quarter. For origin 0, the
      // bottom-left, half a fill goes from 90 degrees down to 45, or from 0 up to 45.
      const float start = fillClockwise_ ? clockwiseStart[o] : clockwiseStart[o] - kPi / 2;
      SectorFan(mesh, rect, uv, color, corners[o], start, sweep * turn);
      return;
    }
    case FillMethod::Radial180: {
      const int o = ((fillOrigin_ % 4) + 4) % 4;
      const Vector2 c = rect.Center();
      // The middle of the bottom, left, top and right edge, for origins 0 to 3. The fan turns
      // around that point and covers the whole rectangle in half a turn.
      const std::array<Vector2, 4> edges = {Vector2{c.x, rect.y}, Vector2{rect.x, c.y},
                                            Vector2{c.x, rect.y + rect.height},
                                            Vector2{rect.x + rect.width, c.y}};
      const std::array<float, 4> clockwiseStart = {kPi, kPi / 2, 0, -kPi / 2};
      const float sweep = kPi * fillAmount_;
      // From the bottom edge, clockwise starts pointing left and turns over the top to the right;
      // counter-clockwise starts at the right instead.
      const float start = fillClockwise_ ? clockwiseStart[o] : clockwiseStart[o] - kPi;
      SectorFan(mesh, rect, uv, color, edges[o], start, sweep * turn);
      return;
    }
    case FillMethod::Radial360: {
      const int o = ((fillOrigin_ % 4) + 4) % 4;
      // Straight down, left, up and right from the centre. Both directions begin at the same ray,
      // since a full turn ends where it started.
      const std::array<float, 4> start = {-kPi / 2, kPi, kPi / 2, 0};
      // Two halves: one fan cannot sweep more than half a turn without its rays crossing.
      const float sweep = 2 * kPi * fillAmount_;
      const float first = std::min(sweep, kPi);
      SectorFan(mesh, rect, uv, color, rect.Center(), start[o], first * turn);
      // The second fan starts on the ray where the first ended, so no gap opens. A fill of 0.75
      // sweeps 270 degrees: 180 in the first fan and 90 in this one.
      if (sweep > kPi)
        SectorFan(mesh, rect, uv, color, rect.Center(), start[o] + first * turn,
                  (sweep - first) * turn);
      return;
    }
  }
}

void Image::DescribeFields(Fields<Image>& f) {
  // The fields of Graphic come first, then the image's own, each tied to its setter, so a value
  // set through a field is clamped and marks the mesh dirty as in code.
  f.Include<Graphic>()
      .Add("sprite", &Image::sprite, &Image::SetSprite)
      .Add("type", &Image::GetType, &Image::SetType)
      .Add("fillMethod", &Image::GetFillMethod, &Image::SetFillMethod)
      .Add("fillOrigin", &Image::FillOrigin, &Image::SetFillOrigin)
      .Add("fillAmount", &Image::FillAmount, &Image::SetFillAmount)
      .Add("fillClockwise", &Image::FillClockwise, &Image::SetFillClockwise)
      .Add("fillCenter", &Image::FillCenter, &Image::SetFillCenter)
      .Add("preserveAspect", &Image::PreserveAspect, &Image::SetPreserveAspect);
}

}  // namespace engine
