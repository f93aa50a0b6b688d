/*
 * Compares the screen's height-to-width ratio with the design's and, unless the screen is
 * proportionally shorter, scales, resizes or shifts the rect. Awake feeds the current screen size
 * into Extend. Top and Bottom add to the current position, so a second Extend call would shift the
 * element again.
 */
#include "ui/OVExtendScreen.h"

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/player/Screen.h"

namespace Orvo {

void OVExtendScreen::Awake() {
  Extend(engine::Screen::Width(), engine::Screen::Height());
}

void OVExtendScreen::Extend(int width, int height) {
  engine::RectTransform* rect = GetGameObject()->GetRectTransform();
  // Rejecting a zero width here also keeps the division below defined.
  if (rect == nullptr || width <= 0 || height <= 0) return;
  const float aspect = static_cast<float>(height) / static_cast<float>(width);
  if (aspect < designHeight / designWidth) return;
  // The screen's height in design units when the width is matched.
  const float fullHeight = designWidth * aspect;
  switch (extendDir) {
    case ExtendDir::Full: {
      const float s = fullHeight / designHeight;
      rect->SetLocalScale({s, s, s});
      return;
    }
    case ExtendDir::FullNoScale:
      rect->SetSizeDelta({designWidth, fullHeight});
      return;
    case ExtendDir::Top:
    case ExtendDir::Bottom:
    case ExtendDir::Left:
    case ExtendDir::Right: {
      // On a 1080 × 2400 screen with the 720 × 1280 defaults, fullHeight is 1600 and d is 160.
      const float d = (fullHeight - designHeight) * 0.5f;
      engine::Vector3 p = rect->LocalPosition();
      if (extendDir == ExtendDir::Top) p.y += d;
      if (extendDir == ExtendDir::Bottom) p.y -= d;
      p.z = 0;
      rect->SetLocalPosition(p);
      return;
    }
  }
}

void OVExtendScreen::DescribeFields(engine::Fields<OVExtendScreen>& fields) {
  fields.Add("extendDir", &OVExtendScreen::extendDir)
      .Add("designWidth", &OVExtendScreen::designWidth)
      .Add("designHeight", &OVExtendScreen::designHeight);
}

}  // namespace Orvo
