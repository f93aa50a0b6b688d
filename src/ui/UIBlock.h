#pragma once
#include <cstdint>

#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"

namespace Orvo {

class UILayer;

// The modal background of a window: a panel placed first under the window's root (drawn behind
// its content) that swallows the pointer over what lies behind, dims it with GRAY and, with
// CLOSE, sends the window's Close event when tapped. The panel is made on the first
// SetBlock(true, type with BLOCK) and keeps its kind for the window's life. While the window
// slides or grows in and out, the panel moves the opposite way over the same 0.3 s with the same
// quintic ease-out, so it stays still on screen. Added to a window's root by its UILayer.
// Main thread only.
class UIBlock : public engine::Behaviour {
 public:
  // Flags of a layer's blockType: 3 = dimmed block, 5 = clear block that closes, 7 = both.
  enum BlockType : int32_t { BLOCK = 1, GRAY = 2, CLOSE = 4 };

  static constexpr float kDesignWidth = 720;
  static constexpr float kDefaultBlockHeight = 1280;
  static constexpr float kTweenSeconds = 0.3f;

  // Height of panels made from now on, class-wide: 1280 at start; the canvas fitting raises it
  // on screens taller than the design aspect. A panel keeps the height it was made with.
  static float BlockHeight() { return _BLOCK_HEIGHT_; }
  static void SetBlockHeight(float height) { _BLOCK_HEIGHT_ = height; }

  // The window that owns the block (set by the layer).
  engine::Ref<UILayer> uiLayer;
  // The panel, made on first need, then reused.
  engine::Ref<engine::GameObject> mBlockObj;
  // The panel's running animation.
  engine::Tween curTweener;

  // Shows (making it when there is none and blockType has BLOCK) or hides the panel. An existing
  // panel is shown or hidden whatever blockType says now.
  void SetBlock(bool isActive, int32_t blockType);
  // The panel's half of a window's opening or closing animation for a LayerTween value (see
  // UILayer); each first kills the running one without completing it, and does nothing more
  // without a panel or for NONE and unknown values.
  void TweenShow(int32_t tweenType);
  void TweenClose(int32_t tweenType);

  // The tap-to-close: writes "Close By _UIBLOCK_: <window name>" to the engine console and sends
  // the window's Close event; the window's script decides whether it closes. The id is ignored.
  void OnCloseClick(int id);
  // Hands the close handler to the panel's click listener again (a cached window shown again
  // lost it when it was closed). Does nothing without a closing panel.
  void AttachCloseHandler();

 protected:
  void OnDestroy() override;

 private:
  void CreatePanel(bool gray, bool closeable);
  void KillTween();

  bool closeable_ = false;

  static inline float _BLOCK_HEIGHT_ = kDefaultBlockHeight;
};

}  // namespace Orvo
