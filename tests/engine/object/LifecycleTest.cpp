/*
 * Records every hook that runs on test behaviours in one shared log and compares it with the
 * expected order. A test builds objects, steps the player by whole frames and clears the log
 * whenever the lines so far no longer matter. Covered are waking, enabling and starting, deferred
 * and immediate destruction, exceptions in hooks, the order of passes, and references while a
 * second player exists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/Console.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "support/TestPlayer.h"

namespace {

using engine::GameObject;
using engine::Object;

// One log for all tests, living until the program ends. SetUp clears it, or lines from one test
// would show up in the next.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// On an active object, Awake and OnEnable run inside AddComponent, before the caller can set the
// tag. Those two lines therefore carry "r", and a new tag shows only from the next hook on.
class Recorder : public engine::Behaviour {
 public:
  std::string tag = "r";
  bool destroyInUpdate = false;

 protected:
  void Awake() override { Log().push_back(tag + ":Awake"); }
  void OnEnable() override { Log().push_back(tag + ":OnEnable"); }
  void Start() override { Log().push_back(tag + ":Start"); }
  void FixedUpdate() override { Log().push_back(tag + ":FixedUpdate"); }
  void Update() override {
    Log().push_back(tag + ":Update");
    // Asks for the whole object to be destroyed, children included, not just this component.
    if (destroyInUpdate) Object::Destroy(GetGameObject());
  }
  void LateUpdate() override { Log().push_back(tag + ":LateUpdate"); }
  void OnDisable() override { Log().push_back(tag + ":OnDisable"); }
  void OnDestroy() override { Log().push_back(tag + ":OnDestroy"); }
};

class Thrower : public engine::Behaviour {
 protected:
  void Update() override { throw std::runtime_error("boom in update"); }
};

// Hooks overridden on a base only, and one hook alone.
class LateOnly : public engine::Behaviour {
 public:
  std::string tag = "late";
  engine::GameObject* victim = nullptr;

 protected:
  void LateUpdate() override {
    Log().push_back(tag + ":LateUpdate");
    // The pointer is cleared before the object is destroyed, so the next pass does not use it
    // again.
    if (victim != nullptr) Object::DestroyImmediate(std::exchange(victim, nullptr));
  }
};
// Overrides nothing itself, so its hooks are found only if inherited ones count too.
class InheritsHooks : public Recorder {};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { Log().clear(); }
  orvo::test::TestPlayer player{0.05};  // one physics step of 0.02 fits twice per frame
};

TEST_F(LifecycleTest, HooksRunInOrderOverAFrame) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Recorder>();
  // Start is not among them: it waits for the first frame.
  EXPECT_EQ(Log(), (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  Log().clear();
  player->Step();
  EXPECT_EQ(Log(), (std::vector<std::string>{"r:Start", "r:FixedUpdate", "r:FixedUpdate",
                                             "r:Update", "r:LateUpdate"}));
  Log().clear();
  go->GetComponent<Recorder>()->SetEnabled(false);
  player->Step();
  go->GetComponent<Recorder>()->SetEnabled(true);
  // The frame between the two calls added nothing, so a disabled behaviour gets no hooks from it.
  EXPECT_EQ(Log(), (std::vector<std::string>{"r:OnDisable", "r:OnEnable"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationAndStartsBeforeItsFirstUpdate) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child");
  child->GetTransform()->SetParent(parent->GetTransform());
  parent->SetActive(false);
  // The child itself is active, but its inactive parent keeps the new behaviour from waking.
  child->AddComponent<Recorder>();
  player.Frames(2);
  EXPECT_TRUE(Log().empty());

  parent->SetActive(true);
  EXPECT_EQ(Log(), (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  Log().clear();
  parent->SetActive(false);
  parent->SetActive(true);
  // Switching off and on again repeats OnEnable but not Awake, which runs once.
  EXPECT_EQ(Log(), (std::vector<std::string>{"r:OnDisable", "r:OnEnable"}));
  Log().clear();
  player->Step();
  ASSERT_FALSE(Log().empty());
  // Start was still owed although the object had been toggled before its first frame.
  EXPECT_EQ(Log().front(), "r:Start");
}

TEST_F(LifecycleTest, DisabledComponentWakesButDoesNotStartOrUpdate) {
  GameObject* go = GameObject::Create("a");
  // The object is inactive while the component is added, so it can be disabled before it wakes. On
  // an active object OnEnable would already have run.
  go->SetActive(false);
  auto* r = go->AddComponent<Recorder>();
  r->SetEnabled(false);
  go->SetActive(true);
  player.Frames(2);
  EXPECT_EQ(Log(), (std::vector<std::string>{"r:Awake"}));
  r->SetEnabled(true);
  player->Step();
  // The log was not cleared, so index 0 still holds the earlier Awake.
  EXPECT_EQ(Log()[1], "r:OnEnable");
  EXPECT_EQ(Log()[2], "r:Start");
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>();
  GameObject* child = GameObject::Create("child");
  child->GetTransform()->SetParent(go->GetTransform());
  child->AddComponent<Recorder>()->tag = "c";
  const engine::Ref<GameObject> ref(go);
  const engine::Ref<GameObject> childRef(child);
  player->Step();
  Log().clear();

  // Set after a first full frame, so that Start is out of the way when the request is made.
  r->destroyInUpdate = true;
  player->Step();
  // LateUpdate still ran in the frame of the request; both objects are gone afterwards.
  EXPECT_NE(std::find(Log().begin(), Log().end(), "r:LateUpdate"), Log().end());
  // The last four lines are the two hooks of each recorder. The object goes before its child, and
  // each is disabled before it is destroyed.
  const std::vector<std::string> tail(Log().end() - 4, Log().end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"r:OnDisable", "r:OnDestroy", "c:OnDisable", "c:OnDestroy"}));
  EXPECT_TRUE(ref.IsNull());
  EXPECT_TRUE(childRef.IsNull());
}

// A frame that destroys many objects at once (siblings in any order, a child and its parent,
// a lone component) leaves the survivors in order and frees each object once, running every
// hook with the hierarchy still in place.
TEST_F(LifecycleTest, ManyDestroysInOneFrameKeepSurvivorsInOrderAndFreeEachOnce) {
  std::vector<GameObject*> roots;
  for (int i = 0; i < 8; ++i)
    roots.push_back(GameObject::Create("root" + std::to_string(i)));
  GameObject* parent = roots[2];
  std::vector<GameObject*> kids;
  for (int i = 0; i < 4; ++i) {
    kids.push_back(GameObject::Create("kid" + std::to_string(i)));
    kids.back()->GetTransform()->SetParent(parent->GetTransform());
  }
  auto* lone = roots[5]->AddComponent<Recorder>();
  lone->tag = "lone";
  kids[1]->AddComponent<Recorder>()->tag = "kid1";
  parent->AddComponent<Recorder>()->tag = "parent";
  // Refs tell whether an object is gone without reading through a pointer that may have been
  // freed.
  std::vector<engine::Ref<GameObject>> refs(roots.begin(), roots.end());
  player->Step();
  Log().clear();
  // Creation order, the reverse, a child queued before its parent, and a component alone.
  for (int i : {0, 1, 7, 6, 4})
    Object::Destroy(roots[static_cast<size_t>(i)]);
  // kids[1] and kids[3] are requested by themselves and then covered again by their parent;
  // kids[0] and kids[2] go with the parent only.
  Object::Destroy(kids[1]);
  Object::Destroy(kids[3]);
  Object::Destroy(parent);
  Object::Destroy(lone);
  player->Step();
  for (int i : {0, 1, 2, 4, 6, 7})
    EXPECT_TRUE(refs[static_cast<size_t>(i)].IsNull()) << i;
  ASSERT_FALSE(refs[3].IsNull());
  ASSERT_FALSE(refs[5].IsNull());
  const auto& scene = roots[3]->GetScene()->Roots();
  // Eight roots less the six destroyed leaves 3 and 5. The kids do not count, since they were
  // moved under a parent.
  EXPECT_EQ(scene.size(), 2u);
  EXPECT_EQ(scene.at(0)->GetGameObject(), roots[3]);
  EXPECT_EQ(scene.at(1)->GetGameObject(), roots[5]);
  EXPECT_EQ(roots[5]->GetComponent<Recorder>(), nullptr);
  // Three recorders with two lines each. They follow the order of the requests, so kid1 comes
  // before its parent and the lone component last.
  const std::vector<std::string> tail(Log().end() - 6, Log().end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"kid1:OnDisable", "kid1:OnDestroy", "parent:OnDisable",
                                      "parent:OnDestroy", "lone:OnDisable", "lone:OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyImmediateAndDestroyingOneComponent) {
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>();
  const engine::Ref<Recorder> ref(r);
  Object::DestroyImmediate(r);
  EXPECT_TRUE(ref.IsNull());
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  // No frame has run: there is no Start, and both closing hooks ran inside DestroyImmediate.
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:OnDisable", "r:OnDestroy"}));
  // A transform cannot be destroyed apart from its object; the request itself throws.
  EXPECT_THROW(Object::Destroy(go->GetTransform()), std::invalid_argument);
}

TEST_F(LifecycleTest, HookExceptionIsReportedAndTheFrameGoesOn) {
  engine::ConsoleCapture console;
  // Created before the recorder, so its exception comes first in the Update pass and the recorder
  // has to be reached after it.
  GameObject::Create("t")->AddComponent<Thrower>();
  GameObject::Create("a")->AddComponent<Recorder>();
  player->Step();
  EXPECT_EQ(player->ErrorCount(), 1);
  EXPECT_TRUE(console.Contains("boom in update"));
  EXPECT_NE(std::find(Log().begin(), Log().end(), "r:LateUpdate"), Log().end());
}

TEST_F(LifecycleTest, PassesCallTheHooksATypeHasOrInheritsInOrderOfRegistration) {
  GameObject::Create("a")->AddComponent<InheritsHooks>()->tag = "a";
  auto* late = GameObject::Create("b")->AddComponent<LateOnly>();
  GameObject* doomed = GameObject::Create("c");
  doomed->AddComponent<Recorder>()->tag = "c";
  GameObject::Create("d")->AddComponent<Recorder>()->tag = "d";
  player->Step();
  Log().clear();
  // The behaviour destroyed at once during a pass is not called again, the later ones are.
  late->victim = doomed;
  player->Step();
  std::vector<std::string> lines;
  for (const std::string& line : Log()) {
    // The number of physics steps is not the point here, so those lines are left out.
    if (!line.ends_with(":FixedUpdate")) lines.push_back(line);
  }
  // "c" still gets its Update, because it is destroyed only in the later pass. Its closing hooks
  // appear in the middle of LateUpdate, between "late" and "d", and it gets no LateUpdate of its
  // own.
  EXPECT_EQ(lines, (std::vector<std::string>{"a:Update", "c:Update", "d:Update", "a:LateUpdate",
                                             "late:LateUpdate", "c:OnDisable", "c:OnDestroy",
                                             "d:LateUpdate"}));
  EXPECT_EQ(Log().front(), "a:FixedUpdate");
}

TEST_F(LifecycleTest, PassesKeepTheirOrderWhileManyBehavioursComeAndGo) {
  std::vector<Recorder*> all;
  for (int i = 0; i < 200; ++i) {
    auto* r = GameObject::Create("o")->AddComponent<Recorder>();
    r->tag = std::to_string(i);
    all.push_back(r);
  }
  // Most go (the lists are compacted after the pass), a few more come.
  for (int i = 0; i < 200; ++i) {
    // Keeps every tenth object, 20 of the 200. The others are destroyed before any frame has run.
    if (i % 10 != 0) Object::DestroyImmediate(all[static_cast<size_t>(i)]->GetGameObject());
  }
  player->Step();
  GameObject::Create("n")->AddComponent<Recorder>()->tag = "new";
  player->Step();
  Log().clear();
  player->Step();
  std::vector<std::string> updates;
  for (const std::string& line : Log()) {
    // The colon matters: without it, LateUpdate and FixedUpdate lines would match as well.
    if (line.ends_with(":Update")) updates.push_back(line);
  }
  std::vector<std::string> expected;
  for (int i = 0; i < 200; i += 10)
    expected.push_back(std::to_string(i) + ":Update");
  // Registered last, so it runs after all the older ones, whatever gaps the destroyed ones left.
  expected.push_back("new:Update");
  EXPECT_EQ(updates, expected);
}

TEST_F(LifecycleTest, RefsNeverResolveAcrossPlayers) {
  engine::Ref<GameObject> stale(GameObject::Create("old"));
  {
    orvo::test::TestPlayer other;
    GameObject::Create("new");
    // While the second player exists, the ref to the first one's object reads as null, and it
    // resolves again once that player is gone.
    EXPECT_TRUE(stale.IsNull());
  }
  EXPECT_FALSE(stale.IsNull());
}

}  // namespace
