#pragma once

#include <optional>
#include <string>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HParams.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko {

class HScrollItem;
class HScrollRect;
class ToggleButton;

// Which of the selected child's reports one clinic ("DataItem": its row, hpid and dutyName) may see. Each row
// is ticked when the report lists the clinic; confirming exports and uploads every newly ticked report, adds
// the clinic and the file's address to it, drops the clinic from every newly unticked one, saves them and
// uploads the changed diary rows. Results in the opener's bag: "MODIFIED" once a report was saved, "BTN_OK"
// once the final upload answered.
class ViewReportShare : public PublishedScript<ViewReportShare, ScreenScript<HView>> {
public:
    static constexpr int kRowsPerFrame = 10;
    static constexpr float kLoadingCloseSeconds = 10.0f;
    static constexpr float kToastSeconds = 3.0f;
    // The pause after each upload, so that the file server is not asked back to back.
    static constexpr float kUploadPauseSeconds = 0.1f;
    static constexpr const char* kUploadDir = "Exported";
    // The marks each report node carries in its own bag while listed here.
    static constexpr const char* kCheckOrigin = "CheckOrigin";
    static constexpr const char* kScrollItem = "ScrollItem";
    static constexpr const char* kUploaded = "UPLOADED";

    HKeyValueDataNode::Ptr m_dataItem;
    HKeyValueData m_dataCur;
    engine::Ref<HScrollRect> m_scrollRect;

    ViewReportShare() = default;
    ViewReportShare(const ViewReportShare& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override;

    // Reads the reports again and rebuilds the rows; closes the screen with a toast when there is none.
    void UpdateList();
    void OnBtnCancel();
    void OnBtnOK();
    void OnBtnAddReport();
    void OnBtnDelete();
    void OnBtnEditEnd();
    void OnRowModify(HScrollItem* a_row);
    void OnRowSelect(HScrollItem* a_row);
    // The confirmation is under way.
    bool Confirming() const { return m_bConfirming; }

    const std::string& ClinicId() const { return m_strHpid; }
    const std::string& ClinicName() const { return m_strDutyName; }
    // The row's tick; none for a report whose row has not been built.
    static ToggleButton* TickOf(HKeyValueDataNode& a_report);
    // The selected child's data_7: {"name", "birthday", "baby_photo_url"} as texts.
    static std::string ChildInfoJson(const HKeyValueDataNode* a_child);
    // What the file server is asked to delete for a report's previous address: "." + the address from its
    // first "/Files/" on; none when the address is no file of the file server (a_strFileServer, or the
    // configured "FILE_API_URL": see IsFileServerAddress), when that part does not start after the
    // address's first character or the path could leave the server's file folder (a ".." segment, a
    // backslash, a "%" escape).
    static std::optional<std::string> OldFileToDelete(const std::string& a_strAddress);
    static std::optional<std::string> OldFileToDelete(const std::string& a_strAddress,
                                                      const std::string& a_strFileServer);
    // An address the file server's upload reply may give a report: on the scheme, host and port of the file
    // server's own address (engine::Url::SameOrigin), at most kMaxFileAddressLength characters, without
    // blanks, controls or a user part. Anything else is no upload.
    static bool IsFileServerAddress(const std::string& a_strAddress, const std::string& a_strFileServer);
    static constexpr size_t kMaxFileAddressLength = 2048;

private:
    void BindRow(int a_nIndex, HScrollItem* a_row);
    void WireRow(HScrollItem& a_row);
    void SetResult(const char* a_szKey);
    void Alert(const std::string& a_strMessage, bool a_bCloseAfter);
    engine::Task<void> ConfirmAsync();
    // Exports, uploads and re-addresses one newly ticked report; false when no address came back.
    engine::Task<bool> UploadAsync(HKeyValueDataNode::Ptr a_report);

    std::string m_strHpid;
    std::string m_strDutyName;
    bool m_bConfirming = false;
};

}  // namespace vesko
