/*
 * Keeps the whole UI hierarchy as scene JSON in one string constant, parses it on the first call
 * and hands each caller a copy of its root. References are paths that start at the root's name, so
 * renaming an object means changing every "$ref" that passes through it. The layout numbers hang
 * together: the camera's orthographicSize 640 is half of the design height 1280, and the bars sit
 * at 640 and 360, half of 1280 and of 720. A change of design size has to touch all of them, in
 * both fit canvases as well as the main one.
 */
#include "ui/StandardUIRoot.h"

#include <string_view>

#include "engine/scene/SceneFile.h"

namespace Orvo {

namespace {

// Authored as a scene file would be; references start with the root's name.
constexpr std::string_view kUIRoot = R"({"format": 1, "objects": [{"name": "UIRoot",
  "components": [{"type": "UIRoot", "fields": {
    "canvas": {"$ref": "UIRoot/Canvas", "component": "Canvas"},
    "fitCanvas": {"$ref": "UIRoot/FitCanvasV", "component": "Canvas"},
    "normalSet": {"$ref": "UIRoot/Canvas/normalSet", "component": "RectTransform"},
    "topSet": {"$ref": "UIRoot/Canvas/topSet", "component": "RectTransform"},
    "toastSet": {"$ref": "UIRoot/Canvas/toastSet", "component": "RectTransform"},
    "cacheSet": {"$ref": "UIRoot/cacheSet", "component": "Transform"}}}],
  "children": [
    {"name": "UICamera", "transform": {"position": [0, 0, -100]},
     "components": [{"type": "Camera", "fields": {"tag": "UICamera", "orthographic": true,
                                                  "orthographicSize": 640, "depth": 10}}]},
    {"name": "Canvas", "transform": {"rect": {"sizeDelta": [720, 1280]}},
     "components": [
       {"type": "Canvas", "fields": {"renderMode": 1, "planeDistance": 100,
                                     "worldCamera": {"$ref": "UIRoot/UICamera", "component": "Camera"}}},
       {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [720, 1280],
                                           "matchWidthOrHeight": 0}},
       {"type": "CanvasScalerMatch"},
       {"type": "GraphicRaycaster"}],
     "children": [
       {"name": "normalSet", "transform": {"rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]}}},
       {"name": "topSet", "transform": {"rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]}}},
       {"name": "toastSet", "transform": {"rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]}}}]},
    {"name": "cacheSet"},
    {"name": "FitCanvasV", "transform": {"rect": {"sizeDelta": [720, 1280]}},
     "components": [
       {"type": "Canvas", "fields": {"sortingOrder": 1000}},
       {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [720, 1280],
                                           "matchWidthOrHeight": 0}}],
     "children": [
       {"name": "Top", "transform": {"rect": {"pivot": [0.5, 0], "anchoredPosition": [0, 640],
                                              "sizeDelta": [720, 1000]}},
        "components": [{"type": "Image", "fields": {"color": [0, 0, 0, 1], "raycastTarget": false}}]},
       {"name": "Bottom", "transform": {"rect": {"pivot": [0.5, 1], "anchoredPosition": [0, -640],
                                                 "sizeDelta": [720, 1000]}},
        "components": [{"type": "Image", "fields": {"color": [0, 0, 0, 1], "raycastTarget": false}}]}]},
    {"name": "FitCanvasH", "transform": {"rect": {"sizeDelta": [720, 1280]}},
     "components": [
       {"type": "Canvas", "fields": {"sortingOrder": 1000}},
       {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [720, 1280],
                                           "matchWidthOrHeight": 1}}],
     "children": [
       {"name": "Left", "transform": {"rect": {"pivot": [1, 0.5], "anchoredPosition": [-360, 0],
                                               "sizeDelta": [0, 1280]}},
        "components": [{"type": "Image", "fields": {"color": [0, 0, 0, 1], "raycastTarget": false}}]},
       {"name": "Right", "transform": {"rect": {"pivot": [0, 0.5], "anchoredPosition": [360, 0],
                                                "sizeDelta": [0, 1280]}},
        "components": [{"type": "Image", "fields": {"color": [0, 0, 0, 1], "raycastTarget": false}}]}]}]}]})";

}  // namespace

// The bars' pivots lie on the edge that faces the design area, so they grow outwards: Top has its
// lower edge at y 640 and, 1000 high, reaches 1640. FitCanvasV matches width and FitCanvasH
// matches height. On a 1440 x 3200 screen, matching width gives a scale of 2 and a canvas of 720 x
// 1600, which leaves (1600 - 1280) / 2 = 160 units for each of Top and Bottom to cover.
engine::ObjectDescription StandardUIRoot() {
  // The static is initialised once, on the first call, so later calls don't parse again. The text
  // holds a single entry under "objects", which is what front() takes.
  static const engine::ObjectDescription root =
      engine::SceneFile::Parse(kUIRoot, "LaunchScene", "built-in UIRoot").roots.front();
  // Returned by value: a caller may alter its description without changing what the next caller
  // gets.
  return root;
}

}  // namespace Orvo
