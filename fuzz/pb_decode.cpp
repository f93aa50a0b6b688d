// Feeds arbitrary bytes to pbc.decode (and, for inputs starting with 0xFF, to pbc.register),
// then extracts and re-encodes what it decodes, through a real LuaJIT state. Google protobuf's
// own complaints about bad UTF-8 in descriptor strings go to standard error and are expected.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSeeds.h"
#include "modules/BuiltinModules.h"
#include "modules/pbc/LuaPbc.h"

namespace {

namespace gp = google::protobuf;

// A message with one field of every type, singular, repeated and packed, and itself nested.
gp::FileDescriptorProto EveryTypeFile() {
  gp::FileDescriptorProto file;
  file.set_name("fuzz/every.proto");
  file.set_package("fuzz");
  gp::EnumDescriptorProto* color = file.add_enum_type();
  color->set_name("Color");
  for (int i = 0; i < 3; ++i) {
    gp::EnumValueDescriptorProto* value = color->add_value();
    value->set_name("C" + std::to_string(i));
    value->set_number(i * 5);
  }
  gp::DescriptorProto* every = file.add_message_type();
  every->set_name("Every");
  int number = 1;
  for (int type = gp::FieldDescriptorProto::TYPE_DOUBLE;
       type <= gp::FieldDescriptorProto::TYPE_SINT64; ++type) {
    if (type == gp::FieldDescriptorProto::TYPE_GROUP) continue;
    for (int label = 0; label < 3; ++label) {
      gp::FieldDescriptorProto* field = every->add_field();
      field->set_name("f" + std::to_string(number));
      field->set_number(number++);
      field->set_type(static_cast<gp::FieldDescriptorProto::Type>(type));
      field->set_label(label == 0 ? gp::FieldDescriptorProto::LABEL_OPTIONAL
                                  : gp::FieldDescriptorProto::LABEL_REPEATED);
      const bool scalar = type != gp::FieldDescriptorProto::TYPE_STRING &&
                          type != gp::FieldDescriptorProto::TYPE_BYTES &&
                          type != gp::FieldDescriptorProto::TYPE_MESSAGE;
      if (label == 2 && scalar) field->mutable_options()->set_packed(true);
      if (type == gp::FieldDescriptorProto::TYPE_MESSAGE) field->set_type_name(".fuzz.Every");
      if (type == gp::FieldDescriptorProto::TYPE_ENUM) field->set_type_name(".fuzz.Color");
    }
  }
  return file;
}

std::string DescriptorSet() {
  gp::FileDescriptorSet set;
  *set.add_file() = EveryTypeFile();
  return set.SerializeAsString();
}

constexpr const char* kScript =
    "local pb = require 'pbc' "
    "local types = {'fuzz.Every'} "
    "local bytes = ... "
    "if bytes:byte(1) == 255 then pcall(pb.register, bytes:sub(2)) return end "
    "local type = types[(bytes:byte(1) or 0) % #types + 1] "
    "local t, err = pb.decode(type, bytes:sub(2)) "
    "if not t then assert(err == 'decode context error') return end "
    "local plain = pb.extract(t) "
    "local ok, again = pcall(pb.encode, type, plain) "
    "if ok then assert(pb.decode(type, again)) end";

// A fresh state per input: what the module keeps lives in memory LuaJIT allocates itself, which
// the leak checker cannot see into, and registering must not pile up across inputs.
struct State {
  struct Closer {
    void operator()(lua_State* state) const { lua_close(state); }
  };
  std::unique_ptr<lua_State, Closer> L{luaL_newstate()};
  State() {
    static const std::string set = DescriptorSet();
    luaL_openlibs(L.get());
    orvo::modules::RegisterBuiltinModules(L.get());
    orvo::modules::pbc::RegisterDescriptorSet(L.get(), set, nullptr);
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  gp::FileDescriptorSet sample;
  *sample.add_file() = EveryTypeFile();
  orvo::fuzz::WriteSeeds(argc, argv,
                         {std::string("\0", 1) + "\x08\x96\x01\x12\x03"
                                                 "abc",
                          std::string("\1", 1) + DescriptorSet(),
                          std::string("\2", 1) + "\x0a\x03"
                                                 "Msg\x12\x06\x0a\x01x\x18\x01",
                          std::string("\0", 1) + "\xd2\x01\x02\x08\x01",
                          std::string("\xff", 1) + sample.SerializeAsString(),
                          std::string("\0", 1) + "\x09\x00\x00\x00\x00\x00\x00\xf0\x7f"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const State state;
  lua_State* L = state.L.get();
  if (luaL_loadstring(L, kScript) != 0) __builtin_trap();
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  if (lua_pcall(L, 1, 0, 0) != 0) {
    // Only the assertions above may raise; a failed one is a real fault.
    const std::string message = lua_tostring(L, -1);
    if (message.find("assertion failed") != std::string::npos) __builtin_trap();
  }
  return 0;
}
