/*
 * Converts Lua tables to protobuf bytes and back with no generated classes, driven by descriptors
 * loaded at run time. The constructor fills the descriptor pool, and Install then exposes two Lua
 * closures that carry a pointer to the codec. Encoding fills a scratch message from the table
 * through reflection and serialises it; decoding parses into such a message and builds a table
 * from it. Scratch messages and the output buffer are reused between calls, so one codec must not
 * be used by two threads at once.
 */
#include "DynamicCodec.h"

#include <google/protobuf/descriptor.pb.h>

#include <stdexcept>

namespace orvo::bench {
namespace {

namespace gp = google::protobuf;
using Field = gp::FieldDescriptor;

// The first upvalue is the pointer Install stored in the closure.
DynamicCodec* Self(lua_State* L) {
  return static_cast<DynamicCodec*>(lua_touserdata(L, lua_upvalueindex(1)));
}

}  // namespace

DynamicCodec::DynamicCodec(std::string_view descriptorSet) {
  gp::FileDescriptorSet set;
  if (!set.ParseFromArray(descriptorSet.data(), static_cast<int>(descriptorSet.size()))) {
    throw std::runtime_error("not a descriptor set");
  }
  for (const gp::FileDescriptorProto& file : set.file()) {
    // BuildFile returns null if a file's imports are not in the pool yet, so the set has to list
    // each file after those it depends on.
    if (pool_.BuildFile(file) == nullptr) throw std::runtime_error("bad descriptor " + file.name());
  }
}

void DynamicCodec::Install(lua_State* L, const char* name) {
  lua_newtable(L);
  // Light userdata holds a bare pointer: Lua does not keep the codec alive, so it must outlive the
  // use of both functions and stay at its address.
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, Encode, 1);
  lua_setfield(L, -2, "encode");
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, Decode, 1);
  lua_setfield(L, -2, "decode");
  lua_setglobal(L, name);
}

// Returns the one message kept for this type, emptied but still holding memory from earlier calls.
// The next call for the same type clears it again, so the result must be used up before then.
gp::Message& DynamicCodec::Scratch(const std::string& type) {
  auto it = scratch_.find(type);
  if (it == scratch_.end()) {
    const gp::Descriptor* descriptor = pool_.FindMessageTypeByName(type);
    if (descriptor == nullptr) throw std::runtime_error("unknown type " + type);
    it = scratch_.emplace(type, factory_.GetPrototype(descriptor)->New()).first;
  }
  it->second->Clear();
  return *it->second;
}

// table must be an absolute stack index, because the function pushes values while still reading
// from it. Keys that match no field of the message type are ignored.
void DynamicCodec::FromTable(lua_State* L, int table, gp::Message& message) {
  const gp::Descriptor& type = *message.GetDescriptor();
  const gp::Reflection& r = *message.GetReflection();
  for (int i = 0; i < type.field_count(); ++i) {
    const Field& f = *type.field(i);
    lua_getfield(L, table, f.name().c_str());
    const int value = lua_gettop(L);
    if (lua_isnil(L, value)) {
      lua_pop(L, 1);
      continue;
    }
    const int count = f.is_repeated() ? static_cast<int>(lua_objlen(L, value)) : 1;
    for (int n = 1; n <= count; ++n) {
      if (f.is_repeated()) lua_rawgeti(L, value, n);
      // The value to convert: with the field at index 3, a list element was just pushed at 4,
      // while a single value is read at 3 itself.
      const int v = lua_gettop(L);
      switch (f.cpp_type()) {
        case Field::CPPTYPE_STRING: {
          std::size_t length = 0;
          const char* text = lua_tolstring(L, v, &length);
          if (f.is_repeated()) {
            r.AddString(&message, &f, std::string(text, length));
          } else {
            r.SetString(&message, &f, std::string(text, length));
          }
          break;
        }
        case Field::CPPTYPE_INT32:
          if (f.is_repeated()) {
            r.AddInt32(&message, &f, static_cast<std::int32_t>(lua_tonumber(L, v)));
          } else {
            r.SetInt32(&message, &f, static_cast<std::int32_t>(lua_tonumber(L, v)));
          }
          break;
        case Field::CPPTYPE_ENUM: {
          // Enum values are given by name, such as 'HOME', and not by number.
          const gp::EnumValueDescriptor* e = f.enum_type()->FindValueByName(lua_tostring(L, v));
          if (e == nullptr) throw std::runtime_error("bad enum value");
          if (f.is_repeated()) {
            r.AddEnum(&message, &f, e);
          } else {
            r.SetEnum(&message, &f, e);
          }
          break;
        }
        case Field::CPPTYPE_MESSAGE:
          // The nested message is created inside its parent, which owns it, and filled in place.
          // An empty table still marks the field as set.
          FromTable(
              L, v,
              f.is_repeated() ? *r.AddMessage(&message, &f) : *r.MutableMessage(&message, &f));
          break;
        default:
          throw std::runtime_error("field type not needed by the benchmark");
      }
      if (f.is_repeated()) lua_pop(L, 1);
    }
    lua_settop(L, value - 1);
  }
}

void DynamicCodec::ToTable(lua_State* L, const gp::Message& message) {
  const gp::Reflection& r = *message.GetReflection();
  std::vector<const Field*> fields;
  // Lists just the fields that are set and the repeated ones that are not empty, so defaults do
  // not appear in the table.
  r.ListFields(message, &fields);
  lua_createtable(L, 0, static_cast<int>(fields.size()));
  const int table = lua_gettop(L);
  for (const Field* f : fields) {
    const int count = f->is_repeated() ? r.FieldSize(message, f) : 1;
    if (f->is_repeated()) lua_createtable(L, count, 0);
    for (int n = 0; n < count; ++n) {
      switch (f->cpp_type()) {
        case Field::CPPTYPE_STRING: {
          // Filled only if reflection cannot hand out a reference to the stored string; it must
          // live until Lua has copied the bytes.
          std::string scratch;
          const std::string& s = f->is_repeated()
                                     ? r.GetRepeatedStringReference(message, f, n, &scratch)
                                     : r.GetStringReference(message, f, &scratch);
          lua_pushlstring(L, s.data(), s.size());
          break;
        }
        case Field::CPPTYPE_INT32:
          lua_pushnumber(
              L, f->is_repeated() ? r.GetRepeatedInt32(message, f, n) : r.GetInt32(message, f));
          break;
        case Field::CPPTYPE_ENUM: {
          const std::string& name = f->is_repeated() ? r.GetRepeatedEnum(message, f, n)->name()
                                                     : r.GetEnum(message, f)->name();
          lua_pushlstring(L, name.data(), name.size());
          break;
        }
        case Field::CPPTYPE_MESSAGE:
          ToTable(
              L, f->is_repeated() ? r.GetRepeatedMessage(message, f, n) : r.GetMessage(message, f));
          break;
        default:
          throw std::runtime_error("field type not needed by the benchmark");
      }
      // Protobuf counts elements from 0, Lua from 1.
      if (f->is_repeated()) lua_rawseti(L, -2, n + 1);
    }
    lua_setfield(L, table, f->name().c_str());
  }
}

int DynamicCodec::Encode(lua_State* L) {
  DynamicCodec& self = *Self(L);
  gp::Message& message = self.Scratch(luaL_checkstring(L, 1));
  self.FromTable(L, 2, message);
  self.out_.clear();
  // The partial variants here and in Decode accept a message that lacks required fields.
  message.SerializePartialToString(&self.out_);
  lua_pushlstring(L, self.out_.data(), self.out_.size());
  return 1;
}

int DynamicCodec::Decode(lua_State* L) {
  DynamicCodec& self = *Self(L);
  gp::Message& message = self.Scratch(luaL_checkstring(L, 1));
  std::size_t length = 0;
  const char* bytes = luaL_checklstring(L, 2, &length);
  if (!message.ParsePartialFromArray(bytes, static_cast<int>(length))) {
    // Malformed bytes give false instead of a Lua error.
    lua_pushboolean(L, 0);
    return 1;
  }
  self.ToTable(L, message);
  return 1;
}

}  // namespace orvo::bench
