/*
 * Runs the screen on which a parent enters or edits one dose of medicine. OnInit looks up the
 * widgets and the optional record, InitView fills the widgets from them, and UpdateView then draws
 * the unit, hint and comment; UpdateView runs again whenever a selection, the weight or the time
 * changes. Choosing a form or a reducer kind can open a picker, whose callback writes the name and
 * dose fields. The weight lives in its text widget, so a correction changes the dose range at
 * once, before anything is saved. Selection listeners do nothing until m_bInit is set, which
 * happens after the initial fill. Popup callbacks hold a Ref and test it, because the screen may
 * be gone when the answer comes.
 */
#include "features/fever/ViewInputMedicine.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/model/NumberText.h"
#include "app/core/settings/DataManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/fever/PopupSelectTablet.h"
#include "features/fever/ReducerProducts.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/core/text/Arrays.h"
#include "framework/core/text/ClockText.h"
#include "framework/core/text/HColor.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

using PickerItem = SimplePickerBase<PopupSimplePicker>::PopupPickerItem;
using PickerCode = SimplePickerBase<PopupSimplePicker>::ResultCode;

constexpr int kReducer = 0;
// Form codes as a record keeps them in data_3. Each is the toggle index plus one, which leaves 0
// free to mean that no form is selected.
constexpr int kShapeLiquid = 1;
constexpr int kShapePowder = 2;
constexpr int kShapeTablet = 3;
constexpr int kShapeSuppository = 4;
// Sachet strengths in mg by powder list index; index 5 only shows a guide.
constexpr float kPowderMg[] = {80, 160, 325, 400, 200};
// Equals the length of kPowderMg, so this index must be turned away before the table is read.
constexpr int kPowderGuideIndex = 5;
// The one sachet that selects reducer kind 2; the other strengths select kind 1.
constexpr int kPowderIbuprofenIndex = 4;
// This entry uses the "g" wording in the question and input hint where the others use "tab"; the
// arithmetic is the same for both.
constexpr int kPowderGramIndex = 3;
constexpr double kFocusDelay = 0.2;
constexpr double kTutorialDelay = 0.1;

std::string Text(std::string_view a_key) { return Language::GetString(a_key); }

using reducer_products::LanguageMember;

// Up to two decimals without trailing zeros.
std::string UpToTwoDecimals(float a_fValue) {
    // 1.50 becomes "1.5", while 2.00 first becomes "2." and then "2". The zeros are cut only after
    // a point is found, since otherwise a whole number such as 100 would shrink to 1.
    std::string text = NumberText::Fixed(a_fValue, 2);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

std::string TimeText(const DateTime& a_dt) { return ClockText::Time(a_dt); }

}  // namespace

// The raw toggle index, starting at 0, unlike the two codes below that start at 1. A missing
// selector gives -1, just like no selection.
int ViewInputMedicine::MedicineIndex() const {
    return m_tgroupMedicine ? m_tgroupMedicine->SelectedIndex() : -1;
}
// Toggle index 2 gives code 3, a tablet. A missing selector or a negative index gives 0, which
// callers read as no form chosen.
int ViewInputMedicine::ShapeCode() const {
    return m_tgroupShape && m_tgroupShape->SelectedIndex() >= 0 ? m_tgroupShape->SelectedIndex() + 1 : 0;
}
int ViewInputMedicine::ReducerKind() const {
    return m_tgroupReducerType && m_tgroupReducerType->SelectedIndex() >= 0
               ? m_tgroupReducerType->SelectedIndex() + 1
               : 0;
}

void ViewInputMedicine::OnInit() {
    TakeBag();
    InitDicObject();
    FirebaseManager::LogEvent("P_FeverReducerMedicine");
    const engine::Ref<ViewInputMedicine> self(this);
    // Connects a button by name and skips one that is not there. The listener keeps a Ref and a
    // member pointer, so a click that arrives after the screen is gone does nothing.
    const auto bind = [&](const char* a_szName, void (ViewInputMedicine::*a_fn)()) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_fn] {
                if (ViewInputMedicine* v = self.Get()) (v->*a_fn)();
            });
    };
    bind("BtnBack", &ViewInputMedicine::OnBtnBack);
    bind("BtnEatDate", &ViewInputMedicine::OnBtnEatDate);
    bind("BtnEatTime", &ViewInputMedicine::OnBtnEatTime);
    bind("BtnWeight", &ViewInputMedicine::OnBtnWeight);
    bind("BtnOK", &ViewInputMedicine::OnBtnOK);
    bind("BtnTrash", &ViewInputMedicine::OnBtnTrash);
    bind("BtnInfo", &ViewInputMedicine::OnBtnInfo);
    // Finds a selector in two steps, first the marked object and then its component. Either may be
    // missing, so the three selector members can stay null and their users test them.
    const auto group = [this](const char* a_szName) -> ToggleButtonSelector* {
        HDicMark* mark = DicMarks[a_szName];
        return mark ? mark->object().GetComponent<ToggleButtonSelector>() : nullptr;
    };
    m_tgroupMedicine = group("ToggleGroupMedicine");
    m_tgroupShape = group("ToggleGroupShape");
    m_tgroupReducerType = group("ToggleGroupReducerType");
    m_ifMedicineName = InputFields["InputFieldMedicineName"];
    m_ifMedicineDose = InputFields["InputFieldMedicineDose"];
    m_ifMemo = InputFields["InputFieldMemo"];
    m_textMedicines = Texts["TextMedicines"];
    m_textUnitDose = Texts["UnitDose"];
    m_textCapacity = Texts["TextCapacity"];
    m_textComment = Texts["TextComment"];
    m_textWeight = Texts["TextWeight"];
    m_textUnitWeight = Texts["TextUnitWeight"];

    // The starting time for a new entry. InitView replaces it with the record's date when there is
    // one it can parse.
    m_dateEatDateTime = HTime::Now();
    m_nUnitWeight = AppData::current().option.UnitWeight();
    // A null m_dataCur means a new entry, and the rest of the class uses it as the test for
    // editing.
    if (const HKeyValueDataNode::Ptr* item = Params.TryGet<HKeyValueDataNode::Ptr>("DataItem"))
        m_dataCur = *item;
    if (m_dataCur) {
        // Accepts the two layouts the save writes: type 2 for a reducer or another medicine, and
        // type 4 with data_1 "2" for an antibiotic. For other records the screen closes before
        // InitView could read their fields as a dose.
        const std::string type = DiagnosisQuery::Member(*m_dataCur, "type");
        if (type != "2" && !(type == "4" && DiagnosisQuery::Member(*m_dataCur, "data_1") == "2")) {
            engine::Log::Warning("ViewInputMedicine: not a medicine record, type " + type);
            Close();
            return;
        }
    }
    InitView();
    UpdateView();

    // The skip setting is read when the delay has run out, not when the screen opens. The screen
    // is tested again after each hop, so closing it quickly shows no tutorial.
    RunOnMainThread(
        [self] {
            if (!self.Get() || DataManager::GetBool("TUTORIAL_02_SKIP", false)) return;
            HProcManager::RunNextFrameOnMainThread([self] {
                if (!self.Get()) return;
                if (Navigation* nav = Navigation::current())
                    nav->PushPopup("PopupTutorial", HParams::Create().SetInt("Index", 2));
            });
        },
        kTutorialDelay);
}

void ViewInputMedicine::InitView() {
    AppData& model = AppData::current();
    if (Locale::current() != "kr") SetActive("ToggleButtonDexibuprofen", false);
    // The limit is inclusive: a child of exactly 12.0 gets the product guide instead of the
    // weight-based range. It is decided once here and holds while the screen is open.
    m_bIsOverAge12 = model.DataCache.SelBabyAge() >= 12.0;
    SetActive("TextMedicines", false);
    if (m_textUnitWeight)
        m_textUnitWeight->SetText(m_nUnitWeight == 1 ? AppDataFunc::WeightConvertor::UnitLB
                                                     : AppDataFunc::WeightConvertor::UnitKG);

    // The child's weight is kept in kg and shown in the chosen unit; without a selected child it
    // is 0. The text as displayed is remembered in m_strWeightOrigin, so that the save can detect
    // a correction by comparing strings.
    const HKeyValueDataNode::Ptr child = model.DataCache.SelBabyData();
    const float kg = child ? HString::ToAtof(DiagnosisQuery::Member(*child, "weight")) : 0.f;
    m_strWeightOrigin = AppDataFunc::WeightConvertor::Create().SetKG(kg).GetWeightStr(m_nUnitWeight, false);
    if (m_textWeight) m_textWeight->SetText(m_strWeightOrigin);

    const std::optional<DateTime> updated =
        child ? HString::TryParseDateTime(DiagnosisQuery::Member(*child, "last_update_weight"))
              : std::nullopt;
    // A missing or unreadable date counts as not stale. The comparison is strict: at noon on the
    // 20th, a weight from before noon on the 5th is stale, and one from noon exactly is not.
    const bool stale = updated && *updated < HTime::Now().AddDays(-15);
    // A stale weight is a warning: bold dark red (5.6:1 on white); otherwise a quiet reminder that still
    // reads (grey-blue, 5.5:1).
    if (engine::Text* warning = Texts["TextWeightWarning"]) {
        warning->SetColor(
            HColor::Create().FromHexString(stale ? kWeightStaleColour : kWeightHintColour).ToColor());
        warning->SetFontStyle(stale ? engine::Text::FontStyle::Bold : engine::Text::FontStyle::Normal);
    }

    // The listeners are attached before the stored selections are applied below, so those
    // selections may reach them. The m_bInit test at the top of both handlers is what makes them
    // ignore it.
    const engine::Ref<ViewInputMedicine> self(this);
    if (m_tgroupShape)
        m_tgroupShape->OnSelectorChanged.AddListener([self](int a_nIndex, const auto&) {
            if (ViewInputMedicine* v = self.Get()) v->OnShapeChanged(a_nIndex);
        });
    if (m_tgroupReducerType)
        m_tgroupReducerType->OnSelectorChanged.AddListener([self](int a_nIndex, const auto&) {
            if (ViewInputMedicine* v = self.Get()) v->OnReducerTypeChanged(a_nIndex);
        });
    SetActive("TextReduceNoticeWarning", false);

    if (m_dataCur) {
        SetActive("BtnInfo", false);
        SetActive("BtnTrash", true);
        SetText("TextBtnOK", Text("edit_device_info"));
        if (const auto date = HString::TryParseDateTime(DiagnosisQuery::Member(*m_dataCur, "date")))
            m_dateEatDateTime = *date;
        // A record without data_1 falls back to 0 and is treated as a reducer.
        const int medicine = HString::ToAtoi(DiagnosisQuery::Member(*m_dataCur, "data_1"), 0);
        if (m_tgroupMedicine) m_tgroupMedicine->Select(medicine, true);
        if (medicine == kReducer) {
            const int shape = HString::ToAtoi(DiagnosisQuery::Member(*m_dataCur, "data_3"), 0);
            const int kind = HString::ToAtoi(DiagnosisQuery::Member(*m_dataCur, "data_4"), 0);
            // Stored codes start at 1 and toggle indexes at 0, so code 3 selects index 2. An
            // absent code is read as 0 and becomes -1.
            if (m_tgroupShape) m_tgroupShape->Select(shape - 1, true);
            if (m_tgroupReducerType) m_tgroupReducerType->Select(kind - 1, true);
            SetFieldText(m_ifMedicineName, DiagnosisQuery::Member(*m_dataCur, "data_5"));
            const float ml = HString::ToAtof(DiagnosisQuery::Member(*m_dataCur, "data_2"));
            std::string dose;
            // data_2 holds ml for every form, so the amount is turned back into the unit the field
            // uses for this form: pills, the user's liquid unit, or mg. The mg conversion also
            // needs the kind. An unknown form leaves the dose blank.
            if (shape == kShapeSuppository)
                dose = HString::ToFtoa(AppDataFunc::CCtoPILL(ml));
            else if (shape == kShapeLiquid)
                dose = model.option.CreateDoseStringFromCC(ml, false);
            else if (shape == kShapePowder || shape == kShapeTablet)
                dose = HString::ToFtoa(AppDataFunc::CCtoMG(ml, kind));
            SetFieldText(m_ifMedicineDose, dose);
        }
        SetFieldText(m_ifMemo, DiagnosisQuery::Member(*m_dataCur, "memo"));
        // The medicine kind of an existing record is locked. The save sets "type" only for an
        // antibiotic and does not clear the reducer fields, so a record that switched kind would
        // keep values of its old one.
        if (m_tgroupMedicine) m_tgroupMedicine->SetInteractable(false);
    } else {
        SetActive("BtnInfo", true);
        SetActive("BtnTrash", false);
        SetText("TextBtnOK", Text("input_ok"));
    }

    // From 12 years on the form is fixed to tablet, so ShapeCode returns 3 although the toggle is
    // hidden. This has to come after the branch above, which has just shown BtnInfo for a new
    // entry.
    if (m_bIsOverAge12) {
        if (m_tgroupShape) m_tgroupShape->Select(kShapeTablet - 1, true);
        for (const char* name : {"TextType2", "ToggleGroupShape", "SL4_TextAreaGroup", "BtnInfo"})
            SetActive(name, false);
    }

    // UpdateView starts from the text already in this widget and may leave it as it is, so any
    // text from the layout has to be cleared first.
    if (m_textCapacity) {
        m_textCapacity->SetText("");
        m_textCapacity->object().SetActive(true);
    }
    // Switched on late, so that the selections made above do not count as the parent's choices.
    // OnShapeChanged would otherwise wipe the name and dose just restored, and
    // OnReducerTypeChanged could open the product picker over an opened record.
    RunNextFrameOnMainThread(
        [self] {
            if (ViewInputMedicine* v = self.Get()) v->m_bInit = true;
        },
        3);
}

// Redraws everything that depends on the current selections, weight and time. The date, time and
// unit are set in each call; the hint and comment need both a form and a reducer kind.
void ViewInputMedicine::UpdateView() {
    AppData& model = AppData::current();
    // Keeps the first ten characters, the date part; the time has its own text below.
    SetText("TextEatDate", HString::ToDateTimeToA(m_dateEatDateTime).substr(0, 10));
    SetText("TextEatTime", TimeText(m_dateEatDateTime));

    const int shape = ShapeCode();
    std::string unit;
    if (shape == kShapeLiquid)
        unit = model.option.UnitDoseStr();
    else if (shape == kShapePowder || shape == kShapeTablet)
        unit = "mg";
    else if (shape == kShapeSuppository)
        unit = "pill";
    if (m_textUnitDose) m_textUnitDose->SetText(unit);
    const int kind = ReducerKind();
    // Leaves here with the hint and comment as they were, because no dose range can be worked out
    // from half a selection.
    if (shape == 0 || kind == 0) return;

    // Begins with what is on screen. From 12 years on, these texts stay unchanged as long as no
    // product is chosen or its row cannot be found.
    std::string hint = m_textCapacity ? m_textCapacity->text() : "";
    std::string comment = m_textComment ? m_textComment->text() : "";
    if (m_bIsOverAge12) {
        if (!m_strReducerListIDCur.empty()) {
            // The chosen product's own guide replaces the weight-based range, so the hint is
            // emptied and its widget is hidden below.
            if (const HKeyValueDataNode::Ptr row = ProductRow(m_strReducerListIDCur)) {
                hint.clear();
                comment = LanguageMember(*row, "NAME_") + " " + DiagnosisQuery::Member(*row, "MD") +
                          DiagnosisQuery::Member(*row, "UN") + " : " + LanguageMember(*row, "GUIDE_");
            }
        }
    } else {
        // The range comes back in ml. A liquid shows it in the user's unit, while powder and
        // tablets convert it to mg for the selected kind.
        float lo = 0, hi = 0;
        DoseRange(kind, lo, hi);
        if (shape == kShapeLiquid) {
            hint = Text("optimum_dose") + model.option.CreateDoseStringFromCC(lo, false) + " ~ " +
                   model.option.CreateDoseStringFromCC(hi, false) + model.option.UnitDoseStr();
            comment = kind == 1                  ? Text("reduce_notice_1")
                      : (kind == 2 || kind == 3) ? Text("reduce_notice_5")
                                                 : "";
        } else if (shape == kShapePowder || shape == kShapeTablet) {
            comment = Text(shape == kShapePowder ? "reduce_notice_2" : "reduce_notice_3");
            // A kind above 3 gets no range, just the unit.
            hint = kind <= 3 ? Text("optimum_dose") + HString::ToFtoa(AppDataFunc::CCtoMG(lo, kind)) + " ~ " +
                                   HString::ToFtoa(AppDataFunc::CCtoMG(hi, kind)) + "mg"
                             : "mg";
        } else {
            // A suppository shows its notice without a range; the emptied hint hides the capacity
            // text below.
            comment = Text("reduce_notice_4");
            hint.clear();
        }
    }
    if (m_textCapacity) {
        m_textCapacity->SetText(hint);
        m_textCapacity->object().SetActive(!hint.empty());
    }
    if (m_textComment) {
        m_textComment->SetText(comment);
        m_textComment->object().SetActive(!comment.empty());
    }
}

// Reads the weight shown on screen, not the child's stored one, so a correction counts before it
// is saved. Unit 1 is pounds: 22 lb comes back as about 10 kg. A missing text gives 0.
float ViewInputMedicine::WeightKg() const {
    const float typed = m_textWeight ? HString::ToAtof(m_textWeight->text()) : 0.f;
    return m_nUnitWeight == 1 ? AppDataFunc::WeightConvertor::Create().SetLB(typed).KG : typed;
}

void ViewInputMedicine::DoseRange(int a_nKind, float& a_fLo, float& a_fHi) const {
    const float kg = WeightKg();
    a_fLo = AppDataFunc::ReducerDose::GetReducerDose(kg, a_nKind == 1 ? 0.34f : 0.35f, a_nKind);
    a_fHi = AppDataFunc::ReducerDose::GetReducerDose(kg, 0.5f, a_nKind);
}

// Looks in the list of the kind selected at this moment, so kind 2 reads REDUCER_A2_LIST. A filled
// index by ID settles the answer, even when it lacks the row; the plain list is searched only if
// that index is missing or empty.
HKeyValueDataNode::Ptr ViewInputMedicine::ProductRow(const std::string& a_strID) const {
    HKeyValueData& main = AppData::current().Data["MAIN"];
    const std::string name = "REDUCER_A" + std::to_string(ReducerKind()) + "_LIST";
    HKeyValueDataNode* byID = main.FindChild(name + "_ID_KEY");
    if (byID && byID->Count() > 0) {
        HKeyValueDataNode* row = byID->FindChild(a_strID);
        return row ? byID->GetChild(a_strID) : nullptr;
    }
    HKeyValueDataNode* list = main.FindChild(name);
    if (!list) return nullptr;
    // Builds a keyed copy on each call, since the result is not kept. The row is returned as a
    // shared pointer, so it outlives this local copy.
    HKeyValueData keyed = HKeyValueData::CreateDataWithNewKey(*list, "ID");
    return keyed.FindChild(a_strID) ? keyed.GetChild(a_strID) : nullptr;
}

// Empties the name and dose because the dose unit follows the form: a 5 entered as ml would
// otherwise be read as 5 mg after a switch to tablets.
void ViewInputMedicine::OnShapeChanged(int a_nIndex) {
    if (!m_bInit) return;
    SetFieldText(m_ifMedicineName, "");
    SetFieldText(m_ifMedicineDose, "");
    if (a_nIndex + 1 == kShapePowder && Locale::current() == "kr") {
        // Filled on the first use and reused afterwards. Each item carries its position in the
        // source array, even if an earlier key was null, because OnPowderChosen uses that number
        // to index kPowderMg.
        if (m_ltPowderList.empty()) {
            HKeyValueData keys = Arrays::GetArray("powder_list");
            for (int i = 0; i < keys.Count(); ++i)
                if (const HKeyValueDataNode::Ptr key = keys[i])
                    m_ltPowderList.emplace_back(i, Text(key->Value()));
        }
        const engine::Ref<ViewInputMedicine> self(this);
        if (Navigation* nav = Navigation::current())
            nav->PushPopupSimplePicker(
                [self](PickerCode a_code, std::optional<PickerItem> a_item, const HParams&) {
                    ViewInputMedicine* v = self.Get();
                    if (v && a_code == PickerCode::OK && a_item) v->OnPowderChosen(*a_item);
                },
                m_ltPowderList, Text("msg_guide_powder_1"), Text("msg_guide_powder_2"));
    }
    // Does not wait for the picker, so the unit already fits the new form while the list is open.
    UpdateView();
}

void ViewInputMedicine::OnPowderChosen(const PickerItem& a_item) {
    Navigation* nav = Navigation::current();
    // Turns away the guide entry and any index outside the list in one test, so that kPowderMg is
    // read below with 0 to 4 only.
    if (a_item.Index == kPowderGuideIndex || a_item.Index < 0 || a_item.Index > kPowderGuideIndex) {
        if (nav) nav->PushPopupAlert(Text("msg_guide_powder_3"), {}, "", Text("BTN_OK"));
        return;
    }
    // The kind has to be selected before ReducerKind is read below, as both the range and its
    // conversion to mg depend on it. Index 4 selects toggle 1, which is kind 2; the other sachets
    // select toggle 0, kind 1.
    if (m_tgroupReducerType) m_tgroupReducerType->Select(a_item.Index == kPowderIbuprofenIndex ? 1 : 0, true);
    SetFieldText(m_ifMedicineName, a_item.Label);
    const float sachetMg = kPowderMg[a_item.Index];
    const int kind = ReducerKind();
    float lo = 0, hi = 0;
    DoseRange(kind, lo, hi);
    // Expresses the mg range as a number of sachets. With bounds of 120 and 200 mg and an 80 mg
    // sachet, the question offers 1.5 to 2.5.
    const std::string low = UpToTwoDecimals(AppDataFunc::CCtoMG(lo, kind) / sachetMg);
    const std::string high = UpToTwoDecimals(AppDataFunc::CCtoMG(hi, kind) / sachetMg);
    const bool grams = a_item.Index == kPowderGramIndex;
    std::string message = Text(grams ? "msg_g_volume" : "msg_tab_volume");
    HString::ReplaceAll(message, "[n1]", low);
    HString::ReplaceAll(message, "[n2]", high);
    if (!nav) return;
    const engine::Ref<ViewInputMedicine> self(this);
    nav->PushPopupInputText(
        [self, sachetMg](PopupInputText::ResultCode a_code, std::vector<std::string> a_texts,
                         const HParams&) {
            ViewInputMedicine* v = self.Get();
            if (!v || a_code != PopupInputText::ResultCode::OK || a_texts.empty() || a_texts[0].empty())
                return;
            // The parent enters a number of sachets and the field receives mg: 1.5 sachets of 160
            // mg give 240.0. Cancelling or leaving the input empty keeps the dose field as it was.
            v->SetFieldText(v->m_ifMedicineDose,
                            NumberText::Fixed(HString::ToAtof(a_texts[0]) * sachetMg, 1));
            v->UpdateView();
        },
        a_item.Label + Text("selected_powder"), message, 1,
        {Text(grams ? "hint_g_volume" : "hint_tab_volume")}, {}, Text("BTN_CONFIRM_BLANK"),
        Text("BTN_CANCEL_BLANK"));
}

void ViewInputMedicine::OnReducerTypeChanged(int a_nIndex) {
    if (!m_bInit) return;
    const int kind = a_nIndex + 1;
    static constexpr const char* kListTexts[] = {"acetaminophen_list_1", "ibuprofen_list_1",
                                                 "decsybuprofen_list"};
    // The range test protects the lookup in kListTexts; a deselection arrives as index -1, kind 0,
    // and leaves the product text alone.
    if (kind >= 1 && kind <= 3 && m_textMedicines) {
        m_textMedicines->object().SetActive(true);
        m_textMedicines->SetText(Text(kListTexts[kind - 1]));
    }
    UpdateView();

    // From 12 years on, the kind leads to a choice among its products, with manual entry offered
    // as well. Below that age the parent fills in the fields without this step.
    if (m_bIsOverAge12) {
        SimplePickerBase<PopupSimplePicker>::Items items =
            reducer_products::Items<PickerItem>(kind, Text("INPUT_MANUALLY"), "ViewInputMedicine");
        const engine::Ref<ViewInputMedicine> self(this);
        if (Navigation* nav = Navigation::current())
            nav->PushPopupSimplePicker(
                [self](PickerCode a_code, std::optional<PickerItem> a_item, const HParams&) {
                    ViewInputMedicine* v = self.Get();
                    if (v && a_code == PickerCode::OK && a_item) v->OnProductChosen(*a_item);
                },
                std::move(items), Text("SELECT_REDUCER"));
    }
    // Runs without waiting for the product picker, because the notice depends on the kind and not
    // on the product.
    UpdateMixNotice(kind);
}

void ViewInputMedicine::OnProductChosen(const PickerItem& a_item) {
    // For manual entry both fields are emptied and the cursor moves to the name.
    if (a_item.GetBool("MANUAL")) {
        SetFieldText(m_ifMedicineName, "");
        SetFieldText(m_ifMedicineDose, "");
        FocusLater(m_ifMedicineName);
        return;
    }
    // Stored before UpdateView runs at the end, which uses it to find the guide text of this
    // product.
    m_strReducerListIDCur = a_item.GetString("ID").value_or("");
    const int max = a_item.GetInt("MAX");
    const std::string md = a_item.GetString("MD").value_or("");
    // Without a positive MAX, the product's MD value is the dose. With one, the tablet popup has
    // two outcomes: a dose string that goes into the field, or a request to type it, which moves
    // the cursor there.
    if (max <= 0) {
        SetFieldText(m_ifMedicineDose, md);
    } else if (Navigation* nav = Navigation::current()) {
        const engine::Ref<ViewInputMedicine> self(this);
        PopupSelectTablet::Callback cb = PopupSelectTablet::DoseChoice(
            md,
            [self](const std::string& a_strDose) {
                if (ViewInputMedicine* v = self.Get()) v->SetFieldText(v->m_ifMedicineDose, a_strDose);
            },
            [self] {
                if (ViewInputMedicine* v = self.Get()) v->FocusLater(v->m_ifMedicineDose);
            });
        nav->PushPopup("PopupSelectTablet", HParams::Create()
                                                .SetInt("Max", max)
                                                .SetString("Message", a_item.GetString("GUIDE").value_or(""))
                                                .Set("Callback", cb));
    }
    // The name and guide are filled in without waiting for the tablet popup, as they do not depend
    // on its answer.
    SetFieldText(m_ifMedicineName, a_item.GetString("NAME").value_or(""));
    UpdateView();
}

// Shows the warning when the chosen kind is above 1 and another such kind was given on the same
// day. The marker holds the first such kind seen, starting with the chosen one. Choosing 2 with
// rows of kinds 1 and 3 skips the 1, and the 3 differs from the marker, so the notice appears.
void ViewInputMedicine::UpdateMixNotice(int a_nKind) {
    const DateTime& d = m_dateEatDateTime;
    // The day searched is that of the dose being entered, which need not be today.
    const DateTime dayStart{d.Year(), d.Month(), d.Day(), 0, 0, 0};
    HKeyValueData rows = AppData::current().DataCache.GetReducerListCache(
        "TMP", "data_1='0' and " + DiagnosisQuery::Between(dayStart, dayStart.AddDays(1)),
        "order by date desc", true);
    const std::string edited = m_dataCur ? DiagnosisQuery::Member(*m_dataCur, "_id") : "";
    int marker = a_nKind > 1 ? a_nKind : -1;
    bool mixed = false;
    for (int i = 0; i < rows.Count(); ++i) {
        const HKeyValueDataNode::Ptr row = rows[i];
        // Leaves out the record being edited. Changing its kind from 3 to 2 would otherwise clash
        // with its own stored 3.
        if (!row || (!edited.empty() && DiagnosisQuery::Member(*row, "_id") == edited)) continue;
        const int kind = HString::ToAtoi(DiagnosisQuery::Member(*row, "data_4"), 0);
        if (kind <= 1) continue;
        if (marker < 0)
            marker = kind;
        else if (marker != kind)
            mixed = true;
    }
    // The chosen kind is tested again because the rows alone may be mixed: with kind 1 chosen and
    // rows of 2 and 3, mixed is true but the notice stays hidden.
    SetActive("TextReduceNoticeWarning", a_nKind > 1 && mixed);
}

void ViewInputMedicine::OnBtnInfo() {
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert(Text("msg_reducer_list"), {}, Text("title_reducer_list"), Text("close"), "", 1.0f,
                            true);
}

void ViewInputMedicine::OnBtnEatDate() { PickEatDateTime(PopupDatePicker::PickerType::DATE); }

// The time picker is not refused for the future: the save's own check covers a time later today.
void ViewInputMedicine::OnBtnEatTime() { PickEatDateTime(PopupDatePicker::PickerType::TIME); }

void ViewInputMedicine::PickEatDateTime(PopupDatePicker::PickerType a_type) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewInputMedicine> self(this);
    const bool refuseFuture = a_type == PopupDatePicker::PickerType::DATE;
    nav->PushPopupDatePicker(
        m_dateEatDateTime,
        [self, refuseFuture](PopupDatePicker::ResultCode a_code, DateTime a_dt) {
            ViewInputMedicine* v = self.Get();
            if (!v || a_code != PopupDatePicker::ResultCode::OK) return;
            // A refused date leaves the previous date and time in place.
            if (refuseFuture && a_dt > HTime::Now()) {
                v->ShowAlert("over_time");
                return;
            }
            v->m_dateEatDateTime = a_dt;
            v->UpdateView();
        },
        a_type, "OK", "Cancel", "", true);
}

void ViewInputMedicine::OnBtnWeight() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // The columns are built when the picker first opens and then reused, with the unit and the
    // current weight taken at that moment.
    if (m_colTempItems.empty()) {
        auto whole = std::make_shared<PopupScrollPicker::ColumnItem>();
        auto tenth = std::make_shared<PopupScrollPicker::ColumnItem>();
        // Both limits mean nearly the same weight, as 440 lb is about 199.6 kg.
        const int top = m_nUnitWeight == 1 ? 440 : 200;
        for (int i = 1; i <= top; ++i) whole->ListItems.push_back(std::to_string(i));
        for (int i = 0; i <= 9; ++i) tenth->ListItems.push_back(std::to_string(i));
        whole->UnitString = "   .   ";
        tenth->UnitString = std::string("   ") +
                            (m_nUnitWeight == 1 ? AppDataFunc::WeightConvertor::UnitLB
                                                : AppDataFunc::WeightConvertor::UnitKG) +
                            "     ";
        const std::string text = m_textWeight ? m_textWeight->text() : "";
        if (!text.empty()) {
            const size_t dot = text.find('.');
            // The whole numbers start at 1 and the tenths at 0, so "12.4" selects index 11 and
            // index 4. Without a point the full text is the whole part and the tenth is 0.
            whole->SelectedIndex = HString::ToAtoi(text.substr(0, dot), 0) - 1;
            tenth->SelectedIndex = dot == std::string::npos ? 0 : HString::ToAtoi(text.substr(dot + 1), 0);
        }
        m_colTempItems = {whole, tenth};
    }
    const engine::Ref<ViewInputMedicine> self(this);
    nav->PushPopupScrollPicker(
        m_colTempItems,
        [self](PopupScrollPicker::ResultCode a_code, const PopupScrollPicker::ColumnItems& a_cols,
               const std::string& a_strTyped) {
            ViewInputMedicine* v = self.Get();
            if (!v || a_code != PopupScrollPicker::ResultCode::OK || a_cols.size() < 2) return;
            // A typed weight takes precedence over the wheels and goes through ToValidWeight;
            // otherwise the two columns are joined, 12 and 4 giving "12.4".
            const std::string weight = !a_strTyped.empty()
                                           ? AppDataFunc::ToValidWeight(a_strTyped)
                                           : a_cols[0]->SelectedItem() + "." + a_cols[1]->SelectedItem();
            // Changes the text on screen and, through UpdateView, the dose hint. The child's
            // stored weight is not touched until the save.
            if (v->m_textWeight) v->m_textWeight->SetText(weight);
            v->UpdateView();
        },
        Text("BTN_OK"), Text("BTN_CANCEL_BLANK"), "", engine::RectOffset{50, 50, 0, 0}, 0, true, 2);
}

void ViewInputMedicine::ShowAlert(const std::string& a_strKey) {
    if (Navigation* nav = Navigation::current()) nav->PushPopupAlert(Text(a_strKey), {}, "", Text("BTN_OK"));
}

// Holds a Ref to the field itself, since the field may be gone by the time the delay ends.
void ViewInputMedicine::FocusLater(engine::InputField* a_field) {
    const engine::Ref<engine::InputField> field(a_field);
    RunOnMainThread(
        [field] {
            if (engine::InputField* f = field.Get()) f->ActivateInputField();
        },
        kFocusDelay);
}

// Tells the opener that its data changed. The parameter is optional and may also hold an empty
// function, so both are tested before the call.
void ViewInputMedicine::ProcCallback() {
    if (const auto* cb = Params.TryGet<HRunnable::FuncT<HParams>>("Callback"))
        if (*cb) (*cb)(HParams::Create().SetBool("UPDATED", true));
}

void ViewInputMedicine::OnBtnBack() { Close(); }

// Several routes end here, among them back, a refused record and the alerts after a save. The flag
// makes sure that a second call does not pop another view.
void ViewInputMedicine::Close() {
    if (m_bClosed) return;
    m_bClosed = true;
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get());
}

// Looks for the name among marks, then texts, then buttons, and switches the first match. A name
// found nowhere is ignored.
void ViewInputMedicine::SetActive(const char* a_szName, bool a_bActive) {
    engine::Object* o = nullptr;
    if (HDicMark* mark = DicMarks[a_szName])
        o = &mark->object();
    else if (engine::Text* text = Texts[a_szName])
        o = &text->object();
    else if (engine::Button* button = Buttons[a_szName])
        o = &button->object();
    if (o) o->SetActive(a_bActive);
}

void ViewInputMedicine::SetText(const char* a_szName, const std::string& a_strText) {
    if (engine::Text* text = Texts[a_szName]) text->SetText(a_strText);
}

std::string ViewInputMedicine::FieldText(engine::InputField* a_field) const {
    return a_field ? a_field->text() : "";
}

void ViewInputMedicine::SetFieldText(engine::InputField* a_field, const std::string& a_strText) {
    if (a_field) a_field->SetText(a_strText);
}

// Registers the class and its methods under the quoted names. These are separate from the C++
// names, so renaming a method here does not change the name it is registered by.
VESKO_COMPONENT(ViewInputMedicine, .Base<HDicObject>()
                                       .Field("ViewComponent", &ViewInputMedicine::ViewComponent)
                                       .Method("OnInit", &ViewInputMedicine::OnInit)
                                       .Method("OnBtnEscape", &ViewInputMedicine::OnBtnEscape)
                                       .Method("OnBtnBack", &ViewInputMedicine::OnBtnBack)
                                       .Method("OnBtnInfo", &ViewInputMedicine::OnBtnInfo)
                                       .Method("OnBtnEatDate", &ViewInputMedicine::OnBtnEatDate)
                                       .Method("OnBtnEatTime", &ViewInputMedicine::OnBtnEatTime)
                                       .Method("OnBtnWeight", &ViewInputMedicine::OnBtnWeight)
                                       .Method("OnBtnTrash", &ViewInputMedicine::OnBtnTrash)
                                       .Method("OnBtnOK", &ViewInputMedicine::OnBtnOK));

}  // namespace vesko
