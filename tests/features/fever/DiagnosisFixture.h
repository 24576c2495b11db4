#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/sync/DataSyncManager.h"
#include "features/fever/DiagnosisManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "tests/app/core/model/AppDataFixture.h"

namespace vesko::test {

// The model with user 12's diary open on a clock the test sets, child 7 (10 kg, born two years before the
// request day) selected, the "MAIN" data set's daily maxima 1000, 800 and 600 mg, and a fresh assessment
// manager and data sync. Nobody is signed in, so the sync answers every request with (false, none). Requests
// are made at 2026-12-18 10:05.
class DiagnosisFixture : public AppDataFixture {
protected:
    DiagnosisFixture() {
        HTime::SetNow([this] { return m_now; });
        DiagnosisManager::ResetForTests();
        DataSyncManager::ResetForTests();
        model().dbFever->Init(
            12, {world.engine.te().dataFolder(), TestEngine::SourceFolder() / "resources" / "assets"});
        model().option.SetUnitTemp(0);
        SetMaxima("1000", "800", "600");
        SetChild("2024-12-18 00:00:00", "10");
    }
    ~DiagnosisFixture() override {
        world.engine.DrainWorkers();
        DiagnosisManager::ResetForTests();
        DataSyncManager::ResetForTests();
        HTime::ResetNow();
    }

    static AppData& model() { return AppData::current(); }
    static DBFever& diary() { return *model().dbFever; }
    static DiagnosisManager& manager() { return DiagnosisManager::current(); }

    static void SetMaxima(const std::string& a_strFirst, const std::string& a_strSecond,
                          const std::string& a_strThird) {
        model().Data.Set(
            "MAIN", HKeyValueData::FromJsonString(R"({"REDUCER_A_LIST":[{"ID":"1","D_MAX_MG":")" +
                                                  a_strFirst + R"("},{"ID":"2","D_MAX_MG":")" + a_strSecond +
                                                  R"("},{"ID":"3","D_MAX_MG":")" + a_strThird + R"("}]})"));
    }
    void SetChild(const std::string& a_strBirthday, const std::string& a_strWeight,
                  const std::string& a_strConvulsion = "0") {
        ASSERT_TRUE(diary().FromBabyDataString(R"({"_id":"7","name":"a","birthday":")" + a_strBirthday +
                                               R"(","weight":")" + a_strWeight + R"(","convulsion":")" +
                                               a_strConvulsion + R"(","is_delete":"0","last_update_de":")" +
                                               HString::ToDateTimeToA(m_stamp) + R"("})"));
        m_stamp = m_stamp.AddSeconds(1);
        model().DataCache.UpdateBabyListCache();
        model().DataCache.SetSelBabyID(7);
    }

    static void ClearRecords() { ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data")); }
    // One diary record of child 7; the fields are JSON members without braces.
    void AddRecord(int a_nType, const std::string& a_strDate, const std::string& a_strFields) {
        const std::string id = std::to_string(++m_nLastId);
        ASSERT_TRUE(diary().FromMDDataString("{\"_id\":\"" + id + "\",\"baby_id\":\"7\",\"type\":\"" +
                                             std::to_string(a_nType) + "\",\"date\":\"" + a_strDate +
                                             "\",\"last_update_de\":\"" + a_strDate + "\"" +
                                             (a_strFields.empty() ? "" : "," + a_strFields) + "}"));
    }
    void AddReading(const std::string& a_strTime, const std::string& a_strValue, int a_nPos = 0,
                    const std::string& a_strUnit = "C") {
        AddRecord(1, a_strTime,
                  R"("data_1":")" + a_strValue + R"(","data_2":")" + a_strUnit + R"(","data_4":")" +
                      std::to_string(a_nPos) + "\"");
    }
    void AddDose(const std::string& a_strTime, const std::string& a_strMl, int a_nKind,
                 const std::string& a_strData1 = "0") {
        AddRecord(2, a_strTime,
                  R"("data_1":")" + a_strData1 + R"(","data_2":")" + a_strMl +
                      R"(","data_3":"1","data_4":")" + std::to_string(a_nKind) + "\"");
    }

    struct Outcome {
        bool called = false;
        bool ok = false;
        HKeyValueDataNode::Ptr result;
    };
    // Sends a request at the request time and answers what the callback got, shared so that a later call
    // is seen.
    std::shared_ptr<Outcome> Send(int a_nPos = 0, const std::string& a_strGroupID = "") {
        auto outcome = std::make_shared<Outcome>();
        manager().SendDiagnosis(
            a_nPos, m_now,
            [outcome](bool a_bOk, HKeyValueDataNode::Ptr a_result) {
                outcome->called = true;
                outcome->ok = a_bOk;
                outcome->result = std::move(a_result);
            },
            a_strGroupID);
        return outcome;
    }
    // The queued requests of child 7, oldest first.
    static HDBObject::ListData Queue() {
        const std::optional<HDBObject::ListData> rows = diary().GetListData("", false, "DiagnosisQueue_7");
        EXPECT_TRUE(rows.has_value());
        return rows.value_or(HDBObject::ListData{});
    }

    DateTime m_now{2026, 12, 18, 10, 5, 0};

private:
    DateTime m_stamp{2026, 1, 1, 0, 0, 0};
    int m_nLastId = 0;
};

}  // namespace vesko::test
