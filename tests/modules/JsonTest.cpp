// The "rapidjson" module as scripts use it.
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "support/TestPlayer.h"

namespace orvo::test {
namespace {

// Runs short Lua chunks that use the json global and compares what they return, joined by a comma
// and a space, with expected text. Check takes chunks with their exact results; CheckError takes a
// chunk that must raise and fragments its message must contain. A raised error arrives as text
// starting with "error: ", while JSON that cannot be decoded returns nil and a message, so the two
// kinds of failure stay distinct. Chunks in one test share a Lua state, so globals and files set
// earlier are there for later ones.
struct Case {
  const char* chunk;
  const char* expected;
};

class JsonTest : public ScriptFixture {
 protected:
  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases)
      EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
  }
  // Checks that the chunk raises an error whose message contains every one of `parts`.
  void CheckError(const std::string& chunk, const std::vector<std::string>& parts) {
    const std::string result = Run(chunk);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    EXPECT_EQ(result.rfind("error: ", 0), 0u) << chunk << " gave " << result;
    for (const std::string& part : parts) {
      EXPECT_NE(result.find(part), std::string::npos) << chunk << " gave " << result;
    }
  }
};

// An unmarked table with list elements becomes an array and loses its other keys, so {1, 2, x = 5}
// gives [1,2]; a gap is written as null. Otherwise it becomes an object that keeps string keys. A
// __jsontype of array or object overrides this even when nothing is left to write, as in
// json.array({a = 1}), and an unknown one is ignored. empty_table_as_array applies to unmarked
// empty tables, nested ones included.
TEST_F(JsonTest, EncodesTablesAsArraysOrObjects) {
  Check({
      {"return json.encode({1, 2, 3})", "[1,2,3]"},
      {"return json.encode({a = 1})", R"({"a":1})"},
      {"return json.encode({})", "{}"},
      {"return json.encode({}, {empty_table_as_array = true})", "[]"},
      {"return json.encode({a = {}}, {empty_table_as_array = true})", R"({"a":[]})"},
      {"return json.encode(json.array())", "[]"},
      {"return json.encode(json.object(), {empty_table_as_array = true})", "{}"},
      {"return json.encode(json.object({1, 2, k = 'v'}))", R"({"k":"v"})"},
      {"return json.encode(json.array({a = 1}))", "[]"},
      {"return json.encode(setmetatable({x = 1}, {__jsontype = 'whatever'}))", R"({"x":1})"},
      {"local t = {1, 2, 3, 4, 5, 6, 7, 8} t[3] = nil return json.encode(t)",
       "[1,2,null,4,5,6,7,8]"},
      {"return json.encode({1, 2, x = 5})", "[1,2]"},
      {"return json.encode({[1.5] = 1, [true] = 2, b = 2})", R"({"b":2})"},
      {"return json.encode({json.null, false, true, 'x'})", R"([null,false,true,"x"])"},
      {"return json.encode(json.null)", "null"},
      {"return json.encode(nil)", "null"},
      {"return json.encode({{}, {{}}})", "[{},[{}]]"},
      {"local t = {} json.array(t) t[1] = 1 return json.encode(t)", "[1]"},
      {"local t = setmetatable({}, {__index = {}}) json.array(t) "
       "return getmetatable(t).__jsontype, json.encode(t)",
       "array, []"},
      {"return getmetatable(json.array()) == getmetatable(json.decode('[]'))", "true"},
  });
}

// Whole numbers below 2^53 in magnitude print as integers, which drops the sign of -0.0. From 2^53
// on they take the form of a double: 2^53 - 1 gives 9007199254740991, but 2^53 gives
// 9007199254740992.0. Plain digits reach up to 1e20 and down to 0.000001, while 1e21 and 1e-7 use
// an exponent.
TEST_F(JsonTest, WritesNumbersAsIntegersOrShortestRoundTrip) {
  Check({
      {"return json.encode(1)", "1"},
      {"return json.encode(-42)", "-42"},
      {"return json.encode(-0.0)", "0"},
      {"return json.encode(0.1)", "0.1"},
      {"return json.encode(-1.5)", "-1.5"},
      {"return json.encode(1/3)", "0.3333333333333333"},
      {"return json.encode(2^53 - 1)", "9007199254740991"},
      {"return json.encode(-(2^53 - 1))", "-9007199254740991"},
      {"return json.encode(2^53)", "9007199254740992.0"},
      {"return json.encode(1e20)", "100000000000000000000.0"},
      {"return json.encode(1e21)", "1e21"},
      {"return json.encode(1.5e300)", "1.5e300"},
      {"return json.encode(0.000001)", "0.000001"},
      {"return json.encode(1e-7)", "1e-7"},
      {"return json.encode(5e-324)", "5e-324"},
      {"return json.encode(1.7976931348623157e308)", "1.7976931348623157e308"},
      {"return json.encode(123456.789)", "123456.789"},
      {"return json.decode(json.encode(0.1 + 0.2)) == 0.1 + 0.2", "true"},
  });
}

TEST_F(JsonTest, WritesTextRawWithStandardEscapes) {
  Check({
      {R"(return json.encode('a/b'))", R"("a/b")"},
      {R"(return json.encode('q"b\\n\n\t\r\b\f'))", R"("q\"b\\n\n\t\r\b\f")"},
      {R"(return json.encode('\1\31'))", R"("\u0001\u001F")"},
      {"return json.encode('\xc3\xa9\xe2\x82\xac')", "\"\xc3\xa9\xe2\x82\xac\""},
      {R"(return json.encode({['k"'] = 1}))", R"({"k\"":1})"},
  });
}

// Keys sort by byte value: B (0x42) precedes a (0x61), a precedes the longer aa, and the UTF-8 key
// comes after the ASCII ones. Lua leaves table order unspecified, so a chunk with several keys
// needs sort_keys to have one predictable result.
TEST_F(JsonTest, FormatsPrettyAndSorted) {
  Check({
      {"return json.encode({a = {1, 2}, b = {}}, {pretty = true, sort_keys = true})",
       "{\n    \"a\": [\n        1,\n        2\n    ],\n    \"b\": {}\n}"},
      {"return json.encode({b = 1, a = 2, B = 3, ['\xc3\xa9'] = 4, aa = 5}, {sort_keys = true})",
       "{\"B\":3,\"a\":2,\"aa\":5,\"b\":1,\"\xc3\xa9\":4}"},
      {"return json.encode({1, {x = 1}}, {pretty = true})",
       "[\n    1,\n    {\n        \"x\": 1\n    }\n]"},
  });
}

// The path in a message is written as Lua would index the value from the root: x[2] for a list
// element, and ["a b"][1] when a key is not an identifier. A table that contains itself is stopped
// by the depth limit, 128 by default.
TEST_F(JsonTest, EncodeErrorsSayWhatAndWhere) {
  struct ErrorCase {
    const char* chunk;
    std::vector<std::string> parts;
  };
  const std::vector<ErrorCase> cases = {
      {"return json.encode(0/0)", {"NaN", "top level"}},
      {"return json.encode({x = {1, math.huge}})", {"infinite", "x[2]"}},
      {"return json.encode({f = print})", {"function", " f"}},
      {"return json.encode({['a b'] = {io.stdout}})", {"userdata", "[\"a b\"][1]"}},
      {"return json.encode({co = coroutine.create(print)})", {"thread", "co"}},
      {"local t = {} t.self = t return json.encode(t)", {"max_depth 128", "self.self"}},
      {"return json.encode({{{}}}, {max_depth = 2})", {"max_depth 2", "[1][1]"}},
      {"return json.encode({}, 5)", {"options must be a table"}},
      {"return json.encode({}, {max_depth = 'x'})", {"max_depth"}},
  };
  for (const ErrorCase& c : cases)
    CheckError(c.chunk, c.parts);
  // The root counts as level 1, so {{{}}} has three levels: a limit of 2 fails at [1][1] and 3
  // accepts it.
  EXPECT_EQ(Run("return json.encode({{{}}}, {max_depth = 3})"), "[[{}]]");
}

// JSON null becomes json.null rather than nil, so [null] keeps its element. Number texts are
// compared inside Lua with tonumber because printing rounds: 9007199254740993 shows as
// 9.007199254741e+15. The sign of zero survives decoding, which 1 / -0 = -inf makes visible.
TEST_F(JsonTest, DecodesValues) {
  Check({
      {R"(return json.decode('{"a":[1,2.5,"x",true,false]}').a[3])", "x"},
      {R"(return json.decode('[1,2,3]')[3])", "3"},
      {R"(return json.decode('null') == json.null)", "true"},
      {R"(return json.decode('[null]')[1] == json.null)", "true"},
      {R"(return json.decode[["\u00e9\ud83d\ude00"]])", "\xc3\xa9\xf0\x9f\x98\x80"},
      {R"(return json.decode('  -12.5e1 '))", "-125"},
      {R"(return json.decode('9007199254740993'))", "9.007199254741e+15"},
      // Numbers read back exactly as Lua reads the same text.
      {R"(local texts = {'0.1', '-0.5', '123.456', '0.30000000000000004', '1.7976931348623157e308',
          '2.2250738585072014e-308', '5e-324', '123456789012345678', '0.000001234567890123456789',
          '1E2', '-1e-7', '4.9406564584124654e-324', '1e-400', '0.0000001844674011555555e-0323'}
          for _, text in ipairs(texts) do
            if json.decode('[' .. text .. ']')[1] ~= tonumber(text) then return text end
          end
          return 'same')",
       "same"},
      {R"(return 1 / json.decode('-0'))", "-inf"},
      {R"(return json.encode(json.decode('{"a":[],"b":{},"c":[{}]}'), {sort_keys = true}))",
       R"({"a":[],"b":{},"c":[{}]})"},
      {R"(return getmetatable(json.decode('{}')).__jsontype, getmetatable(json.decode('[]')).__jsontype)",
       "object, array"},
      {R"(local t = json.decode('[' .. string.rep('1,', 999) .. '1]') return #t, t[1000])",
       "1000, 1"},
      {R"(local t = json.decode('{' .. string.rep('"k":1,', 600) .. '"z":2}') return t.k, t.z)",
       "1, 2"},
      {R"(return json.decode(string.rep('[', 500) .. string.rep(']', 500))[1][1] ~= nil)", "true"},
  });
}

// Plain text is read in one pass; escapes, surrogates, long or exponent numbers and every
// error are also handled by the reader. Both must give the same values and messages.
TEST_F(JsonTest, DecodesEveryFormAlike) {
  // Lua leaves backslashes alone inside [[...]], so those escapes reach the decoder, while in
  // '...' Lua resolves them first. A repeated key keeps its last value. A lone low surrogate is
  // accepted as three bytes, unlike the lone high surrogate among the errors below.
  Check({
      {R"(return json.decode[["a\"b\\c\/d\be\ff\ng\rh\ti"]] == 'a"b\\c/d\be\ff\ng\rh\ti')", "true"},
      {R"(return json.decode[[{"k\u0041":"\u00e9x"}]].kA)", "\xc3\xa9x"},
      {R"(return #json.decode[["a\u0000b"]])", "3"},
      {R"(return json.decode[["\udc00"]])", "\xed\xb0\x80"},
      {R"(return json.decode[["\uD83D\uDE00"]])", "\xf0\x9f\x98\x80"},
      {R"(return json.decode('"\xff\xfe"') == '\xff\xfe')", "true"},
      {R"(return json.decode(' \t\r\n[ 1 , { "a" : [ ] } , "x" ]\n')[2].a[1])", "nil"},
      {R"(local t = json.decode('[0,-0.0,0.5,-12.25,1234567890,123456789012345,1234567890123456]')
          return t[1], 1 / t[2], t[3], t[4], t[5], t[6], t[7] == 1234567890123456)",
       "0, -inf, 0.5, -12.25, 1234567890, 1.2345678901235e+14, true"},
      {R"(local t = json.decode('[1e2,1E+2,25e-1,1.5e308,0e-999999,0.1e1]')
          return t[1], t[2], t[3], t[4] == 1.5e308, t[5], t[6])",
       "100, 100, 2.5, true, 0, 1"},
      {R"(return json.decode('{"a":1,"a":2}').a)", "2"},
      {R"(return getmetatable(json.decode('[[1],{"a":{}}]')[2].a).__jsontype)", "object"},
  });
  Check({
      {R"(return json.decode('"a\1"'))", "nil, Invalid escape character in string. (2)"},
      {R"(return json.decode('["a\0"]'))", "nil, Missing a closing quotation mark in string. (3)"},
      {R"(return json.decode[["\x"]])", "nil, Invalid escape character in string. (1)"},
      {R"(return json.decode[["\u12"]])",
       "nil, Incorrect hex digit after \\u escape in string. (1)"},
      {R"(return json.decode[["\ud83dx"]])", "nil, The surrogate pair in string is invalid. (1)"},
      {R"(return json.decode[["\ud83d\u0041"]])",
       "nil, The surrogate pair in string is invalid. (1)"},
      {R"(return json.decode('01'))",
       "nil, The document root must not be followed by other values. (1)"},
      {R"(return json.decode('[1.]'))", "nil, Miss fraction part in number. (3)"},
      {R"(return json.decode('[1e]'))", "nil, Miss exponent in number. (3)"},
      {R"(return json.decode('[-]'))", "nil, Invalid value. (2)"},
      {R"(return json.decode('[0e400]'))", "nil, Number too big to be stored in double. (1)"},
      {R"(return json.decode('[1,]'))", "nil, Invalid value. (3)"},
      {R"(return json.decode('{"a":1,}'))", "nil, Missing a name for object member. (7)"},
      {R"(return json.decode('{"a" 1}'))",
       "nil, Missing a colon after a name of object member. (5)"},
      {R"(return json.decode('{1:2}'))", "nil, Missing a name for object member. (1)"},
      {R"(return json.decode('[tru]'))", "nil, Invalid value. (4)"},
      {R"(return json.decode('[1 2]'))", "nil, Missing a comma or ']' after an array element. (3)"},
      {R"(return json.decode('{"a":1 "b":2}'))",
       "nil, Missing a comma or '}' after an object member. (7)"},
  });
}

// The depth limit admits 1000 levels and reports the bracket that would open the next. For
// repeated [ that is offset 1000; a repeated {"a": takes 5 bytes a level, so there it is 1000 * 5
// = 5000. A zero byte after the root counts as content, not as the end of the text. A wrong
// argument type raises, hence the pcall.
TEST_F(JsonTest, DecodeFailuresGiveNilAndMessageWithOffset) {
  Check({
      {R"(return json.decode('{"a":b}'))", "nil, Invalid value. (5)"},
      {R"(return json.decode(''))", "nil, The document is empty. (0)"},
      {R"(return json.decode('[1,2'))", "nil, Missing a comma or ']' after an array element. (4)"},
      {R"(return json.decode('[1] x'))",
       "nil, The document root must not be followed by other values. (4)"},
      {R"(return json.decode('[1]\0[2]'))",
       "nil, The document root must not be followed by other values. (3)"},
      {R"(return json.decode('"\xff'))", "nil, Missing a closing quotation mark in string. (2)"},
      {R"(return json.decode('1e400'))", "nil, Number too big to be stored in double. (0)"},
      {R"(return json.decode(string.rep('[', 100000)))",
       "nil, Nesting deeper than 1000 levels. (1000)"},
      {R"(return json.decode(string.rep('{"a":', 5000)))",
       "nil, Nesting deeper than 1000 levels. (5000)"},
      {R"(return pcall(json.decode, 5))",
       "false, bad argument #1 to 'decode' (string expected, got number)"},
      {R"(return pcall(json.decode))",
       "false, bad argument #1 to 'decode' (string expected, got no value)"},
  });
}

TEST_F(JsonTest, LoadsAndDumpsFiles) {
  const TempDir dir;
  // The leading bytes EF BB BF are a UTF-8 byte order mark, which load has to skip.
  const std::string good = dir.Write("good.json", "\xEF\xBB\xBF{\"n\": [1, 2]}").string();
  const std::string bad = dir.Write("bad.json", "{\"n\": ").string();
  SetString("good", good);
  SetString("bad", bad);
  SetString("out", (dir.Path() / "out.json").string());
  SetString("missing", (dir.Path() / "none.json").string());
  // Order matters: the first dump creates out.json, the dump of {print} fails, and the load after
  // it must still find the earlier contents.
  Check({
      {"return json.load(good).n[2]", "2"},
      {"return json.load(bad)", "nil, Invalid value. (6)"},
      {"return json.dump({a = {1}}, out, {pretty = true})", "true"},
      {"return json.load(out).a[1]", "1"},
      {"return (select(2, pcall(json.dump, {print}, out)):find('function') ~= nil)", "true"},
      {"return json.load(out).a[1]", "1"},
  });
  EXPECT_EQ(ReadFile(dir.Path() / "out.json"), "{\n    \"a\": [\n        1\n    ]\n}");
  // A file that cannot be opened raises, while one with bad JSON returns nil and a message.
  const std::string missingResult = Run("return json.load(missing)");
  EXPECT_NE(missingResult.find("error: rapidjson.load: cannot open"), std::string::npos)
      << missingResult;
}

TEST_F(JsonTest, ModuleFields) {
  // A Lua table cannot store nil, so null is a userdata value; being equal to itself lets scripts
  // test for it with ==.
  Check({
      {"return json._NAME, type(json._VERSION)", "rapidjson, string"},
      {"return type(json.null), json.null == json.null", "userdata, true"},
      {"return require('rapidjson') == json", "true"},
  });
}

}  // namespace
}  // namespace orvo::test
