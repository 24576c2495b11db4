#pragma once

#include <string>
#include <vector>

#include "features/fever/NotePopup.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "platform/engine/Ref.h"

namespace vesko {

// The symptom checklist: the parent ticks symptoms of a configurable list, adds a memo and a time, and the
// popup writes a note record of kind 1 whose data_2 holds the ticked IDs in list order joined by "_". It
// shows an existing note read-only, with a modify mode and a delete.
class PopupSymptom : public NotePopup<PopupSymptom> {
public:
    PopupSymptom() = default;
    PopupSymptom(const PopupSymptom& a_other) : NotePopup(a_other) {}

    void OnInit() override;
    void OnInitScroll();
    void InitView();
    void UpdateView();
    void InputEnable(bool a_bOn);
    void OnBtnSave();
    void OnBtnDate();
    void OnBtnTime();

    // The list's name and its type keys, as the opening read them.
    const std::string& listName() const { return m_strSymptomDataName; }
    const std::vector<std::string>& typeKeys() const { return m_arrSymptomType; }
    // The rows, in list order.
    std::vector<HScrollItem*> rows() const;
    // The IDs of the switched-on rows in list order, joined by "_".
    std::string CheckedIDs() const;

    std::string m_strSymptomDataName = "default";
    HKeyValueData m_symptomData;
    std::vector<std::string> m_arrSymptomType;
    std::vector<engine::Ref<HScrollItem>> m_arrSymptomTypeScrollItem;

private:
    void ReadList();
    engine::Task<void> SaveTask(std::string a_strIDs);
};

}  // namespace vesko
