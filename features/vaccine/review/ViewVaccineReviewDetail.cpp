/*
 * Shows one review on a card and lets it be liked or opened in the editor. OnInit takes the row
 * from the bag and closes the screen at once when there is none. What happens here is reported
 * through `Updated` and `Deleted` on this view's own bag, which the caller reads on close. The
 * editor reports in the same way, and its flags are passed on upwards; a deletion also closes this
 * screen one frame later.
 */
#include "features/vaccine/review/ViewVaccineReviewDetail.h"

#include <utility>

#include "app/core/model/AppData.h"
#include "features/vaccine/review/VaccineReviewCard.h"
#include "features/vaccine/review/VaccineReviewLike.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"

namespace vesko {

namespace {

constexpr const char* kEditorView = "ViewVaccineInputReview";

// A flag that was never written counts as false, so a screen only has to record what did happen.
bool Flag(const HView& a_view, const char* a_szKey) {
    const bool* flag = a_view.Params.TryGet<bool>(a_szKey);
    return flag && *flag;
}

}  // namespace

// Looked up at each use and possibly null, so callers test it before drawing.
HDicMark* ViewVaccineReviewDetail::Card() { return DicMarks["LayoutItem"]; }

// Flags are only ever raised here: one like is enough to keep `Updated` set until the screen
// closes, even if it is taken back.
void ViewVaccineReviewDetail::SetFlag(const char* a_szKey) {
    if (HView* view = ViewComponent.Get()) view->Params.SetBool(a_szKey, true);
}

void ViewVaccineReviewDetail::OnInit() {
    TakeBag();
    if (const review::RowPtr* row = Params.TryGet<review::RowPtr>("data")) m_dataCur = *row;
    // Leaves before any button is bound or card filled, so the code after it can count on a row.
    if (!m_dataCur) {
        engine::Log::Warning("ViewVaccineReviewDetail: no review row, closed");
        OnBtnBack();
        return;
    }
    InitDicObject();
    const engine::Ref<ViewVaccineReviewDetail> self(this);
    const auto bind = [&](const char* a_szName, void (ViewVaccineReviewDetail::*a_fn)()) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_fn] {
                if (ViewVaccineReviewDetail* v = self.Get()) (v->*a_fn)();
            });
    };
    bind("BtnBack", &ViewVaccineReviewDetail::OnBtnBack);
    bind("BtnModify", &ViewVaccineReviewDetail::OnBtnModify);
    // Only a hint: the server refuses another author's change or delete.
    if (engine::Button* modify = Buttons["BtnModify"])
        modify->object().SetActive(review::Int(*m_dataCur, "user_sn") == AppData::current().user.UserNo);
    // Has to come before UpdateView, which hands this table to FillCard.
    m_vaccineDataByID = review::VaccinesByID();
    UpdateView();
    ScrollAutoEnable();
}

// Runs at the start and again after an edit. It passes the heart handler each time, because
// FillCard takes the handlers along with the row.
void ViewVaccineReviewDetail::UpdateView() {
    HDicMark* card = Card();
    if (!card || !m_dataCur) return;
    const engine::Ref<ViewVaccineReviewDetail> self(this);
    review::CardHandlers handlers;
    handlers.onHeart = [self] {
        if (ViewVaccineReviewDetail* v = self.Get()) v->OnLike();
    };
    review::FillCard(*card, *m_dataCur, review::CardKind::Detail, m_vaccineDataByID, std::move(handlers));
}

// Only the likes are redrawn when the answer comes, not the whole card.
void ViewVaccineReviewDetail::OnLike() {
    HDicMark* card = Card();
    if (!card) return;
    const engine::Ref<ViewVaccineReviewDetail> self(this);
    review::ToggleLike(m_dataCur, review::HeartPicture(*card), engine::Ref<engine::Component>(this),
                       [self](const review::RowPtr& a_row) {
                           ViewVaccineReviewDetail* v = self.Get();
                           if (!v) return;
                           // Set before anything else, so the caller refreshes its like display.
                           v->SetFlag("Updated");
                           if (HDicMark* c = v->Card())
                               review::ShowLikes(*c, *a_row, review::CardKind::Detail);
                       });
}

void ViewVaccineReviewDetail::OnBtnModify() {
    Navigation* nav = Navigation::current();
    if (!nav || !m_dataCur) return;
    HParams params;
    // The editor receives the same row node, not a copy, so UpdateView can show its changes
    // without another request.
    params.SetObject("data", m_dataCur);
    HView* editor = nav->PushView(kEditorView, std::move(params));
    if (!editor) return;
    const engine::Ref<ViewVaccineReviewDetail> self(this);
    // Runs inside the editor's own destruction, where its bag is still whole.
    editor->OnViewClose.AddListener([self, editor] {
        ViewVaccineReviewDetail* v = self.Get();
        if (!v) return;
        if (Flag(*editor, "Updated")) {
            v->SetFlag("Updated");
            v->UpdateView();
        }
        // Tested apart from `Updated`, as the editor may have set both.
        if (Flag(*editor, "Deleted")) {
            v->SetFlag("Deleted");
            // Not from inside the editor's close: the navigation is still taking that view off.
            v->StartFrameTask(v->CloseNextFrame());
        }
    });
}

engine::FrameTask ViewVaccineReviewDetail::CloseNextFrame() {
    co_await engine::NextFrame{};
    OnBtnBack();
}

// The back button, the escape key and the delayed close after a deletion can all arrive here. The
// first one pops the view and the rest return.
void ViewVaccineReviewDetail::OnBtnBack() {
    if (m_bClosed) return;
    // Set before PopView, so a call that comes back in during the pop does nothing.
    m_bClosed = true;
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get());
}

VESKO_COMPONENT(ViewVaccineReviewDetail, .Base<HDicObject>()
                                             .Field("ViewComponent", &ViewVaccineReviewDetail::ViewComponent)
                                             .Method("OnInit", &ViewVaccineReviewDetail::OnInit)
                                             .Method("OnBtnEscape", &ViewVaccineReviewDetail::OnBtnEscape)
                                             .Method("OnBtnBack", &ViewVaccineReviewDetail::OnBtnBack)
                                             .Method("OnBtnModify", &ViewVaccineReviewDetail::OnBtnModify));

}  // namespace vesko
