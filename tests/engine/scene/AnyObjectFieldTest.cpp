// A field that may reference any engine object: a scene object, a component or an asset, read
// from a template and carried into copies.
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Bundle.h"
#include "engine/content/Sprite.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/TypeRegistry.h"
#include "engine/scene/SceneSystem.h"
#include "engine/scene/Template.h"
#include "support/ContentFixtures.h"
#include "support/TestPlayer.h"

namespace {

using namespace engine;

class Pointers : public Behaviour {
 public:
  // Ref<Object> is the widest reference type here, so one list can mix objects, components, assets
  // and null.
  std::vector<Ref<Object>> items;
  static void DescribeFields(Fields<Pointers>& f) { f.Add("items", &Pointers::items); }
};

class AnyObjectFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The templates name the component as "Pointers", so the type must be registered before one is
    // instantiated.
    TypeRegistry::Register<Pointers>();
    auto icons = std::make_unique<MemoryBundleSource>();
    icons->Add({"gold.png", "Texture2D", "Assets/UI/gold.png"},
               orvo::test::MakePng(2, 2, 0xFFFFFFFF));
    Bundle::Open("icons.ov", std::move(icons));
  }
  // Pastes `items` unchanged into the JSON as the root's list, so it must be a complete JSON
  // value. The child's own Pointers has no fields and serves as a target for component references.
  Template* Parse(const std::string& items) {
    return Template::Parse(R"({"objects": [{"name": "Root", "components": [{"type": "Pointers",
      "fields": {"items": )" + items +
                               R"(}}], "children": [{"name": "Child",
      "components": [{"type": "Pointers"}]}]}]})",
                           "Assets/UI/Any.tpl", player->Assets());
  }
  orvo::test::TestPlayer player;
};

TEST_F(AnyObjectFieldTest, ObjectsComponentsAndAssetsPointIntoEachCopy) {
  Template* t = Parse(R"([{"$ref": "Child"}, {"$ref": "Child", "component": "Pointers"},
    {"$ref": "", "component": "Transform"}, {"$asset": "Assets/UI/gold.png", "type": "Sprite"},
    null])");
  GameObject* made = t->Instantiate();
  // The second copy is made from the live object rather than the template, so its references must
  // be moved from the first tree into its own.
  GameObject* copy = player->Scenes().Instantiate(*made);
  for (GameObject* root : {made, copy}) {
    SCOPED_TRACE(root == made ? "template copy" : "live copy");
    const auto& items = root->GetComponent<Pointers>()->items;
    ASSERT_EQ(items.size(), 5u);
    GameObject* child = root->GetTransform()->Find("Child")->GetGameObject();
    EXPECT_EQ(items[0].Get(), child);
    EXPECT_EQ(items[1].Get(), child->GetComponent<Pointers>());
    EXPECT_EQ(items[2].Get(), root->GetTransform());
    EXPECT_NE(dynamic_cast<Sprite*>(items[3].Get()), nullptr);
    EXPECT_EQ(items[4].Get(), nullptr);
  }
  // Assets are shared: both copies hold the same sprite, whereas references to objects inside the
  // tree differ from copy to copy.
  EXPECT_EQ(made->GetComponent<Pointers>()->items[3].Get(),
            copy->GetComponent<Pointers>()->items[3].Get());
}

TEST_F(AnyObjectFieldTest, BadReferencesNameTheField) {
  const struct {
    const char* items;
    const char* message;
  } cases[] = {
      {R"([{"$ref": "Nope"}])", "items[0]"},
      {R"([{"$ref": "Child", "component": "Image"}])", "has no component 'Image'"},
      {R"([{"$asset": "Assets/UI/none.png"}])", "no asset at 'Assets/UI/none.png'"},
      {R"([3])", "items[0]"},
  };
  // Parsing and instantiating both happen inside the try, so the test does not fix which of the
  // two reports the error. It requires only that the message contains the expected text, such as
  // the index of the bad element.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    try {
      Parse(c.items)->Instantiate();
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
