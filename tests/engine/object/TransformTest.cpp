/*
 * Checks object trees through their public calls: how a parent's transform combines with a
 * child's, how siblings are ordered, how a rectangle is laid out inside its parent's, and how
 * objects, components and types are looked up. The tests share a fixture whose player exists
 * before the body runs, since objects are created without naming a player. Positions are compared
 * with a tolerance because rotation leaves rounding error, while rectangles and anchored positions
 * are compared exactly.
 */
#include <gtest/gtest.h>

#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/TypeRegistry.h"
#include "support/TestPlayer.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

class TransformTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so objects made in one test are not meant to be
  // visible in the next.
  orvo::test::TestPlayer player;
};

TEST_F(TransformTest, ParentingKeepsWorldPositionOrLocalValues) {
  Transform* parent = GameObject::Create("p")->GetTransform();
  parent->SetPosition({10, 0, 0});
  parent->SetLocalScale({2, 2, 2});
  parent->SetLocalRotation(Quaternion::Euler(0, 0, 90));

  Transform* kept = GameObject::Create("kept")->GetTransform();
  kept->SetPosition({10, 4, 0});
  kept->SetParent(parent);
  ExpectNear(kept->Position(), {10, 4, 0});
  ExpectNear(kept->LocalPosition(), {2, 0, 0});  // un-rotated by 90° and halved

  Transform* local = GameObject::Create("local")->GetTransform();
  local->SetLocalPosition({1, 0, 0});
  local->SetParent(parent, false);
  ExpectNear(local->LocalPosition(), {1, 0, 0});
  // Local (1, 0, 0) doubles to (2, 0, 0), turns by 90° to (0, 2, 0) and shifts by the parent's
  // (10, 0, 0).
  ExpectNear(local->Position(), {10, 2, 0});
  ExpectNear(local->InverseTransformPoint(local->TransformPoint({3, 1, 0})), {3, 1, 0});
}

TEST_F(TransformTest, SiblingOrderClampsAndMoves) {
  Transform* parent = GameObject::Create("p")->GetTransform();
  std::vector<Transform*> kids;
  for (const char* name : {"a", "b", "c"}) {
    kids.push_back(GameObject::Create(name)->GetTransform());
    kids.back()->SetParent(parent);
  }
  const auto names = [&] {
    std::string out;
    for (Transform* t : parent->Children())
      out += t->GetGameObject()->Name();
    return out;
  };
  // Index 99 clamps to the last place and -5 to the first, so "a" goes to the end and back again.
  kids[0]->SetSiblingIndex(99);
  EXPECT_EQ(names(), "bca");
  kids[0]->SetSiblingIndex(-5);
  EXPECT_EQ(names(), "abc");
  kids[2]->SetAsFirstSibling();
  EXPECT_EQ(names(), "cab");
  kids[2]->SetAsLastSibling();
  EXPECT_EQ(names(), "abc");
  EXPECT_EQ(kids[1]->GetSiblingIndex(), 1);
  EXPECT_EQ(parent->GetChild(3), nullptr);
  EXPECT_EQ(parent->Find("b"), kids[1]);
  // The new parent is a child of the object being moved, so accepting it would close a cycle in
  // the tree.
  EXPECT_THROW(parent->SetParent(kids[0]), std::invalid_argument);
}

TEST_F(TransformTest, RectTransformPlacesItselfInItsParentsRect) {
  GameObject* canvas = GameObject::Create("canvas", GameObject::TransformKind::Rect);
  auto* root = canvas->GetRectTransform();
  root->SetSizeDelta({800, 600});
  GameObject* panel = GameObject::Create("panel", GameObject::TransformKind::Rect);
  auto* rect = panel->GetRectTransform();
  rect->SetParent(root, false);
  // Stretched horizontally with 20 units of margin, 100 high, anchored at the top.
  rect->SetAnchorMin({0, 1});
  rect->SetAnchorMax({1, 1});
  rect->SetPivot({0.5f, 1});
  rect->SetSizeDelta({-40, 100});
  rect->SetAnchoredPosition({0, -10});
  // Width is the anchor span plus the size delta, 800 - 40 = 760, and height is 0 + 100. The rect
  // is relative to the pivot at top centre, hence x = -0.5 * 760 and y = -100.
  EXPECT_EQ(rect->GetRect(), (engine::Rect{-380, -100, 760, 100}));
  // The parent's top edge is at y = 300, and the anchored offset of -10 brings the pivot to 290.
  ExpectNear(rect->LocalPosition(), {0, 290, 0});
  const auto corners = rect->GetWorldCorners();
  ExpectNear(corners[0], {-380, 190, 0});
  ExpectNear(corners[2], {380, 290, 0});
  rect->SetLocalPosition({5, 0, 0});
  // Setting the local position works backwards to the anchored one: 0 - 300 = -300 from the top
  // anchor.
  EXPECT_EQ(rect->AnchoredPosition(), (engine::Vector2{5, -300}));
  EXPECT_EQ(GameObject::Create("plain")->GetRectTransform(), nullptr);
}

// Not a component type, so a search for it has to test what each component also implements.
struct ITagged {
  virtual ~ITagged() = default;
};
class Tagged : public engine::Behaviour, public ITagged {};
class Other : public engine::Component {};

TEST_F(TransformTest, FindingObjectsAndComponents) {
  GameObject* root = GameObject::Create("root");
  GameObject* hidden = GameObject::Create("hidden");
  hidden->GetTransform()->SetParent(root->GetTransform());
  hidden->AddComponent<Tagged>();
  hidden->SetActive(false);
  root->AddComponent<Tagged>();

  EXPECT_EQ(GameObject::Find("root"), root);
  EXPECT_EQ(GameObject::Find("hidden"), nullptr);
  EXPECT_EQ(root->GetComponentsInChildren<ITagged>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<ITagged>(true).size(), 2u);
  // The hidden object received its Tagged first, so getting the root's shows that inactive objects
  // are passed over.
  EXPECT_EQ(GameObject::FindObjectOfType<Tagged>(), root->GetComponent<Tagged>());

  Other* other = root->GetOrAddComponent<Other>();
  EXPECT_EQ(root->GetOrAddComponent<Other>(), other);
  EXPECT_EQ(root->Components().size(), 3u);  // transform, Tagged, Other
}

TEST_F(TransformTest, TypeRegistryNamesAndCreatesByName) {
  EXPECT_EQ(engine::TypeRegistry::SimpleName<Tagged>(), "Tagged");
  EXPECT_EQ(engine::TypeRegistry::SimpleName<engine::RectTransform>(), "RectTransform");
  // Both the namespace and the template arguments are dropped from the name.
  EXPECT_EQ(engine::TypeRegistry::SimpleName<std::vector<int>>(), "vector");
  engine::TypeRegistry::Register<Tagged>();
  GameObject* go = GameObject::Create("x");
  EXPECT_NE(go->AddComponent("Tagged"), nullptr);
  EXPECT_NE(go->GetComponent<Tagged>(), nullptr);
  EXPECT_EQ(go->AddComponent("NoSuchType"), nullptr);
}

}  // namespace
