/*
 * Checks how OVUtil turns bytes and files into MD5 text and how OVString counts characters. The
 * digest cases write real files into a temporary folder and compare the returned text. The failure
 * case also captures the console, because the message has to arrive both as the return value and
 * as a console line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/console/Console.h"
#include "platform/OVString.h"
#include "platform/OVUtil.h"
#include "support/TestPlayer.h"

namespace {

using Orvo::OVString;
using Orvo::OVUtil;

TEST(OVUtil, FormatMD5IsTwoLowerCaseDigitsPerByte) {
  const std::vector<uint8_t> bytes = {0x00, 0x0f, 0xa0, 0xff};
  // Leading zeros are kept, so 0x0f gives "0f" and four bytes give eight characters.
  EXPECT_EQ(OVUtil::FormatMD5(bytes), "000fa0ff");
  EXPECT_EQ(OVUtil::FormatMD5({}), "");
}

TEST(OVUtil, FileMd5MatchesTheReferenceDigests) {
  orvo::test::TempDir dir;
  const struct {
    std::string content, digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(200000, 'a'), "561b1994f6baacd6e5eaf4baaa12849f"},
  };
  // The counter gives the cases separate files, f0 to f5.
  int n = 0;
  for (const auto& c : cases) {
    const auto file = dir.Write("f" + std::to_string(n++), c.content);
    // The label is cut to 20 characters, or a failure of the last case would print 200000 of them.
    EXPECT_EQ(OVUtil::FileMd5(file.string()), c.digest) << c.content.substr(0, 20);
  }
}

TEST(OVUtil, AFailedDigestReturnsAndPrintsTheMessage) {
  orvo::test::TempDir dir;
  engine::ConsoleCapture console;
  const std::string missing = (dir.Path() / "missing.bin").string();
  // The error text comes back in place of the digest and nothing is thrown, so a caller has to
  // look at the text to tell them apart.
  const std::string result = OVUtil::FileMd5(missing);
  EXPECT_NE(result.find("No such file"), std::string::npos) << result;
  ASSERT_EQ(console.Lines().size(), 1u);
  EXPECT_EQ(console.Lines()[0].text, result);
  EXPECT_NE(OVUtil::FileMd5(dir.Str()).find("directory"), std::string::npos);
}

TEST(OVString, GetStrLenCountsCharactersByTheirLeadBytes) {
  const struct {
    const char* text;
    int length;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xE4\xBD\xA0\xE5\xA5\xBD", 2},  // two CJK characters
      {"a\xC3\xA9", 2},                 // a + e acute
      {"\xF0\x9F\x98\x80", 1},          // outside the basic plane: one, not two
      {"\x80\x80", 2},                  // stray continuation bytes count one each
      {"ab\xE4\xBD", 3},                // a sequence cut short by the end counts one
  };
  for (const auto& c : cases)
    EXPECT_EQ(OVString::GetStrLen(c.text), c.length) << c.text;
}

}  // namespace
