{
 "format": 1,
 "objects": [
  {
   "name": "Toast",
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
      "widgets": []
     }
    },
    {
     "type": "UILayer",
     "fields": {
      "layerType": 2,
      "layerTween": 2,
      "closeTween": 2
     }
    },
    {
     "type": "LuaMonoBehaviour",
     "fields": {
      "luaPath": "Game.ui.Toast",
      "info": "Toast"
     }
    }
   ],
   "children": [
    {
     "name": "Bar",
     "transform": {
      "rect": {
       "anchoredPosition": [
        0,
        -540
       ],
       "sizeDelta": [
        600,
        90
       ]
      }
     },
     "components": [
      {
       "type": "Image",
       "fields": {
        "color": [
         0.1,
         0.1,
         0.1,
         0.85
        ],
        "raycastTarget": false
       }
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
          560,
          80
         ]
        }
       },
       "components": [
        {
         "type": "Text",
         "fields": {
          "text": "Saved!",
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
