#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/logs/LogManager.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "tests/support/TestEngine.h"
#include "tests/support/framework/StorageFixtures.h"

namespace vesko::test {

// What the log keeper's tests share: its database file in the test's data folder, filled beforehand or read
// back straight through the library, and the packaged view stack.
class LogFiles {
public:
    explicit LogFiles(std::filesystem::path a_dataFolder) : m_dataFolder(std::move(a_dataFolder)) {}

    std::filesystem::path Path() const { return m_dataFolder / LogManager::kDBName; }
    // Installs the packaged template, as the keeper would, and adds entries "entry 1" ... in LogNo order.
    void Prefill(int a_nCount, const std::vector<int>& a_withKeyword = {}, const char* a_szKeyword = "",
                 const char* a_szRegDt = "2026-12-18 09:00:00") const {
        if (!std::filesystem::exists(Path()))
            std::filesystem::copy_file(TestEngine::SourceFolder() / "resources/assets" / LogManager::kDBName,
                                       Path());
        std::string sql;
        for (int i = 1; i <= a_nCount; ++i) {
            std::string text = "[ViewMain] entry " + std::to_string(i);
            for (int k : a_withKeyword)
                if (k == i) text += std::string(" ") + a_szKeyword;
            sql += "insert into Log(Type, Message, Extra, RegDt) values ('Error', '" + text +
                   "\n', '{\"UserNo\":\"77\",\"AppVer\":\"0.1.0\"}', '" + a_szRegDt + "');";
        }
        if (!sql.empty()) RunSql(Path(), sql);
    }
    // The message goes in as SQL text: quotes doubled.
    void Insert(const std::string& a_strMessage, const std::string& a_strRegDt,
                const std::string& a_strType = "Error") const {
        if (!std::filesystem::exists(Path())) Prefill(0);
        RunSql(Path(), "insert into Log(Type, Message, Extra, RegDt) values ('" + a_strType + "', '" +
                           a_strMessage + "', '{\"UserNo\":\"77\",\"AppVer\":\"0.1.0\"}', '" + a_strRegDt +
                           "');");
    }
    // One text per entry, in LogNo order.
    std::vector<std::string> Column(const std::string& a_strExpression) const {
        return QueryColumn(Path(), "select " + a_strExpression + " from Log order by LogNo");
    }
    std::vector<std::string> Messages() const { return Column("Message"); }
    // The stored "LATEST_LOG_NO"; "" when absent.
    std::string LatestLogNo() const {
        const auto values = QueryColumn(Path(), "select Value from KeyValueData where Key='LATEST_LOG_NO'");
        return values.empty() ? "" : values.back();
    }

private:
    std::filesystem::path m_dataFolder;
};

// The packaged view stack, with the popup or view of that name on top ("" for an empty stack).
inline Navigation* OpenViewStack(const std::string& a_strTop = "") {
    Navigation* nav = Navigation::current();
    if (!nav) nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
    if (nav && a_strTop.rfind("Popup", 0) == 0) nav->PushPopup(a_strTop);
    if (nav && a_strTop.rfind("View", 0) == 0) nav->PushView(a_strTop);
    return nav;
}

}  // namespace vesko::test
