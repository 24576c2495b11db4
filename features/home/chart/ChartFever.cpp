/*
 * Draws temperature readings and reducer doses of a time window on two charts and can put a still
 * picture in their place. Awake finds the charts, axes and legends through named marks and takes
 * units and list reading from Source(), so it has to run before UpdateGraph. UpdateGraph fills
 * both charts in minutes from the window's start, then CaptureChart shows a stored picture or
 * starts CaptureLater, which waits for the charts to render before reading them back.
 * m_bItemLabelOn selects one of two pictures, and m_capture holds the pending capture, which a new
 * draw or label switch stops first.
 */
#include "features/home/chart/ChartFever.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "framework/core/data/HString.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/phone/chart/Chart.h"
#include "platform/phone/chart/ChartWorker.h"

namespace vesko {

namespace {

constexpr const char* kCacheName = "TMP_GRAPH";

// The four limit lines: where each lies in Celsius and its text key (the template colours the line).
struct LimitLine {
    const char* category;
    float celsius;
    const char* textKey;
};
// The categories must match the names DrawFever clears, or a line's points would pile up with each
// draw.
constexpr LimitLine kLimitLines[] = {
    {"Line01", 35.5f, "limit_line_1"},
    {"Line02", 37.5f, "limit_line_2"},
    {"Line03", 38.0f, "limit_line_3"},
    {"Line04", 39.0f, "limit_line_4"},
};

// Asks the current AppData at each call. A changed temperature unit therefore shows at the next
// draw, while the dose unit is taken once, in Awake.
class AppDataUnits : public ChartUnits {
public:
    int UnitTemp() override { return AppData::current().option.UnitTemp(); }
    std::string UnitTempStr() override { return AppData::current().option.UnitTempStr(); }
    std::string UnitDoseStr() override { return AppData::current().option.UnitDoseStr(); }
};

// Read on the main thread, forced, so a chart always shows what the diary holds now.
class AppDataLists : public ChartListReader {
public:
    HKeyValueData ReadFeverList(const DateTime& a_dtFrom, const DateTime& a_dtTo) override {
        return AppData::current().DataCache.GetFeverListCache(
            kCacheName, ChartFever::FeverListWhere(a_dtFrom, a_dtTo), ChartFever::kListOrder, true);
    }
    HKeyValueData ReadReducerList(const DateTime& a_dtFrom, const DateTime& a_dtTo) override {
        return AppData::current().DataCache.GetReducerListCache(
            kCacheName, ChartFever::ReducerListWhere(a_dtFrom, a_dtTo), ChartFever::kListOrder, true);
    }
};

// Signed and fractional: 90 seconds give 1.5, and a_dtTo before a_dtFrom gives a negative number.
double Minutes(const DateTime& a_dtFrom, const DateTime& a_dtTo) {
    return static_cast<double>(a_dtTo.ToLocalMilliseconds() - a_dtFrom.ToLocalMilliseconds()) / 60000.0;
}

std::string TimeLabel(const DateTime& a_dt) {
    char text[32];
    // The 5th of March at 14 o'clock gives "03-05" above "14:00". The minutes are fixed text, not
    // taken from the time.
    std::snprintf(text, sizeof text, "%02d-%02d\n%d:00", a_dt.Month(), a_dt.Day(), a_dt.Hour());
    return text;
}

// A record's whole minutes from the window's start and a number member; none when either cannot be read.
struct RecordPoint {
    double x;
    double value;
};
std::optional<RecordPoint> ReadPoint(const HKeyValueDataNode& a_row, const DateTime& a_dtFrom,
                                     const char* a_szValueKey) {
    const std::optional<DateTime> date = HString::TryParseDateTime(DiagnosisQuery::Member(a_row, "date"));
    const std::optional<double> value =
        HString::TryParseDouble(DiagnosisQuery::Member(a_row, a_szValueKey), false);
    // A value that parses but is not finite is refused too, as it has no place on the axis.
    if (!date || !value || !std::isfinite(*value)) return std::nullopt;
    // Cut to whole minutes like the window's length in UpdateGraph, so both lie on the same scale:
    // 90 seconds after the start is x = 1.
    return RecordPoint{std::trunc(Minutes(a_dtFrom, *date)), *value};
}

// The fallback 0 has a meaning for both callers: DrawFever takes it as an ear reading, DrawReducer
// leaves the dose out.
int IntMember(const HKeyValueDataNode& a_row, const char* a_szKey) {
    return HString::ToAtoi(DiagnosisQuery::Member(a_row, a_szKey), 0);
}

}  // namespace

ChartFever::DoseUnit ChartFever::DoseUnitOf(const std::string& a_strUnit, const DoseUnit& a_millilitres) {
    // Four divisions of whole or fifth units, and the decimals the diary writes that unit with.
    if (a_strUnit == "tsp") return {"tsp", 5, 0, 4, 1};
    // The window is 0 to 0.8 oz, four divisions of 0.2. A dose of 15 ml stands at 0.5.
    if (a_strUnit == "oz") return {"oz", 30, 0, 0.8, 2};
    // Copied from the caller's unit to keep its vertical window; name, factor and decimals are
    // then set for millilitres.
    DoseUnit unit = a_millilitres;
    unit.name = a_strUnit == "cc" ? "cc" : "ml";
    unit.millilitres = 1;
    unit.decimals = 1;
    return unit;
}

std::string ChartFever::FeverListWhere(const DateTime& a_dtFrom, const DateTime& a_dtTo) {
    return DiagnosisQuery::Between(a_dtFrom, a_dtTo);
}

std::string ChartFever::ReducerListWhere(const DateTime& a_dtFrom, const DateTime& a_dtTo) {
    return "data_1='0' and " + DiagnosisQuery::Between(a_dtFrom, a_dtTo);
}

ChartFeverSource ChartFever::Source() {
    // The flag makes Awake put the user's dose unit on the dose chart in place of the template's.
    return {std::make_shared<AppDataUnits>(), std::make_shared<AppDataLists>(), true};
}

void ChartFever::Awake() {
    HDicObject::Awake();
    // Has to come before the lookups in DicMarks below.
    InitDicMarks();
    // A missing mark is logged and gives null, which leaves the matching references empty. The
    // drawing code checks each reference, so the remaining parts still work.
    auto markObject = [this](const char* a_szName) -> engine::Object* {
        HDicMark* mark = DicMarks[a_szName];
        if (!mark) engine::Log::Error("ChartFever " + object().Path() + ": no mark \"" + a_szName + "\"");
        return mark ? &mark->object() : nullptr;
    };
    if (engine::Object* fever = markObject("Fever")) {
        m_graphChart.Reset(fever->GetComponent<phone::Chart>());
        m_graphChartItemLabel.Reset(fever->GetComponent<phone::ChartItemLabel>());
        m_graphChartHAxis.Reset(fever->GetComponent<phone::ChartHorizontalAxis>());
        m_graphChartVAxis.Reset(fever->GetComponent<phone::ChartVerticalAxis>());
    }
    if (engine::Object* reducer = markObject("Reducer")) {
        m_graphChartReducer.Reset(reducer->GetComponent<phone::Chart>());
        m_graphChartReducerItemLabel.Reset(reducer->GetComponent<phone::ChartItemLabel>());
        m_graphChartReducerVAxis.Reset(reducer->GetComponent<phone::ChartVerticalAxis>());
    }
    m_objInfoEar.Reset(markObject("InfoEar"));
    m_objInfoArmpit.Reset(markObject("InfoArmpit"));
    m_objInfoReducer01.Reset(markObject("InfoReducer01"));
    m_objInfoReducer02.Reset(markObject("InfoReducer02"));

    // Charts and legends stay hidden until UpdateGraph shows the charts and finds points for a
    // legend.
    SetChartsActive(false);
    for (auto* info : {&m_objInfoEar, &m_objInfoArmpit, &m_objInfoReducer01, &m_objInfoReducer02})
        if (engine::Object* o = info->Get()) o->SetActive(false);
    for (auto* label : {&m_graphChartItemLabel, &m_graphChartReducerItemLabel})
        if (phone::ChartItemLabel* l = label->Get()) l->SetOn(m_bItemLabelOn);

    // Called here and not in the constructor, so that a derived class's override is reached.
    m_source = Source();
    m_appData = m_source.units;
    // The template's window is saved first because DoseUnitOf hands it back for "ml" and "cc";
    // "tsp" and "oz" bring their own.
    if (phone::Chart* reducer = m_graphChartReducer.Get()) {
        m_doseUnit.viewSize = reducer->VerticalSize;
        m_doseUnit.viewOrigin = reducer->VerticalOrigin;
    }
    // Without the flag or units the factor stays 1, so amounts are drawn as stored, under the
    // template's suffix and window.
    if (m_source.bSetDoseSuffix && m_appData) {
        m_doseUnit = DoseUnitOf(m_appData->UnitDoseStr(), m_doseUnit);
        if (phone::ChartVerticalAxis* axis = m_graphChartReducerVAxis.Get()) axis->SetSuffix(m_doseUnit.name);
        if (phone::ChartItemLabel* label = m_graphChartReducerItemLabel.Get()) {
            label->SetSuffix(m_doseUnit.name);
            label->SetDecimals(m_doseUnit.decimals);
        }
        if (phone::Chart* reducer = m_graphChartReducer.Get())
            reducer->SetVerticalView(m_doseUnit.viewOrigin, m_doseUnit.viewSize);
    }
    ShowPicture(nullptr);
}

void ChartFever::OnDestroy() {
    StopCapture();
    HDicObject::OnDestroy();
}

void ChartFever::UpdateGraph(const DateTime& a_dtFrom, const DateTime& a_dtTo, int a_nMainDivisionHTotal,
                             bool a_bUseCapture, std::optional<HKeyValueData> a_dataFeverList,
                             std::optional<HKeyValueData> a_dataReducerList) {
    m_bUseCapture = a_bUseCapture;
    // A picture still being taken belongs to the draw before.
    StopCapture();
    ShowPicture(nullptr);
    SetChartsActive(true);

    const double dT = std::trunc(Minutes(a_dtFrom, a_dtTo));
    // A count of 0 would divide by zero when the label step is worked out below.
    if (a_nMainDivisionHTotal < 1) {
        engine::Log::Warning("ChartFever.UpdateGraph: " + std::to_string(a_nMainDivisionHTotal) +
                             " time divisions drawn as one");
        a_nMainDivisionHTotal = 1;
    }
    Drawn drawn;
    if (dT < 1) {
        engine::Log::Warning("ChartFever.UpdateGraph: the window " + HString::ToDateTimeToA(a_dtFrom) +
                             " to " + HString::ToDateTimeToA(a_dtTo) + " is empty; nothing drawn");
        // Clears every category a chart has, limit lines included, so no earlier window stays
        // visible. The axes are left alone.
        for (auto* chart : {&m_graphChart, &m_graphChartReducer})
            if (phone::Chart* c = chart->Get())
                for (const std::string& name : c->CategoryNames()) c->ClearCategory(name);
    } else {
        // A list passed in empty counts as given and is not read again; a missing one is read from
        // the source.
        if (!a_dataFeverList && m_source.lists)
            a_dataFeverList = m_source.lists->ReadFeverList(a_dtFrom, a_dtTo);
        if (!a_dataReducerList && m_source.lists)
            a_dataReducerList = m_source.lists->ReadReducerList(a_dtFrom, a_dtTo);

        if (phone::ChartHorizontalAxis* axis = m_graphChartHAxis.Get()) {
            axis->SetMainDivisions(a_nMainDivisionHTotal);
            axis->SetMarkThickness(2);
            // Labels of an earlier window lie at other positions and would remain among the new
            // ones.
            axis->ClearLabels();
            // Rounded down to whole minutes: 1440 minutes in 7 divisions give a step of 205, so
            // the last label lies at 1435, just short of the end.
            const double step = std::floor(dT / a_nMainDivisionHTotal);
            // Runs to the count itself, as n divisions have n + 1 edges.
            for (int i = 0; i <= a_nMainDivisionHTotal; ++i)
                axis->SetLabel(i * step, TimeLabel(a_dtFrom.AddMinutes(i * step)));
        }
        // The pointers lead into the optionals of this call, so the draw methods must not keep
        // them. Null means there is no list to draw.
        DrawFever(a_dtFrom, dT, a_dataFeverList ? &*a_dataFeverList : nullptr, drawn);
        DrawReducer(a_dtFrom, dT, a_dataReducerList ? &*a_dataReducerList : nullptr, drawn);
    }

    // A legend once shown stays: a later window without such points leaves it.
    const std::pair<engine::Ref<engine::Object>*, int> legends[] = {{&m_objInfoEar, drawn.ear},
                                                                    {&m_objInfoArmpit, drawn.armpit},
                                                                    {&m_objInfoReducer01, drawn.reducer01},
                                                                    {&m_objInfoReducer02, drawn.reducer02}};
    for (const auto& [info, count] : legends)
        if (engine::Object* o = info->Get(); o && count > 0) o->SetActive(true);

    m_bGraphInit = true;
    // Comes last, since a capture reads back what the charts show with their new data.
    if (m_bUseCapture) CaptureChart();
}

void ChartFever::DrawFever(const DateTime& a_dtFrom, double a_dT, HKeyValueData* a_list, Drawn& a_drawn) {
    phone::Chart* chart = m_graphChart.Get();
    if (!chart) return;
    // 0 stands for Celsius here, in TempConvertor and in the stored unit below; without units the
    // chart is drawn in Celsius.
    const int unit = m_appData ? m_appData->UnitTemp() : 0;
    const std::string unitText = m_appData ? m_appData->UnitTempStr() : "";
    const bool celsius = unit == 0;

    for (const char* name : {"Chart01", "Chart02", "Line01", "Line02", "Line03", "Line04"})
        chart->ClearCategory(name);
    chart->SetAutoScrollHorizontal(false);
    chart->SetScrollableHorizontal(false);
    chart->SetHorizontalView(0, a_dT);
    // Celsius shows 32 to 42, Fahrenheit 90 to 108. The division counts below belong to these
    // ranges: 10 steps of 1 degree or 9 of 2.
    chart->SetVerticalView(celsius ? 32 : 90, celsius ? 10 : 18);

    if (phone::ChartVerticalAxis* axis = m_graphChartVAxis.Get()) {
        axis->SetMainDivisions(celsius ? 10 : 9);
        axis->ClearLabels();
        if (celsius) {
            for (int v = 32; v <= 42; ++v)
                for (double quarter : {0.25, 0.5, 0.75}) axis->SetLabel(v + quarter, "");
        } else {
            // The even degrees get their text here, such as 90 and 92 with the unit, and the half
            // degrees between them an empty one.
            for (int v = 90; v <= 108; v += 2) {
                axis->SetLabel(v, std::to_string(v) + unitText);
                for (double part : {0.5, 1.0, 1.5}) axis->SetLabel(v + part, "");
            }
        }
    }
    // Readings carry one decimal, as everywhere else in the diary.
    if (phone::ChartItemLabel* label = m_graphChartItemLabel.Get()) label->SetDecimals(1);

    // Both loops must run on to EndBatch, so a bad row is passed over with continue and never
    // leaves the method.
    chart->BeginBatch();
    for (const LimitLine& line : kLimitLines) {
        chart->SetValueTextOn(line.category, false);
        const AppDataFunc::TempConvertor at = AppDataFunc::TempConvertor::Create().SetC(line.celsius);
        // The name sits inside the plot at the line's right end, clear of the axis numbers, in the series'
        // dark text beside a mark of the line's colour (the pale line colours do not read as text); the
        // value is where the line lies, in the user's unit.
        chart->SetEndLabel(line.category,
                           Language::GetString(line.textKey) + "(" + at.GetTempStr(unit, false) + ")");
        const double y = at.Get(unit);
        // In a window of 1440 minutes the line runs from -50 to 1490, so its two end points fall
        // outside the view.
        chart->AddPoint(line.category, -kLineOverhang, y);
        chart->AddPoint(line.category, a_dT + kLineOverhang, y);
    }
    int skipped = 0;
    for (int i = 0; a_list && i < a_list->Count(); ++i) {
        const HKeyValueDataNode::Ptr row = (*a_list)[i];
        const std::optional<RecordPoint> point = row ? ReadPoint(*row, a_dtFrom, "data_1") : std::nullopt;
        if (!point) {
            ++skipped;
            continue;
        }
        // Any unit other than "C" is read as Fahrenheit. A stored 38.0 with "C" is drawn at 100.4
        // when the user's unit is Fahrenheit.
        const int storedUnit = DiagnosisQuery::Member(*row, "data_2") == "C" ? 0 : 1;
        const double y =
            AppDataFunc::TempConvertor::Create().Set(static_cast<float>(point->value), storedUnit).Get(unit);
        const bool ear = IntMember(*row, "data_4") == 0;
        chart->AddPoint(ear ? "Chart01" : "Chart02", point->x, y);
        ++(ear ? a_drawn.ear : a_drawn.armpit);
    }
    chart->EndBatch();
    if (skipped > 0)
        engine::Log::Warning("ChartFever: " + std::to_string(skipped) +
                             " readings whose value or date cannot be read are not drawn");
}

void ChartFever::DrawReducer(const DateTime& a_dtFrom, double a_dT, HKeyValueData* a_list, Drawn& a_drawn) {
    phone::Chart* chart = m_graphChartReducer.Get();
    if (!chart) return;
    // Cleared before the early return, so a window without doses does not keep those of the last
    // one.
    chart->ClearCategory("Chart01");
    chart->ClearCategory("Chart02");
    // Without doses the dose chart keeps its window.
    if (!a_list || a_list->Count() == 0) return;
    chart->SetAutoScrollHorizontal(false);
    chart->SetScrollableHorizontal(false);
    chart->SetHorizontalView(0, a_dT);
    chart->BeginBatch();
    int skipped = 0;
    for (int i = 0; i < a_list->Count(); ++i) {
        const HKeyValueDataNode::Ptr row = (*a_list)[i];
        const std::optional<RecordPoint> point = row ? ReadPoint(*row, a_dtFrom, "data_2") : std::nullopt;
        if (!point) {
            ++skipped;
            continue;
        }
        const int kind = IntMember(*row, "data_4");
        // Amounts of zero or less and doses without a kind are passed over silently; the skipped
        // count is for unreadable rows.
        if (point->value <= 0 || kind <= 0) continue;
        const bool acetaminophen = kind == 1;
        // Stored millilitres become the axis unit: 10 ml are 2 on a "tsp" axis, where one unit is
        // 5 ml.
        chart->AddPoint(acetaminophen ? "Chart01" : "Chart02", point->x,
                        point->value / m_doseUnit.millilitres);
        ++(acetaminophen ? a_drawn.reducer01 : a_drawn.reducer02);
    }
    chart->EndBatch();
    if (skipped > 0)
        engine::Log::Warning("ChartFever: " + std::to_string(skipped) +
                             " doses whose amount or date cannot be read are not drawn");
}

void ChartFever::SetItemLabelOn(bool a_bOn) {
    if (a_bOn == m_bItemLabelOn || !m_bGraphInit) return;
    m_bItemLabelOn = a_bOn;
    // Switched on the live charts even while a picture covers them, since they are what the next
    // capture reads.
    for (auto* label : {&m_graphChartItemLabel, &m_graphChartReducerItemLabel})
        if (phone::ChartItemLabel* l = label->Get()) l->SetOn(m_bItemLabelOn);
    // Each label state has its own picture, so this shows the stored one at once or brings the
    // charts back to take it.
    if (m_bUseCapture) CaptureChart();
}

void ChartFever::CaptureChart() {
    const int index = m_bItemLabelOn ? 1 : 0;
    // A capture still waiting for the other label state would otherwise finish later and cover
    // this one.
    StopCapture();
    if (const engine::SpriteHandle& stored = m_sprChartCapture[static_cast<size_t>(index)]) {
        ShowPicture(stored);
        SetChartsActive(false);
        return;
    }
    // Hidden charts do not render, so they must be shown again first. The picture goes off with
    // the next call so that it is not captured itself.
    SetChartsActive(true);
    ShowPicture(nullptr);
    m_capture = StartFrameTask(CaptureLater(index));
}

engine::FrameTask ChartFever::CaptureLater(int a_nIndex) {
    // The charts draw at the next renders; a task of this component ends with it, so a component destroyed
    // meanwhile takes nothing.
    for (int i = 0; i < kCaptureDelayFrames; ++i) co_await engine::NextFrame{};
    // Charts drawn on the helper: the picture is read once theirs are on the screen.
    if (drawPending()) {
        co_await engine::Until{[this] { return !drawPending(); }};
        co_await engine::NextFrame{};
    }
    engine::RectTransform* rect = engine::RectTransform::Of(object());
    engine::CanvasScaler* scaler = object().GetComponentInParent<engine::CanvasScaler>();
    engine::SpriteHandle sprite;
    // Looked at after the waits, so a change through SetCaptureOnWorker also reaches a capture
    // already waiting.
    if (!m_bCaptureOnWorker) {
        // The handle is dropped once no further wait follows. Until then StopCapture can cancel
        // this task; from here it runs to its end in one go and IsCapturing turns false.
        m_capture.reset();
        sprite = HUtil::Texture2DToSprite(HUtil::CaptureRectTransform(rect, scaler));
    } else if (std::shared_ptr<engine::RenderTexture> block = HUtil::CopyRectTransform(rect, scaler)) {
        // Only the copy of the screen's block is taken in the frame; the picture of it, with the surface its
        // first draw needs, is made on the chart helper.
        struct Made {
            engine::SpriteHandle sprite;
            std::atomic<bool> done{false};
        };
        const auto made = std::make_shared<Made>();
        if (phone::ChartWorker* worker = phone::ChartWorker::Shared()) {
            worker->Run([block = std::move(block), made] {
                made->sprite = HUtil::BlockToSprite(*block);
                // Set after the sprite is stored: the waiting side reads the sprite as soon as it
                // sees the flag.
                made->done = true;
            });
            co_await engine::WaitFlag(made->done);
        } else {
            // The block is moved away only when a job is built, so without a helper it is still
            // here and the picture is made in this frame.
            made->sprite = HUtil::BlockToSprite(*block);
        }
        m_capture.reset();
        sprite = made->sprite;
    } else {
        m_capture.reset();
    }
    // Without a picture the live charts stay.
    if (!sprite) co_return;
    // Stored under the label state the capture began with. A switch meanwhile stops this task, so
    // a picture cannot land in the wrong slot.
    m_sprChartCapture[static_cast<size_t>(a_nIndex)] = sprite;
    ++m_nCaptures;
    ShowPicture(sprite);
    SetChartsActive(false);
}

void ChartFever::StopCapture() {
    // The task has to be stopped before the handle is let go, or it would run on with nothing left
    // to stop it by.
    if (m_capture) StopFrameTask(*m_capture);
    m_capture.reset();
}

bool ChartFever::IsCapturing() const { return m_capture && IsFrameTaskRunning(*m_capture); }

bool ChartFever::HasCapture(int a_nIndex) const {
    // An index outside 0 and 1 answers false before the array is touched.
    return a_nIndex >= 0 && a_nIndex < 2 && m_sprChartCapture[static_cast<size_t>(a_nIndex)] != nullptr;
}

void ChartFever::SetChartsActive(bool a_bActive) {
    for (auto* chart : {&m_graphChart, &m_graphChartReducer}) {
        phone::Chart* c = chart->Get();
        if (!c) continue;
        c->object().SetActive(a_bActive);
        // The charts' backdrop lies over this object's image, so it goes with the charts while the still
        // picture shows.
        engine::Object* backdrop = c->object().parent();
        // When a chart's parent is this object, its image is the still picture itself, which
        // ShowPicture alone switches.
        if (backdrop && backdrop != &object())
            if (engine::Image* image = backdrop->GetComponent<engine::Image>()) image->SetEnabled(a_bActive);
    }
}

void ChartFever::ShowPicture(const engine::SpriteHandle& a_sprite) {
    engine::Image* image = object().GetComponent<engine::Image>();
    if (!image) return;
    image->SetSprite(a_sprite);
    // Without a sprite the image would draw as a plain rectangle over the charts.
    image->SetEnabled(a_sprite != nullptr);
}

void ChartFever::SetRectClippingOn(bool a_bOn) {
    for (auto* chart : {&m_graphChart, &m_graphChartReducer})
        if (phone::Chart* c = chart->Get()) c->SetRectClippingOn(a_bOn);
}

void ChartFever::SetCaptureOnWorker(bool a_bOn) { m_bCaptureOnWorker = a_bOn; }

void ChartFever::SetDrawOnWorker(bool a_bOn) {
    for (auto* chart : {&m_graphChart, &m_graphChartReducer})
        if (phone::Chart* c = chart->Get()) c->SetDrawOnWorker(a_bOn);
}

bool ChartFever::drawPending() const {
    // A missing chart counts as drawn, so CaptureLater does not wait for it forever.
    for (auto* chart : {&m_graphChart, &m_graphChartReducer})
        if (const phone::Chart* c = chart->Get(); c && c->drawPending()) return true;
    return false;
}

void ChartFever::SetRectClipping(engine::Rect a_rcRect) {
    for (auto* chart : {&m_graphChart, &m_graphChartReducer})
        if (phone::Chart* c = chart->Get()) c->SetRectClipping(a_rcRect);
}

// The string is the name the method is registered under; renaming the method must leave it
// unchanged for whatever looks it up by name.
VESKO_COMPONENT(ChartFever, .Base<HDicObject>().Method("CaptureChart", &ChartFever::CaptureChart));

}  // namespace vesko
