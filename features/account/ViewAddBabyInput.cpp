// The child profile's pickers: birthday, weight wheels, high-risk list and the photo.

#include <memory>
#include <string>
#include <utility>

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/model/AppDataFunc.h"
#include "features/account/ChildProfileRules.h"
#include "features/account/ViewAddBaby.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/popups/PopupAlert.h"
#include "platform/engine/Log.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Image.h"

namespace vesko {

namespace {

// Runs the pickers of the child profile and brings their results to the screen. Each button
// handler opens a picker whose callback holds an engine::Ref to the screen, because the answer may
// come after the screen is gone; the callback acts only if the screen still exists and a result
// was accepted. Birthday and weight pass through ApplyBirthday and ApplyWeight, the risk rows
// carry their checks in the shared list, and a photo is loaded, cropped and then given to
// ApplyPhoto. The child record itself is not written here.
std::string DateText(const DateTime& a_date) { return HString::ToDateTimeToA(a_date).substr(0, 10); }

// "photo_" + now as yyyyMMdd_HHmmss + ".jpg".
std::string PhotoFileName(const DateTime& a_now) {
    // The stamp holds the day in its first eight characters and the time after them, so cutting at
    // 8 makes room for the underscore.
    const std::string stamp = DBFever::FileStamp(a_now);
    return "photo_" + stamp.substr(0, 8) + "_" + stamp.substr(8) + ".jpg";
}

}  // namespace

void ViewAddBaby::OnBtnBirthday() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewAddBaby> self(this);
    nav->PushPopupDatePicker(
        m_dateBirthday,
        [self](PopupDatePicker::ResultCode a_code, DateTime a_picked) {
            ViewAddBaby* v = self.Get();
            if (v && a_code == PopupDatePicker::ResultCode::OK) v->ApplyBirthday(a_picked);
        },
        PopupDatePicker::PickerType::DATE, Language::GetString("BTN_OK"),
        Language::GetString("BTN_CANCEL_BLANK"), "", false, HTime::Now().Year());
}

// A refused day leaves the field, the text and its colour as they were.
void ViewAddBaby::ApplyBirthday(const DateTime& a_dtPicked) {
    if (a_dtPicked > HTime::Now()) {
        if (Navigation* nav = Navigation::current())
            nav->PushPopupAlert(Language::GetString("over_time"), {}, "", Language::GetString("BTN_OK"));
        return;
    }
    // The time of day is dropped, so the field holds midnight of the chosen day.
    m_dateBirthday = DateTime(a_dtPicked.Year(), a_dtPicked.Month(), a_dtPicked.Day());
    SetText("TextBirthday", DateText(m_dateBirthday));
    SetColor("TextBirthday", 1);
    if (Navigation* nav = Navigation::current()) nav->EnableFlexibleFrameRate();
    // The new birthday can move the child across the ten-year limit, which shows or hides row L5
    // of the companion questions.
    if (IsCompanion()) OnUpdateViewCovid();
}

void ViewAddBaby::OnBtnWeight() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    // Built on the first opening and reused afterwards, with the unit that m_nUnitWeight holds at
    // that time: 1 gives pounds, any other value kilograms.
    if (m_colTempItems.empty())
        m_colTempItems = ChildProfileRules::WeightColumns(
            m_nUnitWeight, Language::GetString(m_nUnitWeight == 1 ? "lb" : "kg"));
    // Done at each opening, so the wheels start from the weight now on screen and not from where
    // they were last left.
    ChildProfileRules::PresetWeightColumns(m_colTempItems, TextOf("TextWeight"));
    const engine::Ref<ViewAddBaby> self(this);
    nav->PushPopupScrollPicker(
        m_colTempItems,
        [self](PopupScrollPicker::ResultCode a_code, const PopupScrollPicker::ColumnItems& a_columns,
               const std::string& a_strTyped) {
            ViewAddBaby* v = self.Get();
            if (v && a_code == PopupScrollPicker::ResultCode::OK) v->ApplyWeight(a_columns, a_strTyped);
        },
        Language::GetString("BTN_OK"), Language::GetString("BTN_CANCEL_BLANK"), "",
        engine::RectOffset{50, 50, 0, 0}, 0, true, 2, &ChildProfileRules::TypedWeightPositions);
}

// Changes only the text and its colour; the weight has no field of its own, and the next
// OnBtnWeight reads it back from the text.
void ViewAddBaby::ApplyWeight(const PopupScrollPicker::ColumnItems& a_columns,
                              const std::string& a_strTyped) {
    std::string shown;
    // Typed text wins over the wheels, even when ToValidWeight turns it into an empty text.
    if (!a_strTyped.empty()) {
        shown = AppDataFunc::ToValidWeight(a_strTyped);
    } else if (a_columns.size() >= 2 && a_columns[0] && a_columns[1]) {
        // The wheels hold the whole part and the decimal: "12" and "5" give "12.5".
        shown = a_columns[0]->SelectedItem() + "." + a_columns[1]->SelectedItem();
    }
    // With nothing usable, the weight shown before stays.
    if (shown.empty()) return;
    SetText("TextWeight", shown);
    SetColor("TextWeight", 1);
}

void ViewAddBaby::OnBtnRisks() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewAddBaby> self(this);
    nav->PushPopupPicker(
        [self](PopupPicker::ResultCode a_code, const PopupPicker::ItemList&, const HParams&) {
            // The picker has set the rows' checks in place.
            ViewAddBaby* v = self.Get();
            // The high-risk text is built from the rows, so it has to be refreshed once their
            // checks are confirmed.
            if (v && a_code == PopupPicker::ResultCode::OK) v->UpdateView();
        },
        m_ltPickerRiskItems, kMaxRiskChecks, Language::GetString("txt_select"), false, 2, 0);
}

void ViewAddBaby::OnBtnPhoto() {
    AppManager* app = AppManager::current();
    if (!app) return;
    const engine::Ref<ViewAddBaby> self(this);
    app->PickPhotoFromAlbum(
        [self](std::optional<std::string> a_strPath) {
            ViewAddBaby* v = self.Get();
            // No path or an empty one means there is no photo to load, and the current one stays.
            // Otherwise the file is read without the cache and sent to the cropper.
            if (v && a_strPath && !a_strPath->empty())
                v->StartFrameTask(v->LoadPhotoTask(*a_strPath, false, true));
        },
        kPhotoPickMaxSize);
}

void ViewAddBaby::ApplyPhoto(Texture a_texture) {
    if (!a_texture) return;
    // Has to come before the save, which takes over a_texture by move and leaves it empty here.
    ShowPhoto(a_texture);
    const engine::Ref<ViewAddBaby> self(this);
    // The cropper still covers this screen, whose own tasks wait while it is hidden: the save runs on its
    // own.
    engine::Spawn(HResLoader::SaveTextureToHomeCacheAsync(std::move(a_texture), PhotoFileName(HTime::Now()),
                                                          0, HResLoader::JPG, kPhotoJpegQuality),
                  std::function<void(std::string)>([self](std::string a_strPath) {
                      // The save can outlive the screen, so the Ref is tested again when it ends.
                      ViewAddBaby* v = self.Get();
                      if (!v) return;
                      // On failure m_strPhotoPath keeps its earlier value, although the new photo
                      // is already on screen.
                      if (a_strPath.empty()) {
                          engine::Log::Error("ViewAddBaby: the photo could not be saved");
                          return;
                      }
                      // Set only when the save has finished; until then m_strPhotoPath still names
                      // the earlier photo, or is empty if there was none.
                      v->m_strPhotoPath = std::move(a_strPath);
                  }));
}

void ViewAddBaby::ShowPhoto(const Texture& a_texture) {
    engine::Image* photo = Images["ImgPhoto"];
    if (!photo || !a_texture) return;
    photo->SetSprite(HUtil::Texture2DToSprite(a_texture));
    // Opaque white shows the photo in its own colours, whatever tint the image had before.
    photo->SetColor(engine::Color{1, 1, 1, 1});
}

}  // namespace vesko
