#pragma once

#include <memory>
#include <set>
#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HParams.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"
#include "platform/engine/media/Texture2D.h"

namespace vesko {

namespace engine {
class NativeKeyboardField;
class Text;
}  // namespace engine
class HColorSelector;
class ToggleButton;
class ToggleButtonSelector;

// The child profile: a new child (mode "Add"), the profile of a child of the list (mode "Modify", with
// delete) or its companion-mode edit ("Covid19"). Templates "ViewAddBaby" and "ViewAddBaby_QV"; on the
// latter the screen also asks the companion-mode questions and keeps their answers in a type-101 record
// (ViewAddBabyCovid.cpp). Bag: "Mode", "BabyID" (the child edited; the selected child when the list has no
// such child), "Callback" (HParams, told {"UPDATED": true} after each write and after a delete) and, on the
// companion template, "DataItem" (the question record to edit).
//
// Nothing here calls the server: a written child is a local change that the next data sync sends, with
// its photo uploaded then.
class ViewAddBaby : public PublishedScript<ViewAddBaby, ScreenScript<HView>> {
public:
    using Texture = std::shared_ptr<engine::Texture2D>;

    static constexpr int kModeAdd = 0;
    static constexpr int kModeModify = 1;
    static constexpr int kModeCovid = 11;
    static constexpr const char* kCompanionTemplate = "ViewAddBaby_QV";
    // The photo: cropped square to this size, saved as JPEG of this quality.
    static constexpr float kPhotoSize = 512;
    static constexpr float kPhotoJpegQuality = 90;
    static constexpr int kPhotoPickMaxSize = 1920;
    static constexpr int kMaxRiskChecks = 999;

    ViewAddBaby() = default;
    ViewAddBaby(const ViewAddBaby& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    // The back key closes the screen here, so the navigation pops nothing itself.
    bool OnBtnEscape() override;

    void OnBtnBack();
    void OnBtnDel();
    void OnBtnPhoto();
    void OnBtnBirthday();
    void OnBtnWeight();
    void OnBtnSave();
    void OnBtnRisks();
    void OnBtnDateCovid();

    // The date picker's OK: a day after today is refused ("over_time").
    void ApplyBirthday(const DateTime& a_dtPicked);
    void ApplyCovidDate(const DateTime& a_dtPicked);
    // The wheel picker's OK: the typed text made valid, else the two wheels.
    void ApplyWeight(const PopupScrollPicker::ColumnItems& a_columns, const std::string& a_strTyped);
    // The cropper's answer: shown at once, then saved into the disk cache as the photo path.
    void ApplyPhoto(Texture a_texture);

    // The high-risk text, then the companion rows.
    void UpdateView();
    // "Callback" with the bag, when there is one.
    void ProcCallback(HParams a_params);

    bool IsCompanion() const;
    // The set-up has run, and in the edit modes the widgets have been filled from the record.
    bool IsReady() const { return m_bReady; }

    int m_nViewMode = kModeAdd;
    HKeyValueData m_babyDataCur;
    DateTime m_dateBirthday;
    std::string m_strPhotoPath;
    int m_nUnitWeight = 0;
    PopupPicker::ItemList m_ltPickerRiskItems;
    PopupScrollPicker::ColumnItems m_colTempItems;
    HKeyValueData m_dataHighRiskCache;
    HKeyValueData m_dataCountryCache;
    HKeyValueData m_dataCountryLocaleCache;

    // Companion mode.
    engine::Ref<ToggleButtonSelector> m_btnSelCovidQ1;
    engine::Ref<ToggleButtonSelector> m_btnSelCovidQ2;
    engine::Ref<engine::Text> m_textCovidDate;
    DateTime m_dateCovid;
    HKeyValueDataNode::Ptr m_dataCurCovid;

private:
    engine::FrameTask InitTask();
    // Builds the high-risk rows for the device's locale.
    void BuildRiskRows(const std::string& a_strLocale);
    // The edit modes' later-frame fill from the working copy.
    void FillWidgets();
    engine::FrameTask LoadPhotoTask(std::string a_strPath, bool a_bUseCache, bool a_bCrop);
    engine::FrameTask SaveTask();
    engine::FrameTask DeleteTask();
    // What the save compares and writes, read from the widgets.
    struct Entered {
        std::string name;
        std::string birthday;
        int gender = -1;
        std::string weight;
        bool convulsion = false;
        std::string highrisks;
    };
    Entered ReadEntered();
    bool Differs(const Entered& a_entered);
    void CancelReminders(int64_t a_nBabyID);

    // The variant hooks: the companion questions on "ViewAddBaby_QV", nothing on the plain template.
    void OnInitExt();
    void OnUpdateViewExt();
    // Whether the companion record was written.
    engine::Task<bool> OnBtnDoneExt();

    void OnInitCovid();
    void OnUpdateViewCovid();
    // The companion check of the save: false (and "INPUT_ALL_ITEM") while a shown question is unanswered.
    bool CheckCovid();
    engine::Task<bool> OnSaveCovid();
    bool CovidShown();
    void ShowCovidDate();

    engine::NativeKeyboardField* NameField();
    ToggleButtonSelector* Gender();
    ToggleButton* Convulsion();
    HColorSelector* ColorOf(const char* a_szText);
    int ColorIndex(const char* a_szText);
    void SetColor(const char* a_szText, int a_nIndex);
    std::string TextOf(const char* a_szText);
    void SetText(const char* a_szText, const std::string& a_strValue);
    void SetMarkActive(const char* a_szMark, bool a_bActive);
    void ShowPhoto(const Texture& a_texture);

    std::set<std::string> m_chosenRiskIds;
    bool m_bReady = false;
    bool m_bClosed = false;
};

}  // namespace vesko
