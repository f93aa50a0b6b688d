#pragma once
// Message and enum types compiled from registered descriptor sets into the tables the wire codec
// walks. Knows nothing of Lua.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace google::protobuf {
class Descriptor;
class DescriptorPool;
class EnumDescriptor;
class FieldDescriptor;
class FileDescriptor;
}  // namespace google::protobuf

namespace orvo::modules::pbc {

enum class FieldType : std::uint8_t {
  Double,
  Float,
  Int64,
  UInt64,
  Int32,
  Fixed64,
  Fixed32,
  Bool,
  String,
  Message,
  Bytes,
  UInt32,
  Enum,
  SFixed32,
  SFixed64,
  SInt32,
  SInt64
};

enum WireType : std::uint8_t {
  kWireVarint = 0,
  kWireFixed64 = 1,
  kWireLength = 2,
  kWireStartGroup = 3,
  kWireEndGroup = 4,
  kWireFixed32 = 5
};

struct PbMessage;

struct PbEnum {
  std::string fullName;
  int id = 0;                                                // 1-based, dense
  std::vector<std::pair<std::string, std::int32_t>> values;  // declaration order
};

struct PbField {
  std::string name;
  std::string fullName;  // "pkg.Msg.field", for messages
  std::int32_t number = 0;
  int index = 0;  // 1-based position in PbMessage::fields
  FieldType type = FieldType::Int32;
  WireType wire = kWireVarint;  // of one unpacked value
  bool repeated = false;
  bool packed = false;        // repeated numeric values written as one length-delimited run
  bool packable = false;      // repeated numeric: both layouts are read
  bool writeDefault = false;  // required and oneof members are written even when default
  bool oneof = false;         // member of a oneof (an explicit-presence proto3 field included)
  const PbMessage* message = nullptr;
  const PbEnum* enumType = nullptr;
  double defaultNumber = 0;  // numeric types and the enum's number
  bool defaultBool = false;
  std::string defaultString;  // strings, bytes and the enum's value name
};

struct PbMessage {
  std::string fullName;
  int id = 0;                                // 1-based, dense
  std::vector<PbField> fields;               // ascending field number
  std::vector<std::uint32_t> indexByNumber;  // number -> index, 0 none; empty when sparse

  // The field with `number`, or nullptr.
  const PbField* Find(std::uint32_t number) const;
  // The field named `name`, or nullptr (linear; for the slow paths only).
  const PbField* FindByName(std::string_view name) const;
};

class PbSchema {
 public:
  struct Added {
    std::vector<const PbMessage*> messages;
    std::vector<const PbEnum*> enums;
  };

  PbSchema();
  ~PbSchema();
  PbSchema(const PbSchema&) = delete;
  PbSchema& operator=(const PbSchema&) = delete;

  // Registers the files of a serialized FileDescriptorSet (protoc -o). Files whose name is
  // already registered are skipped; every dependency must be registered already or be in the
  // same set (in any order). All or nothing: throws std::runtime_error with the reason and
  // registers nothing when any file fails. Returns the types that were added.
  Added Register(std::string_view bytes);

  const PbMessage& message(int id) const { return *messages_[static_cast<std::size_t>(id - 1)]; }
  const PbEnum& enumType(int id) const { return *enums_[static_cast<std::size_t>(id - 1)]; }
  const PbMessage* FindMessage(std::string_view fullName) const;
  const PbEnum* FindEnum(std::string_view fullName) const;
  const google::protobuf::DescriptorPool& pool() const { return *pool_; }

 private:
  void AddTypes(const google::protobuf::FileDescriptor& file, Added& added);
  void AddMessage(const google::protobuf::Descriptor& type, Added& added);
  void AddEnum(const google::protobuf::EnumDescriptor& type, Added& added);
  void CompileFields(const google::protobuf::Descriptor& type, PbMessage& message) const;
  PbField CompileField(const google::protobuf::FieldDescriptor& field) const;

  std::unique_ptr<google::protobuf::DescriptorPool> pool_;
  std::deque<std::unique_ptr<PbMessage>> messages_;
  std::deque<std::unique_ptr<PbEnum>> enums_;
  std::unordered_map<const google::protobuf::Descriptor*, PbMessage*> messageOf_;
  std::unordered_map<const google::protobuf::EnumDescriptor*, PbEnum*> enumOf_;
  std::unordered_map<std::string, PbMessage*> messageByName_;
  std::unordered_map<std::string, PbEnum*> enumByName_;
};

}  // namespace orvo::modules::pbc
