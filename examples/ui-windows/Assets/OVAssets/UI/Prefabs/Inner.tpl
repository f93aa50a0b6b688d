{
 "format": 1,
 "objects": [
  {
   "name": "Inner",
   "transform": {
    "rect": {
     "anchoredPosition": [
      0,
      0
     ],
     "sizeDelta": [
      720,
      1280
     ]
    }
   },
   "components": [
    {
     "type": "Canvas"
    },
    {
     "type": "GraphicRaycaster"
    },
    {
     "type": "UIBind",
     "fields": {
      "widgets": [
       {
        "key": "back",
        "widget": {
         "$ref": "Panel/Back",
         "component": "UIClickListener"
        }
       }
      ]
     }
    },
    {
     "type": "UILayer",
     "fields": {
      "layerType": 1,
      "layerTween": 3,
      "blockType": 1,
      "closeTween": 3
     }
    },
    {
     "type": "LuaMonoBehaviour",
     "fields": {
      "luaPath": "Game.ui.Inner",
      "info": "Inner"
     }
    }
   ],
   "children": [
    {
     "name": "Panel",
     "transform": {
      "rect": {
       "anchoredPosition": [
        0,
        260
       ],
       "sizeDelta": [
        460,
        280
       ]
      }
     },
     "components": [
      {
       "type": "Image",
       "fields": {
        "color": [
         0.2,
         0.22,
         0.32,
         1
        ],
        "raycastTarget": true
       }
      }
     ],
     "children": [
      {
       "name": "Title",
       "transform": {
        "rect": {
         "anchoredPosition": [
          0,
          70
         ],
         "sizeDelta": [
          420,
          70
         ]
        }
       },
       "components": [
        {
         "type": "Text",
         "fields": {
          "text": "Nested window",
          "fontSize": 40,
          "alignment": 4,
          "color": [
           1,
           1,
           1,
           1
          ],
          "raycastTarget": false
         }
        }
       ]
      },
      {
       "name": "Back",
       "transform": {
        "rect": {
         "anchoredPosition": [
          0,
          -60
         ],
         "sizeDelta": [
          240,
          90
         ]
        }
       },
       "components": [
        {
         "type": "Image",
         "fields": {
          "color": [
           0.9,
           0.4,
           0.4,
           1
          ],
          "raycastTarget": true
         }
        },
        {
         "type": "UIClickListener"
        }
       ],
       "children": [
        {
         "name": "Label",
         "transform": {
          "rect": {
           "anchoredPosition": [
            0,
            0
           ],
           "sizeDelta": [
            240,
            90
           ]
          }
         },
         "components": [
          {
           "type": "Text",
           "fields": {
            "text": "Back",
            "fontSize": 36,
            "alignment": 4,
            "color": [
             1,
             1,
             1,
             1
            ],
            "raycastTarget": false
           }
          }
         ]
        }
       ]
      }
     ]
    }
   ]
  }
 ]
}
