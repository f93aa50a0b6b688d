#pragma once

namespace engine {
template <class T>
class Fields;
}

namespace Orvo {

// Space inside a rectangle's four edges, in UI units; authored as
// {"left": 0, "right": 0, "top": 0, "bottom": 0}.
struct Padding {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;

  bool operator==(const Padding&) const = default;
  static void DescribeFields(engine::Fields<Padding>& fields);
};

}  // namespace Orvo
