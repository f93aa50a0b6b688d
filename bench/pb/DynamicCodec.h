#pragma once
// The road not taken, kept to measure it: Lua tables to and from protobuf bytes through Google
// protobuf's dynamic messages and reflection, with the same table shapes as the "pbc" module.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>

#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace orvo::bench {

class DynamicCodec {
 public:
  explicit DynamicCodec(std::string_view descriptorSet);

  // Sets the Lua global `name` to a table of encode(type, table) and decode(type, bytes).
  void Install(lua_State* L, const char* name);

 private:
  google::protobuf::Message& Scratch(const std::string& type);
  void FromTable(lua_State* L, int table, google::protobuf::Message& message);
  void ToTable(lua_State* L, const google::protobuf::Message& message);
  static int Encode(lua_State* L);
  static int Decode(lua_State* L);

  google::protobuf::DescriptorPool pool_;
  google::protobuf::DynamicMessageFactory factory_;
  std::map<std::string, std::unique_ptr<google::protobuf::Message>, std::less<>> scratch_;
  std::string out_;
};

}  // namespace orvo::bench
