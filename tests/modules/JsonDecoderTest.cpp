// Decode's single-pass path against RapidJSON's reader alone, on mutated documents: both must
// give the same value or the same message.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "modules/rapidjson/JsonDecoder.h"

namespace orvo::test {
namespace {

using modules::json::Decode;
using modules::json::DecodeWithReader;

// Feeds randomly damaged JSON to two decoding entry points in one Lua state and requires matching
// outcomes. Mutate alters a seed text, both decoders then push a value or fill an error string,
// and Same compares the two pushed values in depth. Two tables kept at stack slots 1 and 2 serve
// as object and array metatables for both calls, so the stack must be back at height 2 after each
// round.
struct Closer {
  void operator()(lua_State* L) const { lua_close(L); }
};

// Same type, same number bits, same bytes; tables with the same metatable and equal entries.
// `a` and `b` are absolute indices.
bool Same(lua_State* L, int a, int b) {
  if (lua_type(L, a) != lua_type(L, b)) return false;
  switch (lua_type(L, a)) {
    case LUA_TNUMBER: {
      const double x = lua_tonumber(L, a);
      const double y = lua_tonumber(L, b);
      // Comparing bits tells -0 from 0, which == would treat as equal.
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case LUA_TSTRING:
    case LUA_TBOOLEAN:
    case LUA_TLIGHTUSERDATA:
      return lua_rawequal(L, a, b) != 0;
    case LUA_TTABLE:
      break;
    default:
      return false;
  }
  // Both tables must carry a metatable: lua_getmetatable pushes nothing for a table without one,
  // and the pop of two would then remove the caller's values.
  lua_getmetatable(L, a);
  lua_getmetatable(L, b);
  const bool sameMeta = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  if (!sameMeta || lua_objlen(L, a) != lua_objlen(L, b)) return false;
  // Rises for entries of a and falls for entries of b, so a key found just in b leaves it below
  // zero.
  int count = 0;
  lua_pushnil(L);
  while (lua_next(L, a) != 0) {
    ++count;
    lua_pushvalue(L, -2);
    lua_rawget(L, b);
    const int top = lua_gettop(L);
    if (!Same(L, top - 1, top)) {
      lua_pop(L, 4);
      return false;
    }
    lua_pop(L, 2);
  }
  lua_pushnil(L);
  while (lua_next(L, b) != 0) {
    --count;
    lua_pop(L, 1);
  }
  return count == 0;
}

// Documents to mutate, and the bytes mutations insert (JSON's own, plus a few that are not).
const std::vector<std::string> kSeeds = {
    R"({"id":1,"name":"player_1","score":12.25,"on":true,"off":false,"none":null,"tags":["a","b"]})",
    R"([0,-0,1e2,-1.5E-3,123456789012345678,0.000001,1e308,2.5e-320,[[]],{"":{}}])",
    R"(["a\"b\\c\/\b\f\n\r\t","\u00e9\ud83d\ude00","\udc00",{"k\u0041":"v"}])",
    " \t\r\n{ \"a\" : [ 1 , 2 ] , \"b\" : { } }\n",
};
constexpr char kAlphabet[] = "{}[]:,\"\\/0123456789.eE+-ubfnrtaxl \t\n\xff\x01";

std::string Mutate(std::string text, std::mt19937& random) {
  const int edits = static_cast<int>(random() % 4) + 1;
  // Truncating at 0 can empty the text; stopping then avoids a modulo by zero.
  for (int i = 0; i < edits && !text.empty(); ++i) {
    const std::size_t at = random() % text.size();
    // The -1 keeps the literal's terminating zero byte out of the choice.
    const char byte = kAlphabet[random() % (sizeof kAlphabet - 1)];
    switch (random() % 4) {
      case 0:
        text[at] = byte;
        break;
      case 1:
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte);
        break;
      case 2:
        text.erase(at, 1);
        break;
      default:
        text.resize(at);
        break;
    }
  }
  return text;
}

TEST(JsonDecoderTest, BothPathsAgreeOnMutatedDocuments) {
  const std::unique_ptr<lua_State, Closer> state(luaL_newstate());
  lua_State* L = state.get();
  lua_newtable(L);  // 1: object metatable
  lua_newtable(L);  // 2: array metatable
  std::mt19937 random(20261223);
  for (int i = 0; i < 50000; ++i) {
    // The first four rounds use the seeds unchanged; round i = 5 mutates seed 5 % 4 = 1.
    const std::string text =
        i < static_cast<int>(kSeeds.size()) ? kSeeds[i] : Mutate(kSeeds[i % kSeeds.size()], random);
    std::string fastError;
    std::string readerError;
    const bool fast = Decode(L, text, 1, 2, &fastError);
    const bool reader = DecodeWithReader(L, text, 1, 2, &readerError);
    ASSERT_EQ(fast, reader) << text;
    if (fast) {
      ASSERT_TRUE(Same(L, lua_gettop(L) - 1, lua_gettop(L))) << text;
      lua_pop(L, 2);
    } else {
      ASSERT_EQ(fastError, readerError) << text;
    }
    ASSERT_EQ(lua_gettop(L), 2) << text;
    if (i % 1000 == 0) lua_gc(L, LUA_GCCOLLECT, 0);
  }
}

}  // namespace
}  // namespace orvo::test
