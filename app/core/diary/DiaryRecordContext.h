#pragma once

#include <cstdint>
#include <memory>

namespace vesko {

// What a new diary record takes from the application model: the selected child, that child's weight, the
// last known position and the hidden test mode. The data model installs its answers; until then, and in
// tests that install nothing, a neutral one answers no child (0), weight 0, position (0, 0) and test mode
// off. Read on the main thread.
class DiaryRecordContext {
public:
    virtual ~DiaryRecordContext() = default;

    virtual int64_t SelBabyID() = 0;
    // In kilograms; 0 when the child has none.
    virtual float SelBabyWeight() = 0;
    virtual double LocationLatitude() = 0;
    virtual double LocationLongitude() = 0;
    virtual bool IsTestMode() = 0;

    // The installed context, or the neutral one. Hold the answer for as long as you use it.
    static std::shared_ptr<DiaryRecordContext> Get();
    // Installs a context (none puts the neutral one back) and answers the one installed before.
    static std::shared_ptr<DiaryRecordContext> Install(std::shared_ptr<DiaryRecordContext> a_context);
};

class NeutralDiaryRecordContext final : public DiaryRecordContext {
public:
    int64_t SelBabyID() override { return 0; }
    float SelBabyWeight() override { return 0; }
    double LocationLatitude() override { return 0; }
    double LocationLongitude() override { return 0; }
    bool IsTestMode() override { return false; }
};

}  // namespace vesko
