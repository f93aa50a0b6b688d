/*
 * Builds a window's background panel on demand and animates it along with the window. SetBlock
 * creates the panel once through CreatePanel, which also hooks up the tap-to-close; after that it
 * only toggles it. TweenShow and TweenClose share `curTweener`, so one animation at most drives
 * the panel. They need the panel to exist, so SetBlock has to come before them.
 */
#include "ui/UIBlock.h"

#include <functional>
#include <string>

#include "engine/console/Console.h"
#include "engine/object/RectTransform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "ui/EventPanel.h"
#include "ui/UIClickListener.h"
#include "ui/UILayer.h"

namespace Orvo {

namespace {

constexpr const char* kGrayName = "_UIBLOCK_GRAY_";
constexpr const char* kClearName = "_UIBLOCK_";
constexpr engine::Color kGray{0, 0, 0, 0.78f};

// The block's animations match the window's: same length, same curve.
engine::Tween Eased(engine::Tween tween) {
  return tween.SetEase(engine::Ease::OutQuint);
}

}  // namespace

void UIBlock::SetBlock(bool isActive, int32_t blockType) {
  // The flags choose the panel's kind only here: 5 = BLOCK | CLOSE calls CreatePanel(false, true),
  // while 6 lacks BLOCK and creates nothing.
  if (isActive && (blockType & BLOCK) != 0 && mBlockObj.IsNull())
    CreatePanel((blockType & GRAY) != 0, (blockType & CLOSE) != 0);
  if (engine::GameObject* panel = mBlockObj.Get()) panel->SetActive(isActive);
}

void UIBlock::CreatePanel(bool gray, bool closeable) {
  engine::GameObject* panel = engine::GameObject::Create(gray ? kGrayName : kClearName,
                                                         engine::GameObject::TransformKind::Rect);
  engine::RectTransform* rect = panel->GetRectTransform();
  rect->SetParent(GetTransform(), false);
  rect->SetAsFirstSibling();
  rect->SetLocalScale({1, 1, 1});
  // With both anchors on the same point, sizeDelta is the panel's actual size, 720 by the block
  // height, rather than an addition to the parent's size.
  rect->SetAnchorMin({0.5f, 0.5f});
  rect->SetAnchorMax({0.5f, 0.5f});
  rect->SetLocalPosition({0, 0, 0});
  rect->SetSizeDelta({kDesignWidth, _BLOCK_HEIGHT_});
  if (gray) {
    panel->AddComponent<engine::Image>()->SetColor(kGray);
  } else {
    panel->AddComponent<EventPanel>();
  }
  // Both members must be set before AttachCloseHandler, which reads them to decide whether there
  // is anything to attach.
  mBlockObj = panel;
  closeable_ = closeable;
  AttachCloseHandler();
}

void UIBlock::AttachCloseHandler() {
  engine::GameObject* panel = mBlockObj.Get();
  if (panel == nullptr || !closeable_) return;
  // A native handler owned by the block: once the block is gone the listener drops it.
  const engine::Ref<UIBlock> self(this);
  const std::function<void(int32_t)> close = [self](int32_t id) {
    if (UIBlock* alive = self.Get()) alive->OnCloseClick(id);
  };
  UIClickListener::Event handler(close);
  handler.SetOwner(this);
  // Reuses the listener already on the panel, so attaching again doesn't stack up components.
  panel->GetOrAddComponent<UIClickListener>()->RegisterEvent(std::move(handler));
}

void UIBlock::OnCloseClick(int /*id*/) {
  UILayer* layer = uiLayer.Get();
  if (layer == nullptr) return;
  engine::Console::Log("Close By _UIBLOCK_: " + layer->GetGameObject()->Name());
  layer->SendEvent(UILayer::LayerEventCode::Close);
}

void UIBlock::KillTween() {
  curTweener.Kill(false);
  curTweener = {};
}

void UIBlock::TweenShow(int32_t tweenType) {
  // Ended first, so that an opening tween still running can't pull against the new one.
  KillTween();
  engine::GameObject* panel = mBlockObj.Get();
  if (panel == nullptr) return;
  engine::RectTransform& rect = *panel->GetRectTransform();
  switch (static_cast<UILayer::LayerTween>(tweenType)) {
    case UILayer::LayerTween::SCALE:
      // The panel is a child of the window's root, so the scales multiply: at 10 it keeps its full
      // size under a window scaled to 0.1.
      rect.SetLocalScale({10, 10, 10});
      curTweener = Eased(engine::tweens::UniformScale(rect, 1, kTweenSeconds));
      break;
    case UILayer::LayerTween::FROMBOTTOM:
      rect.SetAnchoredPosition({0, UILayer::kSlideDown});
      curTweener = Eased(engine::tweens::AnchoredY(rect, 0, kTweenSeconds));
      break;
    case UILayer::LayerTween::FROMLEFT:
      rect.SetAnchoredPosition({UILayer::kSlideLeft, 0});
      curTweener = Eased(engine::tweens::AnchoredX(rect, 0, kTweenSeconds));
      break;
    default:
      break;
  }
}

// Sets no start position, unlike TweenShow: closing begins wherever the panel is, so breaking off
// an opening causes no jump.
void UIBlock::TweenClose(int32_t tweenType) {
  KillTween();
  engine::GameObject* panel = mBlockObj.Get();
  if (panel == nullptr) return;
  engine::RectTransform& rect = *panel->GetRectTransform();
  switch (static_cast<UILayer::LayerTween>(tweenType)) {
    case UILayer::LayerTween::FROMBOTTOM:
      curTweener = Eased(engine::tweens::AnchoredY(rect, UILayer::kSlideDown, kTweenSeconds));
      break;
    case UILayer::LayerTween::FROMLEFT:
      curTweener = Eased(engine::tweens::AnchoredX(rect, UILayer::kSlideLeft, kTweenSeconds));
      break;
    // SCALE ends up here too: the panel gets no closing tween and keeps its current scale.
    default:
      break;
  }
}

void UIBlock::OnDestroy() {
  KillTween();
}

}  // namespace Orvo
