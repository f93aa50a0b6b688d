// The UI manager: finding the root, the sprite set, the fit canvas and the window cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "ui/UIRoot.h"
#include "ui/WindowFixture.h"

namespace {

using engine::GameObject;
using orvo::test::WindowFixture;

// Compares whole lines, so a message with any extra text counts as absent. Error lines are the
// ones searched, not the rest of the console.
bool Logged(const WindowFixture& ui, const std::string& line) {
  const auto errors = ui.console.Errors();
  return std::find(errors.begin(), errors.end(), line) != errors.end();
}

TEST(UIManager, FindsTheStandardRootAndMakesItsSpriteSet) {
  WindowFixture ui;
  Orvo::UIRoot& root = ui.Root();
  ASSERT_NE(root.canvas.Get(), nullptr);
  EXPECT_EQ(root.canvas->WorldCamera()->Tag(), "UICamera");
  const auto* scaler = root.canvas->GetGameObject()->GetComponent<engine::CanvasScaler>();
  ASSERT_NE(scaler, nullptr);
  EXPECT_EQ(scaler->ReferenceResolution(), (engine::Vector2{720, 1280}));
  // The containers in drawing order, the cache apart.
  ASSERT_NE(root.normalSet.Get(), nullptr);
  // A later sibling draws over an earlier one, so this chain puts toasts above the top windows and
  // those above the normal ones.
  EXPECT_LT(root.normalSet->GetSiblingIndex(), root.topSet->GetSiblingIndex());
  EXPECT_LT(root.topSet->GetSiblingIndex(), root.toastSet->GetSiblingIndex());
  ASSERT_NE(root.cacheSet.Get(), nullptr);
  // Being outside the canvas's hierarchy means that a window moved into the cache leaves the
  // canvas, apart from being deactivated.
  EXPECT_FALSE(root.cacheSet->IsChildOf(root.canvas->GetTransform()));
  // The fit canvases with their bars.
  for (const char* bar :
       {"FitCanvasV/Top", "FitCanvasV/Bottom", "FitCanvasH/Left", "FitCanvasH/Right"}) {
    // The slash path is resolved from the root's own transform, so each bar must be a direct child
    // of its fit canvas.
    engine::Transform* t = root.GetTransform()->Find(bar);
    ASSERT_NE(t, nullptr) << bar;
    EXPECT_NE(t->GetGameObject()->GetComponent<engine::Image>(), nullptr) << bar;
  }
  // The sprite set lives on "Set" under the manager's own object.
  ASSERT_NE(ui.Manager().SpriteSet(), nullptr);
  EXPECT_EQ(ui.Manager().SpriteSet()->ObjectName(), "Set");
  EXPECT_EQ(ui.Manager().SpriteSet()->GetTransform()->Parent(), ui.Manager().GetTransform());
  EXPECT_TRUE(ui.console.Errors().empty());
}

TEST(UIManager, AMissingRootOrRootComponentIsOneErrorAndTheSpriteSetIsStillMade) {
  {
    // The false argument leaves the standard root out, so the manager starts with nothing to find.
    WindowFixture ui(false);
    EXPECT_EQ(ui.Manager().UIRoot(), nullptr);
    EXPECT_TRUE(Logged(ui, "Error Can not find uiRootObj!"));
    // The sprite set hangs under the manager's own object, so it does not depend on a root being
    // found.
    EXPECT_NE(ui.Manager().SpriteSet(), nullptr);
    ui.Manager().SetFitCanvas(false);  // no root: nothing happens
    // Without a root there is no cache container to hold the window, and the call throws instead
    // of dropping it. The argument is a valid transform, which keeps this case apart from the
    // std::invalid_argument for a null one.
    EXPECT_THROW(ui.Manager().AddToCache("a", GameObject::Create("w")->GetTransform()),
                 std::runtime_error);
  }
  {
    // A second fixture in its own scope starts with a fresh console, so the check below that the
    // first message is absent is not upset by the block above.
    WindowFixture ui(false);
    // An object with the right name but no UIRoot component gets past the lookup by name and fails
    // at the component, hence the other message. It is created before the first Manager() call,
    // and the manager still sees it, so the lookup has not run by the time the fixture is built.
    GameObject::Create("UIRoot");
    EXPECT_EQ(ui.Manager().UIRoot(), nullptr);
    EXPECT_TRUE(Logged(ui, "Error Can not find UIRoot!"));
    EXPECT_FALSE(Logged(ui, "Error Can not find uiRootObj!"));
    EXPECT_NE(ui.Manager().SpriteSet(), nullptr);
  }
}

TEST(UIManager, TheRootOrdersItsContainersAfterWhatIsAuthoredFirst) {
  WindowFixture ui(false);
  GameObject* rootObject = GameObject::Create("UIRoot", GameObject::TransformKind::Rect);
  // The object stays inactive until its three container fields are assigned; activating it earlier
  // would let the component start with them null.
  rootObject->SetActive(false);
  const auto child = [&](const char* name) {
    GameObject* o = GameObject::Create(name, GameObject::TransformKind::Rect);
    o->GetTransform()->SetParent(rootObject->GetTransform(), false);
    return o->GetRectTransform();
  };
  // A background first, then the containers in the wrong order.
  engine::RectTransform* background = child("background");
  // Creation order gives the sibling indexes background 0, toast 1, top 2, normal 3. After
  // activation they must be background 0, normal 1, top 2, toast 3: the containers are reordered
  // behind the authored child, not moved to the front.
  engine::RectTransform* toast = child("toast");
  engine::RectTransform* top = child("top");
  engine::RectTransform* normal = child("normal");
  auto* root = rootObject->AddComponent<Orvo::UIRoot>();
  root->normalSet = normal;
  root->topSet = top;
  root->toastSet = toast;
  rootObject->SetActive(true);
  EXPECT_EQ(ui.Manager().UIRoot(), root);
  std::vector<std::string> order;
  for (engine::Transform* t : rootObject->GetTransform()->Children())
    order.push_back(t->GetGameObject()->Name());
  EXPECT_EQ(order, (std::vector<std::string>{"background", "normal", "top", "toast"}));
  EXPECT_EQ(background->GetSiblingIndex(), 0);
  EXPECT_EQ(toast->GetSiblingIndex(), 3);
}

TEST(UIManager, SetFitCanvasSwitchesTheFitCanvasAndWithoutOneDoesNothing) {
  WindowFixture ui;
  engine::Canvas* fit = ui.Root().fitCanvas.Get();
  ASSERT_NE(fit, nullptr);
  ui.Manager().SetFitCanvas(false);
  EXPECT_FALSE(fit->Enabled());
  ui.Manager().SetFitCanvas(true);
  EXPECT_TRUE(fit->Enabled());
  // This drops the root's reference and leaves the canvas object alive, so the local pointer can
  // still be read below.
  ui.Root().fitCanvas = nullptr;
  // Emptied here so that the last check covers the next call alone, and covers every kind of line,
  // not just errors.
  ui.console.Clear();
  ui.Manager().SetFitCanvas(false);
  // The canvas was last switched on, so a call that still reached it would show up as disabled.
  EXPECT_TRUE(fit->Enabled());
  EXPECT_TRUE(ui.console.Lines().empty());
}

TEST(UIManager, TheCacheKeepsOneWindowPerPathAndHandsItBackInPlace) {
  WindowFixture ui;
  Orvo::UIManager& m = ui.Manager();
  engine::Transform* cache = ui.Root().cacheSet.Get();
  GameObject* first = ui.Window("First")->GetGameObject();
  // Starting under the normal container makes the move visible: the parent check after AddToCache
  // could not pass by accident.
  first->GetTransform()->SetParent(ui.Root().normalSet.Get());
  m.AddToCache("ui/a.tpl", first->GetTransform());
  EXPECT_EQ(first->GetTransform()->Parent(), cache);
  EXPECT_FALSE(first->ActiveSelf());

  // A second window for the same path: one error line, left active under the cache, not kept.
  GameObject* second = ui.Window("Second")->GetGameObject();
  // The path decides what is a duplicate, not the window. The refused window is still reparented,
  // so its active flag is what tells it from a kept one.
  m.AddToCache("ui/a.tpl", second->GetTransform());
  EXPECT_TRUE(Logged(ui, "uiCacheSet ContainsKey: ui/a.tpl"));
  EXPECT_EQ(second->GetTransform()->Parent(), cache);
  EXPECT_TRUE(second->ActiveSelf());

  // Taken out: active, still under the cache container, no longer kept.
  EXPECT_EQ(m.getFromUICache("ui/a.tpl"), first);
  EXPECT_TRUE(first->ActiveSelf());
  EXPECT_EQ(first->GetTransform()->Parent(), cache);
  // Taking a window out frees its path, so a repeated request gives null, the same answer as for a
  // path that was never added.
  EXPECT_EQ(m.getFromUICache("ui/a.tpl"), nullptr);
  EXPECT_EQ(m.getFromUICache("never"), nullptr);

  // A kept window destroyed meanwhile gives nothing and frees its path.
  m.AddToCache("ui/b.tpl", first->GetTransform());
  // DestroyImmediate takes effect within the call, so no frame has to pass before the cache is
  // asked. The pointer must not be used after this.
  engine::Object::DestroyImmediate(first);
  EXPECT_EQ(m.getFromUICache("ui/b.tpl"), nullptr);
  m.AddToCache("ui/b.tpl", second->GetTransform());
  // The window was already under the cache container from the refused add, so its parent proves
  // nothing here. Deactivation does: the add was accepted, so the dead entry no longer holds the
  // path.
  EXPECT_FALSE(second->ActiveSelf());
  EXPECT_THROW(m.AddToCache("ui/c.tpl", nullptr), std::invalid_argument);
}

TEST(UIManager, LoadPrefabAndInstantiateTakesFromTheCacheOnceThenLoads) {
  WindowFixture ui;
  GameObject* window = ui.Window("Cached")->GetGameObject();
  ui.Manager().AddToCache("Assets/UI/w.tpl", window->GetTransform());
  EXPECT_EQ(Orvo::UIManager::LoadPrefabAndInstantiate("Assets/UI/w.tpl"), window);
  // The second call loads the template; this game has none, so nothing comes back.
  EXPECT_EQ(Orvo::UIManager::LoadPrefabAndInstantiate("Assets/UI/w.tpl"), nullptr);

  // The first load emptied this path, so adding the same window again is not a duplicate.
  ui.Manager().AddToCache("Assets/UI/w.tpl", window->GetTransform());
  std::vector<GameObject*> handed;
  const Callback<GameObject*> note(
      std::function<void(GameObject*)>([&handed](GameObject* o) { handed.push_back(o); }));
  // The callback has run by the time this returns, since the next line reads the list without
  // running a frame.
  Orvo::UIManager::LoadPrefabAndInstantiate("Assets/UI/w.tpl", note);
  EXPECT_EQ(handed, std::vector<GameObject*>{window});
  // A failed load is not reported as a call with null: the list would then hold two entries, not
  // one.
  Orvo::UIManager::LoadPrefabAndInstantiate("Assets/UI/w.tpl", note);  // no template: no call
  EXPECT_EQ(handed.size(), 1u);
}

}  // namespace
