/*
 * Binds the JSON encoder and decoder to Lua as a module table of closures. The closures share two
 * marker metatables as upvalues: decoding passes them to Decode, and object and array attach them
 * to script tables. Work that can throw runs inside GuardedCall, while argument checks that raise
 * Lua errors come before it. Malformed JSON is an ordinary result, nil and a message, but file
 * failures are thrown.
 */
#include "modules/rapidjson/LuaRapidJson.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "modules/LuaGuard.h"
#include "modules/rapidjson/JsonDecoder.h"
#include "modules/rapidjson/JsonEncoder.h"

namespace orvo::modules::json {
namespace {

// Upvalues shared by every function of the module.
constexpr int kObjectMeta = 1;  // metatable marking decoded objects: {__jsontype = "object"}
constexpr int kArrayMeta = 2;   // metatable marking decoded arrays: {__jsontype = "array"}
// Must equal the number of markers luaopen_rapidjson pushes, in the order of the indices above.
constexpr int kUpvalues = 2;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads errno, so call it straight after the failing fopen, before another library call can change
// it.
std::string FileError(const char* what, const char* path) {
  return std::string("rapidjson.") + what + ": cannot open '" + path + "': " + std::strerror(errno);
}

// Pushes the decoded value, or nil and the message.
int PushDecoded(lua_State* L, std::string_view text) {
  std::string error;
  if (Decode(L, text, lua_upvalueindex(kObjectMeta), lua_upvalueindex(kArrayMeta), &error)) {
    return 1;
  }
  lua_pushnil(L);
  lua_pushlstring(L, error.data(), error.size());
  return 2;
}

int LuaEncode(lua_State* L) {
  return GuardedCall(L, [L] {
    const EncodeOptions options = ReadEncodeOptions(L, 2);
    Encode(L, 1, options,
           [L](std::string_view text) { lua_pushlstring(L, text.data(), text.size()); });
    return 1;
  });
}

int LuaDecode(lua_State* L) {
  // The type is tested directly because luaL_checkstring would also accept a number. Raising here,
  // outside the guard, is possible because no C++ object with a destructor is alive yet for a
  // longjmp to skip.
  if (lua_type(L, 1) != LUA_TSTRING) {
    return luaL_error(L, "bad argument #1 to 'decode' (string expected, got %s)",
                      luaL_typename(L, 1));
  }
  // The explicit length keeps embedded zero bytes. The pointer stays valid while the string
  // remains at stack index 1.
  std::size_t length = 0;
  const char* text = lua_tolstring(L, 1, &length);
  return GuardedCall(L,
                     [L, text, length] { return PushDecoded(L, std::string_view(text, length)); });
}

int LuaLoad(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  return GuardedCall(L, [L, path] {
    const File file(std::fopen(path, "rb"));
    if (!file) throw std::runtime_error(FileError("load", path));
    std::string text;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
      text.append(chunk, got);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and without it a partial read would be decoded as the whole text.
    if (std::ferror(file.get())) {
      throw std::runtime_error(std::string("rapidjson.load: cannot read '") + path +
                               "': " + std::strerror(errno));
    }
    std::string_view view(text);
    // Skips a UTF-8 byte order mark. substr clamps, so a file shorter than three bytes just
    // compares unequal.
    if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    return PushDecoded(L, view);
  });
}

int LuaDump(lua_State* L) {
  const char* path = luaL_checkstring(L, 2);
  return GuardedCall(L, [L, path] {
    const EncodeOptions options = ReadEncodeOptions(L, 3);
    // Encode first: a value that cannot be encoded leaves an existing file untouched.
    Encode(L, 1, options, [path](std::string_view text) {
      // Opening with "wb" truncates the file, so from here on the old content is gone even if the
      // write fails.
      File file(std::fopen(path, "wb"));
      if (!file) throw std::runtime_error(FileError("dump", path));
      const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
      // Buffered data may fail to reach the file only at fclose, so its result counts too.
      // release() gives up ownership first, or FileCloser would close the handle a second time.
      // After a short write the release is not reached and FileCloser does the closing.
      if (!written || std::fclose(file.release()) != 0) {
        throw std::runtime_error(std::string("rapidjson.dump: cannot write '") + path +
                                 "': " + std::strerror(errno));
      }
    });
    lua_pushboolean(L, 1);
    return 1;
  });
}

// Marks the table argument (a new table when none is given) as an object or array. A table that
// already has a metatable of its own keeps it and gets the __jsontype field set on it.
int Mark(lua_State* L, int markerMeta, const char* kind) {
  if (lua_isnoneornil(L, 1)) {
    // Drops an explicit nil so that the new table lands at index 1, where the rest of the function
    // expects it.
    lua_settop(L, 0);
    lua_newtable(L);
  } else {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
  }
  // The shared markers must not be edited: setting "array" on the object marker would change every
  // table that carries it. A table marked by this module therefore gets its metatable swapped
  // below. A foreign metatable is edited in place, which also marks any other table using it.
  if (lua_getmetatable(L, 1)) {
    const bool ours = lua_rawequal(L, -1, lua_upvalueindex(kObjectMeta)) ||
                      lua_rawequal(L, -1, lua_upvalueindex(kArrayMeta));
    if (!ours) {
      lua_pushstring(L, kind);
      lua_setfield(L, -2, "__jsontype");
      lua_settop(L, 1);
      return 1;
    }
    lua_pop(L, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(markerMeta));
  lua_setmetatable(L, 1);
  return 1;
}

int LuaObject(lua_State* L) {
  return Mark(L, kObjectMeta, "object");
}
int LuaArray(lua_State* L) {
  return Mark(L, kArrayMeta, "array");
}

void PushMarker(lua_State* L, const char* kind) {
  lua_createtable(L, 0, 1);
  lua_pushstring(L, kind);
  lua_setfield(L, -2, "__jsontype");
}

}  // namespace
}  // namespace orvo::modules::json

extern "C" int luaopen_rapidjson(lua_State* L) {
  using namespace orvo::modules::json;
  lua_createtable(L, 0, 10);
  const int module = lua_gettop(L);
  // The push order fixes the upvalue numbers: object first for kObjectMeta, array second for
  // kArrayMeta.
  PushMarker(L, "object");
  PushMarker(L, "array");
  orvo::modules::SetClosure(L, module, "encode", LuaEncode, kUpvalues);
  orvo::modules::SetClosure(L, module, "decode", LuaDecode, kUpvalues);
  orvo::modules::SetClosure(L, module, "load", LuaLoad, kUpvalues);
  orvo::modules::SetClosure(L, module, "dump", LuaDump, kUpvalues);
  orvo::modules::SetClosure(L, module, "object", LuaObject, kUpvalues);
  orvo::modules::SetClosure(L, module, "array", LuaArray, kUpvalues);
  lua_settop(L, module);
  // Light userdata compare equal by address, so scripts can test a value with == against this
  // null.
  lua_pushlightuserdata(L, nullptr);
  lua_setfield(L, module, "null");
  lua_pushliteral(L, "rapidjson");
  lua_setfield(L, module, "_NAME");
  lua_pushliteral(L, "1.0.0");
  lua_setfield(L, module, "_VERSION");
  return 1;
}
