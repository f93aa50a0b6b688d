/*
 * Checks the text format for scripted input by parsing it and formatting the events back into
 * lines. Comparing text covers the parser and the formatter together, and error cases compare the
 * start of the message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events/InputFile.h"

namespace {

using engine::FormatInputEvent;
using engine::InputFileError;
using engine::ParseInputFile;

// One input line can yield several output lines, because each parsed event is formatted on its
// own.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (const auto& e : ParseInputFile(text, "in.txt"))
    lines.push_back(FormatInputEvent(e.frame, e.event));
  return lines;
}

TEST(InputFileTest, EveryCommandReadsBackAsItsCanonicalLines) {
  const std::string text =
      "# a comment line\n"
      "\n"
      "  5   move 360 640.5   # trailing comment\n"
      "6 down 1 2\n"
      "6 up 1 2 right\n"
      "7 click 3 4 middle\r\n"
      "8 scroll 10 20 0 -1\n"
      "9 touch-down 2 100 200\n"
      "9 touch-move 2 110 200\n"
      "9 touch-up 2 110 200\n"
      "10 key back\n"
      "11 key-down enter\n"
      "12 key-up a\n"
      "3 move 0 0\n";  // an earlier frame later in the file goes first
  // Events are ordered by frame, and those of one frame keep their file order. A click becomes
  // down and up, key becomes key-down and key-up, key names turn canonical (back is Escape, enter
  // is Return), and the left button is left out.
  EXPECT_EQ(Lines(text),
            (std::vector<std::string>{
                "3 move 0 0", "5 move 360 640.5", "6 down 1 2", "6 up 1 2 right",
                "7 down 3 4 middle", "7 up 3 4 middle", "8 scroll 10 20 0 -1",
                "9 touch-down 2 100 200", "9 touch-move 2 110 200", "9 touch-up 2 110 200",
                "10 key-down Escape", "10 key-up Escape", "11 key-down Return", "12 key-up A"}));
  // What is written reads back the same.
  std::string written;
  for (const std::string& line : Lines(text))
    written += line + "\n";
  // Canonical text must be a fixed point: parsing and formatting it again changes nothing.
  EXPECT_EQ(Lines(written), Lines(text));
}

TEST(InputFileTest, BadLinesNameTheFileLineAndProblem) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1 move 1\n", "in.txt:1: 'move' takes x y"},
      {"\n\nx move 1 2\n", "in.txt:3: the frame must be a whole number, not 'x'"},
      {"0 move 1 2\n", "in.txt:1: frames count from 1"},
      {"1 move 1 nan\n", "in.txt:1: y must be a number, not 'nan'"},
      {"1 down 1 2 thumb\n", "in.txt:1: unknown button 'thumb'"},
      {"1 touch-down -1 1 2\n", "in.txt:1: a touch id must be 0..1000"},
      {"1 key Hyper\n", "in.txt:1: unknown key 'Hyper'"},
      {"1 jump 1 2\n", "in.txt:1: unknown command 'jump'"},
      {"7\n", "in.txt:1: a line is '<frame> <command> <arguments>'"},
  };
  for (const auto& [text, message] : cases) {
    try {
      ParseInputFile(text, "in.txt");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const InputFileError& e) {
      // A search limited to position 0 tests for a prefix, so the message may carry more text
      // after it.
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(engine::LoadInputFile("/nonexistent/input.txt"), InputFileError);
}

}  // namespace
