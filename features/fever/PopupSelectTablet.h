#pragma once

#include <functional>
#include <string>

#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

// The chooser of a tablet product's dose: one tablet ("Btn01"), two tablets ("Btn02", hidden when "Max" is
// 1) or a typed dose ("Btn03"). "Message" shows in "TextMessage" (hidden when empty). Each button and the
// close button answer once through "Callback" with their code and the popup's bag, then the popup closes;
// the back key answers Cancel.
class PopupSelectTablet : public PublishedScript<PopupSelectTablet, ScreenScript<HPopup>> {
public:
    enum class ResultCode : int { Btn01 = 0, Btn02 = 1, Btn03 = 2, Cancel = 3 };
    using Callback = HRunnable::FuncT<ResultCode, HParams>;

    // The answer both medicine screens give a product whose one tablet is a_strDose: one or two tablets fill
    // the dose through a_setDose, the typed dose empties it and hands it to a_typeDose; Cancel leaves it.
    static Callback DoseChoice(std::string a_strDose, std::function<void(const std::string&)> a_setDose,
                               std::function<void()> a_typeDose);

    PopupSelectTablet() = default;
    PopupSelectTablet(const PopupSelectTablet& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override {
        OnBtnClose();
        return false;
    }
    void OnBtn01() { Answer(ResultCode::Btn01); }
    void OnBtn02() { Answer(ResultCode::Btn02); }
    void OnBtn03() { Answer(ResultCode::Btn03); }
    void OnBtnClose() { Answer(ResultCode::Cancel); }

private:
    void Answer(ResultCode a_code);

    Callback m_cb;
    bool m_bTaken = false;
    bool m_bAnswered = false;
};

}  // namespace vesko
