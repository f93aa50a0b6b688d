{
  "format": 1,
  "objects": [
    {"name": "Badge", "transform": {"position": [0, 40, 0]},
     "components": [{"type": "GameObjectSet", "fields": {"objs": [{"key": "icon", "obj": {"$ref": "Icon"}}]}}],
     "children": [
       {"name": "Icon", "components": [{"type": "Image", "fields": {
         "sprite": {"$asset": "Assets/OVAssets/UI/icons/star.png", "type": "Sprite"}}}]}
     ]}
  ]
}
