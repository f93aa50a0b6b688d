// The widget helpers, the shared grey material and the rebuild diagnostic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/console/Console.h"
#include "engine/content/Material.h"
#include "engine/content/Shader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "render/UIFixture.h"
#include "ui/ListenCanvasRebuild.h"
#include "ui/OVGrayMaterial.h"
#include "ui/UIExtension.h"

namespace {

using engine::GameObject;
using engine::Image;
using engine::Vector2;
using Orvo::UIExtension;

// Calls the widget helpers on objects built in a UI fixture and checks what they leave behind:
// component fields, rendered pixels, sibling order and console lines. The rendering tests take a
// capture before and after a change, because a capture also performs the rebuilds that are still
// waiting. The grey helper gets its material from a shared holder that depends on a shader being
// available, so one test switches that shader off and on again. The rebuild diagnostic comes last:
// it is asked directly for its report, then left to write the same report during a frame.
TEST(UIExtensionTest, SetGrayDrawsGreyThroughOneSharedMaterial) {
  orvo::test::UIFixture ui(100, 200);
  auto* green = ui.Ui("Green", {-25, 0}, {40, 40})->AddComponent<Image>();
  auto* other = ui.Ui("Other", {25, 0}, {40, 40})->AddComponent<Image>();
  green->SetColor({0, 1, 0, 1});
  other->SetColor({0, 1, 0, 1});
  // The object is centred 25 units left of the middle of a 100-wide screen, so x = 50 - 25 = 25
  // falls inside it. The packed value holds red in the top byte and alpha in the lowest.
  EXPECT_EQ(ui.render->Capture().PixelAt(25, 100), 0x00FF00FFu);

  UIExtension::SetGray(*green, true);
  UIExtension::SetGray(*other, true);
  ASSERT_NE(green->GetMaterial(), nullptr);
  // Compares pointers, not contents: a separate but equal material for each image would fail here.
  EXPECT_EQ(green->GetMaterial(), other->GetMaterial());
  EXPECT_EQ(green->GetMaterial(), Orvo::OVGrayMaterial::GetGrayMat());
  const uint32_t grey = ui.render->Capture().PixelAt(25, 100);
  EXPECT_EQ(grey >> 24, (grey >> 16) & 0xFF);
  EXPECT_EQ(grey >> 24, (grey >> 8) & 0xFF);
  // Accepts 147 to 151. A plain average of the channels would give 255 / 3 = 85, so the conversion
  // has to weight green more heavily than that.
  EXPECT_NEAR(double(grey >> 24), 149, 2);

  UIExtension::SetGray(*green, false);
  // Turning grey off clears the material instead of putting a second one in place, and the image
  // colour was not altered meanwhile, so the first pixel value comes back.
  EXPECT_EQ(green->GetMaterial(), nullptr);
  EXPECT_EQ(ui.render->Capture().PixelAt(25, 100), 0x00FF00FFu);
}

TEST(UIExtensionTest, SetGrayWithTheShaderMissingLeavesTheImageAndRaisesNothing) {
  orvo::test::UIFixture ui(100, 200);
  auto* image = ui.Ui("Icon", {0, 0}, {40, 40})->AddComponent<Image>();
  // Has to precede the first grey request in this test, since a material that had already been
  // made could be handed out without asking for the shader.
  engine::Shader::SetAvailable("UI/DefaultGray", false);
  EXPECT_NO_THROW(UIExtension::SetGray(*image, true));
  EXPECT_EQ(image->GetMaterial(), nullptr);
  EXPECT_EQ(Orvo::OVGrayMaterial::GetGrayMat(), nullptr);
  // Nothing was kept: once the shader is there, the next request makes the material.
  engine::Shader::SetAvailable("UI/DefaultGray", true);
  UIExtension::SetGray(*image, true);
  ASSERT_NE(image->GetMaterial(), nullptr);
  EXPECT_EQ(image->GetMaterial()->ShaderName(), "UI/DefaultGray");
}

TEST(UIExtensionTest, SizesPositionsAlphaTextAndSiblings) {
  orvo::test::UIFixture ui;
  GameObject* box = ui.Ui("Box", {0, 0}, {10, 10});
  auto* image = box->AddComponent<Image>();
  auto* text = ui.Ui("Label", {0, 0}, {10, 10})->AddComponent<engine::Text>();
  // Three different channel values, so a helper that overwrote or swapped a colour channel while
  // setting alpha would show.
  image->SetColor({0.2f, 0.4f, 0.6f, 1});
  UIExtension::SetAlpha(*image, 0.5f);
  EXPECT_EQ(image->GetColor(), (engine::Color{0.2f, 0.4f, 0.6f, 0.5f}));
  UIExtension::SetAlpha(*text, 0.25f);
  EXPECT_EQ(text->GetColor().a, 0.25f);
  UIExtension::SetText(*text, "你好");
  EXPECT_EQ(text->GetText(), "你好");

  UIExtension::SetSize(*image, {30, 40});
  EXPECT_EQ(box->GetRectTransform()->SizeDelta(), (Vector2{30, 40}));
  UIExtension::SetSize(*text, {5, 6});
  EXPECT_EQ(text->GetRectTransform()->SizeDelta(), (Vector2{5, 6}));
  // Changes one axis and must carry the other over: the width stays 30 from the SetSize call above
  // while the height goes from 40 to 12.
  UIExtension::SetSizeY(*box->GetRectTransform(), 12);
  EXPECT_EQ(box->GetRectTransform()->SizeDelta(), (Vector2{30, 12}));
  UIExtension::SetPos(*box, {7, 8});
  // Builds on the position just set: (7, 8) becomes (1, 8) here, then (1, 2) after SetPosY.
  UIExtension::SetPosX(*box, 1);
  EXPECT_EQ(box->GetRectTransform()->AnchoredPosition(), (Vector2{1, 8}));
  UIExtension::SetPosY(*box, 2);
  EXPECT_EQ(box->GetRectTransform()->AnchoredPosition(), (Vector2{1, 2}));

  // Without a rect transform the helpers do nothing.
  GameObject* plain = GameObject::Create("Plain");
  EXPECT_NO_THROW(UIExtension::SetSize(*plain, {1, 1}));
  EXPECT_NO_THROW(UIExtension::SetPos(*plain, {1, 1}));
  // SetPos must not fall back to the plain transform's local position when there is no rect.
  EXPECT_EQ(plain->GetTransform()->LocalPosition(), (engine::Vector3{0, 0, 0}));

  // SetSiblingIndex always ends last, whatever the index.
  GameObject* canvas = ui.canvasObject;
  // Box was created before Label, so honouring index 0 would leave it ahead of Label and fail the
  // check below.
  UIExtension::SetSiblingIndex(*box, 0);
  EXPECT_EQ(box->GetTransform()->GetSiblingIndex(), canvas->GetTransform()->ChildCount() - 1);
  UIExtension::SetAsLastSibling(*text->GetGameObject());
  EXPECT_EQ(text->GetTransform()->GetSiblingIndex(), canvas->GetTransform()->ChildCount() - 1);

  // With false the lookup must not add anything. With true it adds a missing component, and a
  // second call returns that same one instead of a duplicate.
  EXPECT_EQ(UIExtension::GetComponent<Image>(*plain, false), nullptr);
  Image* added = UIExtension::GetComponent<Image>(*plain, true);
  EXPECT_NE(added, nullptr);
  EXPECT_EQ(UIExtension::GetComponent<Image>(*plain, true), added);
}

TEST(UIExtensionTest, SetWidgetPosWritesToTheConsoleAndMoves) {
  orvo::test::UIFixture ui;
  GameObject* box = ui.Ui("Box", {3, 4}, {10, 10});
  engine::ConsoleCapture console;
  UIExtension::SetWidgetPos(*box, {10, 20});
  UIExtension::SetWidgetPos(*GameObject::Create("Plain"), {1, 2});
  EXPECT_EQ(box->GetRectTransform()->AnchoredPosition(), (Vector2{10, 20}));
  // The name is written before the rect transform is looked for, which is why Plain still yields
  // one line. For Box the old position is logged ahead of the new one, so it has to be read before
  // the move.
  EXPECT_EQ(console.Messages(),
            (std::vector<std::string>{"SetWidgetPos Box", "RectTransform Box (3.00, 4.00)",
                                      "(10.00, 20.00)", "SetWidgetPos Plain"}));
}

TEST(UIExtensionTest, AddListenerHandsTheButtonsObjectAndRemoveAllDropsEveryOne) {
  orvo::test::UIFixture ui;
  GameObject* ok = ui.Ui("Ok", {0, 0}, {10, 10});
  auto* button = ok->AddComponent<engine::Button>();
  std::vector<GameObject*> got;
  UIExtension::AddListener(
      *button, std::function<void(GameObject*)>([&got](GameObject* o) { got.push_back(o); }));
  // Added directly on the button, with a null as its mark, to show that both ways of adding share
  // one list and run in the order they were added.
  button->AddListener([&got] { got.push_back(nullptr); });
  button->Invoke();
  EXPECT_EQ(got, (std::vector<GameObject*>{ok, nullptr}));
  UIExtension::RemoveAllListeners(*button);
  button->Invoke();
  EXPECT_EQ(got.size(), 2u);
}

TEST(ListenCanvasRebuildTest, ReportsEveryElementWaitingForALayoutOrAGraphicRebuild) {
  orvo::test::UIFixture ui(100, 200);
  ui.canvasObject->SetName("MainCanvas");
  auto* icon = ui.Ui("Icon", {0, 0}, {10, 10})->AddComponent<Image>();
  ui.Ui("Still", {20, 0}, {10, 10})->AddComponent<Image>();
  auto* listen = GameObject::Create("Diagnostics")->AddComponent<ListenCanvasRebuild>();
  // New graphics wait for both: their layout and their mesh.
  const std::string iconLine = "Icon引起MainCanvas网格重建",
                    stillLine = "Still引起MainCanvas网格重建";
  // Elements waiting for layout are listed first, then those waiting for a mesh, so an element
  // waiting for both appears twice.
  EXPECT_EQ(listen->Report(), (std::vector<std::string>{iconLine, stillLine, iconLine, stillLine}));
  ui.render->Capture();  // rebuilt
  EXPECT_TRUE(listen->Report().empty());
  icon->SetColor({1, 0, 0, 1});
  // A colour change asks for a new mesh but no new layout, hence one line instead of two.
  EXPECT_EQ(listen->Report(), (std::vector<std::string>{iconLine}));
  // Written by the component after the frame's updates.
  engine::ConsoleCapture console;
  // The direct report above did not empty the queue, so Icon is still waiting when the component
  // looks during this frame.
  ui.player.Frames(1);
  EXPECT_EQ(console.Messages(), (std::vector<std::string>{iconLine}));
}

}  // namespace
