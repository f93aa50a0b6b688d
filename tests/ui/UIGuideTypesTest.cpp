// The authored fields of the guide and fitting components, read from a template and carried
// into a live copy.
#include <gtest/gtest.h>

#include "engine/object/RectTransform.h"
#include "engine/scene/SceneSystem.h"
#include "engine/scene/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/UITypes.h"
#include "support/TestPlayer.h"
#include "ui/ListenCanvasRebuild.h"
#include "ui/OVExtendScreen.h"
#include "ui/OVGuideHelper.h"
#include "ui/UIBlockEvent.h"
#include "ui/UIGuideTypes.h"
#include "ui/UIHighLightArea.h"

namespace {

using engine::GameObject;

// Parses one guide overlay from JSON, instantiates it, clones the live result and checks both
// trees for the same authored values. The template links components by object name and component
// type, and several links point to objects that appear later in the text, so they can be resolved
// only once the whole tree is known. Type registration has to come before parsing and
// instantiating, because the template names its components by string.
constexpr const char* kOverlay = R"({"objects": [{"name": "Guide",
  "transform": {"rect": {"sizeDelta": [720, 1280]}},
  "components": [{"type": "OVGuideHelper", "fields": {
      "blockEvent": {"$ref": "Blocker", "component": "UIBlockEvent"},
      "highLightArea": {"$ref": "Dim", "component": "UIHighLightArea"},
      "frameImageRect": {"$ref": "Frame", "component": "RectTransform"},
      "maskCover": {"$ref": "Cover", "component": "Image"},
      "spaceOfCover": [20, 20]}}],
  "children": [
    {"name": "Dim", "transform": {"rect": {}}, "components": [{"type": "Image"},
      {"type": "UIHighLightArea", "fields": {"target": {"$ref": "Dim", "component": "Image"}}}]},
    {"name": "Blocker", "transform": {"rect": {}}, "components": [{"type": "Image"},
      {"type": "UIBlockEvent", "fields": {"rect": {"$ref": "Frame", "component": "RectTransform"},
                                          "widgetName": "Ok", "ignoreClick": true}}]},
    {"name": "Cover", "transform": {"rect": {}}, "components": [{"type": "Image"}]},
    {"name": "Frame", "transform": {"rect": {}}, "components": [{"type": "OVExtendScreen",
      "fields": {"extendDir": 5, "designWidth": 640, "designHeight": 960}}]},
    {"name": "Diagnostics", "components": [{"type": "ListenCanvasRebuild"}]}]}]})";

TEST(UIGuideTypesTest, TemplatesCarryEveryAuthoredFieldIntoInstancesAndLiveCopies) {
  engine::RegisterUITypes();
  Orvo::RegisterUIGuideTypes();
  orvo::test::TestPlayer player;
  engine::Template* tpl = engine::Template::Parse(kOverlay, "guide.tpl", player->Assets());
  GameObject* first = tpl->Instantiate();
  ASSERT_NE(first, nullptr);
  // Clones the live object, not the template, so values and links have to survive a second route
  // that does not read the JSON.
  GameObject* copy = player->Scenes().Instantiate(*first);
  // Expected components are looked up under the guide being checked. A clone whose links still
  // pointed into the first tree would therefore fail on the second pass.
  for (GameObject* guide : {first, copy}) {
    auto* helper = guide->GetComponent<Orvo::OVGuideHelper>();
    ASSERT_NE(helper, nullptr);
    engine::Transform* t = guide->GetTransform();
    auto* pass = t->Find("Blocker")->GetGameObject()->GetComponent<Orvo::UIBlockEvent>();
    EXPECT_EQ(helper->blockEvent.Get(), pass);
    EXPECT_EQ(helper->highLightArea.Get(),
              t->Find("Dim")->GetGameObject()->GetComponent<Orvo::UIHighLightArea>());
    // RectTransform is named like a component in the template but resolves to the object's own
    // transform.
    EXPECT_EQ(helper->frameImageRect.Get(), t->Find("Frame")->GetGameObject()->GetRectTransform());
    EXPECT_EQ(helper->maskCover.Get(),
              t->Find("Cover")->GetGameObject()->GetComponent<engine::Image>());
    EXPECT_EQ(helper->spaceOfCover, (engine::Vector2{20, 20}));
    EXPECT_EQ(pass->rect.Get(), t->Find("Frame")->GetGameObject()->GetRectTransform());
    // A plain string, not a link: the template has no object called Ok, and loading must not
    // depend on one.
    EXPECT_EQ(pass->widgetName, "Ok");
    EXPECT_TRUE(pass->ignoreClick);
    auto* extend = t->Find("Frame")->GetGameObject()->GetComponent<Orvo::OVExtendScreen>();
    // The template stores the enum as its number, so 5 must keep meaning FullNoScale; renumbering
    // the enum would change what existing templates do.
    EXPECT_EQ(extend->extendDir, Orvo::OVExtendScreen::ExtendDir::FullNoScale);
    // Differs from the root's 720 by 1280, so a value taken from the guide's own size would be
    // noticed.
    EXPECT_EQ(extend->designWidth, 640);
    EXPECT_EQ(extend->designHeight, 960);
    auto* highlight = t->Find("Dim")->GetGameObject()->GetComponent<Orvo::UIHighLightArea>();
    // The link points back to the object that holds it, so in the clone it must lead to the
    // clone's own Image.
    EXPECT_EQ(highlight->target.Get(),
              t->Find("Dim")->GetGameObject()->GetComponent<engine::Image>());
    // Has no fields and sits on an object without a rect, which leaves its presence as the thing
    // to check in both trees.
    EXPECT_NE(t->Find("Diagnostics")->GetGameObject()->GetComponent<ListenCanvasRebuild>(),
              nullptr);
  }
}

}  // namespace
