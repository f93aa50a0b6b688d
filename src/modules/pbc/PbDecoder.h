#pragma once
// Protobuf bytes -> Lua table, driven by the compiled schema.
#include <string_view>

#include "modules/pbc/PbEnv.h"

namespace orvo::modules::pbc {

// Sub-messages nested deeper than this are malformed input (they bound the C and Lua stacks).
constexpr int kMaxMessageDepth = 100;

// Decodes `bytes` as `message` and pushes the table: present fields are raw entries, repeated
// fields arrays, enums their value names (a number not in the enum stays a number), sub-messages
// tables of the same kind; every table carries its type's metatable, which gives absent fields
// their defaults. Field numbers the type does not know are skipped. Throws WireError (nothing
// pushed) for malformed input.
void Decode(PbEnv& env, const PbMessage& message, std::string_view bytes);

}  // namespace orvo::modules::pbc
