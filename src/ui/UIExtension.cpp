/*
 * Thin helpers that change one property of an engine widget per call, so that scripts need not
 * deal with rect transforms, colours or materials themselves. The overloads for images, texts and
 * scene objects funnel into a few file-local functions, which hold the null check for the rect
 * transform and the read-change-write of the colour. Nothing is kept here between calls; the
 * sprite set and the grey material come from elsewhere on every call.
 */
#include "ui/UIExtension.h"

#include <cstdio>

#include "engine/console/Console.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/OVGrayMaterial.h"
#include "ui/UIManager.h"

namespace Orvo {
namespace {

// May be null; SetRectSize takes the result as it is and does the check.
engine::RectTransform* RectOf(const engine::Component& component) {
  return component.GetGameObject()->GetRectTransform();
}

// The colour is read and written back whole, so a tint set earlier survives: (1, 0.5, 0, 1) with
// alpha 0.25 becomes (1, 0.5, 0, 0.25). Alpha is passed on without clamping.
void SetGraphicAlpha(engine::Graphic& graphic, float alpha) {
  engine::Color color = graphic.GetColor();
  color.a = alpha;
  graphic.SetColor(color);
}

void SetRectSize(engine::RectTransform* rect, engine::Vector2 size) {
  if (rect != nullptr) rect->SetSizeDelta(size);
}

// Two decimals per axis, so {1.5, -20} gives "(1.50, -20.00)". Very large floats can need more
// than the 64 bytes; snprintf then cuts the text but still ends it with a zero.
std::string Format(engine::Vector2 v) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.2f, %.2f)", static_cast<double>(v.x),
                static_cast<double>(v.y));
  return text;
}

}  // namespace

int UIExtension::AddListener(engine::Button& bton, Callback<engine::GameObject*> callback) {
  // The owner has to be set before the move below, which leaves this local callback unusable.
  callback.SetOwner(&bton);
  // The handler finds the button again by handle: it must not outlive it as a raw pointer.
  const engine::Ref<engine::GameObject> object(bton.GetGameObject());
  return bton.AddListener([callback = std::move(callback), object] {
    if (callback) callback(object.Get());
  });
}

void UIExtension::RemoveAllListeners(engine::Button& bton) {
  bton.RemoveAllListeners();
}

void UIExtension::SetSprite(engine::Image& image, const std::string& path) {
  SpriteSet* set = UIManager::Instance()->SpriteSet();
  // Without a sprite set the image's sprite is cleared, not left as it was.
  image.SetSprite(set != nullptr ? set->getSprite(path, true) : nullptr);
}

void UIExtension::SetAlpha(engine::Image& image, float alpha) {
  SetGraphicAlpha(image, alpha);
}

void UIExtension::SetAlpha(engine::Text& text, float alpha) {
  SetGraphicAlpha(text, alpha);
}

void UIExtension::SetGray(engine::Image& image, bool gray) {
  if (!gray) {
    // A null material puts the image back on its default one.
    image.SetMaterial(nullptr);
    return;
  }
  // Without the shader the image keeps whatever it draws with.
  engine::Material* material = OVGrayMaterial::GetGrayMat();
  if (material == nullptr) return;
  image.SetMaterial(material);
  image.SetMaterialDirty();
}

void UIExtension::SetSize(engine::Image& image, engine::Vector2 size) {
  SetRectSize(RectOf(image), size);
}

void UIExtension::SetSize(engine::Text& text, engine::Vector2 size) {
  SetRectSize(RectOf(text), size);
}

void UIExtension::SetSize(engine::GameObject& gameObject, engine::Vector2 size) {
  SetRectSize(gameObject.GetRectTransform(), size);
}

void UIExtension::SetText(engine::Text& text, const std::string& str) {
  text.SetText(str);
}

void UIExtension::SetWidgetPos(engine::GameObject& widget, engine::Vector2 pos) {
  engine::Console::Log("SetWidgetPos " + widget.Name());
  engine::RectTransform* rect = widget.GetRectTransform();
  if (rect == nullptr) return;
  // Logged before the move, so the console shows the old position first and the requested one
  // after it.
  engine::Console::Log("RectTransform " + widget.Name() + " " + Format(rect->AnchoredPosition()));
  engine::Console::Log(Format(pos));
  rect->SetAnchoredPosition(pos);
}

void UIExtension::SetSiblingIndex(engine::GameObject& gameObject, int index) {
  engine::Transform* t = gameObject.GetTransform();
  t->SetSiblingIndex(index);
  t->SetAsLastSibling();
}

void UIExtension::SetAsLastSibling(engine::GameObject& gameObject) {
  gameObject.GetTransform()->SetAsLastSibling();
}

void UIExtension::SetSizeY(engine::RectTransform& rectTransform, float height) {
  // The width is read back and written unchanged: a size delta of {200, 50} with height 80 becomes
  // {200, 80}.
  rectTransform.SetSizeDelta({rectTransform.SizeDelta().x, height});
}

void UIExtension::SetPos(engine::GameObject& gameObject, engine::Vector2 pos) {
  if (engine::RectTransform* rect = gameObject.GetRectTransform()) rect->SetAnchoredPosition(pos);
}

void UIExtension::SetPosX(engine::GameObject& gameObject, float x) {
  // Only x changes: from {10, 20}, an x of 5 gives {5, 20}.
  if (engine::RectTransform* rect = gameObject.GetRectTransform())
    rect->SetAnchoredPosition({x, rect->AnchoredPosition().y});
}

void UIExtension::SetPosY(engine::GameObject& gameObject, float y) {
  if (engine::RectTransform* rect = gameObject.GetRectTransform())
    rect->SetAnchoredPosition({rect->AnchoredPosition().x, y});
}

}  // namespace Orvo
