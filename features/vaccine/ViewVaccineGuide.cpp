/*
 * Runs a screen that shows one of five pages at a time for the selected child, with the current
 * page number as its main state. Refresh is the centre: it may move page 1 to page 2 by age, hides
 * every page, lets the matching Prepare method bind buttons and fill texts, then shows that page.
 * Buttons change the page through GoToPage or open other screens. The dose editor answers through
 * OnDoseAnswer, which only stores where to go; the close listener then calls Refresh to draw it.
 * Button and popup callbacks hold a Ref, so they do nothing once this screen is gone.
 */
#include "features/vaccine/ViewVaccineGuide.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/device/push/FirebaseManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HGameObject.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/GridLayoutGroup.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

std::string Text(std::string_view a_strKey) { return Language::GetString(a_strKey); }

// A field that is absent and a field that is empty both come back as "", so callers cannot tell
// them apart.
std::string Member(const HKeyValueDataNode& a_row, const char* a_szKey) {
    const HKeyValueDataNode* child = a_row.FindChild(a_szKey);
    return child ? child->Value() : "";
}

// The tag is replaced after the text is looked up, so a translation may put it anywhere; a text
// without the tag comes back unchanged.
std::string WithTag(std::string_view a_strKey, const char* a_szTag, const std::string& a_strValue) {
    std::string text = Text(a_strKey);
    HString::ReplaceAll(text, a_szTag, a_strValue);
    return text;
}

// The prefix "ko" gives "NAME_KO". The cast to unsigned char is needed because toupper is
// undefined for negative char values.
std::string NameField() {
    std::string prefix = Language::LANGUAGE_PREFIX();
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "NAME_" + prefix;
}

// The name of the row keyed by the id in a re-keyed list; empty when the id is not there.
std::string NameOf(const HKeyValueData& a_list, const std::string& a_strID) {
    if (a_strID.empty()) return "";
    const HKeyValueDataNode* row = a_list.FindChild(a_strID);
    return row ? Member(*row, NameField().c_str()) : "";
}

// A list that has not been loaded gives an empty tree, so NameOf finds no row and the label stays
// blank.
HKeyValueData ListById(const char* a_szList) {
    HKeyValueDataNode* list = AppData::current().Data["VACCINE"].FindChild(a_szList);
    return list ? HKeyValueData::CreateDataWithNewKey(*list) : HKeyValueData();
}

// A stored day that cannot be parsed is shown as it stands instead of being dropped. A date such
// as 2021-03-05 takes 10 characters and the end mark, which fits the 16 bytes.
std::string DayText(const std::string& a_strDay) {
    const std::optional<DateTime> day = HString::TryParseDateTime(a_strDay);
    if (!day) return a_strDay;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", day->Year(), day->Month(), day->Day());
    return buf;
}

// From this age on, Refresh replaces page 1 with page 2.
constexpr int kAdultYears = 18;

}  // namespace

// Without a selected child the screen shows a toast and closes before a button is bound or a page
// prepared. The event at the end is logged on that path too.
void ViewVaccineGuide::OnInit() {
    TakeBag();
    InitDicObject();
    if (!AppData::current().DataCache.SelBabyData()) {
        if (Navigation* nav = Navigation::current()) nav->ShowToast(Text("TEXT_ADD_BABY"), 3.0f);
        Close();
    } else {
        if (const int* page = Params.TryGet<int>("PageIndex")) {
            const int p = *page;
            // Only the five page numbers that Refresh can prepare are accepted; a value such as 5
            // falls back to 1.
            m_nPageIndex = p == 1 || p == 2 || p == 11 || p == 12 || p == 13 ? p : 1;
        }
        Bind("BtnBack", nullptr, [](ViewVaccineGuide& v) { v.OnBtnBack(); });
        Refresh();
    }
    FirebaseManager::LogEvent("M_VaccinaionHelper");
}

// Can run many times on one screen: on opening, on each page change and after some of the opened
// screens close. Everything it calls must therefore stand being repeated, which is why listeners
// are removed before they are added again.
void ViewVaccineGuide::Refresh() {
    HKeyValueDataNode::Ptr child = AppData::current().DataCache.SelBabyData();
    if (!child) return;
    if (m_nPageIndex == 1) {
        const DateTime birthday =
            HString::TryParseDateTime(Member(*child, "birthday")).value_or(DateTime::MinValue());
        // Whole days are divided by 365 without counting leap days: 6569 days give 17 and keep
        // page 1, 6570 give 18 and lead to page 2. A birthday that is missing or unreadable
        // becomes the earliest date and so counts as adult. The move goes one way: page 2 is not
        // turned back into page 1 here.
        const std::int64_t days =
            (HTime::Now().ToLocalMilliseconds() - birthday.ToLocalMilliseconds()) / (86400LL * 1000);
        if (days / 365 >= kAdultYears) m_nPageIndex = 2;
    }
    // All pages and the banner are hidden first, so the previous page cannot stay visible under
    // the new one.
    for (const char* page : m_pageNames) SetActive(page, false);
    SetActive("AdBannerArea", false);
    switch (m_nPageIndex) {
        case 1:
            PreparePage1();
            break;
        case 2:
            PreparePage2();
            break;
        case 11:
            PreparePage11();
            break;
        case 12:
            PreparePage12();
            break;
        case 13:
            PreparePage13();
            break;
        default:
            break;
    }
    // Pages 11 and 12 go without the banner.
    SetActive("AdBannerArea", m_nPageIndex == 1 || m_nPageIndex == 2 || m_nPageIndex == 13);
    char name[8];
    // The two-digit form has to match m_pageNames: 1 gives "Page01" and 13 gives "Page13".
    std::snprintf(name, sizeof name, "Page%02d", m_nPageIndex);
    SetActive(name, true);
    ScrollAutoEnable();
}

// The number is not checked here; callers pass one of the five pages. A request for page 1 can
// still end on page 2 because of the age test in Refresh.
void ViewVaccineGuide::GoToPage(int a_nPage) {
    m_nPageIndex = a_nPage;
    Refresh();
}

void ViewVaccineGuide::FillDoseSlots() {
    // Emptied before reading, so a record deleted in the editor does not linger and a missing
    // diary leaves both slots null.
    m_doses = {};
    AppData& model = AppData::current();
    if (!model.dbFever) return;
    HKeyValueData rows =
        model.dbFever->GetMDDataItems(104, model.DataCache.SelBabyID(), {}, "order by date asc");
    for (int i = 0; i < rows.Count(); ++i) {
        const HKeyValueDataNode::Ptr row = rows[i];
        if (!row) continue;
        const std::string order = Member(*row, "data_3");
        // Rows arrive oldest first and later ones overwrite earlier ones, so each slot ends with
        // the latest. With dose 1 on 1 March, dose 2 on 20 March and dose 1 again on 2 April, slot
        // 0 holds the April record. Rows with another order value are passed over.
        if (order == "1" || order == "2") m_doses[order == "1" ? 0 : 1] = row;
    }
}

// Both popups answer later, when this screen may already be gone, so their callbacks resolve a Ref
// instead of keeping the reference they were given.
void ViewVaccineGuide::PreparePage1() {
    Bind("BtnP1_ChangeAccount", "V_ChangeAccount", [](ViewVaccineGuide& v) {
        Navigation* nav = Navigation::current();
        if (!nav) return;
        const engine::Ref<ViewVaccineGuide> self(&v);
        nav->PushPopup("PopupChild",
                       HParams::Create().Set("cb", HRunnable::FuncT<bool>([self](bool a_bChanged) {
                                                 // Refresh runs only if the child really changed; the
                                                 // new child may be an adult and then page 2 appears.
                                                 if (ViewVaccineGuide* s = self.Get(); s && a_bChanged)
                                                     s->Refresh();
                                             })),
                       false);
    });
    Bind("BtnP1_RequestModify", nullptr, [](ViewVaccineGuide& v) {
        Navigation* nav = Navigation::current();
        if (!nav) return;
        const engine::Ref<ViewVaccineGuide> self(&v);
        nav->PushPopup("PopupVaccination",
                       HParams::Create().Set("Callback", HRunnable::FuncT<HParams>([self](HParams a_result) {
                                                 ViewVaccineGuide* s = self.Get();
                                                 if (!s || !a_result.GetBool("UPDATED")) return;
                                                 // The next screen is pushed before this one closes.
                                                 // Close names its own view to PopView, so it does
                                                 // not depend on being the topmost.
                                                 if (Navigation* n = Navigation::current())
                                                     n->PushView("ViewSymptomMgt");
                                                 s->Close();
                                             })));
    });
}

void ViewVaccineGuide::PreparePage2() {
    // The slots must be filled before the looks are chosen; the button actions below read them
    // again when pressed.
    FillDoseSlots();
    const bool first = m_doses[0] != nullptr;
    const bool second = m_doses[1] != nullptr;
    // The mark's first object is the look for an open step and the second the look for a done one;
    // exactly one of the two is switched on. Further objects are left alone.
    const auto looks = [this](const char* a_szButton, bool a_bSecondLook) {
        HDicMark* mark = DicMarks[a_szButton];
        if (!mark) return;
        for (size_t i = 0; i < mark->Objs.size() && i < 2; ++i)
            if (engine::Object* look = mark->Objs[i].Get()) look->SetActive((i == 1) == a_bSecondLook);
    };
    // The first button changes its look only when both doses are recorded, the other two as soon
    // as their own dose is.
    looks("BtnP2_L01", first && second);
    looks("BtnP2_L02", first);
    looks("BtnP2_L03", second);

    Bind("BtnP2_L01", nullptr, [](ViewVaccineGuide& v) {
        // With both doses recorded there is nothing left to prepare, so the button leads to the
        // precautions; otherwise it leads to page 11.
        if (v.m_doses[0] && v.m_doses[1]) {
            FirebaseManager::LogEvent("V_DidntVaccine");
            v.Push("ViewVaccinePrecaution");
        } else {
            v.GoToPage(11);
        }
    });
    Bind("BtnP2_L02", "V_Record1st", [](ViewVaccineGuide& v) {
        if (v.m_doses[0]) {
            // A recorded dose opens the carousel at its place, an unrecorded one opens an empty
            // editor. Index 0 asks for the first dose; the button for the second asks for index 1.
            v.m_nPageViewFirstIndex = 0;
            v.GoToPage(12);
        } else {
            v.OpenDoseEditor(DoseOpener::First, 0, nullptr);
        }
    });
    Bind("BtnP2_L03", "V_Record2nd", [](ViewVaccineGuide& v) {
        if (v.m_doses[1]) {
            v.m_nPageViewFirstIndex = 1;
            v.GoToPage(12);
        } else {
            v.OpenDoseEditor(DoseOpener::Second, 1, nullptr);
        }
    });
    Bind("BtnP2_L04", "V_NotWellAfterVaccine", [](ViewVaccineGuide& v) { v.GoToPage(13); });
    Bind("BtnP2_L05", "V_Review",
         [](ViewVaccineGuide& v) { v.PushAndRefreshOnClose("ViewVaccineReview", {}); });
}

void ViewVaccineGuide::PreparePage11() {
    SetPlainText("TextP11Name", WithTag("POPUP_VACCINE_GUIDE_01", "[name]", ChildName()));
    Bind("BtnP11_InputInfo", "V_InputMyData", [](ViewVaccineGuide& v) { v.Push("ViewVaccineInputDisease"); });
    Bind("BtnP11_HowReservation", "V_HowToVaccineReservation", [](ViewVaccineGuide&) {
        Navigation* nav = Navigation::current();
        if (!nav) return;
        std::string url;
        if (HKeyValueDataNode* links = AppData::current().Data["APPDATA"].FindChild("LINK_URLS"))
            url = Member(*links, "VACCINE_RESERVATION");
        nav->PushWebView(url, "", Text("POPUP_VACCINE_GUIDE_03"), true, false);
    });
    Bind("BtnP11_Precaution", "V_CheckPrecautionsBeforeVaccine", [](ViewVaccineGuide& v) {
        // ViewType 0 is passed from the page before vaccination, 1 from the caution buttons of
        // pages 12 and 13.
        v.Push("ViewVaccinePrecaution", HParams::Create().SetInt("ViewType", 0));
    });
}

void ViewVaccineGuide::PreparePage12() {
    SetTwoColumns("LayoutGridP12");
    // Both name lists are loaded before the carousel is filled, because FillCarouselPage turns the
    // IDs of a record into names with them.
    m_vaccines = ListById("COVID_VACCINE");
    m_places = ListById("VACCINE_PLACE");
    FillDoseSlots();
    // Empty slots are left out, so a position in this list is not a dose number: with only the
    // second dose recorded, that dose is at index 0.
    std::vector<HKeyValueDataNode::Ptr> list;
    for (const HKeyValueDataNode::Ptr& dose : m_doses)
        if (dose) list.push_back(dose);
    SetPlainText("TextP12Name", WithTag("POPUP_VACCINE_GUIDE_04", "[name]", ChildName()));
    // Bound before the early returns, so these buttons work even with no dose recorded or no
    // carousel in the template.
    BindManageButtons("BtnCautionP12", "BtnManageP12-");
    if (list.empty()) return;
    HDicMark* mark = DicMarks["PageViewP12"];
    HPageView* pages = mark ? mark->object().GetComponent<HPageView>() : nullptr;
    if (!pages) return;
    const engine::Ref<ViewVaccineGuide> self(this);
    // Each Refresh adds a listener again; without the removal the older ones would go on filling
    // pages from outdated lists. The new listener keeps its own copy of the list.
    pages->OnItemUpdate.RemoveAllListeners();
    pages->OnItemUpdate.AddListener([self, list](int a_nIndex, HGameObject* a_page, HPageView*) {
        if (ViewVaccineGuide* v = self.Get()) v->FillCarouselPage(a_nIndex, a_page, list);
    });
    const int count = static_cast<int>(list.size());
    // The wish is limited to the last page: if index 1 was asked for and only one dose exists,
    // min(1, 0) opens page 0. The list is not empty here, so the limit is never -1.
    pages->UpdateList(count, std::min(m_nPageViewFirstIndex, count - 1));
}

void ViewVaccineGuide::FillCarouselPage(int a_nIndex, HGameObject* a_page,
                                        const std::vector<HKeyValueDataNode::Ptr>& a_list) {
    // An index outside the copied list is ignored, so the page keeps what it showed.
    if (!a_page || a_nIndex < 0 || a_nIndex >= static_cast<int>(a_list.size())) return;
    const HKeyValueDataNode::Ptr record = a_list[static_cast<size_t>(a_nIndex)];
    engine::Object& page = a_page->object();
    const auto set = [&page](const char* a_szName, const std::string& a_strText) {
        engine::Object* o = page.Find(a_szName);
        if (engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr) t->SetText(a_strText);
    };
    const std::string order = Member(*record, "data_3");
    set("TextTitle", WithTag("VIEW_INPUT_VACCINE_TEXT06", "[n]", order));
    set("TextDate", DayText(Member(*record, "data_1")));
    set("TextVaccine", NameOf(m_vaccines, Member(*record, "data_2")));
    set("TextPlace", NameOf(m_places, Member(*record, "data_4")));
    engine::Object* modify = page.Find("BtnModify");
    engine::Button* button = modify ? modify->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    // A page can be filled more than once, and each filling would otherwise add another editor to
    // the same press.
    button->onClick().RemoveAllListeners();
    const engine::Ref<ViewVaccineGuide> self(this);
    // Taken from the record's own order and not from the page index, which differs when only the
    // second dose exists: index 0, but view type 1.
    const int viewType = order == "2" ? 1 : 0;
    button->onClick().AddListener([self, record, viewType] {
        if (ViewVaccineGuide* v = self.Get()) v->OpenDoseEditor(DoseOpener::Modify, viewType, record);
    });
}

void ViewVaccineGuide::PreparePage13() {
    // The pharmacy search is offered only when the app runs in Korean.
    SetActive("BtnP13_Pharmacy", Language::LANGUAGE_PREFIX() == "ko");
    SetTwoColumns("LayoutGridP13");
    BindManageButtons("BtnCautionP13", "BtnManageP13-");
    Bind("BtnP13_Pharmacy", "V_FindingPharmacy", [](ViewVaccineGuide& v) { v.Push("ViewPharmacyFind"); });
}

// Pages 12 and 13 have the same set of buttons under different names; the prefix "BtnManageP12-"
// gives "BtnManageP12-1" to "BtnManageP12-4".
void ViewVaccineGuide::BindManageButtons(const char* a_szCaution, const char* a_szManage) {
    const std::string manage = a_szManage;
    Bind(a_szCaution, "V_PrecautionAfterVaccine", [](ViewVaccineGuide& v) {
        v.Push("ViewVaccinePrecaution", HParams::Create().SetInt("ViewType", 1));
    });
    Bind(manage + "1", "V_FeverAfterVaccine",
         [](ViewVaccineGuide& v) { v.Push("ViewVaccineInputInoculationFever"); });
    Bind(manage + "2", "V_LocalResponse", [](ViewVaccineGuide& v) { v.Push("ViewVaccineLocalReaction"); });
    Bind(manage + "3", "V_TotalPhysicalResponse", [](ViewVaccineGuide& v) { v.Push("ViewVaccineReaction"); });
    Bind(manage + "4", nullptr, [](ViewVaccineGuide& v) { v.Push("ViewVaccineEmergencyGuide"); });
}

void ViewVaccineGuide::SetTwoColumns(const char* a_szGrid) {
    HDicMark* grid = DicMarks[a_szGrid];
    HDicMark* contents = DicMarks["Contents"];
    engine::GridLayoutGroup* layout = grid ? grid->object().GetComponent<engine::GridLayoutGroup>() : nullptr;
    engine::RectTransform* rc = contents ? contents->object().GetComponent<engine::RectTransform>() : nullptr;
    if (!layout || !rc) return;
    // Two cells and the gap between them share the width that is left after 90 is taken off. A
    // width of 1080 with a spacing of 30 gives (1080 - 90 - 30) / 2 = 480. The cell height is
    // kept.
    const float width = (rc->rect().width - 90 - layout->spacing().x) * 0.5f;
    layout->SetCellSize({width, layout->cellSize().y});
}

void ViewVaccineGuide::Bind(const std::string& a_strButton, const char* a_szEvent,
                            std::function<void(ViewVaccineGuide&)> a_fn) {
    engine::Button* button = Buttons[a_strButton];
    if (!button) return;
    button->onClick().RemoveAllListeners();
    const engine::Ref<ViewVaccineGuide> self(this);
    // A std::string must not be built from a null pointer, so "no event" is turned into an empty
    // text here.
    const std::string event = a_szEvent ? a_szEvent : "";
    button->onClick().AddListener([self, event, fn = std::move(a_fn)] {
        ViewVaccineGuide* v = self.Get();
        if (!v) return;
        if (!event.empty()) FirebaseManager::LogEvent(event);
        fn(*v);
    });
}

// A record is passed along only for a change; a new dose goes without "DataItem". The callback
// stores the answer and draws nothing, as the close listener does that.
void ViewVaccineGuide::OpenDoseEditor(DoseOpener a_opener, int a_nViewType, HKeyValueDataNode::Ptr a_record) {
    const engine::Ref<ViewVaccineGuide> self(this);
    HParams params = HParams::Create()
                         .SetInt("ViewType", a_nViewType)
                         .Set("Callback", HRunnable::FuncT<HParams>([self, a_opener](HParams a_result) {
                                  if (ViewVaccineGuide* v = self.Get()) v->OnDoseAnswer(a_opener, a_result);
                              }));
    if (a_record) params.Set("DataItem", a_record);
    PushAndRefreshOnClose("ViewVaccineInputVaccine", std::move(params));
}

void ViewVaccineGuide::OnDoseAnswer(DoseOpener a_opener, const HParams& a_result) {
    // A deletion wins over any page in the same answer, since the carousel may have nothing left
    // to show.
    if (const bool* deleted = a_result.TryGet<bool>("DELETED"); deleted && *deleted) {
        m_nPageIndex = 2;
        return;
    }
    const int* page = a_result.TryGet<int>("PAGEINDEX");
    if (!page) return;
    m_nPageIndex = *page;
    if (*page != 12) return;
    // After Modify the carousel index is left as it was.
    if (a_opener == DoseOpener::First) m_nPageViewFirstIndex = 0;
    if (a_opener == DoseOpener::Second) m_nPageViewFirstIndex = 1;
}

// For screens that can change what is shown here. If the screen cannot be opened, only a warning
// is logged and this page stays.
void ViewVaccineGuide::PushAndRefreshOnClose(const char* a_szView, HParams a_params) {
    Navigation* nav = Navigation::current();
    HView* view = nav ? nav->PushView(a_szView, std::move(a_params)) : nullptr;
    if (!view) {
        engine::Log::Warning(std::string("ViewVaccineGuide: no screen ") + a_szView);
        return;
    }
    const engine::Ref<ViewVaccineGuide> self(this);
    view->OnViewClose.AddListener([self] {
        if (ViewVaccineGuide* v = self.Get()) v->Refresh();
    });
}

// For screens whose closing needs no redraw of this one.
void ViewVaccineGuide::Push(const char* a_szView, HParams a_params) {
    Navigation* nav = Navigation::current();
    if (!nav || !nav->PushView(a_szView, std::move(a_params)))
        engine::Log::Warning(std::string("ViewVaccineGuide: no screen ") + a_szView);
}

// Pages 1 and 2 are the top level and leave the screen; 11, 12 and 13 go back to page 2, whatever
// opened them.
void ViewVaccineGuide::OnBtnBack() {
    if (m_nPageIndex == 1 || m_nPageIndex == 2)
        Close();
    else
        GoToPage(2);
}

void ViewVaccineGuide::Close() {
    if (m_bClosed) return;
    // Set before the pop, so a second call cannot pop another view.
    m_bClosed = true;
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get());
}

std::string ViewVaccineGuide::ChildName() {
    HKeyValueDataNode::Ptr child = AppData::current().DataCache.SelBabyData();
    return child ? Member(*child, "name") : "";
}

// Names are searched among the marks, then the buttons, then the texts, and the first match is
// switched. An unknown name is ignored, so a template may lack a widget.
void ViewVaccineGuide::SetActive(const std::string& a_strName, bool a_bActive) {
    engine::Object* o = nullptr;
    if (HDicMark* mark = DicMarks[a_strName])
        o = &mark->object();
    else if (engine::Button* b = Buttons[a_strName])
        o = &b->object();
    else if (engine::Text* t = Texts[a_strName])
        o = &t->object();
    if (o) o->SetActive(a_bActive);
}

void ViewVaccineGuide::SetText(const char* a_szName, const std::string& a_strText) {
    if (engine::Text* t = Texts[a_szName]) t->SetText(a_strText);
}

// Used for the captions that contain the child's name, which is data and not a translated text.
void ViewVaccineGuide::SetPlainText(const char* a_szName, const std::string& a_strText) {
    if (engine::Text* t = Texts[a_szName]) t->SetPlainText(a_strText);
}

// The quoted names are separate from the C++ identifiers, so renaming a method leaves the name it
// is registered under unchanged.
VESKO_COMPONENT(ViewVaccineGuide, .Base<HDicObject>()
                                      .Field("ViewComponent", &ViewVaccineGuide::ViewComponent)
                                      .Method("OnInit", &ViewVaccineGuide::OnInit)
                                      .Method("OnBtnEscape", &ViewVaccineGuide::OnBtnEscape)
                                      .Method("OnBtnBack", &ViewVaccineGuide::OnBtnBack)
                                      .Method("Refresh", &ViewVaccineGuide::Refresh));

}  // namespace vesko
