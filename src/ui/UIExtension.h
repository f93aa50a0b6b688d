#pragma once
#include <string>

#include "engine/math/Vector2.h"
#include "engine/object/GameObject.h"
#include "lua/Callback.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace Orvo {

// The widget helpers scripts call on the engine's widgets themselves (the bindings attach them
// as methods of the image, text, button, rect transform and scene object types). Stateless;
// main thread only. A helper given an object without a rect transform where it needs one does
// nothing.
class UIExtension {
 public:
  // Adds a click handler that calls `callback` with the button's scene object; returns the
  // handler's id (the button's RemoveListener takes it).
  static int AddListener(engine::Button& bton, Callback<engine::GameObject*> callback);
  static void RemoveAllListeners(engine::Button& bton);

  // Image sprite = the UI manager's sprite set lookup of `path`, cached there (none when the
  // set has no such sprite).
  static void SetSprite(engine::Image& image, const std::string& path);

  // Keep red, green and blue; set alpha.
  static void SetAlpha(engine::Image& image, float alpha);
  static void SetAlpha(engine::Text& text, float alpha);
  // Grey: the shared grey material (left as it is when the grey shader is missing); not grey:
  // the default UI material.
  static void SetGray(engine::Image& image, bool gray);
  // The object's rect transform gets the size (its size delta).
  static void SetSize(engine::Image& image, engine::Vector2 size);
  static void SetSize(engine::Text& text, engine::Vector2 size);
  static void SetSize(engine::GameObject& gameObject, engine::Vector2 size);
  static void SetText(engine::Text& text, const std::string& str);
  // Writes the widget's name, then its rect transform and `pos`, to the engine console, and
  // moves it there.
  static void SetWidgetPos(engine::GameObject& widget, engine::Vector2 pos);
  // Sets the sibling index, then makes the object the last sibling: it always ends last.
  static void SetSiblingIndex(engine::GameObject& gameObject, int index);
  static void SetAsLastSibling(engine::GameObject& gameObject);
  static void SetSizeY(engine::RectTransform& rectTransform, float height);
  static void SetPos(engine::GameObject& gameObject, engine::Vector2 pos);
  static void SetPosX(engine::GameObject& gameObject, float x);
  static void SetPosY(engine::GameObject& gameObject, float y);

  // The T of the object; a newly added one when it has none and autoAdd is set, else null.
  template <class T>
  static T* GetComponent(engine::GameObject& gameObject, bool autoAdd) {
    if (T* found = gameObject.GetComponent<T>()) return found;
    return autoAdd ? gameObject.AddComponent<T>() : nullptr;
  }
};

}  // namespace Orvo
