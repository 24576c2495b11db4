#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/popups/DrawerSlide.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/TextLayout.h"

namespace vesko {

class HAnimation;
class HColorSelector;
class HScrollItem;
class HScrollRect;

// The child drawer: slides in from the right over the main screen (or the vaccination guide) and lists the
// user's children. A tap makes a child the selected one at once; a row's edit button and "BtnAddChild" open
// the child profile and close the drawer at once. The animated close ("BtnBG", the back key) tells the
// opener through "cb" (a Func<bool>) whether the selected child differs from the one at opening. The
// buttons are locked while the drawer slides.
class PopupChild : public PublishedScript<PopupChild, ScreenScript<HPopup>> {
public:
    static constexpr float kSlideDistance = 720.0f;
    static constexpr float kSlideInSeconds = 0.3f;
    static constexpr float kSlideOutSeconds = 0.15f;
    static constexpr float kFadeInSeconds = 0.1f;
    static constexpr int kSettleFrames = 5;
    static constexpr int kRowsPerFrame = 10;

    // Set in the template: its target is the drawer's dimmed background.
    engine::Ref<HAnimation> _Animation;

    PopupChild() = default;
    PopupChild(const PopupChild& a_other) : PublishedScript(a_other), _Animation(a_other._Animation) {}

    void OnInit() override;
    // Closes as "BtnBG" does; the view stack never pops the drawer itself.
    bool OnBtnEscape() override;
    void OnDestroy() override;

    // The animated close; ignored while the drawer slides.
    void OnBtnClose();
    void OnBtnAddBaby();

    // The age line of a child born at a_strBirthday: days under 30, else months (days / 30), else above 60
    // months years (days / 365); "" for a birthday that cannot be read.
    static std::string AgeText(const std::string& a_strBirthday, const DateTime& a_now);
    // The selection toast: the name (with its object particle in Korean) and "sel_baby".
    static std::string SelectionToast(const std::string& a_strName);

    int64_t originSelBabyID() const { return m_nOriginSelBabyID; }
    bool isSliding() const { return IsButtonsLock(); }
    // The slide-in has ended (and no slide-out has begun).
    bool isOpen() const { return m_bOpen; }
    bool holdsFullFrameRate() const { return m_slide.holdingFrameRate(); }
    // Rows whose texts are bound (a row with a photo only once its load has answered).
    int boundRows() const { return m_nBoundRows; }
    // The styles of the row texts laid out ahead of the rows (see SlideIn).
    const std::vector<engine::TextStyle>& textsMeasuredAhead() const { return m_measuredAhead; }

private:
    void SlideIn();
    // Lays out a_strSample in the style of the row template's text at a_strPath, for no object.
    void MeasureRowTextAhead(const char* a_szPath, std::string a_strSample);
    void OnVisibleAnimationEnd();
    void OnInvisibleAnimationEnd();
    void BindRow(int a_nIndex, HScrollItem* a_item);
    engine::FrameTask BindRowTask(HKeyValueDataNode::Ptr a_child, engine::Ref<HScrollItem> a_item,
                                  std::string a_strPhotoUrl);
    void FinishRow(const HKeyValueDataNode::Ptr& a_child, HScrollItem& a_item);
    void OnSelect(int64_t a_nBabyID, const engine::Ref<HColorSelector>& a_selector,
                  const std::string& a_strName);
    void OnModify(int64_t a_nBabyID);
    // The drawer popped at once, without the slide and without "cb".
    void CloseNow();

    engine::Ref<HScrollRect> m_scrollRect;
    std::vector<engine::Ref<HColorSelector>> m_ltBabyItemSel;
    int64_t m_nOriginSelBabyID = -1;
    int m_nBoundRows = 0;
    std::vector<engine::TextStyle> m_measuredAhead;
    DrawerSlide m_slide;
    bool m_bOpen = false;
};

}  // namespace vesko
