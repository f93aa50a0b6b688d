// Orvo.UIManager, Orvo.UIRoot, Orvo.UILayer with its enumerations, Orvo.UIBlock.BlockType,
// Orvo.OVEffect and Orvo.OVExecuteFunc: the window half of the UI framework.
#include <memory>
#include <stdexcept>
#include <string>

#include "bindings/BindingList.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/tween/Tween.h"
#include "lua/Class.h"
#include "ui/OVEffect.h"
#include "ui/OVExecuteFunc.h"
#include "ui/UIBlock.h"
#include "ui/UILayer.h"
#include "ui/UIManager.h"
#include "ui/UIRoot.h"

namespace orvo::bindings {
namespace {

using Orvo::OVEffect;
using Orvo::OVExecuteFunc;
using Orvo::UILayer;
using Orvo::UIManager;
using Orvo::UIRoot;
using TweenHandle = std::shared_ptr<engine::Tween>;

// ---- UIManager ----
Orvo::UIRoot* ManagerRoot(UIManager& m) {
  return m.UIRoot();
}
Orvo::SpriteSet* ManagerSprites(UIManager& m) {
  return m.SpriteSet();
}
engine::GameObject* Load(const std::string& path) {
  return UIManager::LoadPrefabAndInstantiate(path);
}
void LoadThen(const std::string& path, Callback<engine::GameObject*> callback) {
  UIManager::LoadPrefabAndInstantiate(path, callback);
}

// ---- UIRoot: the references are authored in the scene; scripts read them ----
engine::Canvas* RootCanvas(UIRoot& r) {
  return r.canvas.Get();
}
engine::Canvas* RootFitCanvas(UIRoot& r) {
  return r.fitCanvas.Get();
}
engine::RectTransform* NormalSet(UIRoot& r) {
  return r.normalSet.Get();
}
engine::RectTransform* TopSet(UIRoot& r) {
  return r.topSet.Get();
}
engine::RectTransform* ToastSet(UIRoot& r) {
  return r.toastSet.Get();
}
engine::Transform* CacheSet(UIRoot& r) {
  return r.cacheSet.Get();
}

// ---- UILayer: enumerations cross as numbers; values outside them are kept ----
int LayerTypeOf(UILayer& l) {
  return static_cast<int>(l.layerType);
}
void SetLayerType(UILayer& l, int v) {
  l.layerType = static_cast<UILayer::LayerType>(v);
}
int LayerTweenOf(UILayer& l) {
  return static_cast<int>(l.layerTween);
}
void SetLayerTween(UILayer& l, int v) {
  l.layerTween = static_cast<UILayer::LayerTween>(v);
}
int CloseTweenOf(UILayer& l) {
  return static_cast<int>(l.closeTween);
}
void SetCloseTween(UILayer& l, int v) {
  l.closeTween = static_cast<UILayer::LayerTween>(v);
}
int BlockTypeOf(UILayer& l) {
  return l.blockType;
}
void SetBlockType(UILayer& l, int v) {
  l.blockType = v;
}
bool IsCache(UILayer& l) {
  return l.isCache;
}
void SetIsCache(UILayer& l, bool v) {
  l.isCache = v;
}
// The running animation, nil when none runs.
TweenHandle CurTweener(UILayer& l) {
  if (!l.curTweener.IsActive()) return nullptr;
  return std::make_shared<engine::Tween>(l.curTweener);
}
void SetCurTweener(UILayer& l, TweenHandle t) {
  l.curTweener = t ? *t : engine::Tween{};
}
void SendEvent(UILayer& l, int code) {
  l.SendEvent(static_cast<UILayer::LayerEventCode>(code));
}
engine::Object* GetWidget(UILayer& l, const std::string& key, const std::string& type) {
  return l.GetWidget(key, type);
}
engine::Object* GetWidgetByKey(UILayer& l, const std::string& key) {
  return l.GetWidget(key, "");
}
void TweenShow(UILayer& l, Callback<> callback) {
  l.TweenShowWithBlock(std::move(callback));
}
void TweenShowBare(UILayer& l) {
  l.TweenShowWithBlock({});
}
void TweenClose(UILayer& l, Callback<> callback) {
  l.TweenCloseWithBlock(std::move(callback));
}
void TweenCloseBare(UILayer& l) {
  l.TweenCloseWithBlock({});
}

// ---- OVExecuteFunc ----
void Active(engine::Transform* t, bool isActive) {
  OVExecuteFunc::ExecuteActive(t, isActive);
}

void BindLayerEnums(lua::LuaState& state) {
  using lua::Class;
  struct LayerTypeTag {};
  struct LayerTweenTag {};
  struct LayerEventCodeTag {};
  struct BlockTypeTag {};
  Class<LayerTypeTag>(state, "Orvo.UILayer.LayerType")
      .Constant("Normal", 0)
      .Constant("Top", 1)
      .Constant("Toast", 2);
  Class<LayerTweenTag>(state, "Orvo.UILayer.LayerTween")
      .Constant("NONE", 0)
      .Constant("SCALE", 1)
      .Constant("FROMBOTTOM", 2)
      .Constant("FROMLEFT", 3);
  Class<LayerEventCodeTag>(state, "Orvo.UILayer.LayerEventCode")
      .Constant("Destoryed", 0)
      .Constant("Close", 1);
  Class<BlockTypeTag>(state, "Orvo.UIBlock.BlockType")
      .Constant("BLOCK", Orvo::UIBlock::BLOCK)
      .Constant("GRAY", Orvo::UIBlock::GRAY)
      .Constant("CLOSE", Orvo::UIBlock::CLOSE);
}

}  // namespace

void BindUILayers(lua::LuaState& state) {
  using lua::Class;
  Class<UIRoot>(state, "Orvo.UIRoot")
      .Base<engine::Behaviour>()
      .Property<&RootCanvas>("canvas")
      .Property<&RootFitCanvas>("fitCanvas")
      .Property<&NormalSet>("normalSet")
      .Property<&TopSet>("topSet")
      .Property<&ToastSet>("toastSet")
      .Property<&CacheSet>("cacheSet");
  Class<UIManager>(state, "Orvo.UIManager")
      .Base<engine::Behaviour>()
      .StaticProperty<&UIManager::Instance>("Instance")
      .Property<&ManagerRoot>("UIRoot")
      .Property<&ManagerSprites>("SpriteSet")
      .Method<&UIManager::Dispose>("Dispose")
      .Method<&UIManager::SetFitCanvas>("SetFitCanvas")
      .Method<&UIManager::AddToCache>("AddToCache")
      .Method<&UIManager::getFromUICache>("getFromUICache")
      .Static<&Load, &LoadThen>("LoadPrefabAndInstantiate");
  Class<UILayer>(state, "Orvo.UILayer")
      .Base<engine::Behaviour>()
      .Property<&LayerTypeOf, &SetLayerType>("layerType")
      .Property<&LayerTweenOf, &SetLayerTween>("layerTween")
      .Property<&BlockTypeOf, &SetBlockType>("blockType")
      .Property<&CloseTweenOf, &SetCloseTween>("closeTween")
      .Property<&IsCache, &SetIsCache>("isCache")
      .Property<&CurTweener, &SetCurTweener>("curTweener")
      .Method<&UILayer::RegisterEvent>("RegisterEvent")
      .Method<&SendEvent>("SendEvent")
      .Method<&UILayer::SetParent>("SetParent")
      .Method<&UILayer::SetParentUIRoot>("SetParentUIRoot")
      .Method<&TweenShow, &TweenShowBare>("TweenShowWithBlock")
      .Method<&TweenClose, &TweenCloseBare>("TweenCloseWithBlock")
      .Method<&GetWidget, &GetWidgetByKey>("GetWidget")
      .Method<&UILayer::HideSelf>("HideSelf")
      .Method<&UILayer::ReShowSelf>("ReShowSelf")
      .Method<&UILayer::SetCanvas>("SetCanvas")
      .Method<&UILayer::CloseSelf>("CloseSelf")
      .Method<&UILayer::SetBlock>("SetBlock")
      .Method<&UILayer::Clear>("Clear")
      .Method<&UILayer::AttachToParent>("AttachToParent")
      .Method<&UILayer::RemoveFromParent>("RemoveFromParent");
  BindLayerEnums(state);
  Class<OVEffect>(state, "Orvo.OVEffect")
      .Base<engine::Behaviour>()
      .Field<&OVEffect::defaultActive>("defaultActive")
      .Field<&OVEffect::hasInitDefaultActive>("hasInitDefaultActive")
      .Method<&OVEffect::initDefaultActive>("initDefaultActive")
      .Method<&OVEffect::ActiveFalse>("ActiveFalse")
      .Method<&OVEffect::ActiveDefault>("ActiveDefault");
  struct ExecuteTag {};
  Class<ExecuteTag>(state, "Orvo.OVExecuteFunc")
      .Static<&OVExecuteFunc::ExecuteAttachToParent>("ExecuteAttachToParent")
      .Static<&OVExecuteFunc::ExecuteRemoveFromParent>("ExecuteRemoveFromParent")
      .Static<&OVExecuteFunc::ExecuteClear>("ExecuteClear")
      .Static<&Active>("ExecuteActive");
}

}  // namespace orvo::bindings
