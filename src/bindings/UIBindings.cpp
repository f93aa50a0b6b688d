// Engine.* for the drawing half of the UI toolkit: canvases, graphics, cameras, clips, the
// rect-transform geometry and materials' properties.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bindings/BindingList.h"
#include "engine/content/Font.h"
#include "engine/content/Material.h"
#include "engine/content/Shader.h"
#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/object/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "lua/Class.h"

namespace orvo::bindings {
namespace {

using engine::Camera;
using engine::Canvas;
using engine::Color;
using engine::Graphic;
using engine::Image;
using engine::Material;
using engine::RectTransform;
using engine::RectTransformUtility;
using engine::Text;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using lua::Class;

// ---- Graphic ----
Color GraphicColor(Graphic& g) {
  // Accessors here are free functions that take the object by reference, which gives Property one
  // exact signature for each getter and setter.
  return g.GetColor();
}
void SetGraphicColor(Graphic& g, Color c) {
  g.SetColor(c);
}
Material* GraphicMaterial(Graphic& g) {
  return g.GetMaterial();
}
// A null material is handed on unchanged; its meaning is left to SetMaterial.
void SetGraphicMaterial(Graphic& g, Material* m) {
  g.SetMaterial(m);
}
bool RaycastTarget(Graphic& g) {
  return g.RaycastTarget();
}
void SetRaycastTarget(Graphic& g, bool v) {
  g.SetRaycastTarget(v);
}
// Bound without a setter, like GraphicDepth, so scripts can read the canvas but not assign it.
Canvas* GraphicCanvas(Graphic& g) {
  return g.GetCanvas();
}
int GraphicDepth(Graphic& g) {
  return g.Depth();
}
void SetVerticesDirty(Graphic& g) {
  g.SetVerticesDirty();
}
void SetMaterialDirty(Graphic& g) {
  g.SetMaterialDirty();
}
void SetLayoutDirty(Graphic& g) {
  g.SetLayoutDirty();
}
void SetAllDirty(Graphic& g) {
  g.SetAllDirty();
}
bool IsHitAt(Graphic& g, Vector2 p) {
  return g.IsHitAt(p);
}

// ---- Image ----
engine::Sprite* ImageSprite(Image& i) {
  return i.sprite();
}
void SetImageSprite(Image& i, engine::Sprite* s) {
  i.SetSprite(s);
}
int ImageType(Image& i) {
  // Enums cross to scripts as plain ints, and the setter casts the same number back. Renumbering
  // Image::Type would therefore change what existing scripts ask for.
  return static_cast<int>(i.GetType());
}
void SetImageType(Image& i, int t) {
  // The check has to come before the cast, because static_cast takes an int without complaint: 3
  // is let through, while 4 throws and the image keeps its type. A new enumerator needs the limit
  // and the message raised too.
  if (t < 0 || t > 3) throw std::invalid_argument("Image.type must be 0..3");
  i.SetType(static_cast<Image::Type>(t));
}
int FillMethod(Image& i) {
  return static_cast<int>(i.GetFillMethod());
}
void SetFillMethod(Image& i, int m) {
  // Same scheme as SetImageType, with five values allowed: 4 passes, 5 throws before the image is
  // touched.
  if (m < 0 || m > 4) throw std::invalid_argument("Image.fillMethod must be 0..4");
  i.SetFillMethod(static_cast<Image::FillMethod>(m));
}
int FillOrigin(Image& i) {
  return i.FillOrigin();
}
// The origin is an int on both sides, so there is no cast to guard and no range test at this
// level.
void SetFillOrigin(Image& i, int o) {
  i.SetFillOrigin(o);
}
float FillAmount(Image& i) {
  return i.FillAmount();
}
// The amount is passed on as given; this wrapper does not clamp it.
void SetFillAmount(Image& i, float a) {
  i.SetFillAmount(a);
}
bool FillClockwise(Image& i) {
  return i.FillClockwise();
}
void SetFillClockwise(Image& i, bool c) {
  i.SetFillClockwise(c);
}
bool FillCenter(Image& i) {
  return i.FillCenter();
}
void SetFillCenter(Image& i, bool c) {
  i.SetFillCenter(c);
}
bool PreserveAspect(Image& i) {
  return i.PreserveAspect();
}
void SetPreserveAspect(Image& i, bool p) {
  i.SetPreserveAspect(p);
}
void ImageNativeSize(Image& i) {
  i.SetNativeSize();
}

// ---- RawImage ----
engine::Texture2D* RawTexture(engine::RawImage& r) {
  return r.GetTexture();
}
void SetRawTexture(engine::RawImage& r, engine::Texture2D* t) {
  r.SetTexture(t);
}
engine::Rect UvRect(engine::RawImage& r) {
  return r.UvRect();
}
void SetUvRect(engine::RawImage& r, engine::Rect uv) {
  r.SetUvRect(uv);
}
void RawNativeSize(engine::RawImage& r) {
  r.SetNativeSize();
}

// ---- Text ----
std::string TextString(Text& t) {
  // Returns the string by value, so what the script receives does not depend on the Text object
  // staying alive or keeping its text.
  return t.GetText();
}
void SetTextString(Text& t, const std::string& s) {
  t.SetText(s);
}
int FontSize(Text& t) {
  return t.FontSize();
}
void SetFontSize(Text& t, int s) {
  t.SetFontSize(s);
}
int Alignment(Text& t) {
  return static_cast<int>(t.Alignment());
}
void SetAlignment(Text& t, int a) {
  // Nine anchors, 0 to 8, are accepted; -1 or 9 throws and leaves the alignment as it was.
  if (a < 0 || a > 8) throw std::invalid_argument("Text.alignment must be 0..8");
  t.SetAlignment(static_cast<engine::TextAnchor>(a));
}
float LineSpacing(Text& t) {
  return t.LineSpacing();
}
void SetLineSpacing(Text& t, float s) {
  t.SetLineSpacing(s);
}
int HorizontalOverflow(Text& t) {
  return static_cast<int>(t.HorizontalOverflow());
}
void SetHorizontalOverflow(Text& t, int m) {
  // Only 1 selects Overflow. Other numbers, such as 0, 2 or -1, fall back to Wrap without an
  // error, unlike the setters that throw on an unknown value.
  t.SetHorizontalOverflow(m == 1 ? engine::HorizontalWrapMode::Overflow
                                 : engine::HorizontalWrapMode::Wrap);
}
int VerticalOverflow(Text& t) {
  return static_cast<int>(t.VerticalOverflow());
}
void SetVerticalOverflow(Text& t, int m) {
  // Works as for the horizontal mode, but the fallback is Truncate: 1 gives Overflow, 0 or 7 gives
  // Truncate.
  t.SetVerticalOverflow(m == 1 ? engine::VerticalWrapMode::Overflow
                               : engine::VerticalWrapMode::Truncate);
}
engine::Font* TextFont(Text& t) {
  return t.GetFont();
}
void SetTextFont(Text& t, engine::Font* f) {
  t.SetFont(f);
}
// This and PreferredHeight are bound as getters only, so a script can measure the text but not set
// the result.
float PreferredWidth(Text& t) {
  return t.PreferredWidth();
}
float PreferredHeight(Text& t) {
  return t.PreferredHeight();
}

// ---- Canvas and its helpers ----
int RenderMode(Canvas& c) {
  return static_cast<int>(c.GetRenderMode());
}
void SetRenderMode(Canvas& c, int m) {
  // The three accepted numbers are those published as Engine.RenderMode constants in BindCanvases;
  // a new mode has to be added in both places.
  if (m < 0 || m > 2) throw std::invalid_argument("Canvas.renderMode must be 0, 1 or 2");
  c.SetRenderMode(static_cast<engine::RenderMode>(m));
}
Camera* WorldCamera(Canvas& c) {
  return c.WorldCamera();
}
// The camera may be null here and is passed on as it is, so clearing it is left for Canvas to
// interpret.
void SetWorldCamera(Canvas& c, Camera* camera) {
  c.SetWorldCamera(camera);
}
int SortingOrder(Canvas& c) {
  return c.SortingOrder();
}
void SetSortingOrder(Canvas& c, int o) {
  c.SetSortingOrder(o);
}
bool OverrideSorting(Canvas& c) {
  return c.OverrideSorting();
}
void SetOverrideSorting(Canvas& c, bool v) {
  c.SetOverrideSorting(v);
}
float PlaneDistance(Canvas& c) {
  return c.PlaneDistance();
}
void SetPlaneDistance(Canvas& c, float d) {
  c.SetPlaneDistance(d);
}
// Read-only on the canvas. The scaleFactor that scripts can write is the one on
// Engine.CanvasScaler, served by SetScalerFactor.
float CanvasScale(Canvas& c) {
  return c.ScaleFactor();
}
bool IsRootCanvas(Canvas& c) {
  return c.IsRootCanvas();
}
Canvas* RootCanvas(Canvas& c) {
  return c.RootCanvas();
}

int ScaleMode(engine::CanvasScaler& s) {
  return static_cast<int>(s.UiScaleMode());
}
void SetScaleMode(engine::CanvasScaler& s, int m) {
  // Only 1 selects ScaleWithScreenSize; other numbers give ConstantPixelSize and do not throw. A
  // third scale mode would need its own case here, or scripts asking for it would silently get the
  // fallback.
  s.SetUiScaleMode(m == 1 ? engine::CanvasScaler::ScaleMode::ScaleWithScreenSize
                          : engine::CanvasScaler::ScaleMode::ConstantPixelSize);
}
float ScalerFactor(engine::CanvasScaler& s) {
  return s.ScaleFactor();
}
void SetScalerFactor(engine::CanvasScaler& s, float f) {
  s.SetScaleFactor(f);
}
Vector2 Reference(engine::CanvasScaler& s) {
  return s.ReferenceResolution();
}
void SetReference(engine::CanvasScaler& s, Vector2 r) {
  s.SetReferenceResolution(r);
}
float Match(engine::CanvasScaler& s) {
  return s.MatchWidthOrHeight();
}
// The value goes through without clamping at this level.
void SetMatch(engine::CanvasScaler& s, float m) {
  s.SetMatchWidthOrHeight(m);
}

float GroupAlpha(engine::CanvasGroup& g) {
  return g.Alpha();
}
void SetGroupAlpha(engine::CanvasGroup& g, float a) {
  g.SetAlpha(a);
}
bool Interactable(engine::CanvasGroup& g) {
  return g.Interactable();
}
void SetInteractable(engine::CanvasGroup& g, bool v) {
  g.SetInteractable(v);
}
bool BlocksRaycasts(engine::CanvasGroup& g) {
  return g.BlocksRaycasts();
}
void SetBlocksRaycasts(engine::CanvasGroup& g, bool v) {
  g.SetBlocksRaycasts(v);
}
bool IgnoreParentGroups(engine::CanvasGroup& g) {
  return g.IgnoreParentGroups();
}
void SetIgnoreParentGroups(engine::CanvasGroup& g, bool v) {
  g.SetIgnoreParentGroups(v);
}

bool ShowMaskGraphic(engine::Mask& m) {
  return m.ShowMaskGraphic();
}
void SetShowMaskGraphic(engine::Mask& m, bool v) {
  m.SetShowMaskGraphic(v);
}
// Taking the base ClipArea lets one wrapper serve Mask and RectMask, both of which name ClipArea
// as their base in BindCanvases.
bool ClipContains(engine::ClipArea& c, Vector2 point, Camera* camera) {
  return c.IsPointInside(point, camera);
}

// ---- Camera ----
std::string CameraTag(Camera& c) {
  return c.Tag();
}
void SetCameraTag(Camera& c, const std::string& tag) {
  c.SetTag(tag);
}
float CameraDepth(Camera& c) {
  return c.Depth();
}
void SetCameraDepth(Camera& c, float d) {
  c.SetDepth(d);
}
bool Orthographic(Camera& c) {
  return c.Orthographic();
}
void SetOrthographic(Camera& c, bool o) {
  c.SetOrthographic(o);
}
float OrthographicSize(Camera& c) {
  return c.OrthographicSize();
}
void SetOrthographicSize(Camera& c, float s) {
  c.SetOrthographicSize(s);
}
float FieldOfView(Camera& c) {
  return c.FieldOfView();
}
void SetFieldOfView(Camera& c, float f) {
  c.SetFieldOfView(f);
}
Color Background(Camera& c) {
  return c.BackgroundColor();
}
void SetBackground(Camera& c, Color color) {
  c.SetBackgroundColor(color);
}
// Both conversions on a camera object work in Vector3, so the third component is kept. The static
// WorldToScreenPoint further down returns a Vector2 and drops it.
Vector3 WorldToScreen(Camera& c, Vector3 p) {
  return c.WorldToScreenPoint(p);
}
Vector3 ScreenToWorld(Camera& c, Vector3 p) {
  return c.ScreenToWorldPoint(p);
}
std::vector<Camera*> AllCameras() {
  // The vector is returned by value, so a script holds the list as it was at the moment of the
  // read; it has to read allCameras again to see later changes.
  return engine::Camera::AllCameras();
}

// ---- rect-transform geometry ----
// The local point, or nil when the screen point has no point on the rectangle's plane.
std::optional<Vector2> ToLocal(RectTransform* rect, Vector2 screen, Camera* camera) {
  // The utility takes the rectangle by reference, so a null pointer has to be stopped before it is
  // dereferenced. A missing rect is a caller's error and throws, whereas a failed projection
  // returns an empty optional.
  if (rect == nullptr)
    throw std::invalid_argument("ScreenPointToLocalPointInRectangle needs a rect");
  Vector2 local;
  // The output is used only when the call reports success. The optional keeps a failure apart from
  // a real hit at (0, 0), which a bare Vector2 could not do.
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screen, camera, local))
    return std::nullopt;
  return local;
}
bool Contains(RectTransform* rect, Vector2 screen, Camera* camera) {
  // Throws instead of answering false, so a missing rect is not mistaken for a point that lies
  // outside.
  if (rect == nullptr) throw std::invalid_argument("RectangleContainsScreenPoint needs a rect");
  return RectTransformUtility::RectangleContainsScreenPoint(*rect, screen, camera);
}
// Unlike the rectangle in the helpers above, the camera stays a pointer and is not tested here,
// because the utility itself takes it as a pointer.
Vector2 WorldToScreenPoint(Camera* camera, Vector3 world) {
  return RectTransformUtility::WorldToScreenPoint(camera, world);
}
engine::Bounds RelativeBounds(engine::Transform* root, RectTransform* child) {
  // Both objects are dereferenced in the call below, so one null among the two is enough to throw.
  if (root == nullptr || child == nullptr)
    throw std::invalid_argument("CalculateRelativeRectTransformBounds needs a root and a child");
  return RectTransformUtility::CalculateRelativeRectTransformBounds(*root, *child);
}

// ---- Material properties ----
Material* NewMaterial(engine::Shader* shader) {
  // The shader is tested up front, so no Material is created when it is missing.
  if (shader == nullptr) throw std::invalid_argument("Material.New needs a shader");
  return engine::Asset::Create<Material>(shader);
}
engine::Shader* MaterialShader(Material& m) {
  return m.GetShader();
}
// The pointer goes through untested, unlike in NewMaterial, so a null shader reaches SetShader.
void SetMaterialShader(Material& m, engine::Shader* s) {
  m.SetShader(s);
}
// Properties are addressed by name, with a separate pair of functions for each value type.
// HasProperty lets a script test a name first; these getters and setters make no such test
// themselves.
float GetFloat(Material& m, const std::string& name) {
  return m.GetFloat(name);
}
void SetFloat(Material& m, const std::string& name, float v) {
  m.SetFloat(name, v);
}
Vector4 GetVector(Material& m, const std::string& name) {
  return m.GetVector(name);
}
void SetVector(Material& m, const std::string& name, Vector4 v) {
  m.SetVector(name, v);
}
Color GetColor(Material& m, const std::string& name) {
  return m.GetColor(name);
}
void SetColor(Material& m, const std::string& name, Color c) {
  m.SetColor(name, c);
}
engine::Texture2D* GetTexture(Material& m, const std::string& name) {
  return m.GetTexture(name);
}
// A null texture is passed on under the given name, leaving its meaning to the material.
void SetTexture(Material& m, const std::string& name, engine::Texture2D* t) {
  m.SetTexture(name, t);
}
bool HasProperty(Material& m, const std::string& name) {
  return m.HasProperty(name);
}

// ---- textures and sprites made by scripts ----
engine::Texture2D* NewTexture(int w, int h) {
  // Both sides have to lie in 1..kMaxSide. Testing before the size is computed keeps a negative
  // int from turning into a huge size_t in the multiplication below.
  if (w <= 0 || h <= 0 || w > engine::Texture2D::kMaxSide || h > engine::Texture2D::kMaxSide)
    throw std::invalid_argument("Texture2D.New needs a size of 1.." +
                                std::to_string(engine::Texture2D::kMaxSide) + " a side");
  // Four bytes a pixel, all zero, so a new texture starts as transparent black: 2 by 3 takes 2 * 3
  // * 4 = 24 bytes. The sides are widened before multiplying so that the product is not formed in
  // int.
  return engine::Asset::Create<engine::Texture2D>(
      w, h, std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0));
}
// Rows counted from the bottom, as texture coordinates are; outside the texture nothing is set.
void SetPixel(engine::Texture2D& t, int x, int y, Color c) {
  // The format test belongs with the bounds test: the offset below assumes four bytes a pixel and
  // would hit the wrong bytes in another layout. Both cases return silently, so a script may draw
  // past the edges without an error.
  if (x < 0 || y < 0 || x >= t.Width() || y >= t.Height() ||
      t.PixelFormat() != engine::Texture2D::Format::RGBA32) {
    return;
  }
  // Converts to the byte channels that the buffer stores, once for all four writes.
  const engine::Color32 v = engine::Color32::From(c);
  // The buffer holds the top row first, so y is flipped. In a texture 4 wide and 3 high, x = 1, y
  // = 0 gives ((3 - 1 - 0) * 4 + 1) * 4 = 36, in the last row; y = 2 gives (0 * 4 + 1) * 4 = 4, in
  // the first.
  const size_t i = (static_cast<size_t>(t.Height() - 1 - y) * static_cast<size_t>(t.Width()) +
                    static_cast<size_t>(x)) *
                   4;
  // Bound by reference so that the writes land in the texture's own buffer; a copy would be lost
  // on return. The bounds test above keeps i + 3 inside a buffer of Width * Height * 4 bytes.
  auto& p = t.MutablePixels();
  p[i] = v.r;
  p[i + 1] = v.g;
  p[i + 2] = v.b;
  p[i + 3] = v.a;
}
// Makes the pixels set since the last Apply visible.
void ApplyTexture(engine::Texture2D& t) {
  // SetPixel does not call this itself, so a script can set many pixels and pay for one change at
  // the end. Skipping it leaves the texture unmarked.
  t.MarkChanged();
}
engine::Sprite* NewSprite(engine::Texture2D* t) {
  // The sprite is built from a reference to the texture, so null has to be refused before the
  // dereference.
  if (t == nullptr) throw std::invalid_argument("Sprite.New needs a texture");
  return engine::Asset::Create<engine::Sprite>(*t);
}
Vector4 SpriteBorder(engine::Sprite& s) {
  return s.Border();
}
// The four border values travel in one Vector4, so a script changes one side by reading the
// border, editing it and assigning the whole back.
void SetSpriteBorder(engine::Sprite& s, Vector4 b) {
  s.SetBorder(b);
}
float SpritePpu(engine::Sprite& s) {
  return s.PixelsPerUnit();
}
void SetSpritePpu(engine::Sprite& s, float ppu) {
  s.SetPixelsPerUnit(ppu);
}

void BindGraphics(lua::LuaState& state) {
  // Graphic is registered ahead of the classes that name it as their base. Members common to all
  // of them belong here, so that they need not be repeated for each one.
  Class<Graphic>(state, "Engine.Graphic")
      .Base<engine::Behaviour>()
      .Property<&GraphicColor, &SetGraphicColor>("color")
      .Property<&GraphicMaterial, &SetGraphicMaterial>("material")
      .Property<&RaycastTarget, &SetRaycastTarget>("raycastTarget")
      .Property<&GraphicCanvas>("canvas")
      .Property<&GraphicDepth>("depth")
      .Method<&SetVerticesDirty>("SetVerticesDirty")
      .Method<&SetMaterialDirty>("SetMaterialDirty")
      .Method<&SetLayoutDirty>("SetLayoutDirty")
      .Method<&SetAllDirty>("SetAllDirty")
      .Method<&IsHitAt>("IsHitAt");
  Class<engine::EmptyGraphic>(state, "Engine.EmptyGraphic").Base<Graphic>();
  // Of these setters, type and fillMethod throw on a number outside their range; the others pass
  // the value straight to the image.
  Class<Image>(state, "Engine.Image")
      .Base<Graphic>()
      .Property<&ImageSprite, &SetImageSprite>("sprite")
      .Property<&ImageType, &SetImageType>("type")
      .Property<&FillMethod, &SetFillMethod>("fillMethod")
      .Property<&FillOrigin, &SetFillOrigin>("fillOrigin")
      .Property<&FillAmount, &SetFillAmount>("fillAmount")
      .Property<&FillClockwise, &SetFillClockwise>("fillClockwise")
      .Property<&FillCenter, &SetFillCenter>("fillCenter")
      .Property<&PreserveAspect, &SetPreserveAspect>("preserveAspect")
      .Method<&ImageNativeSize>("SetNativeSize");
  // SetNativeSize is registered separately here and on Image, since each wrapper takes its own
  // class and Graphic has no such binding.
  Class<engine::RawImage>(state, "Engine.RawImage")
      .Base<Graphic>()
      .Property<&RawTexture, &SetRawTexture>("texture")
      .Property<&UvRect, &SetUvRect>("uvRect")
      .Method<&RawNativeSize>("SetNativeSize");
  // alignment rejects unknown numbers, while the two overflow modes fall back to a default, so a
  // wrong value shows up as an error only for the former.
  Class<Text>(state, "Engine.Text")
      .Base<Graphic>()
      .Property<&TextString, &SetTextString>("text")
      .Property<&TextFont, &SetTextFont>("font")
      .Property<&FontSize, &SetFontSize>("fontSize")
      .Property<&Alignment, &SetAlignment>("alignment")
      .Property<&LineSpacing, &SetLineSpacing>("lineSpacing")
      .Property<&HorizontalOverflow, &SetHorizontalOverflow>("horizontalOverflow")
      .Property<&VerticalOverflow, &SetVerticalOverflow>("verticalOverflow")
      .Property<&PreferredWidth>("preferredWidth")
      .Property<&PreferredHeight>("preferredHeight");
}

void BindCanvases(lua::LuaState& state) {
  // A Property given one function is read-only: scaleFactor, isRootCanvas and rootCanvas can be
  // read but not assigned.
  Class<Canvas>(state, "Engine.Canvas")
      .Base<engine::Behaviour>()
      .Property<&RenderMode, &SetRenderMode>("renderMode")
      .Property<&WorldCamera, &SetWorldCamera>("worldCamera")
      .Property<&SortingOrder, &SetSortingOrder>("sortingOrder")
      .Property<&OverrideSorting, &SetOverrideSorting>("overrideSorting")
      .Property<&PlaneDistance, &SetPlaneDistance>("planeDistance")
      .Property<&CanvasScale>("scaleFactor")
      .Property<&IsRootCanvas>("isRootCanvas")
      .Property<&RootCanvas>("rootCanvas");
  // The numbers are written out by hand and SetRenderMode casts them directly, so they have to
  // stay equal to the values of engine::RenderMode's enumerators.
  Class<engine::RenderMode>(state, "Engine.RenderMode")
      .Constant("ScreenSpaceOverlay", 0)
      .Constant("ScreenSpaceCamera", 1)
      .Constant("WorldSpace", 2);
  Class<engine::CanvasScaler>(state, "Engine.CanvasScaler")
      .Base<engine::Behaviour>()
      .Property<&ScaleMode, &SetScaleMode>("uiScaleMode")
      .Property<&ScalerFactor, &SetScalerFactor>("scaleFactor")
      .Property<&Reference, &SetReference>("referenceResolution")
      .Property<&Match, &SetMatch>("matchWidthOrHeight");
  Class<engine::CanvasGroup>(state, "Engine.CanvasGroup")
      .Base<engine::Behaviour>()
      .Property<&GroupAlpha, &SetGroupAlpha>("alpha")
      .Property<&Interactable, &SetInteractable>("interactable")
      .Property<&BlocksRaycasts, &SetBlocksRaycasts>("blocksRaycasts")
      .Property<&IgnoreParentGroups, &SetIgnoreParentGroups>("ignoreParentGroups");
  // IsPointInside is bound once on the base class; Mask adds only showMaskGraphic to it and
  // RectMask adds nothing.
  Class<engine::ClipArea>(state, "Engine.ClipArea")
      .Base<engine::Behaviour>()
      .Method<&ClipContains>("IsPointInside");
  Class<engine::Mask>(state, "Engine.Mask")
      .Base<engine::ClipArea>()
      .Property<&ShowMaskGraphic, &SetShowMaskGraphic>("showMaskGraphic");
  Class<engine::RectMask>(state, "Engine.RectMask").Base<engine::ClipArea>();
}

// An empty type that only gives Class a template argument. Engine.RectTransformUtility consists of
// static functions, so no object of this type is needed.
struct GeometryTag {};

void BindCameras(lua::LuaState& state) {
  // main and allCameras are static properties, read from the class and not from a camera, and have
  // no setters.
  Class<Camera>(state, "Engine.Camera")
      .Base<engine::Behaviour>()
      .Property<&CameraTag, &SetCameraTag>("tag")
      .Property<&CameraDepth, &SetCameraDepth>("depth")
      .Property<&Orthographic, &SetOrthographic>("orthographic")
      .Property<&OrthographicSize, &SetOrthographicSize>("orthographicSize")
      .Property<&FieldOfView, &SetFieldOfView>("fieldOfView")
      .Property<&Background, &SetBackground>("backgroundColor")
      .Method<&WorldToScreen>("WorldToScreenPoint")
      .Method<&ScreenToWorld>("ScreenToWorldPoint")
      .StaticProperty<&Camera::Main>("main")
      .StaticProperty<&AllCameras>("allCameras");
  // These are called without an object, so the rectangle, camera or root comes in as an ordinary
  // argument; that is why the wrappers test for null themselves.
  Class<GeometryTag>(state, "Engine.RectTransformUtility")
      .Static<&ToLocal>("ScreenPointToLocalPointInRectangle")
      .Static<&Contains>("RectangleContainsScreenPoint")
      .Static<&WorldToScreenPoint>("WorldToScreenPoint")
      .Static<&RelativeBounds>("CalculateRelativeRectTransformBounds");
}

void BindMaterials(lua::LuaState& state) {
  Class<engine::Font>(state, "Engine.Font")
      .Base<engine::Asset>()
      .StaticProperty<&engine::Font::Default>("default")
      .StaticProperty<&engine::Font::Fallback>("fallback");
  // A script that draws its own image calls New, then SetPixel as often as needed, then Apply; the
  // texture can then go to Engine.Sprite.New or to a RawImage.
  Class<engine::Texture2D>(state, "Engine.Texture2D")
      .Static<&NewTexture>("New")
      .Method<&SetPixel>("SetPixel")
      .Method<&ApplyTexture>("Apply");
  Class<engine::Sprite>(state, "Engine.Sprite")
      .Static<&NewSprite>("New")
      .Property<&SpriteBorder, &SetSpriteBorder>("border")
      .Property<&SpritePpu, &SetSpritePpu>("pixelsPerUnit");
  // New is static because it takes a shader and no existing material; the remaining functions act
  // on the material they are called on.
  Class<Material>(state, "Engine.Material")
      .Static<&NewMaterial>("New")
      .Property<&MaterialShader, &SetMaterialShader>("shader")
      .Method<&GetFloat>("GetFloat")
      .Method<&SetFloat>("SetFloat")
      .Method<&GetVector>("GetVector")
      .Method<&SetVector>("SetVector")
      .Method<&GetColor>("GetColor")
      .Method<&SetColor>("SetColor")
      .Method<&GetTexture>("GetTexture")
      .Method<&SetTexture>("SetTexture")
      .Method<&HasProperty>("HasProperty");
}

}  // namespace

void BindUI(lua::LuaState& state) {
  // The groups share only the state and return nothing to each other. A new class has to be
  // registered in one of them, or in a further call here, to be reached through BindUI.
  BindGraphics(state);
  BindCanvases(state);
  BindCameras(state);
  BindMaterials(state);
}

}  // namespace orvo::bindings
