{"components": [{"type": "TplScript", "fields": {"m_nCount": 3, "m_eAlign": "MiddleCenter",
  "m_panel": "Body", "m_button": "Body/B:TplButton", "m_widgets": ["Body/B", null], "m_next": "T2",
  "m_pages": ["T1", "T2"], "m_onPick": [{"target": "", "component": "TplScript", "method": "SelectTab"}]}}],
 "rect": {"anchorMin": [0, 0]},
 "children": [{"name": "Body", "children": [{"name": "B", "components": [{"type": "TplButton", "fields": {
   "m_targetGraphic": "Body/B", "m_onClick": [{"target": "", "component": "TplScript", "method": "Show", "arg": "Body"}]}}]},
   {"name": "Row", "template": "T1", "active": false, "position": [1, 2]}]}]}
`{"components": [{"type": "TplWidget"}], "children": [{"name": "Label", "components": [{"type": "TplWidget", "fields": {"m_color": "#FF0000"}}]}]}
`{"components": [{"type": "TplScript"}]}
