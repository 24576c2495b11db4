/*
 * Builds a modal file list from engine objects and reports one choice. Show makes a new object
 * tree for each use; a tap on a row goes to Select, which enables OK, and both Ok and Cancel end
 * in Close, which takes the tree down before it calls the answer. m_root doubles as the open flag,
 * and Select, Ok and Cancel do nothing without it. One index ties m_files, m_rows and m_selected
 * together, so Show resets all three.
 */
#include "platform/phone/media/MediaChooser.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/OverlayWidgets.h"

namespace vesko::phone {

using namespace vesko::engine;
using overlay::Box;
using overlay::Fill;
using overlay::Label;

namespace {

constexpr Color kCard{1, 1, 1, 1};
constexpr Color kInk{0.13f, 0.13f, 0.13f, 1};
constexpr Color kFaint{0.45f, 0.45f, 0.45f, 1};
constexpr Color kRow{0.95f, 0.95f, 0.95f, 1};
constexpr Color kChosen{1.0f, 0.86f, 0.82f, 1};
constexpr Color kAccent{0.96f, 0.45f, 0.33f, 1};

// The two callers pass -240 and 240; with a width of 440 the buttons span -460 to -20 and 20 to
// 460, which leaves a gap of 40.
Button* MakeButton(const char* a_name, Object* a_parent, float a_fX, Color a_fill, Color a_ink,
                   const char* a_label) {
    Object* o = Box(a_name, a_parent, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {a_fX, 40}, {440, 130});
    auto* image = Fill(o, a_fill, true);
    auto* button = o->AddComponent<Button>();
    button->SetTargetGraphic(image);
    Label("Text", o, {0, 0}, {1, 1}, {0, 0}, {0, 0}, 44, Text::FontStyle::Bold, TextAnchor::MiddleCenter,
          a_ink, a_label);
    return button;
}

std::string DateOf(std::filesystem::file_time_type a_time) {
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it is turned into local time.
    const auto system = std::chrono::file_clock::to_sys(a_time);
    const LocalDateTime t =
        ToLocal(std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return text;
}

}  // namespace

// An answer still pending here is dropped without being called, unlike in Close.
MediaChooser::~MediaChooser() {
    if (Object* root = m_root.Get()) {
        // Destruction waits for the end of the frame; until then no button may reach this object.
        root->SetActive(false);
        Object::Destroy(root);
    }
}

bool MediaChooser::Show(const std::string& a_strTitle, std::vector<MediaFile> a_files,
                        const std::string& a_strEmpty, Answer a_answer) {
    // Without an engine nothing has changed yet, and the answer passed in is not called.
    if (!Engine::current()) return false;
    // The earlier caller gets its empty answer before the lines below replace the files and the
    // answer.
    if (shown()) Close(std::nullopt);
    m_files = std::move(a_files);
    m_selected.reset();
    m_answer = std::move(a_answer);

    Object* root = Object::Create("MediaChooser");
    Object::DontDestroyOnLoad(root);
    RectTransform::Ensure(*root);
    root->AddComponent<Canvas>()->SetSortingOrder(kSortingOrder);
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // The sizes below are in units of this reference screen and are scaled to the real one.
    scaler->SetReferenceResolution({1080, 1920});
    root->AddComponent<GraphicRaycaster>();
    m_root.Reset(root);

    // The application underneath takes no taps while the chooser is up.
    Object* dim = Box("Dim", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Fill(dim, {0, 0, 0, 0.6f}, true);
    // The card is stretched over the dimmed area and the negative size shrinks it: on a 1080 by
    // 1920 canvas it measures 1000 by 1680.
    Object* card = Box("Card", dim, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-80, -240});
    Fill(card, kCard, true);
    Label("Title", card, {0, 1}, {1, 1}, {0, -80}, {-80, 100}, 50, Text::FontStyle::Bold,
          TextAnchor::MiddleLeft, kInk, a_strTitle);

    // The list fills the card between the title and the buttons.
    Object* view = Box("List", card, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 20}, {-40, -360});
    // On a card 1680 high the list is 1320 high and sits 20 above the middle. That leaves 160 for
    // the title and 200 for the buttons, whose upper edge is at 170.
    Fill(view, kCard, true);
    view->AddComponent<RectMask2D>();
    // Rows are placed by hand, so the scrollable height must be worked out to match: 4 files give
    // 600.
    const float height = kRowHeight * static_cast<float>(m_files.size());
    Object* content = Box("Content", view, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, height});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetContent(RectTransform::Ensure(*content));
    scroll->SetHorizontal(false);
    scroll->SetVertical(true);

    // The root can disappear without Close, for instance when it is destroyed from outside;
    // references left from that time would shift the row indexes.
    m_rows.clear();
    for (size_t i = 0; i < m_files.size(); ++i) {
        // Row i starts 150 * i below the top, so row 2 is at -300. Each row is 140 high, which
        // leaves a gap of 10.
        Object* row = Box("Row" + std::to_string(i), content, {0, 1}, {1, 1}, {0.5f, 1},
                          {0, -kRowHeight * static_cast<float>(i)}, {0, kRowHeight - 10});
        auto* image = Fill(row, kRow, true);
        auto* button = row->AddComponent<Button>();
        button->SetTargetGraphic(image);
        // The index stays valid because m_files does not change while these rows are up.
        button->onClick().AddListener([this, i] { Select(i); });
        Label("Name", row, {0, 0}, {1, 1}, {0, 18}, {-60, -60}, 40, Text::FontStyle::Normal,
              TextAnchor::MiddleLeft, kInk, m_files[i].path.filename().string());
        Label("Date", row, {0, 0}, {1, 0}, {0, 30}, {-60, 44}, 30, Text::FontStyle::Normal,
              TextAnchor::MiddleLeft, kFaint, DateOf(m_files[i].modified));
        m_rows.emplace_back(image);
    }
    if (m_files.empty())
        Label("Empty", view, {0, 0}, {1, 1}, {0, 0}, {-80, 0}, 40, Text::FontStyle::Normal,
              TextAnchor::MiddleCenter, kFaint, a_strEmpty);

    auto* cancel = MakeButton("BtnCancel", card, -240, kRow, kInk, "Cancel");
    cancel->onClick().AddListener([this] { Cancel(); });
    auto* ok = MakeButton("BtnOk", card, 240, kAccent, Color::White(), "OK");
    ok->onClick().AddListener([this] { Ok(); });
    // Stays off until Select runs, so an empty list can only be cancelled.
    ok->SetInteractable(false);
    m_btnOk.Reset(ok);
    return true;
}

void MediaChooser::Select(size_t a_nIndex) {
    // m_files outlives Close, so the index check alone would let a selection through after
    // closing.
    if (!shown() || a_nIndex >= m_files.size()) return;
    // The old row is reset before the new one is coloured; in the other order a second tap on the
    // same row would remove its highlight.
    if (m_selected && *m_selected < m_rows.size())
        if (Image* old = m_rows[*m_selected].Get()) old->SetColor(kRow);
    m_selected = a_nIndex;
    if (Image* row = m_rows[a_nIndex].Get()) row->SetColor(kChosen);
    if (Button* ok = m_btnOk.Get()) ok->SetInteractable(true);
}

void MediaChooser::Ok() {
    if (!shown() || !m_selected) return;
    // The path is copied out before Close runs, since the answer may call Show and replace
    // m_files.
    Close(m_files[*m_selected].path.string());
}

void MediaChooser::Cancel() {
    if (shown()) Close(std::nullopt);
}

void MediaChooser::Close(std::optional<std::string> a_strPath) {
    if (Object* root = m_root.Get()) {
        root->SetActive(false);
        Object::Destroy(root);
    }
    // From here on shown() is false, so an answer that calls Show does not close anything a second
    // time. m_files and m_selected keep their values until the next Show.
    m_root.Reset();
    m_btnOk.Reset();
    m_rows.clear();
    // The answer may open the chooser again.
    if (Answer answer = std::exchange(m_answer, nullptr)) answer(std::move(a_strPath));
}

}  // namespace vesko::phone
