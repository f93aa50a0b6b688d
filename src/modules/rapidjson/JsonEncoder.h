#pragma once
// Lua value -> JSON text.
#include <lua.hpp>

#include <functional>
#include <string_view>

namespace orvo::modules::json {

constexpr int kDefaultMaxDepth = 128;
// Nesting the encoder never goes past, whatever max_depth asks: it bounds the C and Lua stacks.
constexpr int kMaxDepthLimit = 1000;

struct EncodeOptions {
  bool pretty = false;             // 4-space indent, "key": value
  bool sortKeys = false;           // object keys in byte order
  bool emptyTableAsArray = false;  // an unmarked empty table is [] instead of {}
  int maxDepth = kDefaultMaxDepth;
};

// Reads the options table at `index` (none or nil gives the defaults). May run metamethods.
// Throws std::runtime_error for an options value that is not a table or a bad max_depth.
EncodeOptions ReadEncodeOptions(lua_State* L, int index);

// Encodes the Lua value at `index` and hands the whole text to `consume` once. Tables follow
// their metatable's __jsontype mark ("array", any other string: object), else a positive raw
// length makes the array 1..#t and anything else an object of the string keys. Throws
// std::runtime_error naming what was wrong and where (NaN, infinities, functions, userdata other
// than the null light userdata, threads, nesting past max_depth). Leaves the stack as found.
void Encode(lua_State* L, int index, const EncodeOptions& options,
            const std::function<void(std::string_view)>& consume);

}  // namespace orvo::modules::json
