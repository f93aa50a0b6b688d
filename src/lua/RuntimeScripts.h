#pragma once

namespace orvo::lua {

// Lua source of the runtime's own parts, run once in every new state.
// The class lookups: returns the builder of a class's metatable and class-table lookups, and the
// function that links a class's tables to a base's.
extern const char* const kClassScript;
// The value types (Vector2, Vector3, Vector4, Quaternion, Color, Bounds, Rect); returns their
// metatables in that order.
extern const char* const kValueTypesScript;

}  // namespace orvo::lua
