/*
 * Runs a type's field closures in declaration order: reading skips absent fields, so their setters
 * do not run, while copying carries over every field.
 */
#include "engine/object/Fields.h"

#include "engine/object/TypeRegistry.h"

namespace engine {

void FieldSet::Read(void* object, const FieldReader& fields) const {
  for (const Field& f : fields_) {
    if (fields.Has(f.name)) f.read(object, fields);
  }
}

void FieldSet::Copy(const void* from, void* to, const CopyMap& map) const {
  for (const Field& f : fields_)
    f.copy(from, to, map);
}

const std::string& field_detail::SimpleName(const std::type_info& type) {
  return TypeRegistry::SimpleName(type);
}

}  // namespace engine
