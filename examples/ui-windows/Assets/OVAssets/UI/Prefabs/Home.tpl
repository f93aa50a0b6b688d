{
 "format": 1,
 "objects": [
  {
   "name": "Home",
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
        "key": "title",
        "widget": {
         "$ref": "Title",
         "component": "UIDoubleClickListener"
        }
       },
       {
        "key": "titleText",
        "widget": {
         "$ref": "Title",
         "component": "Text"
        }
       },
       {
        "key": "open",
        "widget": {
         "$ref": "Open",
         "component": "UIClickListener"
        }
       },
       {
        "key": "openHover",
        "widget": {
         "$ref": "Open",
         "component": "UIEnterListener"
        }
       },
       {
        "key": "openPress",
        "widget": {
         "$ref": "Open",
         "component": "UIDownListener"
        }
       },
       {
        "key": "openImage",
        "widget": {
         "$ref": "Open",
         "component": "Image"
        }
       },
       {
        "key": "taps",
        "widget": {
         "$ref": "Taps",
         "component": "UIMultiClickListener"
        }
       },
       {
        "key": "tapsText",
        "widget": {
         "$ref": "Taps/Label",
         "component": "Text"
        }
       },
       {
        "key": "knob",
        "widget": {
         "$ref": "Knob",
         "component": "UIDragListener"
        }
       }
      ]
     }
    },
    {
     "type": "UILayer",
     "fields": {
      "layerType": 0,
      "layerTween": 0
     }
    },
    {
     "type": "LuaMonoBehaviour",
     "fields": {
      "luaPath": "Game.ui.Home",
      "info": "Home"
     }
    }
   ],
   "children": [
    {
     "name": "Background",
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
       "type": "Image",
       "fields": {
        "color": [
         0.09,
         0.11,
         0.17,
         1
        ],
        "raycastTarget": true
       }
      }
     ]
    },
    {
     "name": "Title",
     "transform": {
      "rect": {
       "anchoredPosition": [
        0,
        420
       ],
       "sizeDelta": [
        600,
        100
       ]
      }
     },
     "components": [
      {
       "type": "Text",
       "fields": {
        "text": "Orvo windows",
        "fontSize": 56,
        "alignment": 4,
        "color": [
         1,
         0.85,
         0.4,
         1
        ],
        "raycastTarget": true
       }
      },
      {
       "type": "UIDoubleClickListener"
      }
     ]
    },
    {
     "name": "Hint",
     "transform": {
      "rect": {
       "anchoredPosition": [
        0,
        350
       ],
       "sizeDelta": [
        600,
        40
       ]
      }
     },
     "components": [
      {
       "type": "Text",
       "fields": {
        "text": "double-tap the title",
        "fontSize": 26,
        "alignment": 4,
        "color": [
         0.6,
         0.7,
         0.8,
         1
        ],
        "raycastTarget": false
       }
      }
     ]
    },
    {
     "name": "Open",
     "transform": {
      "rect": {
       "anchoredPosition": [
        0,
        150
       ],
       "sizeDelta": [
        340,
        110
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
      },
      {
       "type": "UIEnterListener"
      },
      {
       "type": "UIDownListener"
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
          340,
          110
         ]
        }
       },
       "components": [
        {
         "type": "Text",
         "fields": {
          "text": "Open dialog",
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
     "name": "Taps",
     "transform": {
      "rect": {
       "anchoredPosition": [
        0,
        -150
       ],
       "sizeDelta": [
        340,
        110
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
       "type": "UIMultiClickListener"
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
          340,
          110
         ]
        }
       },
       "components": [
        {
         "type": "Text",
         "fields": {
          "text": "Tap fast",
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
     "name": "DragHint",
     "transform": {
      "rect": {
       "anchoredPosition": [
        0,
        -310
       ],
       "sizeDelta": [
        600,
        40
       ]
      }
     },
     "components": [
      {
       "type": "Text",
       "fields": {
        "text": "drag the knob",
        "fontSize": 26,
        "alignment": 4,
        "color": [
         0.6,
         0.7,
         0.8,
         1
        ],
        "raycastTarget": false
       }
      }
     ]
    },
    {
     "name": "Knob",
     "transform": {
      "rect": {
       "anchoredPosition": [
        -200,
        -400
       ],
       "sizeDelta": [
        120,
        120
       ]
      }
     },
     "components": [
      {
       "type": "Image",
       "fields": {
        "color": [
         0.95,
         0.5,
         0.3,
         1
        ],
        "raycastTarget": true
       }
      },
      {
       "type": "UIDragListener"
      }
     ]
    }
   ]
  }
 ]
}
