#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/object/GameObject.h"

namespace orvo::test {

// Adds T to an inactive object, lets `set` author its fields, then activates the object, so
// that the component wakes with its fields in place, as it does from a template.
template <class T, class F>
T* Authored(engine::GameObject* object, F&& set) {
  const bool active = object->ActiveSelf();
  object->SetActive(false);
  T* component = object->AddComponent<T>();
  std::forward<F>(set)(*component);
  object->SetActive(active);
  return component;
}

// A sprite of one colour (0xRRGGBBAA).
inline engine::Sprite* SolidSprite(uint32_t rgba, int w = 4, int h = 4) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < w * h; ++i) {
    for (int shift = 24; shift >= 0; shift -= 8)
      pixels.push_back(uint8_t(rgba >> shift));
  }
  auto* texture = engine::Asset::Create<engine::Texture2D>(w, h, std::move(pixels));
  return engine::Asset::Create<engine::Sprite>(*texture);
}

}  // namespace orvo::test
