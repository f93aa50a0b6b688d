// The guide helper and its highlight: where the pass-through, the highlight, the cover and the
// frame image go for a widget path, and what the player sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/Logger.h"
#include "engine/console/Console.h"
#include "engine/content/Material.h"
#include "engine/content/Shader.h"
#include "engine/ui/Image.h"
#include "render/UIFixture.h"
#include "ui/OVGuideHelper.h"
#include "ui/UIBlockEvent.h"
#include "ui/UIHighLightArea.h"

namespace {

using engine::Bounds;
using engine::GameObject;
using engine::Image;
using engine::Vector2;
using engine::Vector4;
using Orvo::OVGuideHelper;

// Screen 200 × 400, one canvas unit a pixel. A window with the widget at the path
// "Panel/Row/Ok" (window-local centre (20, 50), size 40 × 20), and over it the overlay: a
// dimming image with the highlight, a blocker with the pass-through, a cover and a frame image.
struct Overlay {
  Overlay() {
    Orvo::Logger::LogLevel = 1;
    window = ui.Ui("Window", {0, 0}, {200, 400});
    window->AddComponent<Image>()->SetColor({1, 1, 1, 1});  // white, to see the dimming on
    GameObject* panel = ui.Ui("Panel", {10, 20}, {150, 300}, window);
    GameObject* row = ui.Ui("Row", {0, 30}, {150, 40}, panel);
    ok = ui.Ui("Ok", {10, 0}, {40, 20}, row);
    ok->AddComponent<Image>()->SetColor({1, 1, 1, 1});
    GameObject* overlay = ui.Ui("Guide", {0, 0}, {200, 400});
    GameObject* dim = ui.Ui("Dim", {0, 0}, {200, 400}, overlay);
    dim->AddComponent<Image>()->SetColor({0, 0, 0, 0.5f});
    highlight = dim->AddComponent<Orvo::UIHighLightArea>();
    GameObject* blocker = ui.Ui("Blocker", {0, 0}, {200, 400}, overlay);
    blocker->AddComponent<Image>()->SetColor({0, 0, 0, 0});
    pass = blocker->AddComponent<Orvo::UIBlockEvent>();
    cover = ui.Ui("Cover", {0, 0}, {1, 1}, overlay)->AddComponent<Image>();
    cover->SetColor({0, 0, 0, 0});
    frame = ui.Ui("Frame", {0, 0}, {8, 8}, overlay);
    guide = overlay->AddComponent<OVGuideHelper>();
    guide->blockEvent = pass;
    guide->highLightArea = highlight;
    guide->maskCover = cover;
    guide->frameImageRect = frame->GetRectTransform();
    guide->spaceOfCover = {20, 20};
  }
  ~Overlay() { Orvo::Logger::LogLevel = 0; }
  Vector4 Hole() const { return highlight->guideMaterial->GetVector("_Bounds"); }

  orvo::test::UIFixture ui{200, 400};
  GameObject *window, *ok, *frame;
  Image* cover;
  Orvo::UIHighLightArea* highlight;
  Orvo::UIBlockEvent* pass;
  OVGuideHelper* guide;
};

TEST(OVGuideHelperTest, AThreeNamePathWithOffsetAndSpaceOfCover) {
  Overlay o;
  o.guide->SetBoundsBelow(o.window->GetTransform(), "Panel/Row/Ok", {0, 40});
  // The widget's centre in the window: panel (10, 20) + row (0, 30) + ok (10, 0).
  const Bounds expected{{20, 50, 0}, {20, 10, 0}};
  EXPECT_EQ(o.pass->PassBounds(), expected);
  EXPECT_EQ(o.pass->widgetName, "Ok");
  EXPECT_EQ(o.Hole(), (Vector4{20, 50, 20, 10}));
  EXPECT_EQ(o.cover->GetRectTransform()->AnchoredPosition(), (Vector2{20, 50}));
  EXPECT_EQ(o.cover->GetRectTransform()->SizeDelta(), (Vector2{60, 40}));
  EXPECT_EQ(o.frame->GetRectTransform()->AnchoredPosition(), (Vector2{20, 90}));  // 40 above

  // The player sees the screen dimmed but for the widget: screen centre (100, 200), y down.
  const engine::Snapshot s = o.ui.render->Capture();
  EXPECT_EQ(s.PixelAt(120, 150), 0xFFFFFFFFu);             // the widget's centre, clear
  EXPECT_EQ(s.PixelAt(101, 141), 0xFFFFFFFFu);             // just inside its corner
  EXPECT_NEAR(double(s.PixelAt(98, 150) >> 24), 128, 2);   // just left of it, dimmed
  EXPECT_NEAR(double(s.PixelAt(120, 138) >> 24), 128, 2);  // just above it
  EXPECT_NEAR(double(s.PixelAt(10, 390) >> 24), 128, 2);   // far away

  o.guide->ResetBounds();
  EXPECT_EQ(o.pass->PassBounds(), Orvo::UIBlockEvent::zeroBounds);
  EXPECT_EQ(o.pass->widgetName, "Ok");  // kept by a reset
  EXPECT_EQ(o.Hole(), (Vector4{0, 0, 0, 0}));
  EXPECT_EQ(o.cover->GetRectTransform()->AnchoredPosition(), (Vector2{0, 0}));
  EXPECT_EQ(o.cover->GetRectTransform()->SizeDelta(), (Vector2{20, 20}));
  EXPECT_NEAR(double(o.ui.render->Capture().PixelAt(120, 150) >> 24), 128, 2);
}

TEST(OVGuideHelperTest, AMissingWidgetResetsPlacesTheFrameAtTheOffsetAndStillNamesIt) {
  Overlay o;
  o.guide->SetBoundsBelow(o.window->GetTransform(), "Panel/Row/Ok", {0, 40});
  engine::ConsoleCapture console;
  o.guide->SetBoundsBelow(o.window->GetTransform(), "Panel/Row/Gone", {5, 6});
  EXPECT_EQ(console.Errors(), (std::vector<std::string>{"Can not find the widget Panel/Row/Gone"}));
  EXPECT_EQ(o.pass->PassBounds(), Orvo::UIBlockEvent::zeroBounds);
  EXPECT_EQ(o.pass->widgetName, "Gone");
  EXPECT_EQ(o.Hole(), (Vector4{0, 0, 0, 0}));
  EXPECT_EQ(o.frame->GetRectTransform()->AnchoredPosition(), (Vector2{5, 6}));
  EXPECT_EQ(o.cover->GetRectTransform()->SizeDelta(), (Vector2{20, 20}));
  // A single name is its own last segment.
  EXPECT_EQ(OVGuideHelper::LastSegment("Ok"), "Ok");
  EXPECT_EQ(OVGuideHelper::LastSegment("a/b/"), "");
}

TEST(OVGuideHelperTest, EveryPartMayBeMissing) {
  orvo::test::UIFixture ui;
  GameObject* window = ui.Ui("Window", {0, 0}, {100, 100});
  ui.Ui("Ok", {0, 0}, {10, 10}, window);
  auto* guide = ui.Ui("Guide", {0, 0}, {100, 100})->AddComponent<OVGuideHelper>();
  EXPECT_NO_THROW(guide->SetBoundsBelow(window->GetTransform(), "Ok", {0, 0}));
  EXPECT_NO_THROW(guide->SetBoundsBelow(nullptr, "Ok", {0, 0}));
  EXPECT_NO_THROW(guide->ResetBounds());
}

TEST(UIHighLightAreaTest, WithoutTheShaderOneErrorAndTheBoundsDoNothing) {
  orvo::test::UIFixture ui;
  Orvo::Logger::LogLevel = 1;
  engine::Shader::SetAvailable("UI/GuideHighLight", false);
  engine::ConsoleCapture console;
  GameObject* dim = ui.Ui("Dim", {0, 0}, {100, 200});
  auto* image = dim->AddComponent<Image>();
  auto* highlight = dim->AddComponent<Orvo::UIHighLightArea>();
  engine::Shader::SetAvailable("UI/GuideHighLight", true);
  EXPECT_TRUE(highlight->HasInit());
  EXPECT_NO_THROW(highlight->SetBounds({{0, 0, 0}, {10, 10, 0}}));
  highlight->ResetBounds();
  // Once, beside the engine's own line about the lookup.
  const auto errors = console.Errors();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "Hasnot found UI/GuideHighLight Shader"), 1);
  EXPECT_EQ(image->GetMaterial(), nullptr);
  EXPECT_FALSE(highlight->guideMaterial);
  Orvo::Logger::LogLevel = 0;
}

TEST(UIHighLightAreaTest, AnAssignedTargetAndAnAuthoredMaterialAreUsed) {
  orvo::test::UIFixture ui;
  auto* target = ui.Ui("Dim", {0, 0}, {100, 200})->AddComponent<Image>();
  GameObject* holder = ui.Ui("Holder", {0, 0}, {10, 10});
  auto* own = holder->AddComponent<Image>();
  auto* material =
      engine::Asset::Create<engine::Material>(engine::Shader::Find("UI/GuideHighLight"));
  holder->SetActive(false);  // authored fields are set before the component wakes
  auto* highlight = holder->AddComponent<Orvo::UIHighLightArea>();
  highlight->target = target;
  highlight->guideMaterial = engine::AssetRef<engine::Material>(material);
  holder->SetActive(true);
  EXPECT_EQ(target->GetMaterial(), material);
  EXPECT_EQ(own->GetMaterial(), nullptr);
  highlight->SetBounds({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(material->GetVector("_Bounds"), (Vector4{1, 2, 4, 5}));
}

}  // namespace
