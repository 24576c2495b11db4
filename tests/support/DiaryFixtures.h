#pragma once

#include <memory>

#include "app/core/diary/DiaryRecordContext.h"

namespace vesko::test {

// The record context a test sets directly: the selected child, its weight, a position and the test mode.
class FakeDiaryRecordContext : public DiaryRecordContext {
public:
    int64_t SelBabyID() override { return babyId; }
    float SelBabyWeight() override { return weight; }
    double LocationLatitude() override { return latitude; }
    double LocationLongitude() override { return longitude; }
    bool IsTestMode() override { return testMode; }

    int64_t babyId = 7;
    float weight = 12.5f;
    double latitude = 0;
    double longitude = 0;
    bool testMode = false;
};

// Installs a FakeDiaryRecordContext for its lifetime and puts the previous context back afterwards.
class ScopedDiaryRecordContext {
public:
    ScopedDiaryRecordContext()
        : m_fake(std::make_shared<FakeDiaryRecordContext>()),
          m_previous(DiaryRecordContext::Install(m_fake)) {}
    ~ScopedDiaryRecordContext() { DiaryRecordContext::Install(m_previous); }
    ScopedDiaryRecordContext(const ScopedDiaryRecordContext&) = delete;
    ScopedDiaryRecordContext& operator=(const ScopedDiaryRecordContext&) = delete;
    FakeDiaryRecordContext& fake() { return *m_fake; }

private:
    std::shared_ptr<FakeDiaryRecordContext> m_fake;
    std::shared_ptr<DiaryRecordContext> m_previous;
};

}  // namespace vesko::test
