// The report pane of the clinic viewer: the selected report's file (through the disk cache), its header, its
// chart and its diary rows in pages of 100, and the capture of the whole pane to the desktop.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "app/clinic/AppDataH.h"
#include "app/core/model/AppDataFunc.h"
#include "features/clinic/ReportFileH.h"
#include "features/clinic/ShareRows.h"
#include "features/clinic/ViewReportH.h"
#include "features/home/chart/ChartFeverH.h"
#include "features/home/timeline/DateHeaders.h"
#include "features/home/timeline/DiaryEntryDisplay.h"
#include "features/home/timeline/ReportHeader.h"
#include "features/home/timeline/RowSlice.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/capture/CameraCapture.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/popups/PopupScript.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/JpegCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/SpriteSurfaces.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/TextLayout.h"
#include "platform/phone/chart/ChartStill.h"
#include "platform/phone/chart/ChartWorker.h"

namespace vesko {

namespace {

constexpr size_t kPane = 2;
constexpr int kMinUrlLength = 6;

std::tuple<std::string, int, int> FontOf(const engine::Text& a_text) {
    return {a_text.font(), a_text.fontSize(), static_cast<int>(a_text.fontStyle())};
}

const std::string& Field(const HKeyValueDataNode& a_node, const char* a_szKey) {
    static const std::string s_empty;
    const HKeyValueDataNode* node = a_node.FindChild(a_szKey);
    return node ? node->Value() : s_empty;
}

// The object in a_copy that lies where a_object lies in a_source (a_copy being its copy); none when a_object
// is not below a_source.
engine::Object* CopyOf(const engine::Object* a_object, const engine::Object& a_source,
                       engine::Object& a_copy) {
    std::vector<int> path;
    const engine::Object* o = a_object;
    for (; o && o != &a_source; o = o->parent()) path.push_back(o->GetSiblingIndex());
    if (!o) return nullptr;
    engine::Object* at = &a_copy;
    for (auto it = path.rbegin(); at && it != path.rend(); ++it)
        at = *it >= 0 && static_cast<size_t>(*it) < at->childCount() ? at->GetChild(static_cast<size_t>(*it))
                                                                     : nullptr;
    return at;
}

// Where the still's image lies in the pane, measured in the frame: its size in the pane's units, which a
// capture's scale turns into the size in pixels it is drawn at.
struct StillPlace {
    double width = 0, height = 0;

    // None when the image is not drawn whole over its rectangle, untinted: what the reduction is made for.
    static std::optional<StillPlace> Of(const engine::Image& a_image,
                                        const engine::RectTransform& a_content) {
        const engine::Color tint = a_image.color();
        if (a_image.type() != engine::Image::Type::Simple || a_image.preserveAspect() || tint.r != 1 ||
            tint.g != 1 || tint.b != 1)
            return {};
        const engine::Rect r = a_image.DrawingRect();
        const engine::Rect c = a_content.rect();
        engine::Vec3 image[4], content[4];
        a_image.rectTransform().GetWorldCorners(image);
        a_content.GetWorldCorners(content);
        const double imageWorld = static_cast<double>(image[2].x) - image[0].x,
                     contentWorld = static_cast<double>(content[2].x) - content[0].x;
        if (r.width <= 0 || r.height <= 0 || c.width <= 0 || imageWorld <= 0 || contentWorld <= 0) return {};
        // Content units per image unit, the same both ways in an unrotated pane.
        double scale = imageWorld / a_image.rectTransform().rect().width / (contentWorld / c.width);
        if (std::fabs(scale - 1) < 1e-6) scale = 1;  // as the renderer has it: nothing scales between them
        return StillPlace{r.width * scale, r.height * scale};
    }

    // The size in pixels the image is drawn at in a capture of the pane at that scale, when the renderer
    // would draw it there from a copy of the still reduced to that size (under three quarters of its pixels
    // either way, and not so near a half pixel that the rounding could go either way); none otherwise.
    std::optional<std::pair<int, int>> SizeAt(const engine::PixelData& a_pixels, float a_fScale) const {
        const double w = width * a_fScale, h = height * a_fScale;
        // A half that is not exact could round the other way where the renderer works it out.
        const auto nearHalf = [](double a_d) {
            const double f = a_d - std::floor(a_d);
            return f != 0.5 && std::fabs(f - 0.5) < 0.01;
        };
        if (!(w < 0.75 * a_pixels.width && h < 0.75 * a_pixels.height && w >= 1 && h >= 1) || nearHalf(w) ||
            nearHalf(h))
            return {};
        return std::pair{static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
    }
};

}  // namespace

void ViewReportH::InitLayout03() {
    if (HDicMark* mark = DicMarks["ChartFever"]) m_objChart.Reset(mark->object().GetComponent<ChartFeverH>());
    if (!m_objChart) engine::Log::Error("ViewReportH: no chart \"ChartFever\"");
    // Its first picture of a long report holds thousands of value labels: drawn off the frame.
    if (ChartFeverH* chart = m_objChart.Get()) chart->SetDrawOnWorker(true);
    StartFrameTask(WarmFonts());
    m_header.Bind(Texts);
    if (HDicMark* mark = DicMarks["InfoEar"]) m_objInfoEar.Reset(&mark->object());
    if (HDicMark* mark = DicMarks["InfoArmpit"]) m_objInfoArmpit.Reset(&mark->object());
    popup_script::Wire(*this, "BtnChart", &ViewReportH::OnBtnChart);
    if (HScrollRect* pane = list(2)) {
        m_objPaneList.Reset(&pane->object());
        if (ScrollRectFaster* scroll = pane->scrollRect.Get()) m_rcPaneContent.Reset(scroll->content());
        const engine::Ref<ViewReportH> self(this);
        pane->OnScrollBottom.AddListener([self] {
            if (ViewReportH* v = self.Get()) v->NextPage(2);
        });
        pane->object().SetActive(false);
    }
    if (HDicMark* mark = DicMarks["PaneState"]) {
        m_objPaneState.Reset(&mark->object());
        // No report is chosen yet.
        ListStateMessage::Prompt(&mark->object(), kChooseReportKey);
    }
}

engine::FrameTask ViewReportH::WarmFonts() {
    std::vector<engine::Text*> texts = object().GetComponentsInChildren<engine::Text>(true);
    for (int i = 0; i < 3; ++i)
        if (HScrollRect* l = list(i))
            if (engine::Object* row = l->ScrollItemObj.Get())
                for (engine::Text* t : row->GetComponentsInChildren<engine::Text>(true)) texts.push_back(t);
    std::vector<engine::TextStyle> styles;
    std::set<std::tuple<std::string, int, int>> seen;
    for (const engine::Text* t : texts) {
        if (!seen.insert(FontOf(*t)).second) continue;
        engine::TextStyle style = t->FontStyleOnly();
        // Digits, Latin and Hangul: the families the rows fall back on.
        style.text = "0123456789:.-~() Ear °C 38.5 가나다";
        styles.push_back(std::move(style));
    }
    for (const engine::TextStyle& style : styles) {
        co_await engine::NextFrame{};
        const engine::TextLayout warm(style);
        m_warmedFonts.insert({style.fontFamily, static_cast<int>(style.fontSize),
                              (style.bold ? 1 : 0) | (style.italic ? 2 : 0)});
    }
}

bool ViewReportH::FontWarmed(const engine::Text& a_text) const {
    return m_warmedFonts.count(FontOf(a_text)) > 0;
}

bool ViewReportH::paneShown() const {
    const engine::Object* pane = m_objPaneList.Get();
    return pane && pane->activeSelf();
}

void ViewReportH::OnBtnChart() {
    if (ChartFeverH* chart = m_objChart.Get()) chart->SetItemLabelOn(!chart->GetItemLabelOn());
}

void ViewReportH::SetPaneScrolling(bool a_bOn) {
    m_bPaneScrolling = a_bOn;
    if (HScrollRect* pane = list(2))
        if (ScrollRectFaster* scroll = pane->scrollRect.Get()) scroll->SetVertical(a_bOn);
}

void ViewReportH::RefreshList03() {
    ++m_nGeneration[kPane];
    m_loadedData03.reset();
    m_babyInfo03.reset();
    m_fileList03 = HKeyValueData();
    m_dataFeverList03 = HKeyValueData();
    m_dataReducerList03 = HKeyValueData();
    m_nSelectCountCur[kPane] = 0;
    m_bSelectItemsAll[kPane] = false;
    // Reading from here on: scrolling to the top must not ask for a page of its own.
    m_bRequestingList[kPane] = true;
    HScrollRect* pane = list(2);
    if (pane) pane->ScrollToTop();
    SetPaneScrolling(false);
    m_dataList03 = HKeyValueData();
    if (pane) pane->RemoveItemsAll();
    UIToast::ClearToast();
    StartRequest(2);
}

void ViewReportH::LoadFail03() {
    Alert("text_load_fail");
    m_bRequestingList[kPane] = false;
    if (engine::Object* pane = m_objPaneList.Get()) pane->SetActive(false);
    ListStateMessage::Failed(m_objPaneState.Get(), 0);
}

engine::Task<void> ViewReportH::RequestList03(int a_nGeneration) {
    if (a_nGeneration != m_nGeneration[kPane]) co_return;
    m_bRequestingList[kPane] = true;
    if (!m_selDataList02) {
        m_bRequestingList[kPane] = false;
        co_return;
    }
    const std::string url = Field(*m_selDataList02, "json_data_url");
    if (static_cast<int>(url.size()) < kMinUrlLength) {
        LoadFail03();
        co_return;
    }
    if (!m_loadedData03) {
        const engine::Ref<ViewReportH> self(this);
        const int generation = a_nGeneration;
        auto load = ReportFileH::LoadAsync(url);
        std::optional<ReportFileH> report = co_await load;
        ViewReportH* v = self.Get();
        // Another report was chosen meanwhile: its own request fills the pane.
        if (!v) co_return;
        if (generation != v->m_nGeneration[kPane]) {
            ++v->m_nDropped[kPane];
            co_return;
        }
        HKeyValueDataNode* info = report ? report->file.FindChild("BabyInfo") : nullptr;
        HKeyValueDataNode* records = report ? report->file.FindChild("DataList") : nullptr;
        if (!info || !records || info->Count() == 0) {
            engine::Log::Warning("ViewReportH: the report file " + url +
                                 (report ? " lacks \"BabyInfo\" or \"DataList\"" : " did not load"));
            v->LoadFail03();
            co_return;
        }
        v->LoadedFile03(std::move(*report));
    }
    // The page.
    const int from = m_nSelectCountCur[kPane];
    int added = 0;
    for (int i = from; i < m_fileList03.Count() && added < m_nSelectAmount; ++i, ++added)
        if (HKeyValueDataNode::Ptr record = m_fileList03[i]) m_dataList03.SetChild(record->Key(), record);
    if (added < m_nSelectAmount) m_bSelectItemsAll[kPane] = true;
    m_nSelectCountCur[kPane] = from + added;
    UpdateList03();
}

void ViewReportH::LoadedFile03(ReportFileH a_report) {
    m_loadedData03 = std::move(a_report.file);
    m_babyInfo03 = m_loadedData03->GetChild("BabyInfo");
    m_fileList03 = std::move(a_report.records);
    m_dataFeverList03 = std::move(a_report.fever);
    m_dataReducerList03 = std::move(a_report.reducer);
    for (int i = 0; i < a_report.skipped; ++i)
        engine::Log::Warning("ViewReportH: a record of the report file is skipped: it has no _id or date");
    if (engine::Object* pane = m_objPaneList.Get(); pane && !pane->activeSelf()) pane->SetActive(true);
    ListStateMessage::Hide(m_objPaneState.Get());
    ShowHeader03();
    ShowChart03();
}

void ViewReportH::ShowHeader03() {
    const HKeyValueDataNode& info = *m_babyInfo03;
    m_header.ShowPeriod(Field(*m_selDataList02, "start_date"), Field(*m_selDataList02, "end_date"));
    m_header.Show(info, m_appData->option.UnitWeight(), HTime::Now());
}

void ViewReportH::ShowChart03() {
    const std::optional<DateTime> from = HString::TryParseDateTime(Field(*m_selDataList02, "start_date"));
    const std::optional<DateTime> to = HString::TryParseDateTime(Field(*m_selDataList02, "end_date"));
    m_dtFrom = from.value_or(HTime::Now());
    m_dtTo = to ? to->AddDays(1) : m_dtFrom.AddDays(1);
    if (ChartFeverH* chart = m_objChart.Get())
        chart->UpdateGraph(m_dtFrom, m_dtTo, kChartDivisions, false, m_dataFeverList03, m_dataReducerList03);
    // The still is read from the screen with the pane at its top, so scrolling waits for it.
    const engine::Ref<ViewReportH> self(this);
    const int generation = m_nGeneration[kPane];
    HProcManager::RunNextFrameOnMainThread(
        [self, generation] {
            if (ViewReportH* v = self.Get()) v->TakeChartStill03(generation);
        },
        1);
}

void ViewReportH::TakeChartStill03(int a_nGeneration) {
    if (a_nGeneration != m_nGeneration[kPane]) return;
    const engine::Ref<ViewReportH> self(this);
    ChartFeverH* chart = m_objChart.Get();
    // The chart draws on a helper thread: its picture is on the screen a few frames later.
    if (chart && chart->drawPending()) {
        HProcManager::RunNextFrameOnMainThread([self, a_nGeneration] {
            if (ViewReportH* v = self.Get()) v->TakeChartStill03(a_nGeneration);
        });
        return;
    }
    engine::Object* area = chart ? chart->object().parent() : nullptr;
    engine::RectTransform* rect = !chart ? nullptr
                                  : area ? area->GetComponent<engine::RectTransform>()
                                         : chart->object().GetComponent<engine::RectTransform>();
    engine::CanvasScaler* scaler =
        chart ? chart->object().GetComponentInParent<engine::CanvasScaler>() : nullptr;
    // Only the screen's block is copied in the frame: its pixels' conversion into the still, as much as
    // drawing the chart, is the worker's, with what the still's drawings need (its surface, and its copy at
    // the size a capture draws it at, as the renderer would make it in the capture's first strip).
    const std::shared_ptr<engine::RenderTexture> block =
        rect ? HUtil::CopyRectTransform(rect, scaler) : nullptr;
    if (!block) {
        // No still of this report: never the one before it.
        m_sprChart.reset();
        m_sprChartReduced.reset();
        ScrollPaneSoon03(a_nGeneration);
        return;
    }
    HDicMark* still = DicMarks["ChartStill"];
    const engine::Image* image = still ? still->object().GetComponent<engine::Image>() : nullptr;
    const engine::RectTransform* content = m_rcPaneContent.Get();
    // Measured now, in the frame: the worker touches no scene object.
    std::optional<StillPlace> place;
    if (image && content) place = StillPlace::Of(*image, *content);
    ++m_nStillsTaken;
    // On the chart's helper, after the drawing it reads: the conversion uses no font, but the worker's order
    // keeps a report's still after its own chart.
    auto make = [self, block, place, a_nGeneration] {
        engine::SpriteHandle sprite = HUtil::BlockToSprite(*block);
        const std::optional<std::pair<int, int>> size =
            sprite && sprite->pixels && place ? place->SizeAt(*sprite->pixels, kCaptureScale) : std::nullopt;
        engine::SpriteHandle reduced =
            size ? phone::ReducedChartStill(*sprite, size->first, size->second) : nullptr;
        HProcManager::RunOnMainThread([self, sprite, reduced, a_nGeneration] {
            ViewReportH* v = self.Get();
            // Another report was chosen meanwhile: its own still comes, and this one is not its chart.
            if (!v || a_nGeneration != v->m_nGeneration[kPane]) return;
            // None when the block could not be read: never the still of the report before.
            v->m_sprChart = sprite;
            v->m_sprChartReduced = reduced;
            v->ScrollPaneSoon03(a_nGeneration);
        });
    };
    if (phone::ChartWorker* worker = phone::ChartWorker::Shared())
        worker->Run(std::move(make));
    else
        HProcManager::RunInThread(std::move(make));
}

void ViewReportH::ScrollPaneSoon03(int a_nGeneration) {
    const engine::Ref<ViewReportH> self(this);
    HProcManager::RunNextFrameOnMainThread(
        [self, a_nGeneration] {
            ViewReportH* w = self.Get();
            if (w && a_nGeneration == w->m_nGeneration[kPane]) w->SetPaneScrolling(true);
        },
        1);
}

void ViewReportH::UpdateList03() {
    HScrollRect* pane = list(2);
    const engine::Ref<ViewReportH> self(this);
    const int generation = m_nGeneration[kPane];
    const auto build = [this](HScrollItem& a_row, const HKeyValueDataNode::Ptr& a_record) {
        UpdateListItem03(a_record, a_row, 0);
    };
    if (pane && AddRowSlice(*pane, m_dataList03, kRowsPerFrame, build)) {
        HProcManager::RunNextFrameOnMainThread([self, generation] {
            ViewReportH* v = self.Get();
            if (v && generation == v->m_nGeneration[kPane]) v->UpdateList03();
        });
        return;
    }
    FilterList03();
    HProcManager::RunNextFrameOnMainThread(
        [self, generation] {
            ViewReportH* v = self.Get();
            if (v && generation == v->m_nGeneration[kPane]) v->m_bRequestingList[kPane] = false;
        },
        5);
}

void ViewReportH::UpdateListItem03(const HKeyValueDataNode::Ptr& a_record, HScrollItem& a_row,
                                   int a_nTempUnit) {
    a_row.Params.SetObject("DataItem", a_record);
    DiaryEntryDisplay::BindListItem(a_row);
    if (a_record)
        DiaryEntryDisplay::UpdateListItem(*a_record, a_row, a_nTempUnit, DiaryEntryOptions::Clinic());
}

void ViewReportH::FilterList03() {
    if (HScrollRect* pane = list(2)) DateHeaders::Apply(*pane);
}

// ---- capture ----

std::string ViewReportH::DesktopFolder() {
    std::filesystem::path desktop = engine::DesktopFolder();
    if (desktop.empty()) {
        const char* home = std::getenv("HOME");
        desktop = home ? home : ".";
    }
    return desktop.string();
}

// The copies' texts were never laid out on the screen (the rows they copy lie below it), so the strip that
// draws them would lay out some forty, a third of its frame. The strip comes two frames after its copies
// are made, and the frames in between make copies for the next one but for a frame that makes none: the
// texts are laid out at that frame's end, once the copies have their rectangles, at the widths they are
// drawn at (a text laid out at another width is laid out again where it is drawn, as before).
struct ViewReportH::CopyTexts {
    std::vector<engine::Ref<engine::Text>> texts;
    int64_t madeIn = -1;  // the frame the last copy was made in

    static int64_t FrameNow() {
        const engine::Engine* e = engine::Engine::current();
        return e ? e->frameCount() : 0;
    }
    void Add(engine::Object& a_copy) {
        for (engine::Text* t : a_copy.GetComponentsInChildren<engine::Text>(false)) texts.emplace_back(t);
        madeIn = FrameNow();
    }
};

engine::FrameTask ViewReportH::LayOutCopyTexts(std::shared_ptr<CopyTexts> a_texts) {
    for (;;) {
        co_await engine::EndOfFrame{};
        if (a_texts->madeIn != CopyTexts::FrameNow()) {
            for (const engine::Ref<engine::Text>& ref : a_texts->texts)
                if (const engine::Text* t = ref.Get(); t && t->isActiveAndEnabled()) (void)t->DrawLayout();
            a_texts->texts.clear();
        }
        co_await engine::NextFrame{};
    }
}

void ViewReportH::OnBtnCapture() {
    if (m_bCapturing) return;
    if (!m_selDataList02 || !paneShown()) {
        Alert("text_select_report");
        return;
    }
    engine::Spawn(CaptureAsync());
}

engine::Task<void> ViewReportH::CaptureAsync() {
    m_bCapturing = true;
    ++m_nCaptures;
    const engine::Ref<ViewReportH> self(this);
    // The rows read and the chart's still taken: until then the still is the report's before, whose chart
    // the picture would show. A report that failed to load hides the pane and takes no still.
    while (m_bRequestingList[kPane] || (!m_bPaneScrolling && paneShown())) {
        co_await engine::NextFrame{};
        if (!self.Get()) co_return;
    }
    // The report failed to load meanwhile (its alert says so): no picture of what the pane held before.
    if (!paneShown()) {
        m_strLastCapturePath.clear();
        m_bCapturing = false;
        co_return;
    }
    // The pane as read now is the one pictured: a refresh from here on, even before the strips begin,
    // fails the capture rather than picture a pane that is being read again.
    const int generation = m_nGeneration[kPane];
    if (Navigation* nav = Navigation::current())
        nav->ShowPopupLoading(Language::GetString("text_save_report_loading"), 10.0f);
    // The popup's first frame draws the whole screen: the first copies come in a frame after it, which is
    // the next one when the capture was asked for between frames rather than in one.
    const engine::RenderSystem* render = engine::RenderSystem::Find();
    const uint64_t drawn = render ? render->framesDrawn() : 0;
    co_await engine::NextFrame{};
    if (!self.Get()) co_return;
    if (render = engine::RenderSystem::Find(); render && render->framesDrawn() == drawn) {
        co_await engine::NextFrame{};
        if (!self.Get()) co_return;
    }
    // The still covers the chart in the copies only: shown over the live chart it would make the lists anew
    // and draw the chart's area again, twice, for pixels the screen shows already.
    HDicMark* still = DicMarks["ChartStill"];
    const engine::Ref<engine::Object> stillObject(still ? &still->object() : nullptr);
    // Its copy reduced to the size the capture draws it at, so that the first strip reduces nothing: the one
    // made ahead at half size, or, for a pane so tall that the capture is smaller (or a chart area that
    // changed size), one made now on a worker while the popup shows.
    engine::SpriteHandle sprite = m_sprChart;
    const engine::Image* liveImage = still ? still->object().GetComponent<engine::Image>() : nullptr;
    if (const engine::RectTransform* content = m_rcPaneContent.Get();
        sprite && sprite->pixels && liveImage && content) {
        // The capture's own scale: half size unless that is taller than a JPEG file holds.
        const float height = content->height();
        float scale = kCaptureScale;
        if (height > 0 && static_cast<double>(height) * scale > engine::JpegCodec::kMaxSide)
            scale = static_cast<float>(engine::JpegCodec::kMaxSide / static_cast<double>(height));
        const std::optional<StillPlace> place = StillPlace::Of(*liveImage, *content);
        const std::optional<std::pair<int, int>> size =
            place ? place->SizeAt(*sprite->pixels, scale) : std::nullopt;
        if (size && m_sprChartReduced && size->first == m_sprChartReduced->pixels->width &&
            size->second == m_sprChartReduced->pixels->height) {
            sprite = m_sprChartReduced;
        } else if (size) {
            auto made = std::make_shared<engine::SpriteHandle>();
            auto reduce = HProcManager::RunAsync([made, whole = sprite, size] {
                *made = phone::ReducedChartStill(*whole, size->first, size->second);
            });
            co_await reduce;
            if (!self.Get()) co_return;
            if (*made) sprite = *made;
        }
    }
    auto copyTexts = std::make_shared<CopyTexts>();
    const engine::FrameTaskHandle layouts = StartFrameTask(LayOutCopyTexts(copyTexts));
    const auto showStill = [stillObject, sprite, copyTexts](const engine::Object& a_source,
                                                            engine::Object& a_copy) {
        copyTexts->Add(a_copy);
        engine::Object* in = CopyOf(stillObject.Get(), a_source, a_copy);
        engine::Image* image = in ? in->GetComponent<engine::Image>() : nullptr;
        if (!image || !sprite) return;
        image->SetSprite(sprite);
        image->SetEnabled(true);
    };

    const HKeyValueDataNode::Ptr row = m_selDataList02;
    const std::string folder = DesktopFolder() + kCaptureFolder;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string name = ShareRows::CaptureFileName(
        HTime::Now(), Field(*row, "baby_id"), Field(*row, "baby_name"), Field(*row, "baby_birthday"));
    const std::string path = folder + "/" + name;

    // A long report is taller than a texture: it is drawn in strips and joined, and only one taller than a
    // JPEG file holds is drawn smaller than half size.
    CameraCapture::RowsPtr picture;
    if (CameraCapture* capture = CameraCapture::current()) {
        auto render = capture->CaptureTallRectTransformAsync(m_rcPaneContent.Get(), kCaptureScale,
                                                             engine::JpegCodec::kMaxSide, showStill);
        picture = co_await render;
    } else {
        engine::Log::Error("ViewReportH: no off-screen capture in this scene");
    }
    if (ViewReportH* v = self.Get()) v->StopFrameTask(layouts);
    if (const ViewReportH* now = self.Get(); picture && (!now || now->m_nGeneration[kPane] != generation)) {
        engine::Log::Error("ViewReportH: the pane was read again while it was captured");
        picture = nullptr;
    }
    std::string written;
    if (picture) {
        // The picture is the worker's alone: the encoding touches no scene object.
        auto jpeg = std::make_shared<std::vector<uint8_t>>();
        auto encode = HProcManager::RunAsync([jpeg, rows = std::move(picture)] {
            *jpeg = engine::JpegCodec::EncodeRgbRows(rows->rgb, rows->width, rows->height,
                                                     static_cast<float>(kJpegQuality));
        });
        co_await encode;
        if (!jpeg->empty()) {
            auto save = HResLoader::SaveFileToStorageAsync(std::move(*jpeg), path);
            written = co_await save;
        }
    }
    ViewReportH* v = self.Get();
    if (Navigation* nav = Navigation::current()) {
        nav->HidePopupLoading();
        std::string toast =
            Language::GetString(written.empty() ? "text_save_report_failed" : "text_saved_to_path");
        HString::ReplaceAll(toast, "[filename]", name);
        nav->ShowToast(toast, 3.0f, UIToast::TOAST_POS::POS_BOTTOM);
    }
    if (!v) co_return;
    v->m_strLastCapturePath = written;
    v->m_bCapturing = false;
}

}  // namespace vesko
