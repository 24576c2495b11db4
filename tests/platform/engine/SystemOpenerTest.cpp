/*
 * Checks which addresses and files OpenURL and OpenFile pass to the opener program, and in what
 * form. The fixture puts a shell script in the opener's place; the script appends its arguments to
 * calls.txt in a temporary directory, and the tests read them back as records. The opener runs on
 * its own, so a record can appear after the call has returned, and tests that expect a launch wait
 * for a known number of records. Refusals and failed starts show in the false result and, for the
 * most part, in the captured log.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/SystemOpener.h"
#include "tests/support/RealTimeDeadline.h"
#include "tests/support/TempDir.h"

using namespace vesko::engine;
using vesko::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Substitutes a script that appends one record per call: its argument count, each argument, "end".
class SystemOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        // The braces put the whole record under one append redirection, and the quoted "$@" keeps
        // an argument with spaces or shell characters in one piece. OpenURL("tel:1") would add the
        // lines argc=1, arg=tel:1 and end.
        const auto script =
            m_dir.Write("opener.sh",
                        "#!/bin/sh\n"
                        "{ printf 'argc=%s\\n' \"$#\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done;"
                        " printf 'end\\n'; } >> '" +
                            m_out.string() + "'\n");
        // The script is started as a program, so it needs the execute bit.
        fs::permissions(script, fs::perms::owner_all);
        SetOpenerCommand(script.string());
    }
    void TearDown() override {
        // The opener command is set through a free function and outlives the fixture object; left
        // alone, later tests would still start this fixture's script.
        SetOpenerCommand("");
        Log::SetConsoleEnabled(true);
    }

    // The records so far, waiting (the opener runs on its own) until there are a_count of them.
    std::vector<std::vector<std::string>> WaitForRecords(size_t a_count) {
        // When time runs out the records found so far are returned, so a caller must assert the
        // size before it uses back() or an index.
        const auto deadline = std::chrono::steady_clock::now() + vesko::test::kRealTimeDeadline;
        for (;;) {
            auto records = Records();
            if (records.size() >= a_count || std::chrono::steady_clock::now() > deadline) return records;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::vector<std::vector<std::string>> Records() const {
        // The last element is the record still being filled; "end" closes it and opens the next. A
        // file holding argc=1, arg=x, end, argc=1 gives one full record and one open one, which is
        // dropped at the end. A missing file gives an empty list.
        std::vector<std::vector<std::string>> records(1);
        const std::string text = fs::exists(m_out) ? TempDir::Read(m_out) : std::string();
        size_t start = 0;
        // Text after the last line break is left out, since the script may still be writing that
        // line.
        for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
            const std::string line = text.substr(start, nl - start);
            if (line == "end") {
                records.emplace_back();
            } else {
                records.back().push_back(line);
            }
        }
        records.pop_back();  // the one not yet ended
        return records;
    }

    // m_out is built from m_dir, so m_dir has to be declared before it.
    TempDir m_dir;
    fs::path m_out = m_dir / "calls.txt";
    LogCapture m_log;
};

}  // namespace

TEST_F(SystemOpenerTest, AcceptedAddressesArriveAsOneLiteralArgument) {
    const std::string d = m_dir.Path().string();
    // The three touch addresses would create pwned1 to pwned3 in the temporary directory if a
    // shell ever interpreted them.
    const std::string urls[] = {
        "http://example.com/",
        "https://example.com/path?q=1&r=2#frag",
        "HTTPS://EXAMPLE.COM",
        "https://example.com/?q=; touch " + d + "/pwned1",
        "https://example.com/$(touch " + d + "/pwned2)",
        "https://example.com/`touch " + d + "/pwned3`",
        "https://example.com/a b 'c' \"d\" | tee x & y > z",
        "https://한국.kr/경로?이름=값",
        "tel:010-1234-5678",
        "mailto:someone@example.com?subject=안녕",
    };
    size_t n = 0;
    for (const auto& url : urls) {
        ASSERT_TRUE(OpenURL(url)) << url;
        // Waiting after each call keeps the records in call order, so back() belongs to this
        // address.
        const auto records = WaitForRecords(++n);
        ASSERT_EQ(records.size(), n) << url;
        EXPECT_EQ(records.back(), (std::vector<std::string>{"argc=1", "arg=" + url}));
    }
    for (const char* marker : {"pwned1", "pwned2", "pwned3"})
        EXPECT_FALSE(fs::exists(m_dir / marker)) << marker;
    EXPECT_EQ(m_log.Count(LogLevel::Error), 0);
}

TEST_F(SystemOpenerTest, OtherSchemesAndControlCharactersAreRefused) {
    // These are std::string because the last one contains a zero byte. Its length of 25 is 20 for
    // the address, 1 for the zero and 4 for "rest"; a plain literal would end at the zero and look
    // acceptable.
    const std::string refused[] = {
        "",
        "example.com",
        "www.example.com/page",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "data:text/html,<script>x</script>",
        "ftp://example.com/",
        "intent://scan#Intent;end",
        "sms:010",
        "https://",
        "https:/example.com",
        "https:///etc/passwd",
        "https://:443/x",
        "https://?q=1",
        "https://example.com:99999/",
        "tel:",
        "mailto:",
        " https://example.com",
        "-https://example.com",
        "https://example.com/\n--help",
        "https://example.com/\tx",
        "https://example.com/\x7f",
        std::string("https://example.com/\0rest", 25),
    };
    for (const auto& url : refused) {
        m_log.Clear();
        EXPECT_FALSE(OpenURL(url)) << url;
        EXPECT_EQ(m_log.Count(LogLevel::Error, "refused"), 1) << url;
    }
    // An empty file proves little while openers run on their own, so an accepted address goes
    // last: a record from a refused one would raise the count or stand in its place.
    ASSERT_TRUE(OpenURL("https://example.com/after"));
    const auto records = WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u) << "no refused address reached the opener";
    EXPECT_EQ(records[0].back(), "arg=https://example.com/after");
}

TEST_F(SystemOpenerTest, FilesGoAsAbsolutePathsAndMustExist) {
    const auto file = m_dir.Write("docs/report 1.jpg", "jpg");
    // An opener could take a name with a leading dash for an option; as an absolute path it starts
    // with a slash.
    const auto dash = m_dir.Write("-rf", "x");
    fs::create_symlink(file, m_dir / "link.jpg");
    // Opening a pipe for reading blocks until something writes to it, so a check that opened the
    // file would hang here.
    ASSERT_EQ(::mkfifo((m_dir / "pipe.jpg").c_str(), 0600), 0);
    const auto cwd = fs::current_path();
    // The relative cases below resolve against this directory. It belongs to the whole process,
    // hence the return to cwd at the end.
    fs::current_path(m_dir.Path());

    struct Case {
        fs::path given;
        std::string argument;  // "" when refused
    };
    // Dot segments are resolved, but a symbolic link keeps its own path and is not replaced by its
    // target. A directory, a pipe and a device exist and are still refused.
    const Case cases[] = {
        {file, file.string()},
        {"docs/../docs/report 1.jpg", file.string()},
        {"-rf", dash.string()},
        {"link.jpg", (m_dir / "link.jpg").string()},
        {"docs", ""},
        {"pipe.jpg", ""},
        {"/dev/null", ""},
        {"missing.jpg", ""},
        {"", ""},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        m_log.Clear();
        EXPECT_EQ(OpenFile(c.given), !c.argument.empty()) << c.given;
        if (c.argument.empty()) {
            EXPECT_EQ(m_log.Count(LogLevel::Error, "refused"), 1) << c.given;
            continue;
        }
        // n counts accepted cases, since refused ones leave no record.
        const auto records = WaitForRecords(++n);
        ASSERT_EQ(records.size(), n) << c.given;
        EXPECT_EQ(records.back(), (std::vector<std::string>{"argc=1", "arg=" + c.argument}));
    }
    fs::current_path(cwd);
}

TEST_F(SystemOpenerTest, AnOpenerThatCannotStartAnswersFalse) {
    // One command is a path, the other a bare name that has to be searched for; both failures must
    // be logged with the command in the message.
    for (const char* command : {"/nonexistent/opener", "vesko-no-such-opener-program"}) {
        SetOpenerCommand(command);
        m_log.Clear();
        EXPECT_FALSE(OpenURL("https://example.com/")) << command;
        EXPECT_EQ(m_log.Count(LogLevel::Error, command), 1) << command;
    }
    // This file exists but, unlike the script in SetUp, is not given the execute bit.
    const auto plain = m_dir.Write("not-executable", "#!/bin/sh\n");
    SetOpenerCommand(plain.string());
    EXPECT_FALSE(OpenURL("https://example.com/"));
}
