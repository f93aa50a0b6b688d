/*
 * Registers the four edge widths under their member names for the engine's field system.
 */
#include "ui/Padding.h"

#include "engine/object/Fields.h"

namespace Orvo {

void Padding::DescribeFields(engine::Fields<Padding>& fields) {
  fields.Add("left", &Padding::left)
      .Add("right", &Padding::right)
      .Add("top", &Padding::top)
      .Add("bottom", &Padding::bottom);
}

}  // namespace Orvo
