#include "tests/support/StubScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Registry.h"
#include "platform/engine/templates/Templates.h"
#include "tests/support/TempDir.h"

namespace vesko::test {

namespace {

// Relative to the overlay folder and also part of the path in the navigation's list:
// "ViewTimeline" is listed as "Stub/ViewTimeline" and stored as "Stub/ViewTimeline.json".
constexpr const char* kStubFolder = "Stub/";

// The name is pasted unescaped into JSON text and into a file path, so quotes, slashes and dots
// must not get through. The empty name is refused too.
bool IsStubName(const std::string& a_strName) {
    // The parameter is unsigned because std::isalnum is undefined for the negative values a plain
    // char can hold.
    return !a_strName.empty() && std::all_of(a_strName.begin(), a_strName.end(), [](unsigned char a_c) {
        return std::isalnum(a_c) || a_c == '_';
    });
}

// Searching backwards from position 0 tests the start alone: "PopupMenu" gives 0, while
// "ViewPopup" gives npos.
bool IsPopupName(const std::string& a_strName) { return a_strName.rfind("Popup", 0) == 0; }

// A plain full-screen panel with the name in the middle, so that a capture shows which stand-in is open.
std::string StubTemplate(const std::string& a_strName) {
    const bool popup = IsPopupName(a_strName);
    // The name is spliced in three times: as the root object's name, as the script's StubName
    // field and as the centred label. The raw pieces have to join into one valid JSON document, so
    // keep the quotes at the seams in step.
    return R"({"name": ")" + a_strName + R"(", "components": [{"type": ")" + (popup ? "HPopup" : "HView") +
           R"("}, {"type": "StubScreen", "fields": {"StubName": ")" + a_strName +
           R"("}}], "children": [{"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"},
  {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920]}}],
  "children": [{"name": "Body", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    "components": [{"type": "Image", "fields": {"color": ")" +
           (popup ? "#FFF3D6" : "#E8F0F7") + R"("}}],
    "children": [{"name": "TextName", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "Text", "fields": {"text": ")" +
           a_strName + R"(", "fontSize": 60, "alignment": "MiddleCenter", "color": "#333333"}}]}]}]}]})";
}

}  // namespace

// The script of every stand-in: it reports its opening as it is made, and its bag and the test's reaction
// on its first frame.
class StubScreen : public ScreenScript<HView> {
public:
    // Filled from the template's "StubName" field; Started looks up the reaction by it.
    std::string StubName;

    // Needed because declaring the copy constructor suppresses the implicit default one.
    StubScreen() = default;
    // A copy has not been opened.
    StubScreen(const StubScreen& a_other) : ScreenScript(a_other), StubName(a_other.StubName) {}

    // With no current StubScreens, m_opening stays null and the later hooks record nothing.
    void Awake() override {
        ScreenScript::Awake();
        StubScreens* owner = StubScreens::current();
        if (!owner) return;
        m_nGeneration = owner->generation();
        // Popup or view is decided by the component really present, not by the name.
        m_opening = owner->Opened(StubName, dynamic_cast<HPopup*>(ViewComponent.Get()) != nullptr,
                                  ViewComponent.Get());
    }
    void OnInit() override {
        TakeBag();
        if (Live()) {
            m_opening->lastBag = Params;
            StubScreens::current()->Started(*m_opening);
        }
    }
    bool OnBtnEscape() override { return true; }
    // Copies the bag once more while the view can still be reached, so that changes made since
    // OnInit are kept in lastBag.
    void OnDestroy() override {
        if (Live())
            if (HView* view = ViewComponent.Get()) m_opening->lastBag = view->Params;
        ScreenScript::OnDestroy();
    }

private:
    // m_opening points into a StubScreens object and is valid only as long as that object lives.
    // The pointer is therefore used only when the current set has the generation noted in Awake.
    bool Live() const {
        return m_opening && StubScreens::current() && StubScreens::current()->generation() == m_nGeneration;
    }

    // Matches no set, because generations start at 1.
    int m_nGeneration = -1;
    StubOpening* m_opening = nullptr;
};

VESKO_COMPONENT(StubScreen, .Base<HDicObject>()
                                .Field("ViewComponent", &StubScreen::ViewComponent)
                                .Field("StubName", &StubScreen::StubName));

// While the view exists the reference points into it, so fetch the bag again after a close instead
// of keeping the reference.
const HParams& StubOpening::bag() const {
    if (HView* v = view.Get()) return v->Params;
    return lastBag;
}

// A view that still exists may already be off the stacks, so the navigation is asked as well; the
// popup flag picks which stack.
bool StubOpening::open() const {
    HView* v = view.Get();
    Navigation* nav = Navigation::current();
    return v && nav && (popup ? nav->IsSubPopup(v) : nav->IsSubView(v));
}

// The argument type is deduced as HParams by value, so the bag must hold a
// HRunnable::FuncT<HParams> under "Callback"; any other callback type makes this return false.
bool StubOpening::AnswerUpdated(bool a_bDeleted) const {
    HParams result;
    if (a_bDeleted) result.SetBool("DELETED", true);
    result.SetBool("UPDATED", true);
    return Answer("Callback", result);
}

// HPopup is itself an HView, so the popup test has to come first.
void StubOpening::Close() const {
    HView* v = view.Get();
    Navigation* nav = Navigation::current();
    if (!v || !nav) return;
    if (auto* popup = dynamic_cast<HPopup*>(v))
        nav->PopPopup(popup, true);
    else
        nav->PopView(v, true);
}

StubScreens::StubScreens() {
    EXPECT_EQ(s_current, nullptr) << "one set of stand-ins at a time";
    s_current = this;
    // Incremented before use, so the first set gets 1 and no two sets in a process share a number.
    m_nGeneration = ++s_nGenerations;
    engine::Templates::SetOverlayFolder(Folder());
}

StubScreens::~StubScreens() {
    engine::Templates::SetOverlayFolder({});
    // Clears the pointer only if it is still this object's, so that another set's registration is
    // left alone.
    if (s_current == this) s_current = nullptr;
}

std::filesystem::path StubScreens::Folder() {
    // One folder for the process: the parsed stand-ins stay cached from test to test.
    static TempDir s_folder;
    return s_folder.Path();
}

// Works in three steps: store the reaction, make sure the template file exists, then bring its
// path to the front of the list. An omitted a_onOpen also replaces an earlier reaction, and
// Started skips empty ones.
void StubScreens::Add(Navigation& a_nav, const std::string& a_strName, Reaction a_onOpen) {
    if (!IsStubName(a_strName)) {
        ADD_FAILURE() << "a stand-in is named with letters, digits and '_' only: '" << a_strName << "'";
        return;
    }
    SetReaction(a_strName, std::move(a_onOpen));
    const std::string path = kStubFolder + a_strName;
    std::error_code ec;
    // The folder outlives a single StubScreens, so a name added by an earlier test already has its
    // file and is not written again.
    if (!std::filesystem::exists(Folder() / (path + ".json"), ec)) {
        std::filesystem::create_directories(Folder() / kStubFolder, ec);
        const std::filesystem::path file = Folder() / (path + ".json");
        // The temporary stream closes at the end of this statement, so the file is flushed before
        // the check below.
        std::ofstream(file, std::ios::binary) << StubTemplate(a_strName);
        if (!std::filesystem::is_regular_file(file, ec)) {
            ADD_FAILURE() << "cannot write " << file;
            return;
        }
    }
    // Generic so that one body serves both lists; the element type is taken from the list itself.
    auto put = [&](auto& a_list) {
        using Ref = typename std::decay_t<decltype(a_list)>::value_type;
        for (auto it = a_list.begin(); it != a_list.end(); ++it) {
            if (it->path != path) continue;
            // Added again after others: ahead of them once more.
            if (it != a_list.begin()) std::rotate(a_list.begin(), it, std::next(it));
            return;
        }
        Ref ref;
        ref.path = path;
        a_list.insert(a_list.begin(), std::move(ref));
    };
    // The same name test chose HPopup or HView in the template, so component and list agree.
    if (IsPopupName(a_strName))
        put(a_nav.ChildPopups);
    else
        put(a_nav.ChildViews);
}

// Keeps one entry per name, which lets Started stop at the first match.
void StubScreens::SetReaction(const std::string& a_strName, Reaction a_onOpen) {
    for (auto& [name, reaction] : m_reactions) {
        if (name != a_strName) continue;
        reaction = std::move(a_onOpen);
        return;
    }
    m_reactions.emplace_back(a_strName, std::move(a_onOpen));
}

int StubScreens::Count(std::string_view a_strName) const {
    return static_cast<int>(std::count_if(m_openings.begin(), m_openings.end(),
                                          [&](const StubOpening& a_o) { return a_o.name == a_strName; }));
}

// Walks from the newest opening backwards, so the first match is the latest one.
StubOpening* StubScreens::Last(std::string_view a_strName) {
    for (auto it = m_openings.rbegin(); it != m_openings.rend(); ++it)
        if (it->name == a_strName) return &*it;
    return nullptr;
}

StubOpening* StubScreens::Opened(const std::string& a_strName, bool a_bPopup, HView* a_view) {
    // Adding at the end of a deque leaves references to earlier elements valid. The scripts'
    // m_opening and pointers handed out by Last depend on that; a vector could move its elements.
    StubOpening& opening = m_openings.emplace_back();
    opening.name = a_strName;
    opening.popup = a_bPopup;
    opening.view.Reset(a_view);
    return &opening;
}

void StubScreens::Started(StubOpening& a_opening) {
    for (auto& [name, reaction] : m_reactions) {
        if (name != a_opening.name || !reaction) continue;
        // A copy: the reaction may replace itself.
        Reaction run = reaction;
        // The reaction may call SetReaction with a new name, which can reallocate m_reactions, so
        // the loop's references are not used after this call.
        run(a_opening);
        return;
    }
}

}  // namespace vesko::test
