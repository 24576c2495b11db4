/*
 * Checks how a resource name becomes a file below a root folder, and how that root is found. The
 * fixture builds a small tree in a temporary folder and reads it through Exists, Resolve, LoadText
 * and LoadBytes, with a log capture to tell a quiet miss from a logged one. Names that would leave
 * the root are refused with an error, which is a different outcome from not being found. The last
 * test picks between an installed tree and the source tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "tests/support/TempDir.h"

using namespace vesko::engine;
using vesko::test::TempDir;
namespace fs = std::filesystem;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // The order of these members matters: the root is built from the temporary folder, and the
    // resources from the root.
    TempDir m_dir;
    fs::path m_root = m_dir / "resources";
    Resources m_res{m_root};
    LogCapture m_log;
};

}  // namespace

TEST_F(ResourcesTest, ResolvesTheExactNameThenTheExtensionsInOrder) {
    m_dir.Write("resources/String/config.json", "{\"a\":1}");
    m_dir.Write("resources/String/config.txt", "not me");
    m_dir.Write("resources/String/ko_kr_strings.txt", "안녕");
    m_dir.Write("resources/Sounds/button.ogg", "ogg");
    m_dir.Write("resources/Sounds/button.wav", "wav");
    m_dir.Write("resources/Images/ko/x/y.png", "png");
    m_dir.Write("resources/Images/ko/x/y.jpg", "jpg");
    m_dir.Write("resources/data/table", "bare");
    m_dir.Write("resources/data/table.json", "json");
    m_dir.Write("resources/db/dataFever.bytes", "db");
    m_dir.Write("resources/clip.wav", "x");
    fs::create_directories(m_root / "folder.json");  // a folder never counts as a resource
    m_dir.Write("resources/folder.xml", "xml");

    struct Case {
        const char* path;
        const char* expectedFile;  // relative to the root
        const char* content;
    };
    // The bare name is tried first, so data/table wins over data/table.json. Among extensions json
    // comes before txt, wav before ogg and png before jpg. folder.json is a directory, so "folder"
    // goes on to folder.xml.
    const Case cases[] = {
        {"String/config", "String/config.json", "{\"a\":1}"},
        {"String/config.txt", "String/config.txt", "not me"},
        {"String/ko_kr_strings", "String/ko_kr_strings.txt", "안녕"},
        {"Sounds/button", "Sounds/button.wav", "wav"},
        {"Images/ko/x/y", "Images/ko/x/y.png", "png"},
        {"data/table", "data/table", "bare"},
        {"db/dataFever", "db/dataFever.bytes", "db"},
        {"./clip", "./clip.wav", "x"},
        {"Images//ko/x/y", "Images//ko/x/y.png", "png"},
        {"folder", "folder.xml", "xml"},
    };
    for (const auto& c : cases) {
        const auto resolved = m_res.Resolve(c.path);
        ASSERT_TRUE(resolved.has_value()) << c.path;
        // The answer must be in normal form: "./clip" has to come back as clip.wav directly below
        // the root, without the dot.
        EXPECT_EQ(*resolved, (m_root / c.expectedFile).lexically_normal()) << c.path;
        EXPECT_TRUE(m_res.Exists(c.path)) << c.path;
        // The fallback text differs from each expected content, so a failed load cannot pass as a
        // match.
        EXPECT_EQ(m_res.LoadText(c.path).value_or("<none>"), c.content) << c.path;
    }
    EXPECT_EQ(m_log.Lines().size(), 0u);
    EXPECT_EQ(m_res.AssetsFolder(), m_root / "assets");
}

TEST_F(ResourcesTest, BytesComeBackUnchanged) {
    // The length is spelled out because the bytes start with a zero, at which a plain literal
    // would end.
    const std::string bytes("\x00\xff\x89PNG\r\n\x1a\n\x00", 11);
    m_dir.Write("resources/Images/raw.png", bytes);
    m_dir.Write("resources/empty.txt", "");
    const auto loaded = m_res.LoadBytes("Images/raw");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(std::string(loaded->begin(), loaded->end()), bytes);
    EXPECT_EQ(m_res.LoadText("empty"), std::string());
    // The one-byte fallback keeps a failed load (size 1) apart from an empty file (size 0).
    EXPECT_EQ(m_res.LoadBytes("empty").value_or(std::vector<uint8_t>{1}).size(), 0u);
}

TEST_F(ResourcesTest, MissingAnswersNoneAndOnlyLoadsLogIt) {
    m_dir.Write("resources/String/config.json", "{}");
    // In turn: no such file, a folder, a name whose given extension is not swapped for json, and a
    // missing folder.
    for (const char* path : {"String/none", "String", "String/config.gif", "Sounds/button"}) {
        EXPECT_FALSE(m_res.Exists(path)) << path;
        EXPECT_FALSE(m_res.Resolve(path).has_value()) << path;
    }
    EXPECT_EQ(m_log.Lines().size(), 0u) << "existence tests stay quiet";
    EXPECT_FALSE(m_res.LoadText("String/none").has_value());
    EXPECT_FALSE(m_res.LoadBytes("Sounds/button").has_value());
    // One warning for each of the two failed loads.
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "not found"), 2);
}

TEST_F(ResourcesTest, RefusesNamesThatLeaveTheRoot) {
    m_dir.Write("secret.txt", "outside");
    m_dir.Write("resources/String/config.json", "{}");
    fs::create_directories(m_root / "links");
    // The link lies inside the root but its target does not, so checking the name alone would let
    // "links/file" through; the target has to be checked too.
    fs::create_symlink(m_dir / "secret.txt", m_root / "links" / "file.txt");
    fs::create_symlink(m_dir.Path(), m_root / "links" / "up");
    fs::create_symlink(m_root / "String", m_root / "links" / "strings");  // stays inside: allowed

    // 13 characters, the zero byte and ".png" make 18. Cut at the zero it would read
    // "String/config", which exists.
    const std::string withNul("String/config\0.png", 18);
    const std::string refused[] = {
        "../secret",        "String/../../secret",
        "String/../config",  // harmless, but ".." is refused wherever it stands
        "/etc/passwd",      (m_dir / "secret").string(), "links/file", "links/up/secret", "",
        "String/con\nfig",
    };
    for (const std::string& path : refused) {
        m_log.Clear();
        EXPECT_FALSE(m_res.Exists(path)) << path;
        EXPECT_FALSE(m_res.LoadText(path).has_value()) << path;
        EXPECT_FALSE(m_res.LoadBytes(path).has_value()) << path;
        // Exists, LoadText and LoadBytes each log one error. Unlike a plain miss, a refusal is
        // logged by the existence test as well.
        EXPECT_EQ(m_log.Count(LogLevel::Error, "refused"), 3) << path;
        EXPECT_EQ(m_log.Count("not found"), 0) << path;
    }
    EXPECT_FALSE(m_res.Exists(withNul));
    EXPECT_EQ(m_res.LoadText("links/strings/config"), "{}");
}

TEST(ResourcesLocationTest, AnInstalledTreeBesideTheProgramWinsOverTheSourceTree) {
    TempDir dir;
    fs::create_directories(dir / "prefix/bin");
    fs::create_directories(dir / "prefix/share/vesko/resources");
    fs::create_directories(dir / "build/apps/phone");
    dir.Write("odd/bin/.keep", "");
    dir.Write("odd/share/vesko/resources", "a file, not a folder");
    // Never created on disk: the source tree is the fallback and is returned without being looked
    // for.
    const fs::path source = dir / "source/resources";
    const fs::path installed = "../share/vesko/resources";
    struct Case {
        const char* name;
        fs::path exeFolder;
        fs::path expected;
    };
    // From prefix/bin the relative installed path leads to prefix/share/vesko/resources. It counts
    // only if it is a folder, hence the odd tree with a file in that place.
    const Case cases[] = {
        {"installed tree", dir / "prefix/bin", dir / "prefix/share/vesko/resources"},
        {"build folder: the source tree", dir / "build/apps/phone", source},
        {"a file in the installed place", dir / "odd/bin", source},
        {"program folder unknown", {}, source},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindResourcesFolder(c.exeFolder, installed, source), c.expected) << c.name;
    EXPECT_EQ(FindResourcesFolder(dir / "prefix/bin", {}, source), source)
        << "no installed place compiled in";

    const fs::path self = ExecutableFolder();
    EXPECT_TRUE(self.is_absolute()) << self;
    // The test program is expected under this name in its own folder, so renaming it means
    // changing this line.
    EXPECT_TRUE(fs::exists(self / "engine_tests")) << self;
}
