/*
 * Tests templates: one root object with its children, parsed from JSON once and then copied into
 * the world as often as wanted. Parse checks the structure and the references, and Instantiate
 * builds the objects, fills the fields and wakes the components, so a test expects an error from
 * the step that can detect it. The fixture registers the component types and opens a bundle with
 * one image before a template is parsed, because references to types and assets are looked up by
 * name. The remaining tests write a template back to text and compare the descriptions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/console/Console.h"
#include "engine/content/AssetError.h"
#include "engine/content/Bundle.h"
#include "engine/content/Sprite.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Template.h"
#include "support/ContentFixtures.h"
#include "support/TestPlayer.h"

namespace {

using namespace engine;

// A component whose fields reference an object, a component and an asset.
class Linker : public Behaviour {
 public:
  Ref<GameObject> target;
  Ref<Component> peer;
  AssetRef<Sprite> icon;
  std::string label;
  // Not listed in DescribeFields, so a file cannot fill it. It records what `target` held at the
  // moment of waking, which shows whether references were resolved before that.
  GameObject* awakeTarget = nullptr;
  void Awake() override { awakeTarget = target.Get(); }
  // Ties the JSON field names to the members; the strings have to match the keys used in the
  // templates below.
  static void DescribeFields(Fields<Linker>& f) {
    f.Add("target", &Linker::target).Add("peer", &Linker::peer).Add("icon", &Linker::icon);
    f.Add("label", &Linker::label);
  }
};

// A component that instantiates a template while it wakes.
class Spawner : public Behaviour {
 public:
  // Shared by every Spawner. While it is null, waking does nothing, so tests that merely need a
  // second Behaviour can use this type too.
  static inline Template* spawn = nullptr;
  void Awake() override {
    if (spawn != nullptr) spawn->Instantiate(GetTransform());
  }
};

// A component without an enabled flag.
class Tag : public Component {};

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TypeRegistry::Register<Linker>();
    TypeRegistry::Register<Spawner>();
    TypeRegistry::Register<Tag>();
    // The static outlives a test, so a pointer left by an earlier one must not be used by the
    // next.
    Spawner::spawn = nullptr;
    // The one asset of these tests: a 2 by 2 image. It is listed as a Texture2D while the
    // templates ask for a Sprite at the same path, and the bundle takes over the source.
    auto icons = std::make_unique<MemoryBundleSource>();
    icons->Add({"gold.png", "Texture2D", "Assets/UI/gold.png"},
               orvo::test::MakePng(2, 2, 0xFFFFFFFF));
    Bundle::Open("icons.ov", std::move(icons));
  }
  // The assets of the player are passed in because asset references are checked during parsing.
  // The tests do not delete the template they get back.
  Template* Parse(const std::string& json, const std::string& origin = "Assets/UI/Panel.tpl") {
    return Template::Parse(json, origin, player->Assets());
  }
  orvo::test::TestPlayer player;
  ConsoleCapture console;
};

// Reference paths start at the template's root, whichever object holds them. "Body/Icon" therefore
// goes down two levels, and the empty path in Body's own Linker means Panel, not Body. Icon is
// inactive to show that a reference still reaches such an object.
constexpr const char* kPanel = R"({"format": 1, "objects": [{"name": "Panel",
  "transform": {"position": [1, 2, 3], "scale": [2, 2, 2]},
  "components": [{"type": "Linker", "fields": {"target": {"$ref": "Body/Icon"},
      "peer": {"$ref": "Body", "component": "Linker"}, "icon": {"$asset": "Assets/UI/gold.png", "type": "Sprite"},
      "label": "root"}}],
  "children": [{"name": "Body", "components": [{"type": "Linker", "fields": {"target": {"$ref": ""}}}],
    "children": [{"name": "Icon", "active": false}]}]}]})";

TEST_F(TemplateTest, ReferencesInsideACopyPointIntoTheCopy) {
  Template* panel = Parse(kPanel);
  GameObject* a = panel->Instantiate();
  GameObject* b = panel->Instantiate();
  for (GameObject* copy : {a, b}) {
    auto* linker = copy->GetComponent<Linker>();
    ASSERT_NE(linker, nullptr);
    Transform* body = copy->GetTransform()->Find("Body");
    EXPECT_EQ(linker->target.Get(), body->Find("Icon")->GetGameObject());
    EXPECT_EQ(linker->awakeTarget, linker->target.Get());  // resolved before anything woke
    EXPECT_EQ(linker->peer.Get(), body->GetGameObject()->GetComponent<Linker>());
    // The empty path leads to the root of this copy, not to the template or to the other copy.
    EXPECT_EQ(body->GetGameObject()->GetComponent<Linker>()->target.Get(), copy);
    ASSERT_NE(linker->icon.Get(), nullptr);
    EXPECT_EQ(linker->label, "root");
    EXPECT_FALSE(body->Find("Icon")->GetGameObject()->ActiveSelf());
  }
  // Objects are separate for each copy, while the sprite below is one shared asset.
  EXPECT_NE(a->GetComponent<Linker>()->target.Get(), b->GetComponent<Linker>()->target.Get());
  EXPECT_EQ(a->GetComponent<Linker>()->icon.Get(), b->GetComponent<Linker>()->icon.Get());
}

TEST_F(TemplateTest, ParentAndWorldPositionChoices) {
  Template* panel = Parse(kPanel);
  GameObject* parent = GameObject::Create("Parent");
  parent->GetTransform()->SetLocalPosition({10, 0, 0});
  // The parent is moved by 10 along x and otherwise left at its defaults, so world is local plus
  // 10. With `stays` false the file's position is taken as local: 1 becomes 11 in the world. With
  // `stays` true it is taken as world, so local x is 1 - 10 = -9.
  const struct {
    Transform* parent;
    bool stays;
    Vector3 local;
    Vector3 world;
  } cases[] = {
      {nullptr, false, {1, 2, 3}, {1, 2, 3}},
      {parent->GetTransform(), false, {1, 2, 3}, {11, 2, 3}},
      {parent->GetTransform(), true, {-9, 2, 3}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    GameObject* copy = panel->Instantiate(c.parent, c.stays);
    EXPECT_EQ(copy->GetTransform()->Parent(), c.parent);
    EXPECT_EQ(copy->GetTransform()->LocalPosition(), c.local);
    EXPECT_EQ(copy->GetTransform()->Position(), c.world);
    EXPECT_EQ(copy->GetTransform()->LocalScale(), Vector3(2, 2, 2));
  }
}

TEST_F(TemplateTest, BrokenReferencesNameFileObjectFieldAndPath) {
  // Wraps the given fields in a Linker on Root, next to one child that has no components. "Child"
  // is therefore a valid path, but asking it for a component has to fail.
  const auto object = [](const std::string& fields) {
    return R"({"objects": [{"name": "Root", "components": [{"type": "Linker", "fields": )" +
           fields + R"(}], "children": [{"name": "Child"}]}]})";
  };
  // The second case uses a field that Linker does not describe and hides the reference in a list.
  // It still has to be found, so the check walks the JSON itself, and the message spells the way
  // there as 'list[0].obj'.
  const struct {
    std::string json;
    std::string mentions;
  } cases[] = {
      {object(R"({"target": {"$ref": "Nobody"}})"),
       "object 'Root': field 'target': no object at 'Nobody'"},
      {object(R"({"list": [{"obj": {"$ref": "Child/Deeper"}}]})"),
       "field 'list[0].obj': no object at 'Child/Deeper'"},
      {object(R"({"peer": {"$ref": "Child", "component": "Linker"}})"),
       "has no component 'Linker'"},
      {object(R"({"icon": {"$asset": "Assets/UI/missing.png"}})"),
       "field 'icon': no asset at 'Assets/UI/missing.png'"},
      {object(R"({"icon": {"$asset": 7}})"), "a reference needs a string path"},
      {R"({"objects": []})", "exactly one root"},
  };
  for (const auto& c : cases) {
    try {
      // Parsing alone must fail; no copy is made in this test.
      Parse(c.json, "Assets/UI/Broken.tpl");
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const SceneFileError& e) {
      EXPECT_NE(std::string(e.what()).find("Assets/UI/Broken.tpl: "), std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

TEST_F(TemplateTest, AFailedCopyLeavesNothingBehind) {
  // The number in a text field passes Parse, because a value meets its field's type only when a
  // copy is filled. By then the copy is under way, so both Root and Child have to be taken away
  // again.
  Template* t = Parse(R"({"objects": [{"name": "Root", "children": [{"name": "Child",
    "components": [{"type": "Linker", "fields": {"label": 5}}]}]}]})");
  EXPECT_THROW(t->Instantiate(), AssetError);
  EXPECT_EQ(GameObject::Find("Root"), nullptr);
  EXPECT_EQ(GameObject::Find("Child"), nullptr);
}

TEST_F(TemplateTest, ATemplateThatInstantiatesItselfStops) {
  Template* t = Parse(R"({"objects": [{"name": "Loop", "components": [{"type": "Spawner"}]}]})");
  Spawner::spawn = t;
  // Waking the copy makes a child copy, which wakes and makes another, and so on until the depth
  // limit refuses one. The outermost call still returns its object.
  GameObject* top = t->Instantiate();
  Spawner::spawn = nullptr;
  // The innermost copy's error is reported from the waking hook; the nesting stops there.
  EXPECT_GE(player->ErrorCount(), 1);
  // Each copy holds one Spawner, so their number under `top` is the depth that was reached.
  EXPECT_EQ(static_cast<int>(top->GetComponentsInChildren<Spawner>(true).size()),
            SceneSystem::kMaxInstantiateDepth);
}

TEST_F(TemplateTest, TheTemplateKeepsItsAssetsLoaded) {
  Template* t = Parse(kPanel);
  const Ref<Template> weak(t);
  // `held` is the user that keeps the template through UnloadUnused; `weak` merely tells
  // afterwards whether it is still there.
  const AssetRef<Template> held(t);
  Bundle::Find("icons.ov")->Unload(false);
  // Nothing in the test holds the sprite directly, so it survives this call only through the
  // template.
  player->Assets().UnloadUnused();
  ASSERT_TRUE(weak);
  GameObject* copy = t->Instantiate();  // the icon resolves although its bundle is closed
  EXPECT_NE(copy->GetComponent<Linker>()->icon.Get(), nullptr);
}

TEST_F(TemplateTest, TemplateFilesRoundTrip) {
  Template* t = Parse(kPanel);
  const ObjectDescription back =
      SceneFile::ParseTemplate(SceneFile::WriteTemplate(t->Root()), "again");
  EXPECT_EQ(back.transform, t->Root().transform);
  ASSERT_EQ(back.components.size(), 1u);
  // References are kept apart from the plain field values, so they need a comparison of their own.
  EXPECT_EQ(back.components[0].refs, t->Root().components[0].refs);
  EXPECT_EQ(back.children[0].children[0].active, false);
}

// Window gives only a size, so its other rect values are defaults. Title spans the full width of
// Window's top edge, and Plain has no transform entry, so it must get an ordinary Transform.
constexpr const char* kRects = R"({"objects": [{"name": "Window",
  "transform": {"rect": {"sizeDelta": [400, 300]}},
  "children": [{"name": "Title", "transform": {"position": [0, 0, -2], "scale": [2, 2, 1],
    "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
             "anchoredPosition": [0, -10], "sizeDelta": [-20, 40]}}},
    {"name": "Plain"}]}]})";

TEST_F(TemplateTest, LargeTemplatesAndFieldsReadWhole) {
  // Texts and fields beyond the parser's first chunk of storage (a few KiB) and a component's
  // small chunks: 300 objects, one label of 40,000 characters.
  const std::string longLabel(40000, 'L');
  std::string children;
  for (int i = 0; i < 300; ++i) {
    // The comma goes before every child but the first, as JSON allows none at the end of a list.
    children += std::string(i ? "," : "") + R"({"name": "C)" + std::to_string(i) +
                R"(", "components": [{"type": "Linker", "fields": {"label": "label )" +
                std::to_string(i) + R"("}}]})";
  }
  const std::string json =
      std::string(R"({"format": 1, "objects": [{"name": "Big", "components": [)") +
      R"({"type": "Linker", "fields": {"label": ")" + longLabel + R"("}}], "children": [)" +
      children + "]}]}";
  GameObject* big = Parse(json)->Instantiate();
  EXPECT_EQ(big->GetComponent<Linker>()->label, longLabel);
  ASSERT_EQ(big->GetTransform()->ChildCount(), 300);
  // The last child is the one to check: text lost or overwritten while the storage grew would show
  // at the end.
  EXPECT_EQ(big->GetTransform()->GetChild(299)->GetGameObject()->GetComponent<Linker>()->label,
            "label 299");
}

TEST_F(TemplateTest, RectTransformsFromFilesAndBack) {
  Template* t = Parse(kRects);
  GameObject* window = t->Instantiate();
  RectTransform* title = window->GetTransform()->Find("Title")->GetGameObject()->GetRectTransform();
  ASSERT_NE(window->GetRectTransform(), nullptr);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(window->GetTransform()->Find("Plain")->GetGameObject()->GetRectTransform(), nullptr);
  EXPECT_EQ(window->GetRectTransform()->SizeDelta(), Vector2(400, 300));
  EXPECT_EQ(window->GetRectTransform()->Pivot(), Vector2(0.5f, 0.5f));  // the default
  EXPECT_EQ(title->AnchorMin(), Vector2(0, 1));
  EXPECT_EQ(title->AnchorMax(), Vector2(1, 1));
  EXPECT_EQ(title->Pivot(), Vector2(0.5f, 1));
  EXPECT_EQ(title->AnchoredPosition(), Vector2(0, -10));
  EXPECT_EQ(title->SizeDelta(), Vector2(-20, 40));
  // The window is 300 high around a centred pivot, so its top edge is at y = 150, and the offset
  // of -10 gives 140. The z of -2 comes from the file's "position".
  EXPECT_EQ(title->LocalPosition(), Vector3(0, 140, -2));  // the window's top edge, 10 below
  EXPECT_EQ(title->LocalScale(), Vector3(2, 2, 1));
  // The anchors span the window's 400 and sizeDelta adds -20. The scale of 2 is not part of the
  // rect.
  EXPECT_EQ(title->GetRect().width, 380);

  const ObjectDescription back =
      SceneFile::ParseTemplate(SceneFile::WriteTemplate(t->Root()), "again");
  EXPECT_EQ(back.children[0].transform, t->Root().children[0].transform);
  // An object without a rect must not gain one by being written and read.
  EXPECT_TRUE(back.children[1].transform.rect.empty());

  // The calls are chained and the catch is wide, so it does not matter whether Parse or
  // Instantiate refuses the rect. Either way no Box may be left.
  const struct {
    std::string rect;
    std::string mentions;
  } bad[] = {
      {"5", "\"rect\" must be a JSON object"},
      {R"({"pivot": [1]})", "object 'Box': transform rect: field 'pivot': expected [x, y]"},
  };
  for (const auto& c : bad) {
    try {
      Parse(R"({"objects": [{"name": "Box", "transform": {"rect": )" + c.rect + "}}]}")
          ->Instantiate();
      ADD_FAILURE() << "accepted " << c.rect;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
    EXPECT_EQ(GameObject::Find("Box"), nullptr);
  }
}

TEST_F(TemplateTest, ABehaviourCanStartDisabled) {
  // Takes the inside of the component list, so one string can hold several components separated by
  // commas.
  const auto one = [this](const std::string& component) {
    return Parse(R"({"objects": [{"name": "Off", "components": [)" + component + "]}]}");
  };
  // The Spawner says nothing about "enabled" and so shows the default, which is true.
  Template* t = one(R"({"type": "Linker", "enabled": false}, {"type": "Spawner"})");
  GameObject* copy = t->Instantiate();
  EXPECT_FALSE(copy->GetComponent<Linker>()->Enabled());
  EXPECT_TRUE(copy->GetComponent<Spawner>()->Enabled());
  const ObjectDescription back =
      SceneFile::ParseTemplate(SceneFile::WriteTemplate(t->Root()), "again");
  EXPECT_FALSE(back.components[0].enabled);
  EXPECT_TRUE(back.components[1].enabled);
  // Parse alone must throw here: 0 is not taken as false.
  EXPECT_THROW(one(R"({"type": "Linker", "enabled": 0})"), SceneFileError);
  // Tag derives from Component and not from Behaviour, so there is no flag that this entry could
  // clear.
  EXPECT_THROW(one(R"({"type": "Tag", "enabled": false})")->Instantiate(), SceneFileError);
  EXPECT_EQ(GameObject::Find("Off"), copy);  // the failed copy left nothing behind
}

TEST_F(TemplateTest, SceneReferencesStartAtARootName) {
  const SceneDescription scene = SceneFile::Parse(R"({"objects": [{"name": "A"},
    {"name": "B", "components": [{"type": "Linker", "fields": {"target": {"$ref": "A"}}}]}]})",
                                                  "S", "S.scene");
  // Loads the description directly, so this fixture needs no scene provider.
  player->Scenes().LoadDescriptionNow(scene);
  GameObject* b = GameObject::Find("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetComponent<Linker>()->target.Get(), GameObject::Find("A"));
  // A scene can have several roots, so the empty path, which means the root in a template, has no
  // object to stand for here.
  EXPECT_THROW(SceneFile::Parse(R"({"objects": [{"name": "B", "components": [{"type": "Linker",
    "fields": {"target": {"$ref": ""}}}]}]})",
                                "S", "S.scene"),
               SceneFileError);
}

}  // namespace
