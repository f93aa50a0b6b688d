/*
 * Registers the type with a callback that reads no fields from the data.
 */
#include "engine/ui/RectMask.h"

#include "engine/content/FieldReader.h"
#include "engine/object/TypeRegistry.h"

namespace engine {

void RectMask::RegisterType() {
  TypeRegistry::RegisterFields<RectMask>([](RectMask&, const FieldReader&) {});
}

}  // namespace engine
