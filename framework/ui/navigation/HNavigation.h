#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HParams.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/pickers/PopupDatePickerRetStr.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "framework/ui/pickers/PopupSimplePicker.h"
#include "framework/ui/pickers/PopupSimplePicker2.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "framework/ui/popups/PopupInputText.h"
#include "framework/ui/popups/PopupSelect.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/ViewImage.h"
#include "framework/ui/screens/ViewImageCrop.h"
#include "framework/ui/screens/ViewPushMessage.h"
#include "framework/ui/screens/ViewWeb.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"
#include "platform/engine/templates/ResourceRefs.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko {

class PopupBG;
class PopupLoading;

// The only way screens and popups open and close. It keeps named stacks of screens, one of them current (only
// its top is shown; every other stack is hidden), and one stack of popups above them with rising sorting
// orders, a shared dimmed background below the top popup, the loading popup and the toasts. Screens and
// popups are pushed by template name, by template index or as instances with a parameter bag that becomes
// their arguments, and popped by instance, by name or from the top. Every change of what is on top is
// announced through OnViewChangedListener and the virtual hooks, the listener first.
//
// It sits on the navigation object, which holds the templates of every screen and popup; instances made from
// templates are placed under it, so they live as long as the navigation does. Main thread only.
class HNavigation : public HView {
public:
    using ViewChangedEvent = engine::UIEvent<HView*>;

    static constexpr int32_t PopupOrderBegin = HPopup::kInitialPopupOrder;
    static constexpr int32_t kPopupOrderStep = 5;

    // Templates by name (the template's root name) or by index.
    std::vector<engine::TemplateRefOf<HView>> ChildViews;
    std::vector<engine::TemplateRefOf<HPopup>> ChildPopups;
    // The view and popup last announced as top; weak.
    engine::Ref<HView> CurrentView;
    engine::Ref<HPopup> CurrentPopup;
    // Raised with the new top view or popup.
    ViewChangedEvent OnViewChangedListener;

    // The overlays, each made once and then reused, and the templates of the stock popups and screens.
    engine::TemplateRefOf<PopupBG> _PopupBG;
    engine::TemplateRefOf<UIToast> Toast;
    engine::TemplateRefOf<PopupLoading> _PopupLoading;
    engine::TemplateRefOf<HPopup> _PopupAlert;
    engine::TemplateRefOf<HPopup> _PopupAlert2;
    engine::TemplateRefOf<HPopup> _PopupInputText;
    engine::TemplateRefOf<HPopup> _PopupInputText2;
    engine::TemplateRefOf<HPopup> _PopupSimplePicker;
    engine::TemplateRefOf<HPopup> _PopupSimplePicker2;
    engine::TemplateRefOf<HPopup> _PopupSimplePickerH;
    engine::TemplateRefOf<HPopup> _PopupPicker;
    engine::TemplateRefOf<HPopup> _PopupPickerFull;
    engine::TemplateRefOf<HPopup> _PopupPicker2;
    engine::TemplateRefOf<HPopup> _PopupDatePicker;
    engine::TemplateRefOf<HPopup> _PopupDatePickerRetStr;
    engine::TemplateRefOf<HPopup> _PopupScrollPicker;
    engine::TemplateRefOf<HPopup> _PopupSelect;
    engine::TemplateRefOf<HView> _ViewWeb;
    engine::TemplateRefOf<HView> _ViewPushMessage;
    engine::TemplateRefOf<HView> _ViewImage;
    engine::TemplateRefOf<HView> _ViewImageCrop;

    HNavigation();
    // A copy takes the templates and the persistent listeners; stacks and announcements belong to the
    // instance.
    HNavigation(const HNavigation& a_other);
    ~HNavigation() override;

    // View-container creation, then the stack "Default".
    void Awake() override;

    // --- View stacks ---------------------------------------------------------------------------------
    // "" means "Default". Every other stack is hidden; the selected stack's top is pushed again, so it is
    // shown and announced with the bag it has.
    void SelectViewStack(std::string_view a_strStackName);
    const std::string& ViewStackName() const { return m_strViewStackName; }

    // The bag becomes the view's arguments (an empty one without a bag). An empty stack name means the
    // current stack. A push to another stack only hides the view and puts it on top there; a push of a view
    // that is already on the current stack brings it to the top with the new bag (on top already, only the
    // bag changes). None for none.
    HView* PushView(HView* a_view);
    HView* PushView(HView* a_view, HParams a_params, std::string_view a_strViewStack = "");
    // Instantiates the first template of that name (after "REPLACE_VIEWS") and names the instance so, so
    // that PopView by name finds it; none for an empty or unknown name.
    HView* PushView(std::string_view a_strViewName);
    HView* PushView(std::string_view a_strViewName, HParams a_params, std::string_view a_strViewStack = "");
    HView* PushView(int a_nChildViewIndex);
    HView* PushView(int a_nChildViewIndex, HParams a_params, std::string_view a_strViewStack = "");

    // Pops from the current stack (a view that is not there is still hidden, and destroyed when asked) and
    // announces the top that remains, even when the popped view was not the top.
    void PopView(HView* a_view, bool a_bDestroyPopView = true);
    // The top of the current stack; an empty stack only has nothing to announce.
    void PopView(bool a_bDestroyPopView = true);
    // Every view of that name (after "REPLACE_VIEWS"), the lowest first.
    void PopView(std::string_view a_strViewName, bool a_bDestroyPopView = true);
    // A literal name would otherwise pick the bool overload.
    void PopView(const char* a_szViewName, bool a_bDestroyPopView = true) {
        PopView(std::string_view(a_szViewName), a_bDestroyPopView);
    }
    void Pop(HView* a_view, bool a_bDestroyPopView = true) { PopView(a_view, a_bDestroyPopView); }
    // Empties the current stack without announcing anything.
    void PopViewAll(bool a_bDestroyPopView = true);
    void PopAll(bool a_bDestroyPopPopup = true);

    // The top of the current stack, made visible first; none on an empty stack.
    HView* GetCurView();
    // The top popup when one is open, else GetCurView(); made visible.
    HView* GetTopView();
    int GetViewCount() const;
    bool IsSubView(const HView* a_view) const;

    // True marks the top popup active (the top view when no popup is open); false marks both inactive.
    void SetActive(bool a_bActive);
    bool IsActiveCurrent() const { return m_bActive; }
    // Each open popup, then each view of the current stack: fonts, then every language-following
    // component below it, inactive ones included.
    void UpdateLanguage();
    void UpdateOrientation();

    // Announces a new top view: it becomes CurrentView, and the listener hears of it when nothing is above.
    void _OnViewChanged(HView* a_curView);
    virtual void OnViewChanged(HView*) {}
    virtual void OnPopupVisible(HView*) {}
    virtual void OnPopupInvisible(HView*) {}

    // --- Popup stack ---------------------------------------------------------------------------------
    // Every push hands out the next sorting order (5 above the last one, for the whole run), also to a popup
    // that is already open; that one keeps its place and gets no background. A new top hides the banners,
    // marks everything below inactive and goes under the dimmed background's cover when asked.
    HPopup* PushPopup(HPopup* a_view);
    HPopup* PushPopup(HPopup* a_view, HParams a_params, bool a_bShowAlphaBG = true);
    HPopup* PushPopup(std::string_view a_strPopupName);
    HPopup* PushPopup(std::string_view a_strPopupName, HParams a_params, bool a_bShowAlphaBG = true);
    HPopup* PushPopup(int a_nChildPopupIndex);
    HPopup* PushPopup(int a_nChildPopupIndex, HParams a_params, bool a_bShowAlphaBG = true);

    // Wherever it stands; the call popups close themselves with. The banners stay hidden.
    void PopPopup(HPopup* a_view, bool a_bDestroyPopPopup = true);
    // The top popup; the banners come back when it was the last one (the back key's call).
    void PopPopup(bool a_bDestroyPopPopup = true);
    void PopPopup(std::string_view a_strPopupName, bool a_bDestroyPopView = true);
    void PopPopup(const char* a_szPopupName, bool a_bDestroyPopView = true) {
        PopPopup(std::string_view(a_szPopupName), a_bDestroyPopView);
    }
    void Pop(HPopup* a_view, bool a_bDestroyPopView = true) { PopPopup(a_view, a_bDestroyPopView); }
    // Closes every popup, the loading popup included, and announces the top view.
    void PopPopupAll(bool a_bDestroyPopPopup = true);

    // The top popup, made visible first; none when no popup is open.
    HPopup* GetCurPopup();
    // The loading popup counts while it is up.
    int GetPopupCount() const;
    bool IsSubPopup(const HView* a_view) const;
    // The last sorting order handed out.
    int32_t PopupOrderCur() const { return m_nPopupOrderCur; }

    // The dimmed background one order below the newest popup (one above with the top-layer option).
    void ShowPopupBG(bool a_bTopLayer = false);
    void HidePopupBG();
    // Makes the background without showing it.
    void AllocPopupBG();
    void _OnPopupVisible(HPopup* a_curView);
    void _OnPopupInvisible(HPopup* a_curView);

    // --- Overlays ------------------------------------------------------------------------------------
    // Shows the toast at once, dropping what is shown or queued; an empty message does nothing.
    void ShowToast(const std::string& a_strMessage, float a_fShowTime = 3.0f,
                   UIToast::TOAST_POS a_pos = UIToast::TOAST_POS::POS_BOTTOM);
    // Queues the toast behind the ones waiting.
    void AddToast(const std::string& a_strMessage, float a_fShowTime = 3.0f,
                  UIToast::TOAST_POS a_pos = UIToast::TOAST_POS::POS_BOTTOM);
    // Puts the loading popup on top of the popups with the message; its close button appears after the delay
    // (never for 0 or less). A second show moves it to the top again with the new message.
    void ShowPopupLoading(const std::string& a_strMessage = "", float a_fBackBtnDelay = 10.0f);
    // Hidden and kept for the next show.
    void HidePopupLoading();
    bool IsShowPopupLoading() const;

    // --- Stock alerts (HNavigationAlerts.cpp) ------------------------------------------------------
    // Each pushes a fresh alert with the dimmed background and answers whether it did; an empty message (and,
    // for the stacked alert, an empty list of button names) is refused: false, nothing shown. A positive
    // text "OK" or "" shows the text of "BTN_OK"; an empty negative text hides the Cancel button.
    bool PushPopupAlert(const std::string& a_strMessage, PopupAlert::Callback a_cb = {},
                        const std::string& a_strTitle = "", const std::string& a_strPosBtnText = "OK",
                        const std::string& a_strNegBtnText = "", float a_fLineSpacingMessage = 1.0f,
                        bool a_bIsScrollAlert = false,
                        engine::TextAnchor a_textAlignment = engine::TextAnchor::MiddleCenter,
                        int a_nIconIndex = -1, bool a_bIconSetNativeSize = true);
    // The same alert without a back-key answer.
    bool PushPopupAlertPreventClose(const std::string& a_strMessage, PopupAlert::Callback a_cb = {},
                                    const std::string& a_strTitle = "",
                                    const std::string& a_strPosBtnText = "OK",
                                    const std::string& a_strNegBtnText = "",
                                    float a_fLineSpacingMessage = 1.0f, bool a_bIsScrollAlert = false,
                                    engine::TextAnchor a_textAlignment = engine::TextAnchor::MiddleCenter,
                                    int a_nIconIndex = -1, bool a_bIconSetNativeSize = true);
    bool PushPopupAlert2(const std::string& a_strMessage, PopupAlert2::Callback a_cb = {},
                         const std::string& a_strTitle = "", const std::string& a_strPosBtnText = "OK",
                         const std::string& a_strNegBtnText = "", float a_fLineSpacingMessage = 1.0f,
                         bool a_bIsScrollAlert = false,
                         engine::TextAnchor a_textAlignment = engine::TextAnchor::MiddleCenter,
                         int a_nIconIndex = -1, bool a_bIconSetNativeSize = true, bool a_bUserClose = false);
    // The stack of up to five labelled buttons.
    bool PushPopupAlert2V(const std::string& a_strMessage, std::vector<std::string> a_buttonNames,
                          PopupAlert2::Callback a_cb = {}, const std::string& a_strTitle = "",
                          std::vector<engine::Color> a_btnColors = {},
                          std::vector<engine::Color> a_btnTextColors = {}, float a_fLineSpacingMessage = 1.0f,
                          bool a_bIsScrollAlert = false,
                          engine::TextAnchor a_textAlignment = engine::TextAnchor::MiddleCenter,
                          bool a_bUserClose = true);

    // --- Stock input (HNavigationInput.cpp) ---
    // Each pushes a fresh instance with the dimmed background and answers whether it did. The text input
    // calls refuse a missing callback; a positive text "OK" shows the text of "BTN_DONE" and a negative text
    // "Cancel" that of "BTN_CANCEL". The rows are clamped into 1 .. 5; only rows with a non-empty placeholder
    // take their text and keyboard kind.
    bool PushPopupInputText(PopupInputText::Callback a_cb, const std::string& a_strTitle,
                            const std::string& a_strMessage, int a_nInputCount = 1,
                            std::vector<std::string> a_strPlaceHolder = {},
                            PopupInputText::InitialTexts a_strTexts = {},
                            const std::string& a_strPosBtnText = "OK",
                            const std::string& a_strNegBtnText = "Cancel",
                            PopupInputText::KeyboardTypes a_keyboardTypes = {},
                            bool a_bActiveInputFieldOnStart = false);
    // The same with a check box labelled a_strCheckMessage; its final state comes back in the bag ("Check").
    bool PushPopupInputTextNCheck(
        PopupInputText::Callback a_cb, const std::string& a_strTitle, const std::string& a_strMessage,
        const std::string& a_strCheckMessage, bool a_bCheckDefault = false, int a_nInputCount = 1,
        std::vector<std::string> a_strPlaceHolder = {}, PopupInputText::InitialTexts a_strTexts = {},
        const std::string& a_strPosBtnText = "OK", const std::string& a_strNegBtnText = "Cancel",
        PopupInputText::KeyboardTypes a_keyboardTypes = {}, bool a_bActiveInputFieldOnStart = false);
    // The second text input template.
    bool PushPopupInputText2(PopupInputText::Callback a_cb, const std::string& a_strTitle,
                             const std::string& a_strMessage, int a_nInputCount = 1,
                             std::vector<std::string> a_strPlaceHolder = {},
                             PopupInputText::InitialTexts a_strTexts = {},
                             const std::string& a_strPosBtnText = "OK",
                             const std::string& a_strNegBtnText = "Cancel",
                             PopupInputText::KeyboardTypes a_keyboardTypes = {},
                             bool a_bActiveInputFieldOnStart = false);
    // The simple pickers refuse a missing callback or an empty list.
    bool PushPopupSimplePicker(PopupSimplePicker::Callback a_cb, PopupSimplePicker::Items a_itemList,
                               const std::string& a_strTitle = "", const std::string& a_strContents = "");
    bool PushPopupSimplePicker2(PopupSimplePicker2::Callback a_cb, PopupSimplePicker2::Items a_itemList,
                                const std::string& a_strTitle = "", const std::string& a_strContents = "");
    // The horizontal template of the first simple picker.
    bool PushPopupSimplePickerH(PopupSimplePicker::Callback a_cb, PopupSimplePicker::Items a_itemList,
                                const std::string& a_strTitle = "", const std::string& a_strContents = "");
    // Refuses nothing; an unknown group shows none.
    bool PushPopupSelect(int a_nGroupNo, PopupSelect::CallbackResult a_cb = {});

    // --- Stock screens (HNavigationScreens.cpp) ---
    // Each pushes a fresh screen on the current stack and answers its script; none only when the template is
    // missing.
    ViewWeb* PushWebView(const std::string& a_strLoadUrl = "", const std::string& a_strLoadHtml = "",
                         const std::string& a_strTitle = "", bool a_bAllowWebPageBack = true,
                         bool a_bShowAd = false);
    ViewPushMessage* PushMessageView(const std::string& a_strMessage, const std::string& a_strLoadUrl,
                                     const std::string& a_strTitle = "", bool a_bAllowWebPageBack = true);
    // With the native opener allowed, a local absolute file path, or else a texture, goes to the system's
    // viewer at the dispatcher's next pass (the texture saved first as a JPEG in the disk cache) and the
    // answer is none; a failure there is only logged. Otherwise the image screen is pushed.
    ViewImage* PushImageView(const std::string& a_strImageUrl = "",
                             std::shared_ptr<engine::Texture2D> a_texture = nullptr,
                             bool a_bUseNativeContentsOpener = true);
    ViewImageCrop* PushImageCropView(ViewImageCrop::Callback a_cb,
                                     std::shared_ptr<engine::Texture2D> a_texture, float a_fMaskRatioX = 1,
                                     float a_fMaskRatioY = 1, float a_fMaxResizeWidth = 512,
                                     float a_fMaxResizeHeight = 512);
    // A new instance of the screen's template under the navigation, not pushed.
    ViewWeb* CreateWebView();
    ViewImage* CreateImageView();

    // --- Stock date pickers (HNavigationDatePicker.cpp) ---------------------------------------------
    // Both refuse a call without callback: false, nothing shown. The texts pass unchanged.
    // A date or a time alone, with native pickers allowed, opens the phone's own dialog (the flexible frame
    // rate off until it answers) and pushes nothing: the callback gets OK or Cancel and the picked day, or
    // hour and minute, with the rest of the start value. Otherwise the wheel popup is pushed; a_nLastYear
    // above 0 ends its year wheel at that year (the native dialogs offer what they offer).
    bool PushPopupDatePicker(DateTime a_selDateTime, PopupDatePicker::CallbackResult a_cb,
                             PopupDatePicker::PickerType a_type = PopupDatePicker::PickerType::DATE_TIME,
                             const std::string& a_strPosBtnText = "OK",
                             const std::string& a_strNegBtnText = "Cancel",
                             const std::string& a_strTitle = "", bool a_bUseNativePickerIfPossible = true,
                             int a_nLastYear = 0);
    // The text picker: the start text may carry 0 for unknown parts ("2019-00-00"); a switch is offered for
    // each part asked for here and each part the text leaves unknown.
    bool PushPopupDatePickerRetStr(
        const std::string& a_selDateTime, PopupDatePickerRetStr::CallbackResult a_cb,
        PopupDatePickerRetStr::PickerType a_type = PopupDatePickerRetStr::PickerType::DATE_TIME,
        const std::string& a_strPosBtnText = "OK", const std::string& a_strNegBtnText = "Cancel",
        bool a_bUseNotKnowYear = false, bool a_bUseNotKnowMonth = false, bool a_bUseNotKnowDay = false,
        const std::string& a_strNotKnowYear = "", const std::string& a_strNotKnowMonth = "",
        const std::string& a_strNotKnowday = "");

    // --- Stock wheel picker (HNavigationScrollPicker.cpp) ---
    // Pushes a fresh wheel picker with the dimmed background; refused without a callback (false, nothing
    // shown). No padding means four zeros; the texts pass unchanged and the title is not shown. With
    // a_typedPositions the wheels follow what is typed (see PopupScrollPicker).
    bool PushPopupScrollPicker(PopupScrollPicker::ColumnItems a_columnItems,
                               PopupScrollPicker::CallbackResult a_cb,
                               const std::string& a_strPosBtnText = "OK",
                               const std::string& a_strNegBtnText = "Cancel",
                               const std::string& a_strTitle = "",
                               std::optional<engine::RectOffset> a_padding = std::nullopt,
                               float a_fSpacing = 0, bool a_bUseCustomInput = true, int a_keyboardType = 2,
                               PopupScrollPicker::TypedPositions a_typedPositions = {});

    // --- Stock list pickers (HNavigationPicker.cpp) ---
    // Each pushes a fresh list picker with the dimmed background and answers whether it did; a call without
    // a callback, with a select count below 1, or with an empty list (or one with a missing item) is
    // refused: false, nothing shown. The items are shared with the popup, which changes their checks in
    // place.
    bool PushPopupPicker(PopupPicker::CallbackResult a_cb, PopupPicker::ItemList a_itemList,
                         int a_nSelectCount = 1, const std::string& a_strTitle = "Select",
                         bool a_bUseSearch = false, int a_nColumnCount = 1, float a_fCellHeight = 0);
    // The full-screen picker.
    bool PushPopupPickerFull(PopupPicker::CallbackResult a_cb, PopupPicker::ItemList a_itemList,
                             int a_nSelectCount = 1, const std::string& a_strTitle = "Select",
                             bool a_bUseSearch = false, int a_nColumnCount = 1, float a_fCellHeight = 0);
    // The second picker, whose list is a grid of one or two columns.
    bool PushPopupPicker2(PopupPicker::CallbackResult a_cb, PopupPicker::ItemList a_itemList,
                          int a_nSelectCount = 1, const std::string& a_strTitle = "Select",
                          bool a_bUseSearch = false, int a_nColumnCount = 1, float a_fCellHeight = 0);

private:
    struct ViewList {
        std::recursive_mutex lock;
        std::vector<engine::Ref<HView>> views;  // element 0 is the top
    };
    struct PopupList {
        std::recursive_mutex lock;
        std::vector<engine::Ref<HPopup>> popups;  // element 0 is the top
    };

    static std::string ReplaceViewName(std::string_view a_strName);
    ViewList& CurrentStack();
    std::shared_ptr<ViewList> FindOrCreateStack(const std::string& a_strName);
    HView* TopView() const;
    HPopup* TopPopup() const;
    // Shows and announces the top of the current stack, marked active unless a popup is open.
    void AnnounceTopView();
    // What follows the removal of a popup: the next popup, or the top view, becomes the top.
    void AfterPopupRemoved();
    HView* InstantiateView(const engine::TemplateRef& a_template, std::string_view a_strName);
    HPopup* InstantiatePopup(const engine::TemplateRef& a_template, std::string_view a_strName);
    PopupBG* CreatePopupBG();

    std::string m_strViewStackName;
    std::map<std::string, std::shared_ptr<ViewList>, std::less<>> m_dicViewStacks;
    std::vector<std::shared_ptr<ViewList>> m_ltViewStacks;
    std::shared_ptr<ViewList> m_ltViews;
    std::shared_ptr<PopupList> m_ltPopups = std::make_shared<PopupList>();
    int32_t m_nPopupOrderCur = PopupOrderBegin;
    bool m_bActive = true;
};

}  // namespace vesko
