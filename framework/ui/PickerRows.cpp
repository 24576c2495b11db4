/*
 * Fills in what the simple pickers have in common: the heading texts, the list's rows and lookups
 * by name within a row. ShowHeading indexes the script's marks and returns the widgets it found;
 * its layoutList is what AddRow takes as parent. Widgets a template lacks stay null, and the
 * helpers accept those nulls.
 */
#include "framework/ui/PickerRows.h"

#include "framework/core/HParams.h"
#include "framework/ui/HDicMark.h"
#include "framework/ui/HDicObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko::picker_rows {

namespace {

void ShowText(engine::Text* a_text, const std::string& a_str) {
    if (!a_text) return;
    a_text->SetText(a_str);
    a_text->object().SetActive(!a_str.empty());
}

}  // namespace

Heading ShowHeading(HDicObject& a_script, const HParams& a_params, std::string_view a_strWho) {
    // Must run first, since the lookups below read the DicMarks it fills.
    a_script.InitDicObject();
    Heading h;
    auto marked = [&](const char* a_szName) -> HDicMark* {
        HDicMark* mark = a_script.DicMarks[a_szName];
        if (!mark)
            engine::Log::Warning(std::string(a_strWho) + ": the template has no \"" + a_szName + "\" marker");
        return mark;
    };
    if (HDicMark* m = marked("TextTitle")) h.title = m->text();
    if (HDicMark* m = marked("TextContents")) h.contents = m->text();
    if (HDicMark* m = marked("LayoutList")) h.layoutList = m->rectTransform();
    // A missing key counts as an empty text, so the widget is hidden.
    ShowText(h.title, a_params.GetString("Title").value_or(""));
    ShowText(h.contents, a_params.GetString("Contents").value_or(""));
    return h;
}

engine::Object* AddRow(engine::Object* a_rowTemplate, engine::RectTransform* a_list) {
    if (!a_rowTemplate || !a_list) return nullptr;
    engine::Object* row = engine::Object::Instantiate(*a_rowTemplate, &a_list->object());
    row->SetLocalScale({1, 1, 1});
    row->SetActive(true);
    return row;
}

// Searches depth first: with children A and X, where A holds another X, the one under A is
// returned.
engine::Object* FindNamed(engine::Object& a_root, std::string_view a_strName) {
    if (a_root.name() == a_strName) return &a_root;
    for (size_t i = 0; i < a_root.childCount(); ++i)
        if (engine::Object* found = FindNamed(*a_root.GetChild(i), a_strName)) return found;
    return nullptr;
}

}  // namespace vesko::picker_rows
