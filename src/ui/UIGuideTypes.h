#pragma once

namespace Orvo {

// Registers the components of guided steps and screen fitting by name (the pass-through, the
// highlight and the guide helper, the canvas and element fitting, the rebuild diagnostic), so
// that scene and template files can hold them with their authored fields.
void RegisterUIGuideTypes();

}  // namespace Orvo
