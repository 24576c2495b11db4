/*
 * Builds a table of named pushes that show the stock popups and screens with true-to-life Korean
 * texts, and runs one of them by name. StockPopupCases makes the whole list anew on each call;
 * nothing is shown until an entry's push is run with a navigation. The helpers in catalogue supply
 * the picker items, wheel columns and long text that the entries use. Names are the lookup keys
 * and must stay unique, since PushStockPopup takes the first match.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/pickers/PopupDatePickerRetStr.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "framework/ui/pickers/PopupSimplePicker.h"
#include "framework/ui/pickers/PopupSimplePicker2.h"
#include "framework/ui/popups/PopupInputText.h"

namespace vesko::test::ui {

// Every stock popup and screen as the application will open it: through the packaged navigation's own
// calls, with the texts a parent would read. A push answers whether something was shown.
struct StockPopupCase {
    // Key for PushStockPopup; a duplicate further down the list could not be reached by name.
    std::string name;
    // Calls that return a pointer are compared with null and loading is asked for its state, so
    // that every kind of popup fits this one signature.
    std::function<bool(vesko::Navigation&)> push;
    // True for the cases that push a view and not a popup. It comes last and defaults to false, so
    // popup cases can leave it out.
    bool screen = false;
};

namespace catalogue {

inline std::vector<vesko::PopupSimplePicker::PopupPickerItem> Medicines() {
    return {{1, "타이레놀 시럽 (아세트아미노펜)"},
            {2, "챔프 시럽 (아세트아미노펜)"},
            {3, "부루펜 시럽 (이부프로펜)"},
            {4, "맥시부펜 시럽 (덱시부프로펜)"},
            {5, "기타 해열제"}};
}

// The position serves as id, and the third argument is true for position 1 alone: {"a", "b", "c"}
// gives ids 0, 1, 2 with the flag on "b". A list with fewer than two labels has no flagged item.
// The items are shared pointers made new on each call, so two popups do not share state.
inline vesko::PopupPicker::ItemList PickerItems(const std::vector<std::string>& a_labels) {
    vesko::PopupPicker::ItemList items;
    for (size_t i = 0; i < a_labels.size(); ++i)
        items.push_back(
            std::make_shared<vesko::PopupPicker::PopupPickerItem>(static_cast<int>(i), a_labels[i], i == 1));
    return items;
}

// The range includes both ends, and a_nSelected is a position in it, not a value. Column(34, 42,
// 3, ".") lists nine numbers and selects "37". The position is not checked, so keep it between 0
// and a_nTo - a_nFrom; a start above the end gives an empty list.
inline std::shared_ptr<vesko::PopupScrollPicker::ColumnItem> Column(int a_nFrom, int a_nTo, int a_nSelected,
                                                                    const std::string& a_strUnit) {
    auto column = std::make_shared<vesko::PopupScrollPicker::ColumnItem>();
    for (int i = a_nFrom; i <= a_nTo; ++i) column->ListItems.push_back(std::to_string(i));
    column->SelectedIndex = a_nSelected;
    column->UnitString = a_strUnit;
    return column;
}

// The adjacent literals join into one string with static lifetime, so the pointer can be kept.
// Each line needs its own \n, or it runs into the next one.
inline const char* LongMessage() {
    return "우리 아이 체온 기록 서비스 이용약관\n\n"
           "· 입력한 체온, 해열제 복용, 증상 기록은 이 기기와 보호자 계정에만 저장됩니다.\n"
           "· 38.0°C 이상의 발열이 48시간 넘게 이어지면 가까운 소아청소년과 진료를 권합니다.\n"
           "· 해열제는 아이의 체중에 맞는 용량으로, 4시간 이상 간격을 두고 복용해 주세요.\n"
           "· 기록을 의료진과 공유하려면 보고서 화면에서 공유하기를 눌러 주세요.\n"
           "· 서비스 개선을 위해 익명의 사용 통계를 수집할 수 있으며, 설정에서 언제든 끌 수 있습니다.\n"
           "· 계정을 삭제하면 서버에 저장된 기록은 30일 뒤 완전히 지워집니다.\n"
           "· 응급 상황에서는 이 서비스에 의존하지 말고 119에 연락해 주세요.\n"
           "· 생후 3개월 미만 아기가 38.0°C 이상이면 바로 병원에 가 주세요.\n"
           "· 약관은 서비스 안에서 공지한 뒤 바뀔 수 있습니다.";
}

}  // namespace catalogue

// The entries run after this function has returned. They therefore capture the callbacks and the
// date by value; a reference to these locals would dangle.
inline std::vector<StockPopupCase> StockPopupCases() {
    using namespace catalogue;
    // Does nothing, but is a real callback: the input popup calls refuse an empty one and answer
    // false, and the case would show nothing.
    auto noInput = [](vesko::PopupInputText::ResultCode, std::vector<std::string>, const vesko::HParams&) {};
    auto noPick = [](vesko::PopupPicker::ResultCode, const vesko::PopupPicker::ItemList&,
                     const vesko::HParams&) {};
    auto noDate = [](vesko::PopupDatePicker::ResultCode, vesko::DateTime) {};
    // Fixed, so the pickers open on the same day and time whatever the clock says. The alert text
    // below names the same moment, 18 December at 3:20 in the afternoon.
    const vesko::DateTime when(2026, 12, 18, 15, 20, 0);
    return {
        {"alert",
         [](vesko::Navigation& n) {
             return n.PushPopupAlert(
                 "12월 18일 오후 3:20에 기록한 체온 38.5°C를 삭제할까요?\n삭제한 기록은 되돌릴 수 "
                 "없어요.",
                 {}, "기록 삭제", "삭제", "취소");
         }},
        {"alert_ok_only",
         [](vesko::Navigation& n) { return n.PushPopupAlert("저장했어요. ✓", {}, "", "OK"); }},
        {"alert_scroll",
         [](vesko::Navigation& n) {
             // The true after 1.0f is passed in the two cases that show LongMessage, together with
             // an upper-left anchor.
             return n.PushPopupAlert(LongMessage(), {}, "이용약관", "동의", "닫기", 1.0f, true,
                                     engine::TextAnchor::UpperLeft);
         }},
        {"alert2_close",
         [](vesko::Navigation& n) {
             return n.PushPopupAlert2("마지막 해열제 복용 후 4시간이 지나지 않았어요.\n그래도 기록할까요?",
                                      {}, "해열제 복용", "기록", "취소", 1.0f, false,
                                      engine::TextAnchor::MiddleCenter, -1, true, true);
         }},
        {"alert2_icon0",
         [](vesko::Navigation& n) {
             // Ends in 0 where alert2_close and alert2_scroll pass -1, and gives an empty text for
             // the second button.
             return n.PushPopupAlert2("네트워크에 연결되지 않았어요. 연결을 확인해 주세요.", {}, "연결 오류",
                                      "OK", "", 1.0f, false, engine::TextAnchor::MiddleCenter, 0);
         }},
        {"alert2_scroll",
         [](vesko::Navigation& n) {
             return n.PushPopupAlert2(LongMessage(), {}, "이용약관", "동의", "닫기", 1.0f, true,
                                      engine::TextAnchor::UpperLeft, -1, true, true);
         }},
        {"alert2_stacked",
         [](vesko::Navigation& n) {
             // The button labels go in as one list, here three of them, and not as a positive and
             // negative pair.
             return n.PushPopupAlert2V("아이의 프로필 사진을 어떻게 바꿀까요?",
                                       {"카메라로 촬영", "앨범에서 선택", "기본 이미지로 변경"}, {},
                                       "프로필 사진");
         }},
        {"input_check",
         [noInput](vesko::Navigation& n) {
             // The check text is not empty, so the check area is shown, and the true after it
             // starts the box ticked. The single row has a placeholder but no initial text.
             return n.PushPopupInputTextNCheck(noInput, "이메일 도메인",
                                               "사용하는 이메일의 도메인을 입력해 주세요.",
                                               "다음에도 이 도메인 사용", true, 1, {"예: example.com"});
         }},
        {"input2",
         [noInput](vesko::Navigation& n) {
             // Both rows have a placeholder and so are set up. The first starts with a name, while
             // nullopt leaves the second empty, which shows a filled and an unfilled row side by
             // side.
             return n.PushPopupInputText2(noInput, "아이 정보", "이름과 태명을 입력해 주세요.", 2,
                                          {"이름", "태명 (선택)"}, {std::string("김하늘"), std::nullopt});
         }},
        {"simple_picker",
         [](vesko::Navigation& n) {
             return n.PushPopupSimplePicker([](auto, auto, const auto&) {}, Medicines(), "해열제 선택",
                                            "복용한 해열제를 골라 주세요.");
         }},
        {"simple_picker_h",
         [](vesko::Navigation& n) {
             return n.PushPopupSimplePickerH([](auto, auto, const auto&) {},
                                             {{1, "잘 먹어요"}, {2, "평소와 같아요"}, {3, "잘 안 먹어요"}},
                                             "식사량", "오늘 아이가 먹은 양은 어떤가요?");
         }},
        {"simple_picker2",
         [](vesko::Navigation& n) {
             return n.PushPopupSimplePicker2([](auto, auto, const auto&) {},
                                             {{1, "예"}, {2, "아니요"}, {3, "잘 모르겠어요"}},
                                             "코로나19 문진", "최근 2주 안에 확진자와 접촉한 적이 있나요?");
         }},
        {"picker",
         [noPick](vesko::Navigation& n) {
             // The eight labels get ids 0 to 7. The free-text item added after them uses 99, clear
             // of that range, and carries its hint in its own parameter bag because its label is
             // empty.
             auto items = PickerItems({"기침", "콧물", "구토", "설사", "발진", "경련", "두통", "복통"});
             vesko::HParams extra;
             extra.Set("Placeholder", std::string("직접 입력"));
             items.push_back(std::make_shared<vesko::PopupPicker::PopupPickerItem>(
                 99, "", false, extra, vesko::PopupPicker::PopupPickerItem::PopupPickerItemType::InputField));
             return n.PushPopupPicker(noPick, items, 1, "증상 선택", true);
         }},
        {"picker_full",
         [noPick](vesko::Navigation& n) {
             // The 10 equals the number of labels, where the other two picker cases pass 1 in the
             // same place.
             return n.PushPopupPickerFull(
                 noPick,
                 PickerItems({"BCG (결핵)", "B형간염", "DTaP (디프테리아·파상풍·백일해)", "IPV (폴리오)",
                              "Hib (b형 헤모필루스 인플루엔자)", "PCV (폐렴구균)",
                              "MMR (홍역·유행성이하선염·풍진)", "수두", "A형간염", "일본뇌염"}),
                 10, "접종한 백신", true);
         }},
        {"picker_grid",
         [noPick](vesko::Navigation& n) {
             return n.PushPopupPicker2(
                 noPick,
                 PickerItems({"타이레놀 시럽 80mg", "타이레놀 시럽 160mg", "챔프 시럽 아세트아미노펜",
                              "챔프 시럽 이부프로펜", "부루펜 시럽", "맥시부펜 시럽", "세토펜 현탁액",
                              "어린이 타세놀 츄어블정"}),
                 1, "해열제 선택", false, 2);
         }},
        {"date_time",
         [noDate, when](vesko::Navigation& n) {
             // This case and the next two differ only in the picker type; start value and labels
             // are the same, so the three layouts can be compared.
             return n.PushPopupDatePicker(when, noDate, vesko::PopupDatePicker::PickerType::DATE_TIME, "확인",
                                          "취소", "", false);
         }},
        {"date",
         [noDate, when](vesko::Navigation& n) {
             return n.PushPopupDatePicker(when, noDate, vesko::PopupDatePicker::PickerType::DATE, "확인",
                                          "취소", "", false);
         }},
        {"time",
         [noDate, when](vesko::Navigation& n) {
             return n.PushPopupDatePicker(when, noDate, vesko::PopupDatePicker::PickerType::TIME, "확인",
                                          "취소", "", false);
         }},
        {"date_text",
         [](vesko::Navigation& n) {
             // Takes the date as text because month and day are 00, which no calendar date can
             // hold. The last three labels are the wordings for an unknown year, month and day.
             return n.PushPopupDatePickerRetStr(
                 "2019-00-00", [](auto, const std::string&) {},
                 vesko::PopupDatePickerRetStr::PickerType::DATE, "확인", "취소", true, true, true,
                 "연도 모름", "월 모름", "일 모름");
         }},
        {"wheel_temperature",
         [](vesko::Navigation& n) {
             // The two wheels read as one number: position 3 of 34 to 42 is 37, the first unit "."
             // acts as the decimal point, and position 5 of 0 to 9 is 5, giving 37.5°C.
             return n.PushPopupScrollPicker(
                 {Column(34, 42, 3, "."), Column(0, 9, 5, "°C")}, [](auto, const auto&, const auto&) {},
                 "확인", "취소", "체온", engine::RectOffset{50, 50, 0, 0});
         }},
        {"select",
         [](vesko::Navigation& n) { return n.PushPopupSelect(1, [](int, const vesko::HParams&) {}); }},
        {"loading_message",
         [](vesko::Navigation& n) {
             // The result of the show call is not used, so the navigation is asked afterwards
             // whether the loading popup is up.
             n.ShowPopupLoading("기록을 동기화하고 있어요… (3/10)");
             return n.IsShowPopupLoading();
         }},
        {"loading",
         [](vesko::Navigation& n) {
             n.ShowPopupLoading();
             return n.IsShowPopupLoading();
         }},
        {"toast",
         [](vesko::Navigation& n) {
             // Answers true once the call returns, without asking whether a toast is visible.
             n.ShowToast("체온 37.8°C를 기록했어요.");
             return true;
         }},
        {"quit", [](vesko::Navigation& n) { return n.PushPopup("PopupQuit") != nullptr; }},
        {"permission", [](vesko::Navigation& n) { return n.PushPopup("PopupPermission") != nullptr; }},
        {"popup_default", [](vesko::Navigation& n) { return n.PushPopup("PopupDefault") != nullptr; }},
        {"popup_default_list",
         [](vesko::Navigation& n) { return n.PushPopup("PopupDefaultWithScrollList") != nullptr; }},
        {"view_default", [](vesko::Navigation& n) { return n.PushView("ViewDefault") != nullptr; }, true},
        {"view_default_topbar",
         [](vesko::Navigation& n) { return n.PushView("ViewDefaultTopbar") != nullptr; }, true},
        {"view_default_page", [](vesko::Navigation& n) { return n.PushView("_ViewDefault") != nullptr; },
         true},
        {"view_list", [](vesko::Navigation& n) { return n.PushView("ViewDefaultWithScrollList") != nullptr; },
         true},
        {"view_list_topbar",
         [](vesko::Navigation& n) { return n.PushView("ViewDefaultWithScrollListTopbar") != nullptr; }, true},
        {"view_message",
         [](vesko::Navigation& n) {
             return n.PushMessageView("오늘 오후 8시에 해열제 복용 알림이 있어요.", "", "알림") != nullptr;
         },
         true},
    };
}

// The case of that name, pushed; false for an unknown name.
inline bool PushStockPopup(vesko::Navigation& a_nav, const std::string& a_strName) {
    // The temporary list lives until the loop ends, so the entry is still valid while its push
    // runs. A known name whose push shows nothing also answers false, so the result alone does not
    // tell the two apart.
    for (const StockPopupCase& c : StockPopupCases())
        if (c.name == a_strName) return c.push(a_nav);
    return false;
}

}  // namespace vesko::test::ui
