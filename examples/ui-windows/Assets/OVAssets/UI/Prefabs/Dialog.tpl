{
 "format": 1,
 "objects": [
  {
   "name": "Dialog",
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
        "key": "nested",
        "widget": {
         "$ref": "Panel/Nested",
         "component": "UIClickListener"
        }
       },
       {
        "key": "toast",
        "widget": {
         "$ref": "Panel/Toast",
         "component": "UIClickListener"
        }
       },
       {
        "key": "count",
        "widget": {
         "$ref": "Panel/Count",
         "component": "Text"
        }
       }
      ]
     }
    },
    {
     "type": "UILayer",
     "fields": {
      "layerType": 0,
      "layerTween": 1,
      "blockType": 7,
      "closeTween": 0,
      "isCache": true
     }
    },
    {
     "type": "LuaMonoBehaviour",
     "fields": {
      "luaPath": "Game.ui.Dialog",
      "info": "Dialog"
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
        0
       ],
       "sizeDelta": [
        560,
        640
       ]
      }
     },
     "components": [
      {
       "type": "Image",
       "fields": {
        "color": [
         0.93,
         0.94,
         0.97,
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
          240
         ],
         "sizeDelta": [
          500,
          80
         ]
        }
       },
       "components": [
        {
         "type": "Text",
         "fields": {
          "text": "Dialog",
          "fontSize": 48,
          "alignment": 4,
          "color": [
           0.1,
           0.12,
           0.2,
           1
          ],
          "raycastTarget": false
         }
        }
       ]
      },
      {
       "name": "Nested",
       "transform": {
        "rect": {
         "anchoredPosition": [
          0,
          100
         ],
         "sizeDelta": [
          360,
          100
         ]
        }
       },
       "components": [
        {
         "type": "Image",
         "fields": {
          "color": [
           0.25,
           0.55,
           0.95,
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
            360,
            100
           ]
          }
         },
         "components": [
          {
           "type": "Text",
           "fields": {
            "text": "Open nested",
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
      },
      {
       "name": "Toast",
       "transform": {
        "rect": {
         "anchoredPosition": [
          0,
          -60
         ],
         "sizeDelta": [
          360,
          100
         ]
        }
       },
       "components": [
        {
         "type": "Image",
         "fields": {
          "color": [
           0.35,
           0.7,
           0.45,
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
            360,
            100
           ]
          }
         },
         "components": [
          {
           "type": "Text",
           "fields": {
            "text": "Show toast",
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
      },
      {
       "name": "Count",
       "transform": {
        "rect": {
         "anchoredPosition": [
          0,
          -170
         ],
         "sizeDelta": [
          500,
          40
         ]
        }
       },
       "components": [
        {
         "type": "Text",
         "fields": {
          "text": "",
          "fontSize": 26,
          "alignment": 4,
          "color": [
           0.3,
           0.3,
           0.4,
           1
          ],
          "raycastTarget": false
         }
        }
       ]
      },
      {
       "name": "Caption",
       "transform": {
        "rect": {
         "anchoredPosition": [
          0,
          -240
         ],
         "sizeDelta": [
          500,
          50
         ]
        }
       },
       "components": [
        {
         "type": "Text",
         "fields": {
          "text": "tap outside to close",
          "fontSize": 28,
          "alignment": 4,
          "color": [
           0.3,
           0.3,
           0.4,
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
