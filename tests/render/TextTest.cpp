/*
 * Checks text by measuring it and by drawing it off-screen. The layout test asks a Text component
 * for widths and line counts, while the others capture a snapshot and count lit pixels. The two
 * failure tests also route console errors into a local vector, and they mark the text dirty
 * between captures to show that a lasting fault is reported once and not on each redraw.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/console/Console.h"
#include "engine/content/AssetError.h"
#include "engine/content/Font.h"
#include "engine/ui/Text.h"
#include "render/UIFixture.h"

namespace {

using engine::Snapshot;
using engine::Text;

// Pixels of the snapshot brighter than the black background inside a screen rectangle.
int LitPixels(const Snapshot& s, int x0, int y0, int x1, int y1) {
  // Looks at the red byte alone, so white and red text count as lit while pure green or blue would
  // not. The right and bottom edges are exclusive.
  int lit = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if ((s.PixelAt(x, y) >> 24) > 64) ++lit;
    }
  }
  return lit;
}

// Centres the text on the canvas at font size 20. The widths, heights and line counts expected by
// the tests depend on that size.
Text* MakeText(orvo::test::UIFixture& ui, const std::string& s, engine::Vector2 size) {
  auto* text = ui.Ui("Text", {0, 0}, size)->AddComponent<Text>();
  text->SetFontSize(20);
  text->SetText(s);
  return text;
}

TEST(TextTest, ALongerStringIsWiderAndWrappingAddsLines) {
  orvo::test::UIFixture ui(400, 400);
  Text* text = MakeText(ui, "Hello", {300, 100});
  const float shortWidth = text->PreferredWidth();
  text->SetText("Hello, world");
  // The seven added characters must widen the line by more than 40 units, twice the font size.
  EXPECT_GT(text->PreferredWidth(), shortWidth + 40);
  EXPECT_EQ(text->LineCount(), 1);
  text->SetText("one two three four five six seven eight nine ten");
  EXPECT_GT(text->LineCount(), 1);
  EXPECT_GT(text->PreferredHeight(), 40);
  text->SetText("first\nsecond\nthird");
  EXPECT_EQ(text->LineCount(), 3);
  // Truncated to the lines that fit the height; overflow keeps them all.
  text->GetGameObject()->GetRectTransform()->SetSizeDelta({300, 30});
  // A height of 30 has room for one line at size 20 but not for two. The count follows the new
  // rectangle without the text being set again.
  EXPECT_EQ(text->LineCount(), 1);
  text->SetVerticalOverflow(engine::VerticalWrapMode::Overflow);
  EXPECT_EQ(text->LineCount(), 3);
  // Chinese wraps between characters, without spaces.
  text->GetGameObject()->GetRectTransform()->SetSizeDelta({60, 300});
  // Twelve full-width characters at size 20 need about 240 units, so a width of 60 gives around
  // four lines.
  text->SetText("你好世界你好世界你好世界");
  EXPECT_GT(text->LineCount(), 2);
}

TEST(TextTest, LatinAndChineseGlyphsDrawPixels) {
  orvo::test::UIFixture ui(400, 200);
  Text* text = MakeText(ui, "Orvo 你好", {400, 40});
  text->SetAlignment(engine::TextAnchor::MiddleLeft);
  const Snapshot s = ui.render->Capture();
  // The Latin word sits at the left, the Chinese pair after it: both halves light up.
  EXPECT_GT(LitPixels(s, 0, 80, 50, 120), 20);
  EXPECT_GT(LitPixels(s, 55, 80, 110, 120), 20);
  // The text is left-aligned and ends well before the middle, so the right half has to stay dark.
  EXPECT_EQ(LitPixels(s, 200, 0, 400, 200), 0);
  text->SetColor({1, 0, 0, 1});
  const Snapshot red = ui.render->Capture();
  bool found = false;
  // Glyph edges are blended with the background, so the search is for one fully covered pixel that
  // has the exact colour. Both loops stop once it is found.
  for (int x = 0; x < 50 && !found; ++x) {
    for (int y = 80; y < 120 && !found; ++y)
      found = red.PixelAt(x, y) == 0xFF0000FFu;
  }
  EXPECT_TRUE(found);
}

TEST(TextTest, AMegabyteOfTextIsRefusedOnceAndDrawsNothing) {
  std::vector<std::string> errors;
  engine::Console::SetSink([&errors](engine::Console::Kind kind, std::string_view line) {
    if (kind == engine::Console::Kind::Error) errors.emplace_back(line);
  });
  orvo::test::UIFixture ui(200, 200);
  // Shifting 1 by 20 gives 1048576 characters, the number the error message must contain.
  Text* text = MakeText(ui, std::string(1 << 20, 'x'), {200, 200});
  for (int i = 0; i < 2; ++i) {
    const Snapshot s = ui.render->Capture();
    EXPECT_EQ(LitPixels(s, 0, 0, 200, 200), 0);
    // Together with the dirty mark below, this makes the second pass build the text again, so a
    // refusal logged per rebuild would show up as a second error.
    ui.render->Ui().Invalidate();
    text->SetVerticesDirty();
  }
  engine::Console::SetSink({});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("1048576 characters"), std::string::npos) << errors[0];
  // A short text afterwards draws again.
  text->SetText("ok");
  EXPECT_GT(LitPixels(ui.render->Capture(), 0, 0, 200, 200), 0);
}

TEST(TextTest, AFontThatCannotBeReadDrawsNothingWithOneError) {
  std::vector<std::string> errors;
  engine::Console::SetSink([&errors](engine::Console::Kind kind, std::string_view line) {
    if (kind == engine::Console::Kind::Error) errors.emplace_back(line);
  });
  orvo::test::UIFixture ui(200, 200);
  Text* text = MakeText(ui, "no glyphs", {200, 200});
  // Sixty-four equal bytes are not a font. Creating the asset still succeeds, and the error
  // appears when the text needs glyphs.
  text->SetFont(engine::Asset::Create<engine::Font>(std::vector<uint8_t>(64, 0x42)));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(LitPixels(ui.render->Capture(), 0, 0, 200, 200), 0);
    text->SetVerticesDirty();
  }
  EXPECT_EQ(text->PreferredWidth(), 0);
  engine::Console::SetSink({});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("cannot read a font"), std::string::npos) << errors[0];
  // Loading from a path that does not exist throws, unlike unreadable bytes, which are logged.
  EXPECT_THROW(engine::Font::FromFile("/no/such/font.ttf"), engine::AssetError);
}

}  // namespace
