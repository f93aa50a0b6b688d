/*
 * Decides whether the canvas follows the screen's width or height and adjusts the letterbox bars
 * to suit. Match computes a Fit, stores it, configures the scaler and then fits both bar holders;
 * Start repeats only the bar step from the stored result.
 */
#include "ui/CanvasScalerMatch.h"

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/player/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "ui/UIBlock.h"

namespace Orvo {
namespace {

void FitBars(const char* holder, const CanvasScalerMatch::Fit& fit) {
  const engine::GameObject* bars = engine::GameObject::Find(holder);
  if (bars == nullptr) return;
  for (engine::Image* image : bars->GetComponentsInChildren<engine::Image>()) {
    const std::string& name = image->ObjectName();
    if (name == "Top" || name == "Bottom") {
      image->SetEnabled(fit.vertical);
    } else if (name == "Left" || name == "Right") {
      image->SetEnabled(!fit.vertical);
      if (engine::RectTransform* rect = image->GetRectTransform())
        rect->SetSizeDelta({fit.margin, rect->SizeDelta().y});
    }
  }
}

}  // namespace

CanvasScalerMatch::Fit CanvasScalerMatch::Compute(engine::Vector2 reference, int width,
                                                  int height) {
  Fit fit;
  // Guards the divisions below; the default Fit means match 0, not vertical and no margin.
  if (width <= 0 || height <= 0 || reference.x <= 0 || reference.y <= 0) return fit;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  // Aspects are height over width. For a 1920×1080 reference (0.5625), a 1600×1200 screen has
  // 0.75, so it is vertical with block height 1920 * 1200 / 1600 = 1440.
  if (h / w >= reference.y / reference.x) {
    fit.match = 0;
    fit.vertical = true;
    fit.blockHeight = reference.x * h / w;
  } else {
    fit.match = 1;
    // At 2400×1080 the same reference covers 1920 pixels, leaving (2400 - 1920) * 0.5 = 240 for
    // each side.
    fit.margin = (w - reference.x * h / reference.y) * 0.5f;
  }
  return fit;
}

engine::CanvasScaler* CanvasScalerMatch::Scaler() {
  if (canvasScaler_.Get() == nullptr)
    canvasScaler_ = GetGameObject()->GetComponent<engine::CanvasScaler>();
  return canvasScaler_.Get();
}

void CanvasScalerMatch::Awake() {
  Match(engine::Screen::Width(), engine::Screen::Height());
}

void CanvasScalerMatch::Start() {
  // If Match returned early, fit_ holds only defaults, so the bars are left alone.
  if (!fitted_) return;
  FitBars("FitCanvasV", fit_);
  FitBars("FitCanvasH", fit_);
}

void CanvasScalerMatch::Match(int width, int height) {
  engine::CanvasScaler* scaler = Scaler();
  if (scaler == nullptr || width <= 0 || height <= 0) return;
  fit_ = Compute(scaler->ReferenceResolution(), width, height);
  fitted_ = true;
  scaler->SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetMatchWidthOrHeight(fit_.match);
  if (fit_.vertical) UIBlock::SetBlockHeight(fit_.blockHeight);
  FitBars("FitCanvasV", fit_);
  FitBars("FitCanvasH", fit_);
}

}  // namespace Orvo
