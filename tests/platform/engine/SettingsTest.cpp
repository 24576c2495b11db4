/*
 * Checks the key-value store kept in a SQLite file: typed reads and writes, deletion, odd keys,
 * and what happens when the file is damaged, the disk is full, several threads share the store or
 * the writing process is killed. Most tests write through one Settings object, close it by
 * destroying it and open the file again, so that the second read has to come from disk. Open
 * answers null for a file it cannot use and leaves it alone, while OpenMending moves a damaged one
 * aside and starts afresh. The kill test forks a writer and compares what it reported with what
 * the file holds.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace vesko::engine;
using vesko::test::TempDir;

namespace {

// No case below stores any of these three values, so reading one back proves that the read fell
// through to its default.
constexpr const char* kDefText = "def";
constexpr int32_t kDefInt = -7;
constexpr float kDefFloat = 2.5f;

// One write and the answers expected from all three typed reads of the same key. Reads do not
// convert: the text "42" answers the default as an int, and the float 3.0 does too.
struct TypedCase {
    const char* key;
    std::function<void(Settings&)> write;
    std::string text;  // what each typed read answers with the defaults above
    int32_t integer;
    float number;
    bool has;
};

// Each case writes under a key of its own, so all of them can share one store. The two "then"
// cases write twice with different kinds: the later kind replaces the earlier, so after SetInt 1
// and SetString "x" the int read answers -7, not 1.
std::vector<TypedCase> TypedCases() {
    return {
        {"absent", [](Settings&) {}, kDefText, kDefInt, kDefFloat, false},
        {"text", [](Settings& s) { s.SetString("text", "abc"); }, "abc", kDefInt, kDefFloat, true},
        {"empty text", [](Settings& s) { s.SetString("empty text", ""); }, "", kDefInt, kDefFloat, true},
        {"digits are text", [](Settings& s) { s.SetString("digits are text", "42"); }, "42", kDefInt,
         kDefFloat, true},
        {"int", [](Settings& s) { s.SetInt("int", 42); }, kDefText, 42, kDefFloat, true},
        {"int zero", [](Settings& s) { s.SetInt("int zero", 0); }, kDefText, 0, kDefFloat, true},
        {"int min", [](Settings& s) { s.SetInt("int min", INT32_MIN); }, kDefText, INT32_MIN, kDefFloat,
         true},
        {"int max", [](Settings& s) { s.SetInt("int max", INT32_MAX); }, kDefText, INT32_MAX, kDefFloat,
         true},
        {"float", [](Settings& s) { s.SetFloat("float", 0.1f); }, kDefText, kDefInt, 0.1f, true},
        {"whole float", [](Settings& s) { s.SetFloat("whole float", 3.0f); }, kDefText, kDefInt, 3.0f, true},
        {"tiny float", [](Settings& s) { s.SetFloat("tiny float", 1e-38f); }, kDefText, kDefInt, 1e-38f,
         true},
        {"infinite float",
         [](Settings& s) { s.SetFloat("infinite float", std::numeric_limits<float>::infinity()); }, kDefText,
         kDefInt, std::numeric_limits<float>::infinity(), true},
        {"int then text",
         [](Settings& s) {
             s.SetInt("int then text", 1);
             s.SetString("int then text", "x");
         },
         "x", kDefInt, kDefFloat, true},
        {"float then int",
         [](Settings& s) {
             s.SetFloat("float then int", 1.5f);
             s.SetInt("float then int", 3);
         },
         kDefText, 3, kDefFloat, true},
        {"Hangul 키", [](Settings& s) { s.SetString("Hangul 키", "한글 값 ✓"); }, "한글 값 ✓", kDefInt,
         kDefFloat, true},
    };
}

void ExpectTyped(const Settings& a_s, const TypedCase& a_c, const char* a_when) {
    EXPECT_EQ(a_s.GetString(a_c.key, kDefText), a_c.text) << a_c.key << " " << a_when;
    EXPECT_EQ(a_s.GetInt(a_c.key, kDefInt), a_c.integer) << a_c.key << " " << a_when;
    // Compared exactly, not within a tolerance: a float must come back as the same value, down to
    // 1e-38, which is below the smallest normal float.
    EXPECT_EQ(a_s.GetFloat(a_c.key, kDefFloat), a_c.number) << a_c.key << " " << a_when;
    EXPECT_EQ(a_s.HasKey(a_c.key), a_c.has) << a_c.key << " " << a_when;
}

void WriteFile(const std::filesystem::path& a_file, const std::string& a_content) {
    std::ofstream(a_file, std::ios::binary | std::ios::trunc) << a_content;
}

// Each test gets its own temporary folder, and with it a store file that no other test has
// touched.
class SettingsTest : public ::testing::Test {
protected:
    std::unique_ptr<Settings> OpenStore() {
        auto s = Settings::Open(m_file);
        // An ASSERT cannot be used in a function that returns a value, so callers check the
        // pointer again with ASSERT_TRUE before using it.
        EXPECT_NE(s, nullptr);
        return s;
    }
    TempDir m_dir;
    std::filesystem::path m_file = m_dir / "settings.db";
};

}  // namespace

TEST_F(SettingsTest, EachKindReadsBackAndOtherKindsAnswerTheDefaultAlsoAfterReopening) {
    LogCapture log;
    const auto cases = TypedCases();
    {
        auto s = OpenStore();
        ASSERT_TRUE(s);
        for (const auto& c : cases) c.write(*s);
        for (const auto& c : cases) ExpectTyped(*s, c, "before reopening");
        EXPECT_EQ(s->GetString("absent"), "");
        EXPECT_EQ(s->GetInt("absent"), 0);
        EXPECT_EQ(s->GetFloat("absent"), 0.f);
        // Kept out of the table because NaN equals nothing, itself included, so the exact
        // comparison there would fail.
        s->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    }
    auto s = OpenStore();
    ASSERT_TRUE(s);
    for (const auto& c : cases) ExpectTyped(*s, c, "after reopening");
    EXPECT_TRUE(std::isnan(s->GetFloat("nan", kDefFloat)));
    EXPECT_EQ(s->GetInt("nan", kDefInt), kDefInt);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SettingsTest, HasKeyDeleteKeyAndDeleteAll) {
    auto s = OpenStore();
    ASSERT_TRUE(s);
    s->SetString("a", "1");
    s->SetInt("b", 2);
    s->SetFloat("c", 3.f);
    s->DeleteKey("b");
    // Deleting a key that does not exist must do no harm to the others.
    s->DeleteKey("never there");
    s->Save();
    EXPECT_TRUE(s->HasKey("a"));
    EXPECT_FALSE(s->HasKey("b"));
    EXPECT_EQ(s->GetInt("b", 9), 9);
    EXPECT_TRUE(s->HasKey("c"));

    s->DeleteAll();
    for (const char* key : {"a", "b", "c"}) EXPECT_FALSE(s->HasKey(key)) << key;
    // Written after DeleteAll to show that the store stays usable and that the clearing does not
    // catch later writes.
    s->SetInt("after", 1);
    // Closes the store before it is opened again, so the reads below come from the file.
    s.reset();

    s = OpenStore();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->HasKey("a"));
    EXPECT_FALSE(s->HasKey("c"));
    EXPECT_EQ(s->GetInt("after"), 1);
}

TEST_F(SettingsTest, KeysAndValuesWithQuotesOrSqlAreJustTexts) {
    // Each of these would change the meaning of a statement if pasted into it, act as a wildcard
    // or parameter, or be cut short. The last is 3 + 1 + 6 = 10 characters with a zero byte in the
    // middle.
    const std::string keys[] = {
        "'",
        "\"",
        "'; DROP TABLE settings; --",
        "x' OR '1'='1",
        "Robert'); DELETE FROM settings; --",
        "%",
        "_",
        "?1",
        "",
        std::string("nul\0inside", 10),
    };
    auto s = OpenStore();
    ASSERT_TRUE(s);
    for (size_t i = 0; i < std::size(keys); ++i)
        s->SetString(keys[i], keys[i] + " value " + std::to_string(i));
    // Pasted between quotes this would read key = 'x' OR '1'='1' and delete each row. As a plain
    // text it matches no key, so all values must survive.
    s->DeleteKey("x' OR '1'='1' --");
    s.reset();
    s = OpenStore();
    ASSERT_TRUE(s);
    for (size_t i = 0; i < std::size(keys); ++i) {
        // The index in the value makes each one different, so a key that matched another key's row
        // would show up here.
        EXPECT_EQ(s->GetString(keys[i]), keys[i] + " value " + std::to_string(i)) << i;
    }
    EXPECT_FALSE(s->HasKey("y' OR '1'='1"));
    // Would be found if the key with the zero byte had been cut there.
    EXPECT_FALSE(s->HasKey("nul"));
}

TEST_F(SettingsTest, UnusableFilesAnswerNullAndAreLeftAlone) {
    Log::SetConsoleEnabled(false);
    LogCapture log;
    const std::string garbage(4096, 'g');
    const auto notADatabase = m_dir.Write("garbage.db", garbage);
    std::filesystem::create_directory(m_dir / "folder.db");
    const std::filesystem::path files[] = {notADatabase, m_dir / "no such folder" / "settings.db",
                                           m_dir / "folder.db"};
    for (const auto& file : files) {
        log.Clear();
        EXPECT_EQ(Settings::Open(file), nullptr) << file;
        // Exactly one error, and it names the file.
        EXPECT_EQ(log.Count(LogLevel::Error, file.string()), 1) << file;
    }
    EXPECT_EQ(TempDir::Read(notADatabase), garbage);
    // Opening must not create missing parent folders.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "no such folder"));
    Log::SetConsoleEnabled(true);
}

TEST_F(SettingsTest, OpenMendingSetsADamagedStoreAsideAndMakesANewOne) {
    Log::SetConsoleEnabled(false);
    struct Damage {
        const char* what;
        std::function<void(const std::filesystem::path&)> apply;
    };
    // The folder is given a child so that it is not empty. The third damage keeps the first 4096
    // bytes, so the file still starts like a proper database and the harm lies further in.
    const Damage damages[] = {
        {"a text file", [](const std::filesystem::path& a_f) { WriteFile(a_f, std::string(4096, 'g')); }},
        {"a folder",
         [](const std::filesystem::path& a_f) { std::filesystem::create_directories(a_f / "x"); }},
        {"pages zeroed after the first",
         [](const std::filesystem::path& a_f) {
             {
                 auto s = Settings::Open(a_f);
                 // 200 values of 100 characters are about 20000 bytes, which takes the file well
                 // past 4096; otherwise the size subtraction below would have nothing left to
                 // zero.
                 for (int i = 0; i < 200; ++i)
                     s->SetString("key " + std::to_string(i), std::string(100, 'v'));
             }
             const auto size = std::filesystem::file_size(a_f);
             // Done after the inner block has closed the store, so no open connection writes over
             // the damage.
             WriteFile(a_f, TempDir::Read(a_f).substr(0, 4096) + std::string(size - 4096, '\0'));
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        TempDir dir;
        const auto file = dir / "settings.db";
        d.apply(file);
        // Taken before mending, since afterwards a new store stands at this path.
        const bool folder = std::filesystem::is_directory(file);
        const std::string damaged = folder ? "" : TempDir::Read(file);
        Settings::OpenReport report;
        auto s = Settings::OpenMending(file, report);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(report.failure, StoreFailure::None);
        ASSERT_FALSE(report.setAside.empty());
        EXPECT_EQ(report.setAside.parent_path(), dir.Path());
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(report.setAside.filename().string().rfind("settings.db.damaged-", 0), 0u);
        EXPECT_EQ(std::filesystem::is_directory(report.setAside), folder);
        if (!folder) {
            EXPECT_EQ(TempDir::Read(report.setAside), damaged) << "kept as it was";
        }
        EXPECT_TRUE(s->SetInt("n", 1));
        EXPECT_EQ(s->GetInt("n"), 1);
    }
    // A sound store is opened as it is.
    TempDir dir;
    // The temporary store is closed at the end of this statement, before the file is opened again.
    Settings::Open(dir / "settings.db")->SetInt("kept", 5);
    Settings::OpenReport report;
    EXPECT_EQ(Settings::OpenMending(dir / "settings.db", report)->GetInt("kept"), 5);
    EXPECT_TRUE(report.setAside.empty());
    Log::SetConsoleEnabled(true);
}

TEST_F(SettingsTest, AFullDiskIsToldAsSuchAndDamagesNothing) {
    Log::SetConsoleEnabled(false);
    Settings::Open(m_file)->SetString("kept", "yes");
    {
        // Every store file but the database itself is gone after a clean close: -wal and -shm must be made.
        vesko::test::ScopedFileSizeLimit full(1);
        Settings::OpenReport report;
        // A full disk must not be taken for damage: the open fails, but the store is not set
        // aside, or good data would be replaced by an empty store.
        EXPECT_EQ(Settings::OpenMending(m_file, report), nullptr);
        EXPECT_EQ(report.failure, StoreFailure::Full);
        EXPECT_TRUE(report.setAside.empty());
    }
    auto s = OpenStore();
    EXPECT_EQ(s->GetString("kept"), "yes");
    {
        // This time the store is already open when space runs out, so it is the write that has to
        // fail.
        vesko::test::ScopedFileSizeLimit full(1);
        EXPECT_FALSE(s->SetString("big", std::string(100000, 'x'))) << "a write that was not stored says so";
        EXPECT_EQ(s->lastFailure(), StoreFailure::Full);
    }
    // The limit is lifted here. The same open store must show no trace of the failed write and
    // accept new ones.
    EXPECT_FALSE(s->HasKey("big"));
    EXPECT_TRUE(s->SetString("small", "x"));
    Log::SetConsoleEnabled(true);
}

TEST_F(SettingsTest, FourThreadsWritingAndReadingLoseNothing) {
    auto s = OpenStore();
    ASSERT_TRUE(s);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread has its own keys, and its values cannot meet another's: thread 2 stores 2007
        // under t2_7, and i stays below 25. Only "shared" is written by all four.
        threads.emplace_back([&s, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
                s->SetInt(key, t * 1000 + i);
                if (s->GetInt(key, -1) != t * 1000 + i) ADD_FAILURE() << key;
                s->SetString("shared", key);
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread; ++i) {
            EXPECT_EQ(s->GetInt("t" + std::to_string(t) + "_" + std::to_string(i), -1), t * 1000 + i);
        }
    }
    // Which thread writes last is not fixed, so only the shape of the value is checked.
    EXPECT_EQ(s->GetString("shared").rfind("t", 0), 0u);
}

namespace {

// Runs a child that opens the store and writes "<prefix>0", "<prefix>1", ... for ever, reporting each
// finished write through a pipe; kills it once it has reported a_minWrites. Answers the last reported
// index, or -1 when the child did not get that far.
int KillWriterMidWay(const std::filesystem::path& a_file, const std::string& a_prefix, int a_minWrites) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::close(fds[0]);
        Log::SetConsoleEnabled(false);
        auto s = Settings::Open(a_file);
        // Leaves with _exit so that the child does not run the exit handlers and test machinery it
        // inherited from the parent.
        if (!s) ::_exit(3);
        for (int32_t i = 0;; ++i) {
            s->SetInt(a_prefix + std::to_string(i), i);
            // Sent only after SetInt has returned, so a reported index stands for a finished
            // write. The parent relies on this order.
            if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
        }
    }
    ::close(fds[1]);
    int last = -1;
    // A read may end in the middle of an index. Of 10 bytes, two indexes are taken and the last 2
    // bytes wait here for the next read.
    std::string pending;
    // Waits up to the given time for reports and moves last to the newest complete one. Answers
    // false on a timeout, an error or the end of the pipe, which ends both loops below.
    auto take = [&](int a_timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, a_timeoutMs) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) return false;
        pending.append(buffer, static_cast<size_t>(n));
        while (pending.size() >= sizeof(int32_t)) {
            std::memcpy(&last, pending.data(), sizeof(int32_t));
            pending.erase(0, sizeof(int32_t));
        }
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Stops at enough reports, at the deadline, or after one second of silence from the child.
    while (last + 1 < a_minWrites && std::chrono::steady_clock::now() < deadline && take(1000)) {
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child is dead and this process has closed its own writing end, so this drains the pipe
    // to its end. Leaving reports unread would make last too low, and the caller would then find
    // keys it believes were never started.
    while (take(0)) {  // reports written before the kill
    }
    ::close(fds[0]);
    // A child that left by itself, with 3 or 4, was not killed midway and proves nothing.
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return -1;
    // With a_minWrites 50, a last index of 49 is enough and 48 answers -1.
    return last + 1 >= a_minWrites ? last : -1;
}

// Goes to SQLite directly, past Settings, so the verdict does not depend on the code under test.
// Answers "ok" for a sound file, otherwise the first problem found or the SQLite error.
std::string IntegrityCheck(const std::filesystem::path& a_file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    // Opened for writing so that SQLite can recover what a killed writer left behind, but without
    // the create flag, so a missing file is not replaced by an empty one that would pass.
    if (sqlite3_open_v2(a_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            // Copied into the string here because the text belongs to the statement and goes away
            // when it is finalized.
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        } else {
            result = sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
    }
    // Called even when opening failed, as SQLite may hand out a handle that still has to be
    // released.
    sqlite3_close(db);
    return result;
}

}  // namespace

TEST_F(SettingsTest, AKilledWriterLosesAtMostTheWriteInFlight) {
    {
        // This store is closed before the first fork, because a SQLite connection must not be
        // carried over into a child process.
        auto s = OpenStore();
        ASSERT_TRUE(s);
        s->SetString("before", "kept");
    }
    for (int round = 0; round < 3; ++round) {
        // A prefix for each round, so keys left by an earlier round cannot stand in for lost ones.
        const std::string prefix = "r" + std::to_string(round) + "k";
        const int last = KillWriterMidWay(m_file, prefix, 50);
        ASSERT_GE(last, 49) << "the writer did not report 50 writes, round " << round;

        // Checked before the store is opened again, so the file is judged as the killed writer
        // left it.
        ASSERT_EQ(IntegrityCheck(m_file), "ok") << "round " << round;
        auto s = OpenStore();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetString("before"), "kept");
        for (int i = 0; i <= last; ++i) {
            ASSERT_EQ(s->GetInt(prefix + std::to_string(i), -1), i) << "reported write lost, round " << round;
        }
        // The write in flight may or may not have landed; nothing later was ever started.
        const int32_t inFlight = s->GetInt(prefix + std::to_string(last + 1), -1);
        // Either absent or complete, but never some other value.
        EXPECT_TRUE(inFlight == -1 || inFlight == last + 1) << "round " << round;
        for (int i = last + 2; i < last + 10; ++i) EXPECT_FALSE(s->HasKey(prefix + std::to_string(i)));
    }
}

TEST(EngineSettingsTest, OpensTheStoreInItsDataFolder) {
    vesko::test::TestEngine te;
    auto* store = te.engine().settings();
    ASSERT_NE(store, nullptr);
    store->SetInt("LAUNCH_COUNT", 3);
    EXPECT_TRUE(std::filesystem::exists(te.dataFolder() / "settings.db"));
    // Asking again gives the same pointer.
    EXPECT_EQ(te.engine().settings(), store) << "one store per engine";
}
