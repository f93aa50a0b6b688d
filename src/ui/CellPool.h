#pragma once
#include <string>

#include "engine/object/Ref.h"
#include "ui/CellRing.h"

namespace engine {
class RectTransform;
}

namespace Orvo {

using CellPool = CellRing<engine::Ref<engine::RectTransform>>;

// The next cell of `pool` that still exists (cells destroyed by scripts are skipped), or a new
// copy of `original` under `parent` (keeping its world placement), named name(). Null when the
// pool is empty and there is no template. Reuse touches no heap; name() runs only for a copy.
engine::RectTransform* TakeCellFrom(CellPool& pool, engine::RectTransform* original,
                                    engine::RectTransform* parent,
                                    std::string (*name)(const void* context), const void* context);

template <class Name>
engine::RectTransform* TakeCellFrom(CellPool& pool, engine::RectTransform* original,
                                    engine::RectTransform* parent, const Name& name) {
  return TakeCellFrom(
      pool, original, parent,
      [](const void* c) -> std::string { return (*static_cast<const Name*>(c))(); }, &name);
}

}  // namespace Orvo
