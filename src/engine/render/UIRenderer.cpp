/*
 * Flattens the active canvases into one draw list in screen pixels and keeps it until something
 * changes. Update is the way in: it either leaves the list as it is or rebuilds it whole, with
 * BuildCanvas setting the starting alpha and clip and Visit carrying them down the transform tree.
 * AddGraphic settles whether a graphic is drawn and by which pass, and Append writes its mesh into
 * the batch that BatchFor picks. The order of the walk is the order of drawing, which is why
 * batches merge only with their direct neighbour.
 */
#include "engine/render/UIRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/console/Console.h"
#include "engine/object/ChangeStamp.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ClipArea.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

namespace engine {
namespace {

// The screen placement of a graphic's local plane: screen = origin + x * ax + y * ay, in
// pixels with y down.
struct Placement {
  Vector2 origin, ax, ay;
  Vector2 At(Vector2 p) const { return origin + ax * p.x + ay * p.y; }
};

// Without a camera, world units are taken as pixels with y up. Either way y is flipped: 100 on a
// screen 720 high becomes 620.
Vector2 ToScreen(const Camera* camera, Vector3 world, float height) {
  if (camera == nullptr) return {world.x, height - world.y};
  const Vector3 s = camera->WorldToScreenPoint(world);
  return {s.x, height - s.y};
}

PixelRect Intersect(PixelRect a, PixelRect b) {
  const int x0 = std::max(a.x, b.x);
  const int y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width);
  const int y1 = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that do not meet give a width or height of 0, never a negative one: x spans 0..10
  // and 20..30 give x0 = 20, x1 = 10 and width 0.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The pass is chosen by shader name alone; a name not listed here draws as Normal.
DrawPass PassOf(const Material* material) {
  if (material == nullptr) return DrawPass::Normal;
  const std::string& name = material->ShaderName();
  if (name == "UI/DefaultGray") return DrawPass::Gray;
  if (name == "Unlit/Unlit_YUV") return DrawPass::Yuv;
  return DrawPass::Normal;
}

// Clips a convex polygon to the half-plane where sign * (p[axis] - at) >= 0.
void ClipPolygon(std::vector<MeshVertex>& poly, std::vector<MeshVertex>& out, int axis, float at,
                 float sign) {
  out.clear();
  const auto side = [&](const MeshVertex& v) {
    return sign * ((axis == 0 ? v.position.x : v.position.y) - at);
  };
  // Walks the edges a-b in turn, the last one closing back to the first corner. Corners on the
  // line count as inside, and each edge that changes side adds its crossing point.
  for (size_t i = 0; i < poly.size(); ++i) {
    const MeshVertex& a = poly[i];
    const MeshVertex& b = poly[(i + 1) % poly.size()];
    const float sa = side(a);
    const float sb = side(b);
    if (sa >= 0) out.push_back(a);
    if ((sa >= 0) != (sb >= 0)) {
      // The sides differ here, so the divisor is not zero. With sa = 2 and sb = -6, t is 0.25, a
      // quarter of the way from a to b. Position and uv are interpolated, while the colour stays
      // that of a.
      const float t = sa / (sa - sb);
      MeshVertex m = a;
      m.position = a.position + (b.position - a.position) * t;
      m.uv = a.uv + (b.uv - a.uv) * t;
      out.push_back(m);
    }
  }
  // The result ends up in poly, and out keeps the old storage for the next call.
  poly.swap(out);
}

}  // namespace

// Compares each material met in the last build with the version noted then; one that is gone also
// counts as a change.
bool UIRenderer::MaterialsChanged() const {
  for (const auto& [material, version] : materials_) {
    const Material* m = material.Get();
    if (m == nullptr || m->Version() != version) return true;
  }
  return false;
}

bool UIRenderer::Update(int width, int height) {
  const std::vector<Canvas*>& canvases = Canvas::ActiveCanvases();
  for (Canvas* canvas : canvases)
    canvas->FitToScreen();
  // Tested after the fitting above, so that a canvas it changes can still show in the stamp. When
  // all of this matches, the list of the last build stands.
  if (builtStamp_ == ChangeStamp::Value() && width == width_ && height == height_ &&
      !MaterialsChanged()) {
    return false;
  }
  width_ = width;
  height_ = height;
  list_.Clear();
  materials_.clear();
  // Fitting may have moved canvases: read the order afresh.
  for (Canvas* canvas : Canvas::ActiveCanvases())
    BuildCanvas(*canvas);
  // Read after the build, so changes stamped by the build itself do not cause another one next
  // time.
  builtStamp_ = ChangeStamp::Value();
  ++rebuilds_;
  return true;
}

void UIRenderer::BuildCanvas(Canvas& canvas) {
  // Depths start at 0 again in each canvas.
  depth_ = 0;
  const Transform& t = *canvas.GetTransform();
  Context context{&canvas, CanvasGroup::AlphaAt(t), false, {}};
  if (t.Parent() != nullptr) {
    // A nested canvas that sorts by itself keeps the clips above it.
    for (const Transform* p = t.Parent(); p != nullptr; p = p->Parent()) {
      for (Component* c : p->GetGameObject()->Components()) {
        const auto* clip = dynamic_cast<const ClipArea*>(c);
        if (clip == nullptr || !clip->IsActiveAndEnabled()) continue;
        const Rect r = clip->ScreenClipRect(canvas.EventCamera());
        // Turns a rectangle with y up into one with y down from the top: on a screen 720 high, y
        // 100 with height 50 starts at 720 - 100 - 50 = 570.
        const PixelRect pr{static_cast<int>(std::floor(r.x)),
                           static_cast<int>(std::floor(height_ - r.y - r.height)),
                           static_cast<int>(std::ceil(r.width)),
                           static_cast<int>(std::ceil(r.height))};
        context.clip = context.clipped ? Intersect(context.clip, pr) : pr;
        context.clipped = true;
      }
    }
  }
  Visit(*canvas.GetTransform(), context);
}

// The context is passed by value, so what an object does to alpha and clip reaches its descendants
// but not its siblings. An inactive object ends the walk for its whole subtree.
void UIRenderer::Visit(Transform& transform, Context context) {
  GameObject& object = *transform.GetGameObject();
  if (!object.ActiveInHierarchy()) return;
  Graphic* graphic = nullptr;
  const ClipArea* clip = nullptr;
  bool showGraphic = true;
  for (Component* c : object.Components()) {
    // The walk starts at the canvas's own object, so the canvas being built must be excluded or
    // one that overrides sorting would stop here at once.
    if (auto* nested = dynamic_cast<Canvas*>(c); nested != nullptr && nested != context.canvas &&
                                                 nested->IsActiveAndEnabled() &&
                                                 nested->OverrideSorting()) {
      return;  // drawn in its own place of the order
    }
    if (auto* group = dynamic_cast<CanvasGroup*>(c); group && group->IsActiveAndEnabled()) {
      // A group of 0.5 under an inherited 0.5 gives 0.25, or 0.5 if it ignores its parents.
      context.alpha = group->IgnoreParentGroups() ? group->Alpha() : context.alpha * group->Alpha();
    }
    if (auto* g = dynamic_cast<Graphic*>(c); g && graphic == nullptr && g->IsActiveAndEnabled())
      graphic = g;
    if (auto* area = dynamic_cast<ClipArea*>(c); area && area->IsActiveAndEnabled()) {
      clip = area;
      if (const auto* mask = dynamic_cast<Mask*>(area)) showGraphic = mask->ShowMaskGraphic();
    }
  }
  if (graphic != nullptr) {
    // A hidden graphic gets depth -1, yet the walk goes on: its children may still show, for
    // instance under a group that ignores the zero alpha above it.
    if (showGraphic && context.alpha > 0) {
      AddGraphic(*graphic, context);
    } else {
      graphic->SetDepth(-1);
    }
  }
  // Applied after the object's own graphic was added, so a clip area bounds its children and not
  // itself. Intersecting means an inner area can only narrow the outer one.
  if (clip != nullptr) {
    const Rect r = clip->ScreenClipRect(context.canvas->EventCamera());
    const PixelRect pr{static_cast<int>(std::floor(r.x)),
                       static_cast<int>(std::floor(static_cast<float>(height_) - r.y - r.height)),
                       static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
    context.clip = context.clipped ? Intersect(context.clip, pr) : pr;
    context.clipped = true;
  }
  for (Transform* child : transform.Children())
    Visit(*child, context);
}

void UIRenderer::AddGraphic(Graphic& graphic, const Context& context) {
  Material* material = graphic.MaterialForRendering();
  if (material != nullptr) {
    // Noted before the shader test, so a later change to a material that cannot be drawn yet also
    // leads to a rebuild.
    materials_.emplace_back(material, material->Version());
    if (material->GetShader() == nullptr) {
      // insert reports true only for a serial not seen before, which keeps rebuilds from repeating
      // the error for the same graphic.
      if (reported_.insert(graphic.Serial()).second) {
        Console::LogError("'" + graphic.ObjectName() + "': its material's shader '" +
                          material->ShaderName() + "' is missing; it is not drawn");
      }
      graphic.SetDepth(-1);
      return;
    }
  }
  graphic.SetDepth(depth_++);
  Append(graphic, context, PassOf(material), material);
}

// Only the last batch may be extended: joining an earlier one would draw these triangles beneath
// what came in between. The material matters just for Yuv, which takes its planes from it; in
// other passes the batch keeps the material it began with. The returned reference lasts until the
// next batch is added.
DrawBatch& UIRenderer::BatchFor(Texture2D* texture, Material* material, DrawPass pass,
                                const Context& context) {
  if (!list_.batches.empty()) {
    DrawBatch& last = list_.batches.back();
    if (last.texture == texture && last.pass == pass && last.clipped == context.clipped &&
        (!context.clipped || last.clip == context.clip) &&
        (pass != DrawPass::Yuv || last.material == material)) {
      return last;
    }
  }
  DrawBatch batch;
  batch.texture = texture;
  batch.material = material;
  batch.pass = pass;
  batch.clipped = context.clipped;
  batch.clip = context.clip;
  batch.firstVertex = static_cast<uint32_t>(list_.vertices.size());
  batch.firstIndex = static_cast<uint32_t>(list_.indices.size());
  list_.batches.push_back(batch);
  return list_.batches.back();
}

void UIRenderer::Append(Graphic& graphic, const Context& context, DrawPass pass,
                        Material* material) {
  const Mesh& mesh = graphic.UpdateMesh();
  if (mesh.Empty()) return;
  const Transform& t = *graphic.GetTransform();
  const Camera* camera = context.canvas->RootCanvas()->EventCamera();
  const float h = static_cast<float>(height_);
  // Three transformed points fix the placement of the whole plane, so each vertex needs just two
  // scalings and a sum. If the origin lands at x = 100 and (1, 0) at x = 102, a vertex at local x
  // = 10 with y = 0 lands at 120, provided ax has no other part.
  const Vector2 o = ToScreen(camera, t.TransformPoint({0, 0, 0}), h);
  const Placement place{o, ToScreen(camera, t.TransformPoint({1, 0, 0}), h) - o,
                        ToScreen(camera, t.TransformPoint({0, 1, 0}), h) - o};
  // The highlight pass leaves a hole where its material's "_Bounds" say (local space).
  const bool hole = material != nullptr && material->ShaderName() == "UI/GuideHighLight";
  const Vector4 bounds = hole ? material->GetVector("_Bounds") : Vector4{};
  // Without an extent there is no hole, and the graphic takes the plain path below.
  const bool cut = hole && (bounds.z > 0 || bounds.w > 0);
  const float alpha = context.alpha;
  const auto emit = [&](DrawBatch& batch, const MeshVertex& v) {
    const Vector2 p = place.At(v.position);
    DrawVertex d;
    d.x = p.x;
    d.y = p.y;
    d.r = v.color.r;
    d.g = v.color.g;
    d.b = v.color.b;
    // The weights add up to 256, so the shift by 8 scales back exactly: white stays 255, while
    // pure red gives 255 * 77 >> 8 = 76.
    if (pass == DrawPass::Gray)
      d.r = d.g = d.b = static_cast<uint8_t>((d.r * 77 + d.g * 150 + d.b * 29) >> 8);
    d.a = static_cast<uint8_t>(std::lround(v.color.a * alpha));
    d.u = v.uv.x;
    // Mesh coordinates have v up and the draw list has v down.
    d.v = 1.0f - v.uv.y;
    list_.vertices.push_back(d);
    ++batch.vertexCount;
  };
  const auto& vertices = mesh.Vertices();
  const auto& indices = mesh.Indices();
  for (const SubMesh& part : mesh.Parts()) {
    DrawBatch& batch = BatchFor(part.texture.Get(), material, pass, context);
    if (!cut) {
      // Vertices of the part, then its indices renumbered from the batch's first vertex.
      uint32_t lo = UINT32_MAX, hi = 0;
      // Finds the span of vertices the part uses. Indices 4, 5, 6, 6, 7, 4 give lo 4 and hi 7, so
      // four vertices are copied; if the batch already held 8, index 6 becomes 8 + 6 - 4 = 10.
      for (uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
        lo = std::min(lo, indices[i]);
        hi = std::max(hi, indices[i]);
      }
      // Without indices lo keeps its starting maximum and hi stays 0.
      if (lo > hi) continue;
      const uint32_t base = batch.vertexCount;
      for (uint32_t i = lo; i <= hi; ++i)
        emit(batch, vertices[i]);
      for (uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
        list_.indices.push_back(static_cast<int>(base + indices[i] - lo));
        ++batch.indexCount;
      }
      continue;
    }
    // Each triangle clipped to the four bands around the hole: below, above, left, right.
    const float x0 = bounds.x - bounds.z, x1 = bounds.x + bounds.z;
    // The bounds hold the centre in x and y and half the size in z and w: a centre y of 10 with w
    // 4 spans 6 to 14.
    const float y0 = bounds.y - bounds.w, y1 = bounds.y + bounds.w;
    // Up to two cuts, of which the first count are applied.
    struct Band {
      int axis[2];
      float at[2];
      float sign[2];
      int count;
    };
    // The left and right bands use both cuts to stay between y0 and y1, so their x cut follows
    // separately in the loop. The bands meet only at their edges, so no part of a triangle is
    // drawn twice.
    const std::array<Band, 4> bands = {
        Band{{1, 1}, {y0, 0}, {-1, 1}, 1}, Band{{1, 1}, {y1, 0}, {1, 1}, 1},
        Band{{1, 1}, {y0, y1}, {1, -1}, 2}, Band{{1, 1}, {y0, y1}, {1, -1}, 2}};
    for (uint32_t i = part.firstIndex; i + 2 < part.firstIndex + part.indexCount; i += 3) {
      for (size_t b = 0; b < bands.size(); ++b) {
        std::vector<MeshVertex>& poly = polygon_;
        // Clipping consumes the polygon, so every band starts again from the full triangle. The
        // two buffers are members and keep their storage from one triangle to the next.
        poly.assign({vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]});
        for (int k = 0; k < bands[b].count && !poly.empty(); ++k)
          ClipPolygon(poly, scratch_, bands[b].axis[k], bands[b].at[k], bands[b].sign[k]);
        if (b == 2 && !poly.empty()) ClipPolygon(poly, scratch_, 0, x0, -1);
        if (b == 3 && !poly.empty()) ClipPolygon(poly, scratch_, 0, x1, 1);
        // Fewer than three corners enclose no area, so nothing of this triangle lies in the band.
        if (poly.size() < 3) continue;
        const uint32_t base = batch.vertexCount;
        for (const MeshVertex& v : poly)
          emit(batch, v);
        // Cutting by half-planes keeps the polygon convex, so a fan from its first corner fills
        // it: five corners give 0-1-2, 0-2-3 and 0-3-4.
        for (size_t k = 1; k + 1 < poly.size(); ++k) {
          list_.indices.push_back(static_cast<int>(base));
          list_.indices.push_back(static_cast<int>(base + k));
          list_.indices.push_back(static_cast<int>(base + k + 1));
          batch.indexCount += 3;
        }
      }
    }
  }
}

}  // namespace engine
