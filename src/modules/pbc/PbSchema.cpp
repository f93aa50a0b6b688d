/*
 * Turns serialized descriptor sets into compact message and enum records that can be searched
 * without protobuf reflection. Register parses a set, tries its new files in a scratch pool,
 * builds them in the lasting pool, and then compiles them in two passes: AddTypes creates the
 * records and assigns ids, and CompileFields fills in the fields. The passes cannot be swapped,
 * because a compiled field points at the record of its message or enum type. The descriptor maps
 * tie both passes together, and the name maps serve later lookups.
 */
#include "modules/pbc/PbSchema.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace orvo::modules::pbc {
namespace {

namespace gp = google::protobuf;

// Beyond this the number -> field table would be mostly empty; binary search instead.
constexpr std::uint32_t kDenseNumberLimit = 4096;

// Joins the errors of one build into a single text, so that the exception thrown afterwards can
// carry them together, as in "a.proto: pkg.A.x: reason; a.proto: pkg.B: reason".
class CollectErrors : public gp::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& filename, const std::string& element, const gp::Message*,
                ErrorLocation, const std::string& message) override {
    if (!text.empty()) text += "; ";
    text += filename + ": " + (element.empty() ? "" : element + ": ") + message;
  }
  std::string text;
};

// Besides mapping the type, this is the one place that refuses groups: RejectGroups calls it just
// for the exception, CompileField for the result.
FieldType TypeOf(const gp::FieldDescriptor& field) {
  switch (field.type()) {
    case gp::FieldDescriptor::TYPE_DOUBLE:
      return FieldType::Double;
    case gp::FieldDescriptor::TYPE_FLOAT:
      return FieldType::Float;
    case gp::FieldDescriptor::TYPE_INT64:
      return FieldType::Int64;
    case gp::FieldDescriptor::TYPE_UINT64:
      return FieldType::UInt64;
    case gp::FieldDescriptor::TYPE_INT32:
      return FieldType::Int32;
    case gp::FieldDescriptor::TYPE_FIXED64:
      return FieldType::Fixed64;
    case gp::FieldDescriptor::TYPE_FIXED32:
      return FieldType::Fixed32;
    case gp::FieldDescriptor::TYPE_BOOL:
      return FieldType::Bool;
    case gp::FieldDescriptor::TYPE_STRING:
      return FieldType::String;
    case gp::FieldDescriptor::TYPE_MESSAGE:
      return FieldType::Message;
    case gp::FieldDescriptor::TYPE_BYTES:
      return FieldType::Bytes;
    case gp::FieldDescriptor::TYPE_UINT32:
      return FieldType::UInt32;
    case gp::FieldDescriptor::TYPE_ENUM:
      return FieldType::Enum;
    case gp::FieldDescriptor::TYPE_SFIXED32:
      return FieldType::SFixed32;
    case gp::FieldDescriptor::TYPE_SFIXED64:
      return FieldType::SFixed64;
    case gp::FieldDescriptor::TYPE_SINT32:
      return FieldType::SInt32;
    case gp::FieldDescriptor::TYPE_SINT64:
      return FieldType::SInt64;
    case gp::FieldDescriptor::TYPE_GROUP:
      break;
  }
  throw std::runtime_error("field " + field.full_name() + ": groups are not supported");
}

WireType WireOf(FieldType type) {
  switch (type) {
    case FieldType::Double:
    case FieldType::Fixed64:
    case FieldType::SFixed64:
      return kWireFixed64;
    case FieldType::Float:
    case FieldType::Fixed32:
    case FieldType::SFixed32:
      return kWireFixed32;
    case FieldType::String:
    case FieldType::Bytes:
    case FieldType::Message:
      return kWireLength;
    // Bool, Enum and the integer types without a fixed width, SInt32 and SInt64 included, travel
    // as varints.
    default:
      return kWireVarint;
  }
}

// Walks nested types too, so a group deep inside a message is found while the set is still on
// trial.
void RejectGroups(const gp::Descriptor& type) {
  for (int i = 0; i < type.field_count(); ++i)
    TypeOf(*type.field(i));
  for (int i = 0; i < type.nested_type_count(); ++i)
    RejectGroups(*type.nested_type(i));
}

std::string StripDot(std::string_view name) {
  // Removes one dot at most: ".pkg.A" becomes "pkg.A", the form in which names are stored.
  if (!name.empty() && name.front() == '.') name.remove_prefix(1);
  return std::string(name);
}

gp::FileDescriptorSet ParseSet(std::string_view bytes) {
  gp::FileDescriptorSet set;
  // ParseFromArray takes an int length, so the size is tested before the cast.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX) ||
      !set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    throw std::runtime_error("the bytes are not a descriptor set");
  }
  // Random bytes often parse as a set of unknown fields; a real set has files and nothing else.
  if (!set.unknown_fields().empty() || set.file_size() == 0) {
    throw std::runtime_error("the bytes are not a descriptor set");
  }
  return set;
}

}  // namespace

const PbField* PbMessage::Find(std::uint32_t number) const {
  // Entries hold the 1-based field index, with 0 for no field. Fields numbered 1 and 5 give {0, 1,
  // 0, 0, 0, 2}: 5 leads to fields[1], 3 finds 0, and 9 is past the end.
  if (!indexByNumber.empty()) {
    if (number >= indexByNumber.size()) return nullptr;
    const std::uint32_t index = indexByNumber[number];
    return index == 0 ? nullptr : &fields[index - 1];
  }
  // Relies on the fields being sorted by number. lower_bound stops at the first number not below
  // the wanted one, so equality still has to be checked.
  const auto it = std::lower_bound(
      fields.begin(), fields.end(), number,
      [](const PbField& f, std::uint32_t n) { return static_cast<std::uint32_t>(f.number) < n; });
  return it != fields.end() && static_cast<std::uint32_t>(it->number) == number ? &*it : nullptr;
}

const PbField* PbMessage::FindByName(std::string_view name) const {
  // A linear scan with an exact, case-sensitive match; the result points into `fields`.
  for (const PbField& field : fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// The pool starts empty and does not draw on the types linked into the program, so imports such as
// google/protobuf/timestamp.proto have to be registered as well, earlier or in the same set.
PbSchema::PbSchema() : pool_(std::make_unique<gp::DescriptorPool>()) {}
PbSchema::~PbSchema() = default;

// Returns just the types this call added. Files are recognized by name alone, so registering the
// same set twice gives an empty result the second time, and a file with new content under a known
// name is skipped.
PbSchema::Added PbSchema::Register(std::string_view bytes) {
  const gp::FileDescriptorSet set = ParseSet(bytes);
  // Points into `set`, which therefore has to stay alive and unchanged until the final build.
  std::vector<const gp::FileDescriptorProto*> pending;
  std::set<std::string> names;
  for (const gp::FileDescriptorProto& file : set.file()) {
    if (pool_->FindFileByName(file.name()) != nullptr || !names.insert(file.name()).second) {
      continue;
    }
    pending.push_back(&file);
  }

  // Build in a scratch pool layered on ours first, so that a failing set leaves nothing behind;
  // files are taken in dependency order whatever their order in the set.
  gp::DescriptorPool trial(pool_.get());
  std::vector<const gp::FileDescriptorProto*> order;
  while (!pending.empty()) {
    // A file is ready once its imports are visible in trial, which also looks through to pool_. If
    // b imports a and the set lists b first, this pass picks a and the next one b.
    const auto ready = std::find_if(pending.begin(), pending.end(), [&](const auto* file) {
      return std::all_of(file->dependency().begin(), file->dependency().end(),
                         [&](const std::string& dep) { return trial.FindFileByName(dep); });
    });
    // Another pass would find the same files blocked, so the loop has to end with an exception.
    // Nothing has been added to pool_ or the type records by now.
    if (ready == pending.end()) {
      const gp::FileDescriptorProto& file = *pending.front();
      for (const std::string& dep : file.dependency()) {
        if (trial.FindFileByName(dep) == nullptr && names.count(dep) == 0) {
          throw std::runtime_error(file.name() + ": dependency " + dep + " is not registered");
        }
      }
      throw std::runtime_error(file.name() + ": circular dependencies");
    }
    CollectErrors errors;
    const gp::FileDescriptor* built = trial.BuildFileCollectingErrors(**ready, &errors);
    if (built == nullptr) throw std::runtime_error(errors.text);
    // Groups are valid to the pool, so they need their own check, made here before pool_ is
    // touched.
    for (int i = 0; i < built->message_type_count(); ++i)
      RejectGroups(*built->message_type(i));
    // Recorded before the erase, which invalidates `ready`.
    order.push_back(*ready);
    pending.erase(ready);
  }

  Added added;
  std::vector<const gp::FileDescriptor*> files;
  // Builds again in the order that passed the trial. The descriptors made there die with the trial
  // pool, while the maps below need ones that live as long as pool_.
  for (const gp::FileDescriptorProto* proto : order) {
    CollectErrors errors;
    const gp::FileDescriptor* file = pool_->BuildFileCollectingErrors(*proto, &errors);
    if (file == nullptr) throw std::runtime_error(errors.text);
    files.push_back(file);
  }
  // Types first, then fields: a field may name a type declared later in the same set.
  const std::size_t firstNew = messages_.size();
  for (const gp::FileDescriptor* file : files)
    AddTypes(*file, added);
  // Starts at the first record of this call; earlier messages already have their fields, and
  // compiling them again would append duplicates.
  for (std::size_t i = firstNew; i < messages_.size(); ++i) {
    PbMessage& message = *messages_[i];
    const gp::Descriptor* type = pool_->FindMessageTypeByName(message.fullName);
    CompileFields(*type, message);
  }
  return added;
}

void PbSchema::AddTypes(const gp::FileDescriptor& file, Added& added) {
  for (int i = 0; i < file.enum_type_count(); ++i)
    AddEnum(*file.enum_type(i), added);
  for (int i = 0; i < file.message_type_count(); ++i)
    AddMessage(*file.message_type(i), added);
}

// Adds a parent before its nested types, so ids follow that order: with two messages known, A gets
// 3 and its nested A.B gets 4. The nested types include the entry messages protobuf generates for
// map fields.
void PbSchema::AddMessage(const gp::Descriptor& type, Added& added) {
  auto message = std::make_unique<PbMessage>();
  message->fullName = type.full_name();
  message->id = static_cast<int>(messages_.size()) + 1;
  messageOf_[&type] = message.get();
  messageByName_[message->fullName] = message.get();
  added.messages.push_back(message.get());
  // The record is held by unique_ptr, so the raw pointers handed out above stay valid when the
  // vector grows. They have to be taken before the move.
  messages_.push_back(std::move(message));
  for (int i = 0; i < type.enum_type_count(); ++i)
    AddEnum(*type.enum_type(i), added);
  for (int i = 0; i < type.nested_type_count(); ++i)
    AddMessage(*type.nested_type(i), added);
}

void PbSchema::AddEnum(const gp::EnumDescriptor& type, Added& added) {
  auto result = std::make_unique<PbEnum>();
  result->fullName = type.full_name();
  result->id = static_cast<int>(enums_.size()) + 1;
  // Keeps declaration order and aliases; PbEnv::PushEnumTable depends on that order to choose the
  // name for a shared number.
  for (int i = 0; i < type.value_count(); ++i) {
    result->values.emplace_back(type.value(i)->name(), type.value(i)->number());
  }
  enumOf_[&type] = result.get();
  enumByName_[result->fullName] = result.get();
  added.enums.push_back(result.get());
  enums_.push_back(std::move(result));
}

void PbSchema::CompileFields(const gp::Descriptor& type, PbMessage& message) const {
  std::uint32_t maxNumber = 0;
  for (int i = 0; i < type.field_count(); ++i) {
    message.fields.push_back(CompileField(*type.field(i)));
    maxNumber = std::max(maxNumber, static_cast<std::uint32_t>(type.field(i)->number()));
  }
  // Descriptor order is declaration order. Sorting comes before the indexes are assigned, so that
  // index, position and number order agree: c = 5 declared before a = 1 ends as a at index 1 and c
  // at 2. Find also needs the sorted order.
  std::sort(message.fields.begin(), message.fields.end(),
            [](const PbField& a, const PbField& b) { return a.number < b.number; });
  for (std::size_t i = 0; i < message.fields.size(); ++i) {
    message.fields[i].index = static_cast<int>(i) + 1;
  }
  // The highest number decides for the whole message: 4095 gives a table of 4096 entries, while
  // 4096 leaves it empty, which sends Find to the binary search. A message without fields gets the
  // single entry 0.
  if (maxNumber < kDenseNumberLimit) {
    message.indexByNumber.assign(maxNumber + 1, 0);
    for (const PbField& field : message.fields) {
      message.indexByNumber[static_cast<std::size_t>(field.number)] =
          static_cast<std::uint32_t>(field.index);
    }
  }
}

PbField PbSchema::CompileField(const gp::FieldDescriptor& field) const {
  PbField result;
  result.name = field.name();
  result.fullName = field.full_name();
  result.number = field.number();
  result.type = TypeOf(field);
  result.wire = WireOf(result.type);
  result.repeated = field.is_repeated();
  // packable tells whether the element type allows packing, packed whether this field is declared
  // or defaulted to use it.
  result.packable = result.repeated && field.is_packable();
  result.packed = field.is_packed();
  result.oneof = field.containing_oneof() != nullptr;
  // In these cases presence carries meaning, so a value equal to the default still has to be
  // written.
  result.writeDefault = field.is_required() || result.oneof;
  switch (result.type) {
    case FieldType::Message:
      // The key is the descriptor's address. The lookup succeeds because types of this set were
      // added before any field is compiled, and those of imported files by an earlier call or in
      // this one.
      result.message = messageOf_.at(field.message_type());
      break;
    case FieldType::Enum:
      result.enumType = enumOf_.at(field.enum_type());
      // Both forms are kept: the name is what PbEnv::PushScalarDefault gives to scripts.
      result.defaultNumber = field.default_value_enum()->number();
      result.defaultString = field.default_value_enum()->name();
      break;
    case FieldType::String:
    case FieldType::Bytes:
      result.defaultString = field.default_value_string();
      break;
    case FieldType::Bool:
      result.defaultBool = field.default_value_bool();
      break;
    case FieldType::Double:
      result.defaultNumber = field.default_value_double();
      break;
    case FieldType::Float:
      result.defaultNumber = field.default_value_float();
      break;
    case FieldType::Int64:
    case FieldType::SInt64:
    case FieldType::SFixed64:
      // Defaults are kept as double, the form pushed to Lua, which is exact for integers up to
      // 2^53 in magnitude.
      result.defaultNumber = static_cast<double>(field.default_value_int64());
      break;
    case FieldType::UInt64:
    case FieldType::Fixed64:
      result.defaultNumber = static_cast<double>(field.default_value_uint64());
      break;
    case FieldType::UInt32:
    case FieldType::Fixed32:
      result.defaultNumber = field.default_value_uint32();
      break;
    // Int32, SInt32 and SFixed32 share the int32 accessor. Calling an accessor that does not match
    // the field's C++ type is an error in protobuf, hence the separate cases above.
    default:
      result.defaultNumber = field.default_value_int32();
      break;
  }
  return result;
}

const PbMessage* PbSchema::FindMessage(std::string_view fullName) const {
  // Accepts "pkg.A" and ".pkg.A" alike; an unknown name gives nullptr rather than an exception.
  const auto it = messageByName_.find(StripDot(fullName));
  return it == messageByName_.end() ? nullptr : it->second;
}

const PbEnum* PbSchema::FindEnum(std::string_view fullName) const {
  const auto it = enumByName_.find(StripDot(fullName));
  return it == enumByName_.end() ? nullptr : it->second;
}

}  // namespace orvo::modules::pbc
