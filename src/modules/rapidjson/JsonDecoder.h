#pragma once
// JSON text -> Lua value.
#include <lua.hpp>

#include <string>
#include <string_view>

namespace orvo::modules::json {

// Arrays and objects nested deeper than this are a decode error. The reader recurses once per
// level (measured 9% cheaper than its iterative mode), as does the single-pass decoder tried
// first; both refuse the level past this one before descending, so this bounds the C stack as
// well as the Lua stack.
constexpr int kMaxDecodeDepth = 1000;

// Decodes `text`. On success pushes the value and returns true: objects and arrays are new tables
// carrying the metatables at the absolute indices `objectMeta` and `arrayMeta`, JSON null is the
// NULL light userdata, numbers are Lua numbers. On failure pushes nothing, returns false and sets
// `error` to the parser's message followed by the byte offset in parentheses. The byte after
// `text` must be readable and NUL, as it is after a Lua string or a std::string.
bool Decode(lua_State* L, std::string_view text, int objectMeta, int arrayMeta, std::string* error);

// The same through RapidJSON's reader alone, which Decode falls back on; kept apart so tests can
// check that both give the same values and messages.
bool DecodeWithReader(lua_State* L, std::string_view text, int objectMeta, int arrayMeta,
                      std::string* error);

}  // namespace orvo::modules::json
