#include "ui/UILayer.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/tween/Tweens.h"
#include "ui/OVExecuteFunc.h"
#include "ui/UIManager.h"

namespace Orvo {

void UILayer::Awake() {
  engine::GameObject* self = GetGameObject();
  uiBind = self->GetComponent<UIBind>();
  canves = self->GetComponent<engine::Canvas>();
  raycaster = self->GetComponent<engine::GraphicRaycaster>();
}

void UILayer::OnDestroy() {
  // Destruction sends no event; the tween ends with its transform.
  forLuaEvent.Reset();
  StopTween();
}

void UILayer::RegisterEvent(Callback<int> callback) {
  forLuaEvent = std::move(callback);
}

void UILayer::SendEvent(LayerEventCode code) {
  // A copy: the callback may register another one, or close and clear this window.
  const Callback<int> callback = forLuaEvent;
  if (callback) callback(static_cast<int>(code));
}

void UILayer::SetParentUIRoot() {
  UIRoot* root = UIManager::Instance()->UIRoot();
  if (root == nullptr)
    throw std::runtime_error("UILayer.SetParentUIRoot: the UI manager has no UIRoot");
  engine::Transform* parent = nullptr;
  switch (layerType) {
    case LayerType::Normal:
      parent = root->normalSet.Get();
      break;
    case LayerType::Top:
      parent = root->topSet.Get();
      break;
    case LayerType::Toast:
      parent = root->toastSet.Get();
      break;
  }
  Place(parent);
}

void UILayer::SetParent(UILayer* layer) {
  if (layer == nullptr) throw std::invalid_argument("UILayer.SetParent needs a layer");
  Place(layer->GetTransform());
}

void UILayer::Place(engine::Transform* parent) {
  OVExecuteFunc::ExecuteAttachToParent(GetTransform());
  if (parent != nullptr) GetTransform()->SetParent(parent, true);
  engine::Transform* self = GetTransform();
  self->SetLocalScale({1, 1, 1});
  if (engine::RectTransform* rect = GetGameObject()->GetRectTransform()) {
    rect->SetAnchoredPosition({0, 0});
    const engine::Vector3 p = rect->LocalPosition();
    rect->SetLocalPosition({p.x, p.y, 0});
  }
  if (engine::GraphicRaycaster* input = raycaster.Get()) input->SetEnabled(true);
  OVExecuteFunc::ExecuteActive(self, true);
}

UIBlock* UILayer::Block() {
  if (uiBlock.IsNull()) {
    uiBlock = GetGameObject()->GetOrAddComponent<UIBlock>();
    uiBlock->uiLayer = this;
  }
  return uiBlock.Get();
}

void UILayer::SetBlock(bool isActive) {
  Block()->SetBlock(isActive, blockType);
}

void UILayer::StopTween() {
  curTweener.Kill(false);
  curTweener = {};
}

void UILayer::TweenShowWithBlock(Callback<> callback) {
  SetBlock(true);
  StopTween();
  OpeningTween(std::move(callback));
}

void UILayer::TweenCloseWithBlock(Callback<> callback) {
  SetBlock(false);
  StopTween();
  ClosingTween(std::move(callback));
}

void UILayer::Keep(engine::Tween tween, Callback<> callback) {
  const engine::Ref<UILayer> self(this);
  tween.SetEase(engine::Ease::OutQuint);
  tween.OnComplete([self, callback, tween]() {
    // The callback may start the next animation (close, then open again): that one is the
    // window's running animation now and must stay killable. Nor does a callback that raises
    // leave the finished one behind.
    struct Forget {
      const engine::Ref<UILayer>& self;
      const engine::Tween& done;
      ~Forget() {
        UILayer* layer = self.Get();
        if (layer != nullptr && layer->curTweener == done) layer->curTweener = {};
      }
    } forget{self, tween};
    if (callback) callback();
  });
  curTweener = tween;
}

void UILayer::OpeningTween(Callback<> callback) {
  if (layerTween == LayerTween::NONE) {
    if (callback) callback();
    return;
  }
  Block()->TweenShow(static_cast<int32_t>(layerTween));
  engine::RectTransform* rect = GetGameObject()->GetRectTransform();
  switch (layerTween) {
    case LayerTween::SCALE:
      GetTransform()->SetLocalScale({kScaleFrom, kScaleFrom, kScaleFrom});
      Keep(engine::tweens::UniformScale(*GetTransform(), 1, kTweenSeconds), std::move(callback));
      return;
    case LayerTween::FROMBOTTOM:
      if (rect == nullptr) break;
      rect->SetAnchoredPosition({0, -kSlideDown});
      Keep(engine::tweens::AnchoredY(*rect, 0, kTweenSeconds), std::move(callback));
      return;
    case LayerTween::FROMLEFT:
      if (rect == nullptr) break;
      rect->SetAnchoredPosition({-kSlideLeft, 0});
      Keep(engine::tweens::AnchoredX(*rect, 0, kTweenSeconds), std::move(callback));
      return;
    default:
      break;
  }
  if (callback) callback();
}

void UILayer::ClosingTween(Callback<> callback) {
  if (closeTween == LayerTween::NONE) {
    if (callback) callback();
    return;
  }
  // The block follows the opening kind: it undoes what its opening did.
  Block()->TweenClose(static_cast<int32_t>(layerTween));
  engine::RectTransform* rect = GetGameObject()->GetRectTransform();
  switch (closeTween) {
    case LayerTween::FROMLEFT:
      if (rect == nullptr) break;
      Keep(engine::tweens::AnchoredX(*rect, -kSlideLeft, kTweenSeconds), std::move(callback));
      return;
    case LayerTween::FROMBOTTOM:
      if (rect == nullptr) break;
      Keep(engine::tweens::AnchoredY(*rect, -kSlideDown, kTweenSeconds), std::move(callback));
      return;
    default:
      break;
  }
  if (callback) callback();
}

engine::Object* UILayer::GetWidget(std::string_view key, std::string_view /*type*/) const {
  UIBind* bind = uiBind.Get();
  if (bind == nullptr) bind = GetGameObject()->GetComponent<UIBind>();
  if (bind == nullptr)
    throw std::runtime_error("UILayer.GetWidget: window '" + GetGameObject()->Name() +
                             "' has no UIBind");
  return bind->GetWidget(key);
}

void UILayer::HideSelf() {
  if (engine::GraphicRaycaster* input = raycaster.Get()) input->SetEnabled(false);
  OVExecuteFunc::ExecuteActive(GetTransform(), false);
}

void UILayer::ReShowSelf() {
  if (engine::GraphicRaycaster* input = raycaster.Get()) input->SetEnabled(true);
  OVExecuteFunc::ExecuteActive(GetTransform(), true);
}

void UILayer::SetCanvas(bool value) {
  if (engine::Canvas* canvas = canves.Get()) canvas->SetEnabled(value);
}

void UILayer::CloseSelf(const std::string& prefabPath) {
  // A script told Destoryed may close the window again from inside this call; the close that
  // runs already finishes the job (answering it would recurse until the stack runs out).
  if (closing_) return;
  closing_ = true;
  struct Done {
    bool& closing;
    ~Done() { closing = false; }
  } done{closing_};
  // A closed window must not hear from its own opening or closing animation afterwards (a
  // cached one would otherwise get a stale callback when it next opens).
  StopTween();
  // A script error raised while the window's scripts are told does not leave it half closed:
  // the clear pass and the destroy or cache still run, then the error reaches the caller.
  std::exception_ptr failure;
  try {
    OVExecuteFunc::ExecuteRemoveFromParent(GetTransform());
  } catch (...) {
    failure = std::current_exception();
  }
  OVExecuteFunc::ExecuteClear(GetTransform());
  if (!isCache) {
    engine::Object::Destroy(GetGameObject());
  } else {
    UIManager::Instance()->AddToCache(prefabPath, GetTransform());
  }
  if (failure) std::rethrow_exception(failure);
}

void UILayer::Clear() {
  forLuaEvent.Reset();
}

// A cached window shown again lost its block's tap-to-close when it was closed (the clear pass
// empties every listener); it gets it back here, so the same window behaves the same.
void UILayer::AttachToParent() {
  if (UIBlock* block = uiBlock.Get()) block->AttachCloseHandler();
}

void UILayer::RemoveFromParent() {
  SendEvent(LayerEventCode::Destoryed);
}

void UILayer::DescribeFields(engine::Fields<UILayer>& fields) {
  fields.Add("layerType", &UILayer::layerType)
      .Add("layerTween", &UILayer::layerTween)
      .Add("blockType", &UILayer::blockType)
      .Add("closeTween", &UILayer::closeTween)
      .Add("isCache", &UILayer::isCache);
}

}  // namespace Orvo
