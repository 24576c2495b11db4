// Runs the phone edition's program as a user would, on broken resources, odd data folders, an installed tree
// and a display that cannot be reached, and checks its exit code and what it says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/phone/native/AndroidSide.h"
#include "platform/phone/native/NativeStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnusedDisplay.h"

// Runs the built programs as child processes and judges them by exit code, standard error and the
// files they leave. RunProgram chains three steps: Spawn forks with standard error on a pipe,
// ReadErr drains that pipe to its end, and Wait then reaps the child for its code. Headless puts a
// short run with a data folder below the test's own TempDir on top of that, so tests share no
// state on disk. The display test calls the three steps itself, because it has to send a signal
// between them. The expected codes are 0 for a normal end, 1 for a refused data folder, 2 for a
// bad option or name and 3 for a start scene that cannot be built.
extern char** environ;

using vesko::test::TempDir;
namespace fs = std::filesystem;

namespace {

const fs::path kProgram = VESKO_PHONE_PROGRAM;
const fs::path kSourceResources = fs::path(VESKO_SOURCE_DIR) / "resources";

// What is left of a finished run. The exit code also stays -1 when the child could not be started
// at all, so a test expecting any real code fails in that case too.
struct RunResult {
    int exitCode = -1;  // -1: killed by a signal
    std::string err;

    // A final newline adds no empty entry, so back() is the last line the program wrote. No output
    // gives an empty vector, which a caller must rule out before it takes back().
    std::vector<std::string> ErrLines() const {
        std::vector<std::string> lines;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Counts lines, not occurrences: a line that holds the text twice adds one. That lets the
    // tests demand exactly one message, or none.
    int LinesWith(std::string_view a_text) const {
        int n = 0;
        for (const auto& line : ErrLines()) n += line.find(a_text) != std::string::npos;
        return n;
    }
};

using EnvChanges = std::map<std::string, std::optional<std::string>>;

// The environment of this process with the changes applied (nullopt removes a variable).
std::vector<std::string> Environment(const EnvChanges& a_changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // An inherited variable named in the changes is dropped here even when it gets a new value
        // below; otherwise it would stand in the list twice. With {HOME: /x, XDG_DATA_HOME:
        // nullopt} both inherited entries go and only HOME=/x is added back.
        if (!a_changes.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : a_changes)
        if (value) env.push_back(name + "=" + *value);
    return env;
}

// Starts the program with its standard error on a pipe; answers the pid and the pipe's reading end.
std::pair<pid_t, int> Spawn(const fs::path& a_program, const std::vector<std::string>& a_args,
                            const EnvChanges& a_env, const fs::path& a_cwd) {
    std::vector<std::string> args{a_program.string()};
    args.insert(args.end(), a_args.begin(), a_args.end());
    const std::vector<std::string> env = Environment(a_env);
    // These hold bare pointers into the strings of args and env, so neither vector may change from
    // here to the execve. Both lists are built before the fork, which leaves the child with little
    // more than system calls to make, and both must end in a null pointer.
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return {-1, -1};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 2);
        // Standard output is thrown away with standard input, so a test sees just what the program
        // writes to standard error.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::close(fds[0]);
        // The folder is changed before the execve, so a relative program path would be looked up
        // from a_cwd. Exit code 126 means the folder could not be entered and 127 that the program
        // could not be started. _exit is used so that the child does not flush the parent's copied
        // buffers or run its exit handlers.
        if (!a_cwd.empty() && ::chdir(a_cwd.c_str()) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has given up its writing end by now; while it held it, reading would never meet
    // the end of the pipe. The caller owns both results and has to close the descriptor and wait
    // for the pid.
    return {pid, fds[0]};
}

// Reads the program's standard error until it closes or a_until appears in it; false when neither happened
// in a minute (the program hangs).
bool ReadErr(int a_fd, std::string& a_err, std::string_view a_until = {}) {
    char buffer[4096];
    for (;;) {
        // The search runs over all the text gathered so far, so a phrase split between two reads
        // is still found, as is one that a_err held on entry.
        if (!a_until.empty() && a_err.find(a_until) != std::string::npos) return true;
        pollfd p{a_fd, POLLIN, 0};
        // Every poll starts a new minute, so the limit is on silence and not on the length of the
        // whole run: a program that keeps writing is not cut off.
        if (::poll(&p, 1, 60'000) <= 0) return false;
        const ssize_t n = ::read(a_fd, buffer, sizeof buffer);
        // The pipe has closed. That is success for a caller who wanted everything, but failure for
        // one who waited for a text that did not come.
        if (n <= 0) return a_until.empty();
        a_err.append(buffer, static_cast<size_t>(n));
    }
}

// Blocks until the child ends, so call it once the child has closed its standard error or has been
// sent a signal.
int Wait(pid_t a_pid) {
    int status = 0;
    ::waitpid(a_pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

RunResult RunProgram(const fs::path& a_program, const std::vector<std::string>& a_args,
                     const EnvChanges& a_env = {}, const fs::path& a_cwd = {}) {
    auto [pid, fd] = Spawn(a_program, a_args, a_env, a_cwd);
    RunResult r;
    if (pid < 0) return r;
    if (!ReadErr(fd, r.err)) {
        // ADD_FAILURE records the failure without leaving the function, so the child is still
        // killed and reaped. The kill has to come before Wait, which would otherwise block for as
        // long as the program hangs.
        ADD_FAILURE() << a_program << " still runs after a minute";
        ::kill(pid, SIGKILL);
    }
    ::close(fd);
    r.exitCode = Wait(pid);
    return r;
}

// A short headless run, with the program's own data folder below a_dir.
RunResult Headless(const TempDir& a_dir, const fs::path& a_resources, std::vector<std::string> a_more = {}) {
    std::vector<std::string> args{
        "--headless",  "--frames",          "3", "--data-dir", (a_dir / "data").string(),
        "--resources", a_resources.string()};
    // The extra arguments go last. Tests that need a longer run rely on this and pass a second
    // --frames after the 3 given above.
    args.insert(args.end(), a_more.begin(), a_more.end());
    return RunProgram(kProgram, args);
}

// Tests that damage resources work on this copy, so the source tree stays whole for the others.
// The copy has a fixed name and existing files are not overwritten, so call it once for each
// TempDir.
fs::path CopyResources(const TempDir& a_dir) {
    const fs::path copy = a_dir / "resources";
    fs::copy(kSourceResources, copy, fs::copy_options::recursive);
    return copy;
}

void Replace(const fs::path& a_file, std::string_view a_from, std::string_view a_to) {
    std::string text = TempDir::Read(a_file);
    const size_t at = text.find(a_from);
    // Stops the test from passing on a file that was not changed, for instance after the resource
    // has been reworded. The assertion leaves only this function, so the caller carries on with
    // the file as it was. Only the first occurrence is replaced.
    ASSERT_NE(at, std::string::npos) << a_from << " in " << a_file;
    text.replace(at, a_from.size(), a_to);
    std::ofstream(a_file, std::ios::trunc) << text;
}

// The permission bits without the file type. A path that cannot be examined gives 0, so a missing
// folder fails a comparison with 0700.
mode_t ModeOf(const fs::path& a_path) {
    struct stat st {};
    return ::stat(a_path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST(PhoneCommandLineTest, AStartSceneThatCannotBeBuiltExitsThreeWithOneLineNamingWhy) {
    struct Case {
        const char* name;
        std::function<fs::path(const TempDir&)> resources;  // the folder given with --resources
        const char* names;                                  // what the last line must name
    };
    // Each case prepares its folder inside the TempDir it is handed and returns the path to pass
    // on. The last two fail on the folder itself, while the empty folder exists and so is expected
    // to fail on the scene file it lacks.
    const Case cases[] = {
        {"missing start scene",
         [](const TempDir& d) {
             const fs::path r = CopyResources(d);
             fs::remove(r / "templates/Start/StartScene.json");
             return r;
         },
         "templates/Start/StartScene.json"},
        {"missing navigation",
         [](const TempDir& d) {
             const fs::path r = CopyResources(d);
             fs::remove(r / "templates/Navigation.json");
             return r;
         },
         "\"Navigation\""},
        {"corrupt start scene",
         [](const TempDir& d) {
             const fs::path r = CopyResources(d);
             std::ofstream(r / "templates/Start/StartScene.json", std::ios::trunc)
                 << "{\"name\": \"StartScene\", \"comp";
             return r;
         },
         "not valid JSON"},
        {"unknown component in the start scene",
         [](const TempDir& d) {
             const fs::path r = CopyResources(d);
             Replace(r / "templates/Start/StartScene.json", "\"HViewLoader\"", "\"HViewLoaderGone\"");
             return r;
         },
         "HViewLoaderGone"},
        {"start scene without its loader",
         [](const TempDir& d) {
             const fs::path r = CopyResources(d);
             std::ofstream(r / "templates/Start/StartScene.json", std::ios::trunc)
                 << R"({"name": "StartScene", "components": [{"type": "Canvas"}]})";
             return r;
         },
         "no view loader"},
        {"empty resources folder",
         [](const TempDir& d) {
             fs::create_directory(d / "empty");
             return d / "empty";
         },
         "templates/Start/StartScene.json"},
        {"missing resources folder", [](const TempDir& d) { return d / "nowhere"; }, "does not exist"},
        {"a file for the resources folder", [](const TempDir& d) { return d.Write("file", "x"); },
         "is not a folder"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path resources = c.resources(dir);
        const RunResult r = Headless(dir, resources, {"--capture", (dir / "shot.png").string()});
        EXPECT_EQ(r.exitCode, 3) << c.name << "\n" << r.err;
        const auto lines = r.ErrLines();
        ASSERT_FALSE(lines.empty()) << c.name;
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the line begins with the message.
        EXPECT_EQ(lines.back().rfind("vesko: the start scene cannot be built", 0), 0u)
            << c.name << ": " << lines.back();
        EXPECT_NE(lines.back().find(c.names), std::string::npos) << c.name << ": " << lines.back();
        EXPECT_EQ(r.LinesWith("vesko: "), 1) << c.name << ": one line of the program's own\n" << r.err;
        EXPECT_FALSE(fs::exists(dir / "shot.png")) << c.name << ": no black capture";
    }
}

// A window run stops on a broken start just the same, before it opens a window.
TEST(PhoneCommandLineTest, AWindowRunStopsOnABrokenStartToo) {
    TempDir dir;
    const fs::path resources = CopyResources(dir);
    fs::remove(resources / "templates/Navigation.json");
    // There is neither --headless nor a frame count here, so a program that wrongly got past the
    // broken start could run on until ReadErr gives up. The dummy video driver lets the test run
    // on a machine without a display.
    const RunResult r =
        RunProgram(kProgram, {"--data-dir", (dir / "data").string(), "--resources", resources.string()},
                   {{"SDL_VIDEODRIVER", "dummy"}});
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(r.LinesWith("vesko: the start scene cannot be built"), 1) << r.err;
}

TEST(PhoneCommandLineTest, MissingConfigurationAndStringTablesStartWithOneErrorLineEach) {
    {
        // The untouched resources serve as the control: they must give neither message, which ties
        // the lines expected below to the files removed.
        TempDir dir;
        const RunResult r = Headless(dir, kSourceResources);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.LinesWith("no configuration"), 0) << r.err;
        EXPECT_EQ(r.LinesWith("no string table"), 0) << r.err;
    }
    TempDir dir;
    const fs::path resources = CopyResources(dir);
    fs::remove(resources / "String/config.json");
    for (const char* table : {"ko_kr", "ko_us", "en_kr", "en_us"})
        fs::remove(resources / "String" / (std::string(table) + "_strings.xml"));
    const RunResult r = Headless(dir, resources);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.LinesWith("no configuration String/config"), 1) << r.err;
    // The four tables share a single line, in this order; a line for each table would fail the
    // test.
    EXPECT_EQ(r.LinesWith("no string table String/ko_kr_strings, String/ko_us_strings, String/en_kr_strings, "
                          "String/en_us_strings"),
              1)
        << r.err;
}

TEST(PhoneCommandLineTest, TheDataFolderIsPrivate) {
    TempDir dir;
    // Without --data-dir the data goes below the home, in a folder only the user may enter.
    const RunResult fresh = RunProgram(kProgram, {"--headless", "--frames", "3"},
                                       {{"HOME", dir.Path().string()}, {"XDG_DATA_HOME", std::nullopt}});
    EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
    // XDG_DATA_HOME is removed for this run, since a value inherited from the user's session could
    // send the data somewhere other than below HOME.
    EXPECT_EQ(ModeOf(dir / ".local/share/vesko"), 0700u);

    // The mode is set by a separate chmod because create_directory is subject to the umask, which
    // commonly takes away the write permission for others that this case depends on.
    fs::create_directory(dir / "shared");
    ::chmod((dir / "shared").c_str(), 0777);
    const RunResult shared =
        RunProgram(kProgram, {"--headless", "--frames", "3", "--data-dir", (dir / "shared").string()});
    EXPECT_EQ(shared.exitCode, 1) << shared.err;
    EXPECT_EQ(shared.LinesWith("vesko: the data folder cannot be used: '" + (dir / "shared").string() +
                               "' can be written by other users"),
              1)
        << shared.err;
    EXPECT_TRUE(fs::is_empty(dir / "shared")) << "nothing is written into a refused folder";
}

// An installed tree finds its libraries and its resources beside itself, wherever it is run from.
TEST(PhoneCommandLineTest, AnInstalledTreeRunsFromAnotherFolder) {
    TempDir dir;
    const fs::path prefix = dir / "prefix";
    const RunResult install =
        RunProgram(VESKO_CMAKE_COMMAND, {"--install", VESKO_BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.exitCode, 0) << install.err;
    const fs::path program = prefix / "bin/vesko";
    ASSERT_TRUE(fs::exists(program));
    fs::create_directory(dir / "elsewhere");

    // No --resources is given, so the program has to find them by itself, and the working folder
    // offers no help.
    const std::vector<std::string> args{"--headless", "--frames", "5", "--data-dir", (dir / "data").string()};
    const RunResult run = RunProgram(program, args, {}, dir / "elsewhere");
    EXPECT_EQ(run.exitCode, 0) << run.err;

    // It is the installed copy that it reads, not the source tree's.
    fs::remove(prefix / "share/vesko/resources/templates/Start/StartScene.json");
    // The same command now has to fail. Had the program been reading the source tree, the removed
    // file would not be missed and the code would still be 0.
    const RunResult broken = RunProgram(program, args, {}, dir / "elsewhere");
    EXPECT_EQ(broken.exitCode, 3) << broken.err;
    EXPECT_EQ(broken.LinesWith("from '" + (prefix / "share/vesko/resources").string() + "'"), 1)
        << broken.err;
}

// With DISPLAY naming no server, SDL would pick its offscreen driver and show nothing; the program says so
// and runs headless until it is stopped.
TEST(PhoneCommandLineTest, AnUnreachableDisplayRunsHeadlessWithAWarning) {
    const std::string display = vesko::test::UnusedDisplay();
    TempDir dir;
    // Spawn is used directly because this run has no frame count and ends only when it is
    // signalled. The Wayland and SDL variables are removed so that an inherited value cannot lead
    // SDL to a working display or a fixed driver.
    auto [pid, fd] = Spawn(
        kProgram, {"--data-dir", (dir / "data").string()},
        {{"DISPLAY", display}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}}, {});
    ASSERT_GT(pid, 0);
    std::string err;
    // SIGTERM asks for an orderly end once the warning is seen. Without the warning the program's
    // state is unknown, so it is killed outright and the test still finishes.
    const bool warned = ReadErr(fd, err, "running headless until interrupted");
    ::kill(pid, warned ? SIGTERM : SIGKILL);
    // Reads on until the program closes its standard error, so that it can still write while it
    // shuts down and its last lines appear in the failure messages.
    ReadErr(fd, err);
    ::close(fd);
    EXPECT_TRUE(warned) << err;
    // Zero shows that the program handled SIGTERM and returned; had the signal killed it, Wait
    // would give -1.
    EXPECT_EQ(Wait(pid), 0) << "a stopped headless run ends normally\n" << err;
    EXPECT_NE(err.find("cannot reach the display (DISPLAY " + display), std::string::npos) << err;
}

TEST(PhoneCommandLineTest, OpenShowsTheNamedScreenOrPopupAndRefusesAnUnknownName) {
    struct Case {
        const char* name;
        int exitCode;
        bool captured;
        bool panelAtTheCentre;  // a popup's panel, or the light start screen, at the middle of the screen
    };
    // The empty name leaves --open out altogether. The two refused names fail differently:
    // NoSuchScreen is well formed but unknown, while the one with slashes is turned down for its
    // characters.
    const Case cases[] = {
        {"", 0, true, true},
        {"PopupQuit", 0, true, true},
        {"ViewIntro", 0, true, true},
        {"NoSuchScreen", 2, false, false},
        {"../View/ViewMain", 2, false, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path png = dir / "frame.png";
        std::vector<std::string> more{"--frames", "60", "--capture", png.string()};
        if (*c.name) more.insert(more.end(), {"--open", c.name});
        const RunResult r = Headless(dir, kSourceResources, more);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err;
        EXPECT_EQ(fs::exists(png), c.captured) << c.name;
        if (c.exitCode == 2) {
            const bool plain = std::string(c.name).find('/') == std::string::npos;
            EXPECT_EQ(r.LinesWith(plain ? "no screen or popup is named 'NoSuchScreen'"
                                        : "--open needs a name of letters, digits and '_'"),
                      1)
                << r.err;
        }
        if (!c.captured) continue;
        const auto frame = vesko::engine::ImageCodec::DecodeFile(png);
        ASSERT_TRUE(frame) << c.name;
        const vesko::engine::Color centre = frame->GetPixel(frame->width() / 2, frame->height() / 2);
        // The brightest channel decides, so a strongly coloured panel counts as light too. A black
        // frame gives 0 and fails.
        EXPECT_EQ(std::max({centre.r, centre.g, centre.b}) > 0.5f, c.panelAtTheCentre) << c.name;
    }
}

TEST(PhoneCommandLineTest, AFreshFolderCapturesTheLoginScreenAndOpenCapturesTheFirstIntroPage) {
    for (const char* open : {"", "ViewIntro"}) {
        SCOPED_TRACE(*open ? open : "the start");
        TempDir dir;
        const fs::path png = dir / "frame.png";
        std::vector<std::string> more{"--frames", "300", "--capture", png.string()};
        if (*open) more.insert(more.end(), {"--open", open});
        const RunResult r = Headless(dir, kSourceResources, more);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const auto frame = vesko::engine::ImageCodec::DecodeFile(png);
        ASSERT_TRUE(frame);
        // Not blank: the texts and panels give the frame many colours.
        std::set<uint32_t> colours;
        for (int y = 0; y < frame->height(); y += 8)
            for (int x = 0; x < frame->width(); x += 8) {
                const vesko::engine::Color c = frame->GetPixel(x, y);
                // Packs the three channels into one number, eight bits each, so that the set
                // counts distinct colours: pure red becomes 0xFF0000. A frame of a single colour
                // would leave one entry, far from the more than 20 required.
                colours.insert((static_cast<uint32_t>(c.r * 255) << 16) |
                               (static_cast<uint32_t>(c.g * 255) << 8) | static_cast<uint32_t>(c.b * 255));
            }
        EXPECT_GT(colours.size(), 20u);
    }
}

TEST(PhoneCommandLineTest, IntentExtrasMustBeNamedWholeNumbers) {
    struct Case {
        const char* extra;
        int exitCode;
    };
    // One good value, one that is not a number, and one with no name before the equals sign.
    const Case cases[] = {{"call_widget=1", 0}, {"call_widget=one", 2}, {"=1", 2}};
    for (const Case& c : cases) {
        TempDir dir;
        const RunResult r = Headless(dir, kSourceResources, {"--intent-extra", c.extra});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.extra << ": " << r.err;
        EXPECT_EQ(r.LinesWith("--intent-extra needs NAME=INT"), c.exitCode == 2 ? 1 : 0) << r.err;
    }
}

TEST(PhoneCommandLineTest, LocationMustBeALatitudeAndALongitudeOnTheGlobe) {
    struct Case {
        const char* location;
        int exitCode;
    };
    // After the valid pair come a latitude beyond 90 degrees, a lone number without its longitude,
    // and words in place of numbers.
    const Case cases[] = {{"37.5665,126.978", 0}, {"95,0", 2}, {"37.5", 2}, {"north,east", 2}};
    for (const Case& c : cases) {
        TempDir dir;
        const RunResult r = Headless(dir, kSourceResources, {"--location", c.location});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.location << ": " << r.err;
        EXPECT_EQ(r.LinesWith("--location needs LAT,LON"), c.exitCode == 2 ? 1 : 0) << r.err;
    }
}

// The program installs the Android side: a reminder that fell due while it was closed fires at the start,
// once, and leaves the store.
TEST(PhoneCommandLineTest, AReminderDueWhileClosedFiresOnceAtTheNextStart) {
    TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directory(data);
    // The folder is made ahead of the program so that the store can be filled first. Its mode is
    // set outright, since the umask decides what create_directory gives and the program refuses a
    // folder that other users can write to.
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::replace);
    const auto t = vesko::engine::ToLocal(std::chrono::system_clock::now() - std::chrono::minutes(10));
    char due[32];
    // The seconds are written as 00, so the due time can lie up to 59 seconds further back: at
    // 14:25:40 the text ends in 14:15:00. The same text is looked for in the program's message
    // below.
    std::snprintf(due, sizeof due, "%04d-%02d-%02d %02d:%02d:00", t.year, t.month, t.day, t.hour, t.minute);
    {
        // The block destroys this store before the program starts and opens the same file.
        vesko::phone::NativeStore store(data / vesko::phone::AndroidSide::kStoreFileName);
        ASSERT_TRUE(store.persistent());
        store.PutReminder({17, "17", "1", "Time to measure again", due, true, false, false});
    }
    const RunResult first = Headless(dir, kSourceResources);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.LinesWith(std::string("reminder 17 fired late: it was due at ") + due), 1) << first.err;
    const RunResult second = Headless(dir, kSourceResources);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.LinesWith("reminder 17"), 0) << second.err;
    // The store is opened afresh after both runs, so this reads what the program left on disk.
    EXPECT_TRUE(
        vesko::phone::NativeStore(data / vesko::phone::AndroidSide::kStoreFileName).reminders().empty());
}

// A message file named on the command line reaches the phone edition's NFC reader; a missing one is a bad
// option.
TEST(PhoneCommandLineTest, NfcMessageFilesMustExistAndAreRead) {
    TempDir dir;
    const fs::path empty = dir / "empty.ndef";
    // Opening the stream is what creates the file, with nothing in it. It therefore passes the
    // check that the file exists and is refused only once it is read, which does not stop the run.
    std::ofstream(empty).flush();
    const RunResult missing =
        Headless(dir, kSourceResources, {"--nfc-message", (dir / "gone.ndef").string()});
    EXPECT_EQ(missing.exitCode, 2) << missing.err;
    EXPECT_EQ(missing.LinesWith("--nfc-message needs an existing file"), 1) << missing.err;
    const RunResult read = Headless(dir, kSourceResources, {"--nfc-message", empty.string()});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.LinesWith("empty.ndef is refused: the message is empty"), 1) << read.err;
}

// The check a user runs (scripts/run --headless --frames 300 --data-dir DIR --capture first.png): on a fresh
// folder the capture shows the permission popup over the dimmed start screen. With the placeholder server
// the launch reply is an error text, or at the latest the ten-second time-out, both well inside 300 frames.
TEST(PhoneCommandLineTest, AFreshStartCapturesThePermissionPopupOverTheStartScreen) {
    TempDir dir;
    const fs::path png = dir / "first.png";
    const RunResult r = RunProgram(kProgram, {"--headless", "--frames", "300", "--data-dir",
                                              (dir / "data").string(), "--capture", png.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto frame = vesko::engine::ImageCodec::DecodeFile(png);
    ASSERT_TRUE(frame);
    // Takes fractions of the width and height, so the probes do not depend on the capture's size.
    // The result is the brightest channel at that point.
    const auto brightness = [&](float a_x, float a_y) {
        const vesko::engine::Color c =
            frame->GetPixel(static_cast<int>(frame->width() * a_x), static_cast<int>(frame->height() * a_y));
        return std::max({c.r, c.g, c.b});
    };
    EXPECT_GT(brightness(0.5f, 0.5f), 0.9f) << "the popup's panel";
    EXPECT_LT(brightness(0.05f, 0.05f), 0.6f) << "the start screen under the popup's dimming";
}

// The clinic edition's program is the same host with a folder of its own and a desktop-proportioned screen.
TEST(ClinicCommandLineTest, ItKeepsItsOwnDataFolderAndCapturesTheLoginOnALandscapeScreen) {
    TempDir dir;
    const fs::path shot = dir / "clinic-login.png";
    // No --data-dir is passed, because the default folder below HOME is what is being checked.
    const RunResult run =
        RunProgram(VESKO_CLINIC_PROGRAM, {"--headless", "--frames", "300", "--capture", shot.string()},
                   {{"HOME", dir.Path().string()}, {"XDG_DATA_HOME", std::nullopt}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ModeOf(dir / ".local/share/vesko-clinic"), 0700u);
    EXPECT_FALSE(fs::exists(dir / ".local/share/vesko")) << "never the phone edition's settings store";
    const auto image = vesko::engine::ImageCodec::DecodeFile(shot);
    ASSERT_TRUE(image) << "the capture is written";
    EXPECT_EQ(image->width(), 1280);
    EXPECT_EQ(image->height(), 800);
}

TEST(ClinicCommandLineTest, OpenTakesTheClinicsScreensAndRefusesAnUnknownName) {
    struct Case {
        const char* name;
        int exitCode;
        bool captured;
    };
    // ViewMain is refused just like an invented name, so the clinic's program does not accept
    // every name the phone edition knows.
    const Case cases[] = {{"ViewReportH", 0, true}, {"ViewMain", 2, false}, {"NoSuchScreen", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path png = dir / "open.png";
        const RunResult r = RunProgram(VESKO_CLINIC_PROGRAM,
                                       {"--headless", "--frames", "60", "--data-dir", (dir / "data").string(),
                                        "--open", c.name, "--capture", png.string()});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(fs::exists(png), c.captured);
        if (c.exitCode == 2) {
            EXPECT_EQ(r.LinesWith(std::string("vesko-clinic: no screen or popup is named '") + c.name + "'"),
                      1)
                << r.err;
        }
    }
}
