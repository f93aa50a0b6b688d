#pragma once
#include "engine/scene/SceneDescription.h"

namespace Orvo {

// The standard "UIRoot" that the built-in scenes carry, so that a game made of Lua
// files alone can open windows:
//   UIRoot            UIRoot (every reference below assigned)
//     UICamera        orthographic camera tagged "UICamera", seeing 1280 units top to bottom
//     Canvas          the main canvas: camera space through UICamera, scaled from 720 x 1280
//                     matching width, with a graphic raycaster
//       normalSet, topSet, toastSet   full-canvas containers, in this drawing order
//     cacheSet        inactive-window parking
//     FitCanvasV      letterbox bars "Top" and "Bottom" just outside the design height
//     FitCanvasH      letterbox bars "Left" and "Right" just outside the design width (0 wide)
// The fit canvases draw above the windows; the screen fitting sizes and switches their bars
// (its canvas-matching component belongs on UIRoot/Canvas, beside the scaler).
// `fitCanvas` is FitCanvasV's canvas.
engine::ObjectDescription StandardUIRoot();

}  // namespace Orvo
