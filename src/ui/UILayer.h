#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/events/GraphicRaycaster.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "lua/Callback.h"
#include "ui/ICustomCycle.h"
#include "ui/IEventClear.h"
#include "ui/UIBind.h"
#include "ui/UIBlock.h"

namespace engine {
class Object;
class Transform;
}  // namespace engine

namespace Orvo {

// The root component of every window template. It places the window in the UI root by its layer
// type (or inside another window), plays its opening and closing animations together with its
// block (UIBlock), hides and re-shows it, closes it (destroyed, or kept in the UI manager's
// cache when isCache is set), forwards window events to the script that owns it and hands out
// its named widgets. Scripts drive every step. The enumerations are stored as 32-bit integers
// and scripts see the numbers; values outside them are kept as they are (see each operation).
//
// Animations last 0.3 s with quintic ease-out: SCALE grows from a tenth of full size, FROMBOTTOM
// slides from / to 1280 units below, FROMLEFT from / to 640 units to the left. Starting a new
// one kills the running one without its callback. Main thread only.
class UILayer : public engine::Behaviour, public IEventClear, public ICustomCycle {
 public:
  enum class LayerType : int32_t { Normal = 0, Top = 1, Toast = 2 };
  enum class LayerTween : int32_t { NONE = 0, SCALE = 1, FROMBOTTOM = 2, FROMLEFT = 3 };
  enum class LayerEventCode : int32_t { Destoryed = 0, Close = 1 };

  static constexpr float kTweenSeconds = 0.3f;
  static constexpr float kScaleFrom = 0.1f;
  static constexpr float kSlideDown = 1280;
  static constexpr float kSlideLeft = 640;

  // Authored on the template.
  LayerType layerType = LayerType::Normal;
  LayerTween layerTween = LayerTween::SCALE;
  int32_t blockType = 0;
  LayerTween closeTween = LayerTween::NONE;
  bool isCache = false;
  // Looked up on the window's root when the component is created (uiBind again on use while
  // missing); uiBlock is made on first use.
  engine::Ref<UIBind> uiBind;
  engine::Ref<UIBlock> uiBlock;
  engine::Ref<engine::Canvas> canves;
  engine::Ref<engine::GraphicRaycaster> raycaster;
  // The script's event callback (LayerEventCode values).
  Callback<int> forLuaEvent;
  // The running opening or closing animation of the window.
  engine::Tween curTweener;

  void RegisterEvent(Callback<int> callback);
  // Calls the event callback with the code; nothing without one.
  void SendEvent(LayerEventCode code);

  // Attaches the subtree's script components, parents the window under the root container of
  // its layer type (another type leaves the parent as it is), resets its scale to 1 and its
  // anchored position to 0, enables its input and shows its effects. Throws std::runtime_error
  // when the UI manager has no root.
  void SetParentUIRoot();
  // The same, inside another window. Throws std::invalid_argument for a null layer.
  void SetParent(UILayer* layer);

  // Shows the block (see UIBlock), then starts the opening animation; `callback` runs when it
  // completes, or before this returns for NONE and unknown kinds.
  void TweenShowWithBlock(Callback<> callback);
  // Hides the block, then starts the closing animation; `callback` runs when it completes, or
  // before this returns for NONE, SCALE and unknown kinds.
  void TweenCloseWithBlock(Callback<> callback);

  // The widget of the UIBind's first record with this key; `type` plays no part. Throws
  // std::runtime_error for a window without a UIBind.
  engine::Object* GetWidget(std::string_view key, std::string_view type) const;

  // Input and effects off (the window stays drawn) / back on.
  void HideSelf();
  void ReShowSelf();
  // Switches the window's own canvas on or off (it stops or resumes drawing, still active).
  void SetCanvas(bool value);

  // Removes the subtree's script components (this window's script and every nested window's
  // get Destoryed, outer first), then clears every script callback below, then destroys the
  // window or, with isCache, hands it to the UI manager's cache under prefabPath. A running
  // animation of the window is killed without its callback first.
  void CloseSelf(const std::string& prefabPath);

  // Shows or hides the block for blockType.
  void SetBlock(bool isActive);

  void Clear() override;
  void AttachToParent() override;
  // Gives the block its close handler again (a cached window placed anew).
  // RemoveFromParent sends Destoryed to the script.
  void RemoveFromParent() override;

  // The block component, made and linked to this layer on first use.
  UIBlock* Block();

  static void DescribeFields(engine::Fields<UILayer>& fields);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Place(engine::Transform* parent);
  void StopTween();
  void OpeningTween(Callback<> callback);
  void ClosingTween(Callback<> callback);
  // A 0.3 s quintic ease-out tween kept in curTweener; on completion `callback` runs, then
  // curTweener is cleared unless the callback started another animation.
  void Keep(engine::Tween tween, Callback<> callback);

  // Set while CloseSelf runs: a CloseSelf from inside it returns at once.
  bool closing_ = false;
};

}  // namespace Orvo
