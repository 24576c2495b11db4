#pragma once

#include "framework/core/data/DateTime.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/FrameTask.h"

namespace vesko {

namespace engine {
class NativeKeyboardField;
}

// The child profile screen in its least add form: name, birthday (date picker), gender and weight, saved as
// a new local child of the signed-in user and selected. Bag: "Mode" ("Add") and "Callback" (HParams, told
// {"UPDATED": true} after the save). The child-profile work grows it into the full screen.
class ViewAddBaby : public PublishedScript<ViewAddBaby, ScreenScript<HView>> {
public:
    static constexpr int kGenderBoy = 1;
    static constexpr int kGenderGirl = 2;

    ViewAddBaby() = default;
    ViewAddBaby(const ViewAddBaby& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override;

    void OnBtnBack();
    void OnBtnBirthday();
    void OnBtnSave();
    // The date picker's OK; a day after today is refused.
    void ApplyBirthday(const DateTime& a_dtPicked);

    const DateTime& birthday() const { return m_dateBirthday; }

private:
    engine::NativeKeyboardField* Field(const char* a_szName);
    void ShowBirthday();
    engine::FrameTask SaveTask();

    DateTime m_dateBirthday;
    bool m_bSaving = false;
};

}  // namespace vesko
