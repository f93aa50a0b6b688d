/*
 * Checks that component fields get the right values from a template file and again when a live
 * object is copied. Most tests build a small tree, copy it through the fixture's helper, and
 * compare the copy with its source: references into the tree must point into the copy, those
 * leaving it must stay, and assets are shared. Others cover placement, activation, recursion and
 * failure. The component types below describe their fields by name, and they must be registered
 * before a template or a copy can create them, which the fixture's setup does.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/console/Console.h"
#include "engine/content/AssetError.h"
#include "engine/content/Bundle.h"
#include "engine/content/Sprite.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/player/Player.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneSystem.h"
#include "engine/scene/Template.h"
#include "support/ContentFixtures.h"
#include "support/TestPlayer.h"

namespace {

using namespace engine;

// The gap before Filled makes its number differ from its position in the list, so reading 5 shows
// that the numeric value is what a field stores.
enum class Shape { Simple, Sliced, Filled = 5 };

// A plain struct that describes its own fields, which lets a vector of them be read and copied
// element by element, including the object reference inside. Fields absent from the JSON keep the
// defaults given here.
struct Entry {
  std::string key;
  Ref<GameObject> obj;
  float weight = 0;
  static void DescribeFields(Fields<Entry>& f) {
    f.Add("key", &Entry::key).Add("obj", &Entry::obj).Add("weight", &Entry::weight);
  }
};

// A component with a field of every kind; `tint` goes through a setter that counts its calls.
class Sample : public Behaviour {
 public:
  int count = 0;
  // The narrow type sets the accepted range: 255 is read, 256 is an error.
  uint8_t small = 0;
  float ratio = 0;
  double precise = 0;
  bool flag = false;
  std::string label;
  Vector2 v2;
  Vector3 v3;
  Vector4 v4;
  Rect area;
  Shape shape = Shape::Simple;
  std::vector<float> weights;
  std::vector<std::string> names;
  std::vector<Color> palette;
  std::vector<Entry> entries;
  Ref<GameObject> target;
  std::vector<Ref<GameObject>> targets;
  // Accepts a Sample or a subclass such as Special; a Counter is refused with an error that names
  // both types.
  Ref<Sample> peer;
  Ref<Component> anyPeer;
  AssetRef<Sprite> icon;
  // Neither this nor `tintWrites` is described as a field, so a copy starts them afresh and they
  // record what happened to that copy alone.
  GameObject* awakeTarget = nullptr;
  int tintWrites = 0;

  Color Tint() const { return tint_; }
  void SetTint(Color c) {
    tint_ = c;
    ++tintWrites;
  }
  // A bare pointer reached through a getter and setter is still treated as an object reference, so
  // a copy's must lead to its own child.
  GameObject* Raw() const { return raw_; }
  void SetRaw(GameObject* g) { raw_ = g; }

  static void DescribeFields(Fields<Sample>& f) {
    f.Add("count", &Sample::count).Add("small", &Sample::small).Add("ratio", &Sample::ratio);
    f.Add("precise", &Sample::precise).Add("flag", &Sample::flag).Add("label", &Sample::label);
    f.Add("v2", &Sample::v2).Add("v3", &Sample::v3).Add("v4", &Sample::v4);
    f.Add("area", &Sample::area).Add("shape", &Sample::shape).Add("weights", &Sample::weights);
    f.Add("names", &Sample::names).Add("palette", &Sample::palette);
    f.Add("entries", &Sample::entries).Add("target", &Sample::target);
    f.Add("targets", &Sample::targets).Add("peer", &Sample::peer);
    f.Add("anyPeer", &Sample::anyPeer).Add("icon", &Sample::icon);
    f.Add("tint", &Sample::Tint, &Sample::SetTint).Add("raw", &Sample::Raw, &Sample::SetRaw);
  }

 protected:
  // Saves what `target` held at wake time. If fields were filled in after waking, this would stay
  // null even though `target` looked right later.
  void Awake() override { awakeTarget = target.Get(); }

 private:
  Color tint_ = Color::White();
  GameObject* raw_ = nullptr;
};

// A subclass adds its own fields to its base's.
class Special : public Sample {
 public:
  int extra = 0;
  static void DescribeFields(Fields<Special>& f) {
    // Brings in the base's fields. Without it, a Special would know only `extra`, and the other
    // names in its JSON would have no field to go to.
    f.Include<Sample>();
    f.Add("extra", &Special::extra);
  }
};

// Counts its wakes; a component that declares no fields.
class Counter : public Behaviour {
 public:
  // Left undescribed on purpose of counting: a copy begins at 0 and shows its own wakes, not those
  // of its source.
  int awakes = 0;

 protected:
  void Awake() override { ++awakes; }
};

// Never registered: a copy cannot make it by name.
class Unlisted : public Behaviour {};

// Its setter refuses 13.
class Picky : public Behaviour {
 public:
  // Public, so a test can store 13 directly and bypass the setter; the refusal then comes when a
  // copy writes the value.
  int value = 0;
  static void DescribeFields(Fields<Picky>& f) {
    f.Add(
        "value", [](const Picky& p) { return p.value; },
        [](Picky& p, int v) {
          if (v == 13) throw std::invalid_argument("13 is refused");
          p.value = v;
        });
  }
};

// Copies its own object while it wakes, so every copy makes another.
class SelfCopier : public Behaviour {
 protected:
  // Passes no parent, so the copies end up as roots of the scene, where they can be counted.
  void Awake() override { Player::Current()->Scenes().Instantiate(*GetGameObject()); }
};

class LiveCopyTest : public ::testing::Test {
 protected:
  // Runs before each test body. Unlisted is left out because the tests rely on its not being
  // copied.
  void SetUp() override {
    TypeRegistry::Register<Sample>();
    TypeRegistry::Register<Special>();
    TypeRegistry::Register<Counter>();
    TypeRegistry::Register<Picky>();
    TypeRegistry::Register<SelfCopier>();
    auto icons = std::make_unique<MemoryBundleSource>();
    icons->Add({"gold.png", "Texture2D", "Assets/UI/gold.png"},
               orvo::test::MakePng(2, 2, 0xFFFFFFFF));
    Bundle::Open("icons.ov", std::move(icons));
  }
  Template* Parse(const std::string& json) {
    return Template::Parse(json, "Assets/UI/Sample.tpl", player->Assets());
  }
  // Builds a root with one component of the given type and a child named "Child", which the fields
  // may refer to. `fields` must be a complete JSON object, as it is pasted in unchanged.
  Template* WithFields(const std::string& type, const std::string& fields) {
    return Parse(R"({"objects": [{"name": "Root", "components": [{"type": ")" + type +
                 R"(", "fields": )" + fields + R"(}], "children": [{"name": "Child"}]}]})");
  }
  GameObject* Copy(const GameObject& original, Transform* parent = nullptr, bool stays = false) {
    return player->Scenes().Instantiate(original, parent, stays);
  }
  // Looks the sprite up by path on each call and returns a bare pointer, so calling it does not
  // add to the holder count. The cast gives null for an asset that is not a Sprite.
  Sprite* Gold() {
    return dynamic_cast<Sprite*>(player->Assets().AssetAt("Assets/UI/gold.png", "Sprite"));
  }
  orvo::test::TestPlayer player;
  ConsoleCapture console;
};

// Fits only a Special, since `extra` is its own field, on a root that has children named "Child"
// and "Box". The second entry omits `obj` and `weight` to show that missing members keep their
// defaults.
constexpr const char* kEveryKind = R"({
  "count": -7, "small": 255, "ratio": 0.25, "precise": 1e-9, "flag": true, "label": "Hi",
  "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "area": [5, 6, 7, 8], "shape": 5,
  "weights": [0.5, 1.5], "names": ["a", "b"], "palette": [[1, 0, 0], [0, 1, 0, 0.5]],
  "entries": [{"key": "k", "obj": {"$ref": "Child"}, "weight": 2}, {"key": "none"}],
  "target": {"$ref": "Child"}, "targets": [{"$ref": ""}, null, {"$ref": "Child"}],
  "peer": {"$ref": "", "component": "Special"}, "anyPeer": {"$ref": "Box", "component": "Transform"},
  "icon": {"$asset": "Assets/UI/gold.png", "type": "Sprite"}, "tint": [0, 0, 1, 1],
  "raw": {"$ref": "Child"}, "extra": 3})";

// The values kEveryKind gives, with `self` the root and `child` its child.
void ExpectEveryKind(const Special& s, const GameObject* self, const GameObject* child,
                     const Sprite* gold) {
  EXPECT_EQ(s.count, -7);
  EXPECT_EQ(s.small, 255);
  EXPECT_FLOAT_EQ(s.ratio, 0.25f);
  EXPECT_DOUBLE_EQ(s.precise, 1e-9);
  EXPECT_TRUE(s.flag);
  EXPECT_EQ(s.label, "Hi");
  EXPECT_EQ(s.v2, Vector2(1, 2));
  EXPECT_EQ(s.v3, Vector3(1, 2, 3));
  EXPECT_EQ(s.v4, Vector4(1, 2, 3, 4));
  EXPECT_EQ(s.area, Rect(5, 6, 7, 8));
  EXPECT_EQ(s.shape, Shape::Filled);
  EXPECT_EQ(s.weights, (std::vector<float>{0.5f, 1.5f}));
  EXPECT_EQ(s.names, (std::vector<std::string>{"a", "b"}));
  // A failed ASSERT leaves only this helper, not the calling test, but it does prevent the
  // indexing below from running past the end.
  ASSERT_EQ(s.palette.size(), 2u);
  EXPECT_EQ(s.palette[1], Color(0, 1, 0, 0.5f));
  ASSERT_EQ(s.entries.size(), 2u);
  EXPECT_EQ(s.entries[0].key, "k");
  EXPECT_EQ(s.entries[0].obj.Get(), child);
  EXPECT_EQ(s.entries[0].weight, 2);
  EXPECT_EQ(s.entries[1].obj.Get(), nullptr);
  EXPECT_EQ(s.target.Get(), child);
  ASSERT_EQ(s.targets.size(), 3u);
  EXPECT_EQ(s.targets[0].Get(), self);
  EXPECT_EQ(s.targets[1].Get(), nullptr);
  EXPECT_EQ(s.targets[2].Get(), child);
  // For a copy this must be the copied component itself; still pointing at the source would be the
  // typical mistake.
  EXPECT_EQ(s.peer.Get(), &s);
  // A RectTransform answers to "Transform".
  EXPECT_EQ(s.anyPeer.Get(), self->GetTransform()->Find("Box"));
  // Confirms that Box really carries a RectTransform; otherwise the check above would pass without
  // showing that the base name finds it.
  ASSERT_NE(self->GetTransform()->Find("Box")->GetGameObject()->GetRectTransform(), nullptr);
  EXPECT_EQ(s.icon.Get(), gold);
  EXPECT_EQ(s.Tint(), Color(0, 0, 1, 1));
  EXPECT_EQ(s.Raw(), child);
  EXPECT_EQ(s.extra, 3);
  EXPECT_EQ(s.awakeTarget, child);  // fields were in place before the component woke
}

TEST_F(LiveCopyTest, FilesAndLiveCopiesGiveEveryKindOfField) {
  GameObject* original =
      Parse(R"({"objects": [{"name": "Root", "components": [{"type": "Special", "fields": )" +
            std::string(kEveryKind) + R"(}], "children": [{"name": "Child"},
              {"name": "Box", "transform": {"rect": {}}}]}]})")
          ->Instantiate();
  // Children keep the order of the file, so index 0 is "Child" and index 1 is "Box".
  const GameObject* child = original->GetTransform()->GetChild(0)->GetGameObject();
  ExpectEveryKind(*original->GetComponent<Special>(), original, child, Gold());

  GameObject* copy = Copy(*original);
  const GameObject* copiedChild = copy->GetTransform()->GetChild(0)->GetGameObject();
  ASSERT_NE(copiedChild, child);
  ExpectEveryKind(*copy->GetComponent<Special>(), copy, copiedChild, Gold());
  // The count starts at 0 in a new component, so 1 means that the setter was used, and used once,
  // instead of the value being written past it.
  EXPECT_EQ(copy->GetComponent<Special>()->tintWrites, 1);  // the setter ran once per copy
  EXPECT_EQ(Gold()->HolderCount(), 2 + 1);  // the copy holds the icon (and so does the template)
}

TEST_F(LiveCopyTest, WrongKindsAreErrorsNamingTheField) {
  // Each row pairs a bad field with text the error must contain. They cover fractions, numbers out
  // of range, wrong JSON kinds, short vectors and wrong reference types; errors within lists must
  // give the path, as in 'entries[0].weight'.
  const struct {
    std::string fields;
    std::string mentions;
  } cases[] = {
      {R"({"count": 1.5})", "field 'count': expected a whole number from -2147483648"},
      {R"({"count": 1e30})", "field 'count': expected a whole number"},
      {R"({"small": 256})", "field 'small': expected a whole number from 0 to 255"},
      {R"({"shape": "Sliced"})", "field 'shape': expected a number"},
      {R"({"label": 5})", "field 'label': expected a string"},
      {R"({"v3": [1]})", "field 'v3': expected [x, y, z]"},
      {R"({"weights": [1, "a"]})", "field 'weights[1]': expected a number"},
      {R"({"entries": [{"key": "a"}, 3]})", "field 'entries[1]': expected a JSON object"},
      {R"({"entries": [{"weight": "x"}]})", "field 'entries[0].weight': expected a number"},
      {R"({"weights": 1})", "field 'weights': expected an array"},
      {R"({"peer": {"$ref": "", "component": "Counter"}})",
       "field 'peer': expected a reference to a Sample, found a Counter"},
      {R"({"target": {"$asset": "Assets/UI/gold.png"}})", "field 'target': expected an object"},
  };
  for (const auto& c : cases) {
    // The Counter beside the Sample gives the `peer` row a real component of the wrong type to
    // find. Parsing stays outside the try because these errors are expected from instantiating, so
    // an exception here fails the test.
    Template* t = Parse(R"({"objects": [{"name": "Root", "components": [{"type": "Counter"},
      {"type": "Sample", "fields": )" +
                        c.fields + R"(}], "children": [{"name": "Child"}]}]})");
    try {
      t->Instantiate();
      ADD_FAILURE() << "accepted " << c.fields;
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find("object 'Root': component 'Sample'"), std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
    // The failed attempt must not leave a partly built root that can be found; the next row uses
    // the same name.
    EXPECT_EQ(GameObject::Find("Root"), nullptr);
  }
}

TEST_F(LiveCopyTest, ATypeWithoutFieldsAcceptsOnlyNone) {
  EXPECT_NE(WithFields("Counter", "{}")->Instantiate(), nullptr);
  // `awakes` is a public member of Counter but is not described, so the file may not set it.
  EXPECT_THROW(WithFields("Counter", R"({"awakes": 1})")->Instantiate(), SceneFileError);
}

TEST_F(LiveCopyTest, ReferencesLeavingTheTreeStayAsTheyAre) {
  GameObject* outside = GameObject::Create("Outside");
  auto* outsidePeer = outside->AddComponent<Sample>();
  GameObject* root = GameObject::Create("Root");
  GameObject* child = GameObject::Create("Child");
  child->GetTransform()->SetParent(root->GetTransform());
  auto* s = root->AddComponent<Sample>();
  // Copying skips this component because its type is not registered, which leaves a reference to
  // it without a counterpart.
  auto* unlisted = child->AddComponent<Unlisted>();
  s->target = outside;
  s->targets = {child, outside, root};
  s->peer = outsidePeer;
  s->anyPeer = unlisted;  // inside the tree, but its type is not copied
  s->entries = {{"in", child, 1}, {"out", outside, 2}};

  GameObject* copy = Copy(*root);
  auto* c = copy->GetComponent<Sample>();
  const GameObject* copiedChild = copy->GetTransform()->GetChild(0)->GetGameObject();
  EXPECT_EQ(c->target.Get(), outside);
  EXPECT_EQ(c->targets[0].Get(), copiedChild);
  EXPECT_EQ(c->targets[1].Get(), outside);
  EXPECT_EQ(c->targets[2].Get(), copy);
  EXPECT_EQ(c->peer.Get(), outsidePeer);
  // Cleared rather than left pointing at the original's component: the target was inside the
  // copied tree, so keeping it would tie the copy to its source.
  EXPECT_EQ(c->anyPeer.Get(), nullptr);
  EXPECT_EQ(copiedChild->GetComponent<Unlisted>(), nullptr);
  // References nested in a struct within a list follow the same rule as top-level ones: inside
  // targets move to the copy, outside ones stay.
  EXPECT_EQ(c->entries[0].obj.Get(), copiedChild);
  EXPECT_EQ(c->entries[1].obj.Get(), outside);
  EXPECT_EQ(c->entries[1].key, "out");
  // The original is untouched.
  EXPECT_EQ(s->targets[0].Get(), child);
  EXPECT_EQ(s->entries[0].obj.Get(), child);
}

TEST_F(LiveCopyTest, RectTransformsAreCopiedExactly) {
  GameObject* canvas = GameObject::Create("Canvas", GameObject::TransformKind::Rect);
  canvas->GetRectTransform()->SetSizeDelta({720, 1280});
  GameObject* other = GameObject::Create("Other", GameObject::TransformKind::Rect);
  // A parent of a different size shows whether layout values are copied or recomputed. With
  // anchors spanning the width, the cell is 720 - 20 = 700 wide under the canvas, but its copy
  // here is 300 - 20 = 280, although the size delta is the same.
  other->GetRectTransform()->SetSizeDelta({300, 50});
  GameObject* cell = GameObject::Create("Cell", GameObject::TransformKind::Rect);
  GameObject* label = GameObject::Create("Label", GameObject::TransformKind::Rect);
  cell->GetTransform()->SetParent(canvas->GetTransform(), false);
  label->GetTransform()->SetParent(cell->GetTransform(), false);
  for (RectTransform* r : {cell->GetRectTransform(), label->GetRectTransform()}) {
    r->SetAnchorMin({0, 1});
    r->SetAnchorMax({1, 1});
    r->SetPivot({0.25f, 0.75f});
    r->SetSizeDelta({-20, 64});
    r->SetAnchoredPosition({12, -34});
    r->SetLocalRotation(Quaternion::Euler(0, 0, 30));
    r->SetLocalScale({2, 2, 1});
  }
  // Writes x and y back as they were, so only the depth changes; anchored positions have no z, and
  // a copy that carried just those would lose the 7.
  label->GetTransform()->SetLocalPosition(
      {label->GetTransform()->LocalPosition().x, label->GetTransform()->LocalPosition().y, 7});
  GameObject* copy = Copy(*cell, other->GetTransform());
  const RectTransform* from[] = {cell->GetRectTransform(), label->GetRectTransform()};
  const RectTransform* to[] = {
      copy->GetRectTransform(),
      copy->GetTransform()->GetChild(0)->GetGameObject()->GetRectTransform()};
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(to[i], nullptr);
    EXPECT_EQ(to[i]->AnchorMin(), from[i]->AnchorMin());
    EXPECT_EQ(to[i]->AnchorMax(), from[i]->AnchorMax());
    EXPECT_EQ(to[i]->Pivot(), from[i]->Pivot());
    EXPECT_EQ(to[i]->SizeDelta(), from[i]->SizeDelta());
    EXPECT_EQ(to[i]->AnchoredPosition(), from[i]->AnchoredPosition());
    // Only z is compared, because x and y follow from the parent's rect and so differ under the
    // smaller parent.
    EXPECT_EQ(to[i]->LocalPosition().z, from[i]->LocalPosition().z);
    EXPECT_EQ(to[i]->LocalRotation(), from[i]->LocalRotation());
    EXPECT_EQ(to[i]->LocalScale(), from[i]->LocalScale());
  }
  EXPECT_EQ(copy->GetTransform()->Parent(), other->GetTransform());
  // Beside the original, the copy covers exactly the same place on the screen.
  GameObject* twin = Copy(*cell, canvas->GetTransform());
  const RectTransform* twinLabel =
      twin->GetTransform()->GetChild(0)->GetGameObject()->GetRectTransform();
  // Exact equality is intended: under the same parent, the same stored values go through the same
  // arithmetic, so even rounding should agree.
  for (int corner = 0; corner < 4; ++corner) {
    EXPECT_EQ(twin->GetRectTransform()->GetWorldCorners()[corner],
              cell->GetRectTransform()->GetWorldCorners()[corner]);
    EXPECT_EQ(twinLabel->GetWorldCorners()[corner],
              label->GetRectTransform()->GetWorldCorners()[corner]);
  }
}

TEST_F(LiveCopyTest, PlacementUnderAParentOrInTheWorld) {
  GameObject* holder = GameObject::Create("Holder");
  holder->GetTransform()->SetLocalPosition({100, 0, 0});
  GameObject* original = GameObject::Create("Original");
  original->GetTransform()->SetParent(holder->GetTransform(), false);
  original->GetTransform()->SetLocalPosition({1, 2, 3});
  GameObject* parent = GameObject::Create("Parent");
  parent->GetTransform()->SetLocalPosition({10, 0, 0});
  // The original is at 100 + 1 = 101 in the world. Without a parent, the copy keeps that place
  // even when `stays` is false. Under the parent at 10, it either keeps its local 1 and lands at
  // 11, or stays at 101 with a local x of 101 - 10 = 91.
  const struct {
    Transform* parent;
    bool stays;
    Vector3 local;
    Vector3 world;
  } cases[] = {
      {nullptr, false, {101, 2, 3}, {101, 2, 3}},
      {parent->GetTransform(), false, {1, 2, 3}, {11, 2, 3}},
      {parent->GetTransform(), true, {91, 2, 3}, {101, 2, 3}},
  };
  for (const auto& c : cases) {
    GameObject* copy = Copy(*original, c.parent, c.stays);
    EXPECT_EQ(copy->GetTransform()->Parent(), c.parent);
    EXPECT_EQ(copy->GetTransform()->LocalPosition(), c.local);
    EXPECT_EQ(copy->GetTransform()->Position(), c.world);
  }
}

TEST_F(LiveCopyTest, InactiveChildrenStayInactiveAndAsleep) {
  GameObject* root = GameObject::Create("Root");
  GameObject* asleep = GameObject::Create("Asleep");
  asleep->GetTransform()->SetParent(root->GetTransform());
  // Deactivated before the component is added, so the original Counter has not woken either.
  asleep->SetActive(false);
  asleep->AddComponent<Counter>();
  auto* off = root->AddComponent<Counter>();
  // Disabling affects the component alone: its object stays active, and the copy must keep the two
  // states apart.
  off->SetEnabled(false);
  root->AddComponent<Counter>();

  GameObject* copy = Copy(*root);
  const GameObject* copiedAsleep = copy->GetTransform()->GetChild(0)->GetGameObject();
  EXPECT_FALSE(copiedAsleep->ActiveSelf());
  EXPECT_EQ(copiedAsleep->GetComponent<Counter>()->awakes, 0);
  // Passing true includes the inactive child. The root's components come first in the order added,
  // so 0 is the disabled one, 1 the enabled one and 2 the sleeping child's.
  const std::vector<Counter*> counters = copy->GetComponentsInChildren<Counter>(true);
  ASSERT_EQ(counters.size(), 3u);
  EXPECT_FALSE(counters[0]->Enabled());
  EXPECT_TRUE(counters[1]->Enabled());
  EXPECT_EQ(counters[1]->awakes, 1);

  // An inactive original gives an inactive copy in which nothing woke.
  root->SetActive(false);
  GameObject* dormant = Copy(*root);
  EXPECT_FALSE(dormant->ActiveSelf());
  // Zero for all three, although the source's enabled Counter belonged to an active object
  // earlier: waking is not inherited by a copy.
  for (Counter* c : dormant->GetComponentsInChildren<Counter>(true))
    EXPECT_EQ(c->awakes, 0);
}

TEST_F(LiveCopyTest, CopiesOfCopiesPointIntoThemselves) {
  GameObject* first =
      WithFields("Sample", R"({"target": {"$ref": "Child"}, "label": "x"})")->Instantiate();
  GameObject* second = Copy(*first);
  // Copying a copy exposes a stale reference: had `second` still pointed at the first one's child,
  // that would count as outside the tree and be carried into `third` unchanged.
  GameObject* third = Copy(*second);
  for (GameObject* g : {first, second, third}) {
    auto* s = g->GetComponent<Sample>();
    EXPECT_EQ(s->target.Get(), g->GetTransform()->GetChild(0)->GetGameObject());
    EXPECT_EQ(s->label, "x");
  }
}

TEST_F(LiveCopyTest, ACopyUnderItsOriginAndOfAComponent) {
  GameObject* root = GameObject::Create("Root");
  GameObject* child = GameObject::Create("Child");
  child->GetTransform()->SetParent(root->GetTransform());
  root->AddComponent<Sample>();
  auto* second = root->AddComponent<Sample>();
  auto* unlisted = root->AddComponent<Unlisted>();

  // The new object is placed inside the tree being copied, so the set of objects to copy must be
  // settled before it is attached. It gets the one original child, while the root now has two:
  // Child and the copy.
  GameObject* inside = Copy(*root, root->GetTransform());
  EXPECT_EQ(inside->GetTransform()->ChildCount(), 1);  // it did not copy itself
  EXPECT_EQ(root->GetTransform()->ChildCount(), 2);

  SceneSystem& scenes = player->Scenes();
  // Copying a component copies its whole object and returns the matching component, here the
  // second Sample and not merely the first of that type.
  Component* counterpart = scenes.Instantiate(*second);
  ASSERT_NE(counterpart, nullptr);
  EXPECT_NE(counterpart, second);
  // The root now also contains the earlier copy with two Samples of its own, but the root's own
  // are listed first, so index 1 is still the right one.
  EXPECT_EQ(counterpart->GetGameObject()->GetComponentsInChildren<Sample>()[1], counterpart);
  EXPECT_EQ(scenes.Instantiate(*root->GetTransform())->GetGameObject()->Name(), "Root");
  // The type is not copied, so there is no counterpart to return.
  EXPECT_EQ(scenes.Instantiate(*unlisted), nullptr);
}

TEST_F(LiveCopyTest, ACopyThatCopiesItselfStops) {
  GameObject* first = GameObject::Create("Looper");
  // Inactive while the component is added, so the chain starts at the activation below, when the
  // object is already active and its copies therefore wake too.
  first->SetActive(false);
  first->AddComponent<SelfCopier>();
  first->SetActive(true);  // wakes: copies, whose copy wakes and copies, ... up to the limit
  // The refusal at the limit is counted as an error on the player and does not escape from the
  // activation call.
  EXPECT_GE(player->ErrorCount(), 1);
  int loopers = 0;
  for (Transform* top : player->Scenes().Active().Roots())
    loopers += top->GetGameObject()->Name() == "Looper";
  // Each looper makes one more until the depth limit, so the total is the original plus one copy
  // per level.
  EXPECT_EQ(loopers, 1 + SceneSystem::kMaxInstantiateDepth);
}

// A component whose registered factory fails, as one that cannot be added would.
class Unmakeable : public Behaviour {};

TEST_F(LiveCopyTest, AFailedCopyLeavesNothingBehind) {
  // Registers a factory that throws. Adding the type directly to the original still works; only a
  // copy, which creates components through the registry, fails.
  TypeRegistry::Register(
      typeid(Unmakeable),
      {"Unmakeable", [](GameObject&) -> Component* { throw std::runtime_error("no"); }, {}});
  const std::function<void(GameObject&)> spoilers[] = {
      [](GameObject& g) { g.AddComponent<Picky>()->value = 13; },  // its setter refuses
      [](GameObject& g) { g.AddComponent<Unmakeable>(); },         // it cannot be made
  };
  for (const auto& spoil : spoilers) {
    GameObject* root = GameObject::Create("Fussy");
    GameObject* child = GameObject::Create("FussyChild");
    child->GetTransform()->SetParent(root->GetTransform());
    GameObject* grandchild = GameObject::Create("FussyGrandchild");
    grandchild->GetTransform()->SetParent(child->GetTransform());
    // Spoils the deepest object, so that the failed copy also has to account for the two levels
    // above it.
    spoil(*grandchild);
    EXPECT_ANY_THROW(Copy(*root));
    EXPECT_EQ(root->GetTransform()->ChildCount(), 1);
    int roots = 0;
    // All three names begin with "Fussy", so a child or grandchild left loose at the top would be
    // counted as well; the one expected root is the original.
    for (Transform* top : player->Scenes().Active().Roots())
      roots += top->GetGameObject()->Name().starts_with("Fussy");
    EXPECT_EQ(roots, 1);
    // Removed at once, because the next round counts roots with the same names and expects to find
    // just one.
    Object::DestroyImmediate(root);
  }
}

}  // namespace
