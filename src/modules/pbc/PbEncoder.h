#pragma once
// Lua table -> protobuf bytes, driven by the compiled schema.
#include "modules/pbc/PbEnv.h"

namespace orvo::modules::pbc {

// Encodes the table at the absolute `index` as `message` into `out` (appended). Every key must
// name a field; scalar fields equal to their default are not written unless the field is required
// or in a oneof; enums are given by value name (or number). Integer fields take Lua numbers,
// truncated toward zero; a number outside the field's range is an error. Throws
// std::runtime_error naming the type and field for any value it cannot encode.
void Encode(PbEnv& env, const PbMessage& message, int index, WireWriter& out);

}  // namespace orvo::modules::pbc
