// The "pbc" module as scripts use it, checked against Google protobuf's own reading and writing
// of the same descriptor set.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "modules/BuiltinModules.h"
#include "modules/pbc/LuaPbc.h"
#include "support/TestPlayer.h"

namespace orvo::test {
namespace {

namespace gp = google::protobuf;

// Checks a Lua protobuf module against Google's C++ library, with both sides loading the same
// descriptor set. The fixture builds that set into a descriptor pool and registers it with the
// scripts, after which messages cross in both directions: Text reads bytes that Lua encoded, and
// Bytes makes input for Lua to decode. Further tests feed hand-written wire bytes, compare error
// messages, and register descriptor sets in different orders. Registration must come before a
// chunk names a message type, which the constructor ensures for the fixture's own Lua state.
struct Case {
  const char* chunk;
  const char* expected;
};

class PbTest : public ScriptFixture {
 protected:
  // Google Test constructs a new fixture for each test, so registrations and the last error do not
  // carry over. BuildFile fails if an import is not yet in the pool, so the set must list a file
  // after the files it depends on.
  PbTest() : descriptorSet_(ReadFile(ORVO_PB_FIXTURE)) {
    gp::FileDescriptorSet set;
    EXPECT_TRUE(set.ParseFromString(descriptorSet_));
    for (const gp::FileDescriptorProto& file : set.file())
      EXPECT_NE(pool_.BuildFile(file), nullptr);
    SetString("fixture", descriptorSet_);
    // A chunk that returns nothing gives an empty string, so anything else here is an error
    // message.
    EXPECT_EQ(Run("pb.register(fixture)"), "");
  }

  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases)
      EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
  }

  // Google's text form of `bytes` read as `type`, or "unparsable".
  std::string Text(const std::string& type, const std::string& bytes) {
    const std::unique_ptr<gp::Message> message(NewMessage(type));
    // Partial parsing lets a message lack its required field req, which most cases leave out.
    if (!message->ParsePartialFromString(bytes)) return "unparsable";
    return message->ShortDebugString();
  }

  // The bytes Google writes for the text form `text` of `type`.
  std::string Bytes(const std::string& type, const std::string& text) {
    const std::unique_ptr<gp::Message> message(NewMessage(type));
    gp::TextFormat::Parser parser;
    // Without this the parser would reject text that omits a required field; the partial
    // serializing below has the same purpose.
    parser.AllowPartialMessage(true);
    EXPECT_TRUE(parser.ParseFromString(text, message.get())) << text;
    return message->SerializePartialAsString();
  }

  std::string descriptorSet_;

 private:
  // The caller owns the returned message and must destroy it before factory_ goes, as Text and
  // Bytes do with a local unique_ptr. The name has no leading dot, unlike the form scripts may
  // also use.
  gp::Message* NewMessage(const std::string& type) {
    const gp::Descriptor* descriptor = pool_.FindMessageTypeByName(type);
    EXPECT_NE(descriptor, nullptr) << type;
    return factory_.GetPrototype(descriptor)->New();
  }

  gp::DescriptorPool pool_;
  // Declared after pool_ so that it is destroyed first: the factory's message types refer to
  // descriptors the pool owns.
  gp::DynamicMessageFactory factory_;
};

// Presence decides what is written. An optional field equal to its declared default is dropped, so
// i32 = 7 vanishes while i32 = 0 is written, and -0.0 counts as different from 0. Required and
// oneof members are written even at zero. Fractions given to integer fields are cut towards zero,
// so -3.9 becomes -3, and enums accept a name or a number.
TEST_F(PbTest, EncodesWhatGoogleProtobufReads) {
  const std::vector<Case> cases = {
      {"{}", ""},
      {"{d = 1.5, f = 0.25, i64 = -5, u64 = 2^40}", "d: 1.5 f: 0.25 i64: -5 u64: 1099511627776"},
      {"{i32 = -1, u32 = 4294967295, s32 = -3, s64 = -2^40}",
       "i32: -1 u32: 4294967295 s32: -3 s64: -1099511627776"},
      {"{f64 = 2^50, f32 = 7, sf32 = -7, sf64 = -2^50}",
       "f64: 1125899906842624 f32: 7 sf32: -7 sf64: -1125899906842624"},
      {"{b = true, str = 'h\\0i', by = '\\255'}", R"(b: true str: "h\000i" by: "\377")"},
      {"{color = 'BLUE', colors = {'RED', 'BLUE', 3}}",
       "color: BLUE colors: RED colors: BLUE colors: BLUE"},
      {"{inner = {x = 1}, inners = {{x = 2}, {s = 'y'}}}",
       R"(inner { x: 1 } inners { x: 2 } inners { s: "y" })"},
      {"{nums = {1, 2}, packed = {3, 4, -1}, strs = {'a', ''}}",
       R"(nums: 1 nums: 2 packed: 3 packed: 4 packed: -1 strs: "a" strs: "")"},
      {"{self = {self = {req = 1}}}", "self { self { req: 1 } }"},
      {"{inner = {}}", "inner { }"},
      {"{i64 = 3.9, i32 = -3.9}", "i64: 3 i32: -3"},
      {"{b = 1}", "b: true"},
      {"{str = 12}", R"(str: "12")"},
      // Optional fields at their default are left out, required and oneof members are not.
      {"{i32 = 7, color = 'GREEN', d = 0, str = '', b = false, dd = 2.5, bt = true}", ""},
      {"{i32 = 0, color = 'RED', dd = 0, bt = false}", "i32: 0 color: RED dd: 0 bt: false"},
      {"{req = 0}", "req: 0"},
      {"{a = 0}", "a: 0"},
      {"{b2 = ''}", R"(b2: "")"},
      {"{d = -0.0}", "d: -0"},
      {"{nums = {}, inners = {}}", ""},
  };
  for (const Case& c : cases) {
    const std::string result = Run(std::string("bytes = pb.encode('test.All', ") + c.chunk + ")");
    // Stopping here on an error matters, because the global bytes would still hold the previous
    // case's output.
    ASSERT_EQ(result, "") << c.chunk;
    lua_getglobal(L(), "bytes");
    // Encoded messages can contain zero bytes, so the length has to come from Lua rather than from
    // a terminator.
    std::size_t length = 0;
    const char* bytes = lua_tolstring(L(), -1, &length);
    EXPECT_EQ(Text("test.All", std::string(bytes, length)), c.expected) << c.chunk;
    lua_pop(L(), 1);
  }
}

// Messages give the full field name where a value is wrong, and just the message type where the
// key itself is. Range checks follow the field's type: 2^31 is one too many for i32, and -1 fails
// for the unsigned u32 and f64. A table that contains itself is caught by the nesting limit of
// 100.
TEST_F(PbTest, EncodeErrorsNameTheProblem) {
  const std::vector<Case> cases = {
      {"pb.encode('test.Nope', {})", "unknown message type 'test.Nope'"},
      {"pb.encode('test.All', {nope = 1})", "test.All: no field named 'nope'"},
      {"pb.encode('test.All', {inner = {y = 1}})", "test.Inner: no field named 'y'"},
      {"pb.encode('test.All', {1})", "test.All: field names must be strings, got a number"},
      {"pb.encode('test.All', {color = 'PINK'})",
       "test.All.color: 'PINK' is not a value of test.Color"},
      {"pb.encode('test.All', {colors = {'RED', 'PINK'}})", "'PINK' is not a value of test.Color"},
      {"pb.encode('test.All', {i32 = 'x'})", "test.All.i32: number expected, got string"},
      {"pb.encode('test.All', {i32 = 2^31})",
       "test.All.i32: number 2147483648.000000 is out of range"},
      {"pb.encode('test.All', {u32 = -1})", "test.All.u32: number -1.000000 is out of range"},
      {"pb.encode('test.All', {u64 = 2^65})", "out of range"},
      {"pb.encode('test.All', {i64 = 2^64})", "out of range"},
      {"pb.encode('test.All', {f64 = -1})", "out of range"},
      {"pb.encode('test.All', {i64 = 0/0})", "out of range"},
      {"pb.encode('test.All', {str = {}})", "test.All.str: string expected, got table"},
      {"pb.encode('test.All', {inner = 5})", "test.All.inner: table expected, got number"},
      {"pb.encode('test.All', {nums = 5})", "test.All.nums: table expected, got number"},
      {"local t = {} t.self = t pb.encode('test.All', t)", "nested deeper than 100"},
      {"pb.encode('test.All', 5)", "bad argument #2"},
  };
  for (const Case& c : cases) {
    const std::string result = Run(c.chunk);
    EXPECT_EQ(result.rfind("error: ", 0), 0u) << c.chunk << " gave " << result;
    // The expected text may sit anywhere in the message, so these cases do not fix what surrounds
    // it.
    EXPECT_NE(result.find(c.expected), std::string::npos) << c.chunk << " gave " << result;
  }
}

// Google writes the input, so an error shared by the module's own encode and decode cannot hide.
// The value -9007199254740993 needs 54 bits and is rounded to -2^53, which the chunk tests in Lua
// because printing would round it again.
TEST_F(PbTest, DecodesWhatGoogleProtobufWrites) {
  struct DecodeCase {
    const char* text;   // Google's text form of the message written
    const char* chunk;  // run with the decoded table in `t`
    const char* expected;
  };
  // Defaults come from a lookup and are not stored: after decoding empty bytes, next(t) is nil
  // while t.i32 reads 7. An unknown name such as nope reads nil. The unset oneof member a also
  // reads its default, 0, when b2 is the one present.
  const std::vector<DecodeCase> cases = {
      {"d: 1.5 f: 0.25 i64: -5 u64: 18446744073709551615", "return t.d, t.f, t.i64, t.u64",
       "1.5, 0.25, -5, 1.844674407371e+19"},
      {"i32: -1 u32: 4294967295 s32: -3 s64: -1099511627776", "return t.i32, t.u32, t.s32, t.s64",
       "-1, 4294967295, -3, -1099511627776"},
      {"f64: 1125899906842624 f32: 7 sf32: -7 sf64: -9007199254740993",
       "return t.f64, t.f32, t.sf32, t.sf64 == -2^53", "1.1258999068426e+15, 7, -7, true"},
      {R"(b: true str: "h\000i" by: "\377")", "return t.b, #t.str, t.by:byte()", "true, 3, 255"},
      {"color: BLUE colors: RED colors: BLUE", "return t.color, #t.colors, t.colors[2]",
       "BLUE, 2, BLUE"},
      {R"(inner { x: 1 } inners { x: 2 } inners { s: "y" })",
       "return t.inner.x, t.inner.s, #t.inners, t.inners[1].x, t.inners[2].s, t.inners[2].x",
       "1, hi, 2, 2, y, 0"},
      {"nums: 1 nums: 2 packed: 3 packed: -1", "return #t.nums, t.nums[2], #t.packed, t.packed[2]",
       "2, 2, 2, -1"},
      {"self { self { req: 4 } }", "return t.self.self.req, t.self.req", "4, 0"},
      {"b2: \"x\"", "return t.b2, t.a", "x, 0"},
      // Absent fields read their defaults.
      {"", "return t.d, t.i32, t.str, t.b, t.color, t.dd, t.bt, t.nope",
       "0, 7, , false, GREEN, 2.5, true, nil"},
      {"", "return next(t), #t.nums, t.inner.x, t.inner.s", "nil, 0, 0, hi"},
      // Absent lists and sub-messages come into being when first read, and keep what is written.
      {"",
       "table.insert(t.nums, 5) t.inner.x = 3 return t.nums[1], t.inner.x, rawget(t, 'inner') ~= "
       "nil",
       "5, 3, true"},
  };
  for (const DecodeCase& c : cases) {
    SetString("bytes", Bytes("test.All", c.text));
    EXPECT_EQ(Run(std::string("local t = assert(pb.decode('test.All', bytes)) ") + c.chunk),
              c.expected)
        << c.text << " / " << c.chunk;
  }
}

TEST_F(PbTest, DecodeReadsEveryLayoutAndSkipsUnknownFields) {
  // A field starts with a key, field number * 8 + wire type, written as a varint. Field 18 sent
  // length-delimited has the key 18 * 8 + 2 = 146, which needs two bytes, \146\1; field 19 sent as
  // a plain varint has 19 * 8 + 0 = 152, or \152\1. The second chunk mixes both layouts for one
  // list and gets 5, then 6.
  const std::vector<Case> cases = {
      // Field 18 (unpacked) written packed and field 19 (packed) written unpacked: both read.
      {"return #pb.decode('test.All', '\\146\\1\\2\\1\\2\\152\\1\\5').nums", "2"},
      {"return pb.decode('test.All', '\\152\\1\\5\\154\\1\\1\\6').packed[2]", "6"},
      // Unknown field numbers of every wire type are dropped.
      {"return next(pb.decode('test.All', '\\248\\7\\1\\249\\7' .. string.rep('\\0', 8) .. "
       "'\\250\\7\\1x\\253\\7\\0\\0\\0\\0'))",
       "nil"},
      // A sub-message seen twice merges; a scalar seen twice keeps the last.
      {"local t = pb.decode('test.All', '\\138\\1\\2\\8\\1\\138\\1\\3\\18\\1z\\40\\1\\40\\2') "
       "return t.inner.x, t.inner.s, t.i32",
       "1, z, 2"},
      // An enum number the enum does not know stays a number.
      {"return pb.decode('test.All', '\\96\\9').color", "9"},
      {"return pb.decode('test.All', '').i32", "7"},
  };
  Check(cases);
}

// Bad input makes decode return false and a fixed short message instead of raising. The details go
// to pb.lasterror, which is read straight after the failing call and names the outermost type even
// when the damage lies in a sub-message.
TEST_F(PbTest, MalformedBytesGiveFalseAndMessage) {
  const std::vector<std::string> inputs = {
      "\\8",                                                       // varint cut short
      "\\8\\255\\255\\255\\255\\255\\255\\255\\255\\255\\255\\1",  // varint of 11 bytes
      "\\74\\5ab",                                                 // length past the end
      "\\9\\0\\0",                                                 // fixed64 cut short
      "\\21\\0",                                                   // fixed32 cut short
      "\\0\\1",                                                    // field number 0
      "\\163\\6",                                                  // a group, in an unknown field
      "\\10\\1\\0",                   // a double field sent length-delimited
      "\\138\\1\\2\\8",               // sub-message whose content is cut short
      "\\248\\255\\255\\255\\31\\0",  // field number beyond the largest allowed
  };
  for (const std::string& input : inputs) {
    EXPECT_EQ(Run("return pb.decode('test.All', '" + input + "')"), "false, decode context error")
        << input;
    const std::string detail = Run("return pb.lasterror()");
    EXPECT_EQ(detail.rfind("decode context error: test.All: ", 0), 0u) << input << ": " << detail;
  }
  // Nested self fields, each claiming more bytes than there are.
  EXPECT_EQ(Run("return pb.decode('test.All', string.rep('\\210\\1\\255\\255\\3', 200))"),
            "false, decode context error");
  // An unknown type has its own message and also returns false, while leaving out the bytes
  // argument raises.
  EXPECT_EQ(Run("return pb.decode('test.Nope', '')"), "false, Proto not found");
  EXPECT_EQ(Run("return pb.lasterror()"), "Proto not found: test.Nope");
  EXPECT_EQ(Run("return pcall(pb.decode, 'test.All')").rfind("false, bad argument #2", 0), 0u);
}

TEST_F(PbTest, DeeplyNestedMessagesAreAnError) {
  // self { self { ... } } 150 levels deep, built inside out with exact lengths.
  std::string bytes;
  // Wrapping from the inside out means the content length is known when its prefix is written.
  for (int i = 0; i < 150; ++i) {
    std::string wrapped = "\xd2\x01";  // field 26, length-delimited
    std::size_t length = bytes.size();
    // Writes the length as a varint, low seven bits first, with the high bit set while more
    // follow: 129 becomes 0x81 0x01. The do-while form matters for the innermost level, whose
    // length 0 still needs one byte.
    do {
      wrapped += static_cast<char>((length & 0x7f) | (length >= 0x80 ? 0x80 : 0));
      length >>= 7;
    } while (length != 0);
    bytes = wrapped + bytes;
    // At i = 90 the text holds 91 levels, which must still decode; the full 150 must not.
    if (i == 90) SetString("shallow", bytes);
  }
  SetString("deep", bytes);
  EXPECT_EQ(Run("return pb.decode('test.All', deep)"), "false, decode context error");
  EXPECT_NE(Run("return pb.lasterror()").find("nested too deep"), std::string::npos);
  EXPECT_EQ(Run("return type(pb.decode('test.All', shallow).self.self)"), "table");
}

// extract yields plain tables without metatables, with defaults stored as real entries. Absent
// sub-messages and unset oneof members stay nil, so the count of 24 leaves out inner, self, a and
// b2. Encoding drops stored defaults of optional fields again, which lets extracted tables give
// back the original bytes. Merely reading an absent sub-message must not add it to the output, but
// one that was received empty must be kept.
TEST_F(PbTest, RoundTripsThroughExtract) {
  Check({
      {"local t = pb.extract(pb.decode('test.All', pb.encode('test.All', {inners = {{x = 1}}}))) "
       "return getmetatable(t), t.i32, t.color, #t.nums, rawget(t, 'inner'), t.a, "
       "getmetatable(t.inners[1]), t.inners[1].s",
       "nil, 7, GREEN, 0, nil, nil, nil, hi"},
      {"local t = pb.extract(pb.decode('test.All', pb.encode('test.All', {str = 'x', req = 3}))) "
       "local n = 0 for k in pairs(t) do n = n + 1 end return n",
       "24"},
      {"local b = pb.encode('test.All', {str = 'x', nums = {1, 2}, inner = {x = 5}, b2 = 'o', req "
       "= 1}) "
       "return pb.encode('test.All', pb.extract(pb.decode('test.All', b))) == b",
       "true"},
      {"local b = pb.encode('test.All', {i64 = 12, colors = {'RED'}}) "
       "return pb.encode('test.All', pb.decode('test.All', b)) == b",
       "true"},
      {"return pb.extract({x = 1}).x", "1"},
      // Reading an absent sub-message does not make it present; writing into it does.
      {"local t = pb.decode('test.All', '') local _ = t.inner.x "
       "return pb.encode('test.All', t) == '', rawget(pb.extract(t), 'inner')",
       "true, nil"},
      {"local t = pb.decode('test.All', '') t.inner.x = 3 "
       "return pb.encode('test.All', t) == pb.encode('test.All', {inner = {x = 3}}), "
       "pb.extract(t).inner.x",
       "true, 3"},
      {"local t = pb.decode('test.All', pb.encode('test.All', {inner = {}})) "
       "return pb.encode('test.All', t) == pb.encode('test.All', {inner = {}}), "
       "rawget(pb.extract(t), 'inner') ~= nil",
       "true, true"},
  });
}

// pack and unpack take one string holding the type name and then field names, with extra spaces
// allowed, and match values to names by position. unpack gives defaults for absent fields, such as
// 7 for i32, and decode's false and message for bad bytes. default called with a table fills that
// same table and keeps what it holds, so i32 stays 1. check knows message types, so the enum
// test.Color gives false.
TEST_F(PbTest, HelperFunctions) {
  Check({
      {"return pb.pack('test.All i32 str nums', 5, 'x', {1, 2}) == "
       "pb.encode('test.All', {i32 = 5, str = 'x', nums = {1, 2}})",
       "true"},
      {"local a, b, c = pb.unpack('test.All i32 str nums', pb.pack('test.All str', 'q')) "
       "return a, b, #c",
       "7, q, 0"},
      {"return pb.unpack('test.Inner  s   x', pb.encode('test.Inner', {x = 2}))", "hi, 2"},
      {"return pcall(pb.pack, 'test.All nope', 1)",
       "false, pbc.pack: test.All has no field named 'nope'"},
      {"return pcall(pb.pack, 'test.Nope i32', 1)",
       "false, pbc.pack: unknown message type 'test.Nope'"},
      {"return pb.unpack('test.All i32', '\\8')", "false, decode context error"},
      {"return pb.enum_id('test.Color', 'BLUE'), pb.enum_id('.test.Color', 'RED')", "3, 1"},
      {"return pcall(pb.enum_id, 'test.Color', 'PINK')",
       "false, pbc.enum_id: 'PINK' is not a value of test.Color"},
      {"return pcall(pb.enum_id, 'test.Nope', 'RED')",
       "false, pbc.enum_id: unknown enum type 'test.Nope'"},
      {"return pb.check('test.All'), pb.check('.test.Inner'), pb.check('test.Nope'), "
       "pb.check('test.Color')",
       "true, true, false, false"},
      {"return pb.check('test.All', 'i32'), pb.check('test.All', 'nope')", "true, false"},
      {"local t = pb.default('test.All') return t.i32, t.color, next(t)", "7, GREEN, nil"},
      {"local t = {i32 = 1} return pb.default('test.All', t) == t, t.i32, t.dd", "true, 1, 2.5"},
      {"return pcall(pb.default, 'test.Nope')",
       "false, pbc.default: unknown message type 'test.Nope'"},
      {"return pb.decode('.test.Inner', '\\8\\3').x", "3"},
      {"return require('protobuf') == pb, pb._NAME", "true, pbc"},
  });
}

// Just below 2^64 doubles are 2^11 apart, so 2^64 - 2^11 is the largest one that fits u64 exactly.
// The i64 maximum 2^63 - 1 decodes to the double 2^63, and encode maps that back to the maximum,
// so the bytes survive the trip. A float field keeps fewer bits than a double, so 0.1 comes back
// changed. NaN differs from itself, hence the ~= test.
TEST_F(PbTest, ScalarEdgeValues) {
  Check({
      // 64-bit values are doubles: exact up to 2^53, rounded to the nearest double beyond.
      {"return pb.decode('test.All', pb.encode('test.All', {i64 = 2^53 - 1})).i64 == 2^53 - 1",
       "true"},
      {"return pb.decode('test.All', pb.encode('test.All', {i64 = -2^63})).i64 == -2^63", "true"},
      {"return pb.decode('test.All', pb.encode('test.All', {u64 = 2^64 - 2^11})).u64 == 2^64 - "
       "2^11",
       "true"},
      {"return pb.decode('test.All', pb.encode('test.All', {f = 0.1})).f == 0.1", "false"},
      // The largest 64-bit values round up to 2^63 and 2^64, which encode takes as the largest.
      {"return pb.encode('test.All', {u64 = 2^64}) == "
       "'\\32\\255\\255\\255\\255\\255\\255\\255\\255\\255\\1'",
       "true"},
      {"local b = '\\24\\255\\255\\255\\255\\255\\255\\255\\255\\127' "
       "local t = pb.decode('test.All', b) return t.i64 == 2^63, pb.encode('test.All', t) == b",
       "true, true"},
      {"return pb.decode('test.All', pb.encode('test.All', {d = 0/0})).d ~= "
       "pb.decode('test.All', pb.encode('test.All', {d = 0/0})).d",
       "true"},
      {"return pb.decode('test.All', pb.encode('test.All', {d = -math.huge})).d", "-inf"},
  });
}

TEST_F(PbTest, RegisterRules) {
  const TempDir dir;
  SetString("path", dir.Write("set.pb", descriptorSet_).string());
  SetString("missing", (dir.Path() / "none.pb").string());
  // The same set again is skipped, by bytes or by file.
  EXPECT_EQ(Run("pb.register(fixture) pb.register_file(path) return pb.lasterror()"), "nil");
  EXPECT_NE(Run("return pb.register_file(missing)").find("error: pbc.register_file: cannot open"),
            std::string::npos);
  // Empty input is refused like damaged input. The raised message is short, and the reason is left
  // in pb.lasterror.
  const std::vector<std::string> bad = {"'junk'", "''", "'\\10\\3abc'", "string.rep('\\255', 64)"};
  for (const std::string& bytes : bad) {
    EXPECT_EQ(Run("return pcall(pb.register, " + bytes + ")"), "false, register fail") << bytes;
    EXPECT_EQ(Run("return pb.lasterror() ~= nil"), "true");
  }
  EXPECT_EQ(Run("return pcall(pb.register)").rfind("false, bad argument #1", 0), 0u);
}

// The second file of the set imports the first. Registered alone it must fail, yet inside one set
// the order of the files does not matter, as the reversed set shows.
TEST_F(PbTest, DependenciesMustComeFirstOrInTheSameSet) {
  gp::FileDescriptorSet set;
  ASSERT_TRUE(set.ParseFromString(descriptorSet_));
  ASSERT_EQ(set.file_size(), 2);
  gp::FileDescriptorSet base, dependent, reversed;
  *base.add_file() = set.file(0);
  *dependent.add_file() = set.file(1);
  *reversed.add_file() = set.file(1);
  *reversed.add_file() = set.file(0);

  struct Step {
    std::string bytes;
    const char* expected;
  };
  // A fresh state for each order of registering.
  const std::vector<std::vector<Step>> orders = {
      {{dependent.SerializeAsString(), "false, register fail"},
       {base.SerializeAsString(), "true"},
       {dependent.SerializeAsString(), "true"}},
      {{reversed.SerializeAsString(), "true"}},
  };
  for (const auto& order : orders) {
    // The fixture's own state already holds both files, so the orders have to be tried in states
    // that start without them.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    orvo::modules::RegisterBuiltinModules(L);
    for (const Step& step : order) {
      std::string error;
      // The dependent set is offered twice with the same bytes. Its first, failed attempt must not
      // be remembered as registered, or the last step would be skipped and its types would stay
      // unknown.
      const bool ok = orvo::modules::pbc::RegisterDescriptorSet(L, step.bytes, &error);
      EXPECT_EQ(ok ? "true" : "false, register fail", std::string(step.expected)) << error;
    }
    luaL_dostring(L,
                  "local pb = require 'pbc' "
                  "return pb.decode('test3.P3', pb.encode('test3.P3', {n = 0, maybe = 0, "
                  "inner = {x = 1}})).inner.x");
    // If the chunk failed, its error message would be on top of the stack and convert to 0, so
    // this also catches a script error.
    EXPECT_EQ(lua_tonumber(L, -1), 1);
    lua_close(L);
  }
}

// Plain proto3 fields have no presence, so zero, empty text and an empty list encode to nothing.
// The optional field maybe takes two bytes at zero, a key and a value. Repeated numbers are packed
// by default: one key, the length 2, then the values 1 and 2.
TEST_F(PbTest, ProtoThreeFields) {
  Check({
      {"return #pb.encode('test3.P3', {n = 0, s = '', v = {}})", "0"},
      // A proto3 optional field has presence: written even at zero.
      {"return #pb.encode('test3.P3', {maybe = 0})", "2"},
      {"return pb.encode('test3.P3', {v = {1, 2}}) == '\\18\\2\\1\\2'", "true"},
  });
}

}  // namespace
}  // namespace orvo::test
