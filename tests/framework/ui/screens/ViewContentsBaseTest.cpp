/*
 * Checks when ViewContentsBase asks the server for a category's contents, when it answers from its
 * cache and what a caller gets when neither works. The cache is static and shared between
 * instances, so ContentsWorld clears it before and after each use. Get starts a call and steps
 * frames until it is done, while tests that look at a call still under way use StartTask
 * themselves. Two results must be kept apart: none for a call that was refused or abandoned, and
 * an empty tree for a request that failed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/text/Language.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/ViewContentsBase.h"
#include "tests/framework/ui/screens/TemplateScreenWorld.h"
#include "tests/support/StartTask.h"

using namespace vesko::test::ui;
using vesko::HKeyValueData;
using vesko::ViewContentsBase;
using vesko::test::ScriptedReply;
using vesko::test::StartTask;
using Contents = std::optional<HKeyValueData>;

namespace {

const char* kTwoEntries = R"({"rc": 1, "list": [{"title": "Fever"}, {"title": "Cough"}]})";

// A content screen's base on an object of its own, over the template world with an empty contents cache.
struct ContentsWorld : TemplateScreenWorld {
    // Belongs to the object made in the constructor; it must not be used once a test has destroyed
    // that object.
    ViewContentsBase* contents = nullptr;
    ContentsWorld() {
        // An entry left by an earlier test would be answered without a request and upset the
        // counts.
        ViewContentsBase::m_dicContents.Claer();
        contents = Object::Create("Contents")->AddComponent<ViewContentsBase>();
        StepFrame();
    }
    ~ContentsWorld() { ViewContentsBase::m_dicContents.Claer(); }

    // A call that never finishes is recorded as a failure naming category and keyword, and the
    // test goes on with whatever value is there.
    Contents Get(const std::string& a_strCategory, const std::string& a_strKeyword, bool a_bUseCache = true,
                 bool a_bShowAlert = true) {
        auto outcome =
            StartTask(contents->GetContentsAsync(a_strCategory, a_strKeyword, a_bUseCache, a_bShowAlert));
        EXPECT_TRUE(de.StepUntil([&] { return outcome->done; })) << a_strCategory << "/" << a_strKeyword;
        return outcome->value;
    }
};

// None and an empty tree both give an empty list, so a test that must tell them apart checks
// has_value itself. The position check means that the keys run "0", "1" and so on.
std::vector<std::string> Titles(const Contents& a_contents) {
    std::vector<std::string> titles;
    if (!a_contents) return titles;
    HKeyValueData tree = *a_contents;
    for (int i = 0; i < tree.Count(); ++i) {
        EXPECT_EQ(tree[i]->Key(), std::to_string(i)) << "entries are keyed by position";
        titles.push_back((*tree[i])["title"].Value());
    }
    return titles;
}

}  // namespace

// The cache name is the category, a slash and the keyword. The slash stays when the keyword is
// empty, which gives "notice/". The quoted keyword shows that quotation marks survive the JSON in
// the request.
TEST(ViewContentsBaseTest, TheRequestAndTheCacheNameFollowCategoryAndKeyword) {
    struct Case {
        const char* keyword;
        const char* cacheName;
        std::optional<std::string> skey;  // none: not sent
    };
    const Case cases[] = {
        {"", "notice/", std::nullopt},
        {"flu", "notice/flu", "flu"},
        {"a \"quoted\" word", "notice/a \"quoted\" word", "a \"quoted\" word"},
    };
    for (const Case& c : cases) {
        ContentsWorld w;
        w.server.Reply("/api", {200, kTwoEntries});
        const Contents result = w.Get("notice", c.keyword);
        EXPECT_EQ(Titles(result), (std::vector<std::string>{"Fever", "Cough"})) << c.keyword;
        EXPECT_TRUE(ViewContentsBase::m_dicContents.ContainsKey(c.cacheName)) << c.keyword;
        EXPECT_EQ(ViewContentsBase::m_dicContents.Count(), 1) << c.keyword;

        const auto requests = w.server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].Decrypted("f"), "GetCategoryData");
        HKeyValueData data = HKeyValueData::FromJsonString(requests[0].Decrypted("data").value_or(""));
        EXPECT_EQ(data["cat"].Value(), "notice") << c.keyword;
        // Looked up with FindChild, so that a key that was not sent is told from one sent with an
        // empty value.
        const vesko::HKeyValueDataNode* skey = data.FindChild("skey");
        EXPECT_EQ(skey ? std::optional<std::string>(skey->Value()) : std::nullopt, c.skey) << c.keyword;
    }
}

// Walks one category through the cache: request 1 fills "guide/", request 2 replaces it because
// the cache is bypassed, and request 3 is for "guide/x", a separate entry.
TEST(ViewContentsBaseTest, TheCacheAnswersUntilARequestWithoutItRefreshesTheEntry) {
    ContentsWorld w;
    w.server.Reply("/api", {200, kTwoEntries});
    ASSERT_EQ(Titles(w.Get("guide", "")).size(), 2u);
    // From here on the server would answer "Rash", so "Fever" and "Cough" can only come from the
    // cache.
    w.server.Reply("/api", {200, R"({"rc": 1, "list": [{"title": "Rash"}]})"});

    EXPECT_EQ(Titles(w.Get("guide", "")), (std::vector<std::string>{"Fever", "Cough"}));
    EXPECT_EQ(w.server.RequestCount(), 1u) << "cached";
    Object* other = Object::Create("Other");
    auto* second = other->AddComponent<ViewContentsBase>();
    auto shared = StartTask(second->GetContentsAsync("guide", ""));
    // No frame has been stepped since the call, so a cached answer is ready at once.
    EXPECT_TRUE(shared->done) << "another instance shares the cache";
    EXPECT_EQ(Titles(shared->value), (std::vector<std::string>{"Fever", "Cough"}));

    EXPECT_EQ(Titles(w.Get("guide", "", false)), (std::vector<std::string>{"Rash"}));
    EXPECT_EQ(w.server.RequestCount(), 2u);
    EXPECT_EQ(Titles(w.Get("guide", "")), (std::vector<std::string>{"Rash"})) << "the entry was refreshed";
    EXPECT_EQ(Titles(w.Get("guide", "x")), (std::vector<std::string>{"Rash"}))
        << "another keyword is asked for";
    EXPECT_EQ(w.server.RequestCount(), 3u);
}

// Only one call may run per component. Another one is not queued but ends at once with none, and
// so does a call without a category.
TEST(ViewContentsBaseTest, AnEmptyCategoryAndASecondCallWhileOneRunsAnswerNone) {
    ContentsWorld w;
    auto empty = StartTask(w.contents->GetContentsAsync("", "flu"));
    EXPECT_TRUE(empty->done);
    EXPECT_FALSE(empty->value.has_value());

    ScriptedReply held{200, kTwoEntries};
    held.hold = true;
    w.server.Reply("/api", held);
    auto first = StartTask(w.contents->GetContentsAsync("notice", ""));
    ASSERT_TRUE(w.de.StepUntil([&] { return w.server.HeldCount() == 1; }));
    // Both the same and a different category are tried, because the refusal does not depend on
    // what is asked for.
    for (const char* category : {"notice", "other"}) {
        auto second = StartTask(w.contents->GetContentsAsync(category, ""));
        EXPECT_TRUE(second->done) << category << ": refused at once, not queued";
        EXPECT_FALSE(second->value.has_value()) << category;
    }
    w.server.Release();
    ASSERT_TRUE(w.de.StepUntil([&] { return first->done; }));
    EXPECT_EQ(Titles(first->value).size(), 2u);
    EXPECT_EQ(w.server.RequestCount(), 1u) << "neither refused call nor the empty category asked";
    // Replaces the held reply, which would otherwise keep the next call waiting. That this call
    // succeeds shows that the finished one no longer blocks the component.
    w.server.Reply("/api", {200, kTwoEntries});
    EXPECT_TRUE(w.Get("other", "").has_value()) << "the next call goes through";
}

// The waiting call must still finish after its component has gone, and must not touch the cache,
// unlike the list screens, whose late reply is kept.
TEST(ViewContentsBaseTest, AComponentDestroyedWhileWaitingAnswersNoneAndCachesNothing) {
    ContentsWorld w;
    ScriptedReply held{200, kTwoEntries};
    held.hold = true;
    w.server.Reply("/api", held);
    auto outcome = StartTask(w.contents->GetContentsAsync("notice", ""));
    ASSERT_TRUE(w.de.StepUntil([&] { return w.server.HeldCount() == 1; }));
    Object::Destroy(&w.contents->object());
    // Lets the destruction take effect before the reply is released; otherwise the component could
    // still receive it.
    w.Settle();
    w.server.Release();
    ASSERT_TRUE(w.de.StepUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->value.has_value());
    EXPECT_FALSE(ViewContentsBase::m_dicContents.ContainsKey("notice/"));
}

// A failed request gives an empty tree, not none, and leaves no cache entry, so the failure is not
// served to later calls. The first row carries a list that must be ignored because its rc is 0.
TEST(ViewContentsBaseTest, AnythingButRcOneAnswersAnEmptyTreeWithTheAlertWhenAsked) {
    struct Case {
        const char* what;
        ScriptedReply reply;
        bool showAlert;
    };
    const Case cases[] = {
        {"rc 0", {200, R"({"rc": 0, "list": [{"title": "x"}]})"}, true},
        {"rc -99", {200, R"({"rc": -99})"}, true},
        {"not JSON", {200, "<response>1</response>"}, true},
        {"server error", {500, "down"}, true},
        {"rc 0 without the alert", {200, R"({"rc": 0})"}, false},
    };
    for (const Case& c : cases) {
        ContentsWorld w;
        w.server.Reply("/api", c.reply);
        const Contents result = w.Get("notice", "", true, c.showAlert);
        ASSERT_TRUE(result.has_value()) << c.what;
        EXPECT_EQ(result->Count(), 0) << c.what;
        EXPECT_FALSE(ViewContentsBase::m_dicContents.ContainsKey("notice/")) << c.what;
        // Without the alert there may be no popup to read from, so the checks on its texts are
        // skipped.
        if (!c.showAlert) {
            EXPECT_EQ(w.nav->GetPopupCount(), 0) << c.what;
            continue;
        }
        EXPECT_EQ(w.AlertMessage(), vesko::Language::GetString("COMMON_ERROR_ALERT_ERROR")) << c.what;
        EXPECT_EQ(w.nav->GetCurPopup()->Params.GetString("PosBtnText"), vesko::Language::GetString("BTN_OK"));
    }
}
