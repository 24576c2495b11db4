/*
 * Drives the NFC reader of a test engine through its sources of messages: bytes injected by a
 * call, files dropped into an inbox folder, and single files named by path. Nothing is reported
 * until frames are stepped; then each message that is taken up gives a tag event followed by a
 * read or a failure, which a listener turns into strings. The later tests deal with the file
 * system: which inbox folders and entries are accepted, what is deleted after reading, and what
 * must stay untouched. Refusals are checked by counting warnings, so the place where a log capture
 * starts matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/phone/nfc/NfcReader.h"
#include "tests/support/NdefBytes.h"
#include "tests/support/TestEngine.h"

using namespace vesko::phone;
using vesko::engine::LogCapture;
using vesko::test::NdefMessageBytes;
using vesko::test::TestEngine;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace {

// The smallest useful message, 7 bytes long. Its one payload byte is the mark that shows up in the
// event text, so Message(7) is reported as "read 7".
Bytes Message(uint8_t a_nMark) { return NdefMessageBytes({{2, "a/b", {a_nMark}}}); }

// The reader of a test engine at 50 frames per second with one listener that writes down every event as
// "tag <id>" or "read <first payload byte>" / "failed <error>".
struct ReaderWorld {
    // The callbacks hold this object's address, so a world has to stay where it was built. Reading
    // must be switched on as well as listened to before any message is delivered.
    ReaderWorld() {
        listener = reader().AddListener(
            {[this](const NfcTag& a_tag) { events.push_back("tag " + a_tag.id); },
             [this](const NdefReadResult& a_r) {
                 // Success is looked at first because a failed read need not have a record to take
                 // a payload byte from.
                 if (!a_r.success)
                     events.push_back("failed " + a_r.error);
                 else
                     events.push_back("read " + std::to_string(a_r.message.records[0].payload[0]));
             }});
        reader().EnableNDEFRead();
    }
    NfcReader& reader() { return NfcReader::Of(te.engine()); }
    // Creates the inbox if need be, since a test may drop files before the reader's first look.
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before the next frame.
    void Drop(const std::string& a_name, const Bytes& a_bytes) {
        fs::create_directories(reader().inboxFolder());
        std::ofstream(reader().inboxFolder() / a_name, std::ios::binary)
            .write(reinterpret_cast<const char*>(a_bytes.data()),
                   static_cast<std::streamsize>(a_bytes.size()));
    }
    // Empties the list as it hands it over, so each check sees only what happened since the one
    // before.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    TestEngine te;
    int listener = 0;
    std::vector<std::string> events;
};

}  // namespace

TEST(NfcReaderTest, AnInjectedMessageIsReadAtTheNextFrameAsTagThenRead) {
    ReaderWorld w;
    w.reader().InjectMessage(Message(7));
    EXPECT_TRUE(w.events.empty()) << "nothing is reported inside the call";
    w.te.StepFrame();
    EXPECT_EQ(w.Take(), (std::vector<std::string>{"tag 04000000000001", "read 7"}));
    w.reader().InjectMessage(Message(8));
    w.reader().InjectMessage(Message(9));
    w.te.StepFrame();
    EXPECT_EQ(w.Take(),
              (std::vector<std::string>{"tag 04000000000002", "read 8", "tag 04000000000003", "read 9"}))
        << "in the order given, each as a tag of its own";
}

TEST(NfcReaderTest, MessagesWaitWhileReadingIsOffOrNobodyListens) {
    ReaderWorld w;
    w.reader().DisableNDEFRead();
    w.reader().InjectMessage(Message(1));
    w.te.StepFrames(5);
    EXPECT_TRUE(w.Take().empty()) << "reading is off";
    w.reader().EnableNDEFRead();
    w.te.StepFrame();
    EXPECT_EQ(w.Take(), (std::vector<std::string>{"tag 04000000000001", "read 1"}));

    // Reading stays on here, so the lack of a listener is the only thing that holds the next
    // message back.
    w.reader().RemoveListener(w.listener);
    w.reader().InjectMessage(Message(2));
    w.te.StepFrames(5);
    std::vector<std::string> late;
    // The tag callback is left empty on purpose: a listener may care for reads alone. The success
    // flag is written as a number, so "1" means a good read.
    w.reader().AddListener(
        {{}, [&](const NdefReadResult& a_r) { late.push_back(std::to_string(a_r.success)); }});
    w.te.StepFrame();
    EXPECT_TRUE(w.events.empty()) << "a removed listener hears nothing";
    EXPECT_EQ(late, std::vector<std::string>{"1"}) << "the message waited for a listener";
}

TEST(NfcReaderTest, ABadMessageIsReportedAsAFailedReadWithOneLogLine) {
    ReaderWorld w;
    LogCapture log;
    Bytes chunked = Message(1);
    chunked[0] |= 0x20;
    w.reader().InjectMessage(chunked);
    w.reader().InjectMessage({});
    w.te.StepFrame();
    const auto events = w.Take();
    // A refused message still counts as a tag, so two messages give four events and the results
    // sit at the odd indices.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1], "failed record 1: chunked records are not supported");
    EXPECT_EQ(events[3], "failed the message is empty");
    EXPECT_EQ(log.Count(vesko::engine::LogLevel::Warning, "NFC reader: an injected message is refused"), 2);
}

TEST(NfcReaderTest, InboxFilesAreReadOnceASecondInNameOrderAndDeleted) {
    ReaderWorld w;
    w.te.StepFrame();  // the look of second 0 finds an empty inbox
    EXPECT_TRUE(fs::is_directory(w.reader().inboxFolder()));
    EXPECT_EQ(w.reader().inboxFolder(), w.te.dataFolder() / "nfc-inbox");
    // Dropped in reverse, so that reading "a" first can only come from sorting by name and not
    // from the order of creation.
    w.Drop("b.ndef", Message(2));
    w.Drop("a.ndef", Message(1));
    fs::create_directory(w.reader().inboxFolder() / "folder");
    // Once "a.ndef" has been read and deleted this link dangles. The check at the end asks about
    // the link itself, which holds whether or not its target exists.
    fs::create_symlink(w.reader().inboxFolder() / "a.ndef", w.reader().inboxFolder() / "link");
    while (w.te.engine().time() + 0.02 < 1.0) w.te.StepFrame();
    EXPECT_TRUE(w.Take().empty()) << "not before the next whole second";
    // The loop stops within one frame of 0.02 seconds before the full second, so two frames are
    // sure to cross it in spite of rounding.
    w.te.StepFrames(2);
    const auto events = w.Take();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1], "read 1");
    EXPECT_EQ(events[3], "read 2");
    EXPECT_FALSE(fs::exists(w.reader().inboxFolder() / "a.ndef"));
    EXPECT_FALSE(fs::exists(w.reader().inboxFolder() / "b.ndef"));
    EXPECT_TRUE(fs::is_directory(w.reader().inboxFolder() / "folder")) << "a folder is left alone";
    EXPECT_TRUE(fs::is_symlink(w.reader().inboxFolder() / "link"))
        << "a link is neither followed nor removed";
}

TEST(NfcReaderTest, BadAndOversizedInboxFilesAreRefusedAndDeleted) {
    ReaderWorld w;
    LogCapture log;
    // A short record's header and its type length, ending where the payload length should come.
    w.Drop("cut.ndef", Bytes{0xD2, 3});
    // One byte over the limit. The content does not matter, because the size alone rules the file
    // out.
    w.Drop("huge.ndef", Bytes(NfcReader::kMaxMessageBytes + 1, 0));
    w.Drop("fits.ndef", NdefMessageBytes({{2, "a/b", Bytes(60000, 5)}}));
    w.te.StepFrame();
    const auto events = w.Take();
    // Name order puts "cut" before "fits", which fixes the indices below.
    ASSERT_EQ(events.size(), 4u) << "the huge file gives no event at all";
    EXPECT_EQ(events[1], "failed record 1: the payload length is cut off");
    EXPECT_EQ(events[3], "read 5") << "a long record just under the limit";
    EXPECT_EQ(log.Count(vesko::engine::LogLevel::Warning, "huge.ndef is refused: it is larger"), 1);
    EXPECT_EQ(log.Count(vesko::engine::LogLevel::Warning, "cut.ndef is refused"), 1);
    for (const char* name : {"cut.ndef", "huge.ndef", "fits.ndef"})
        EXPECT_FALSE(fs::exists(w.reader().inboxFolder() / name)) << name;
}

TEST(NfcReaderTest, ANamedMessageFileIsReadOnceAndKept) {
    ReaderWorld w;
    vesko::test::TempDir dir;
    const fs::path file = dir.Path() / "patch.ndef";
    const Bytes bytes = Message(4);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    w.reader().AddMessageFile(file);
    // Starts after the good file was added, and the path that does not exist is reported once
    // although three seconds pass.
    LogCapture log;
    w.reader().AddMessageFile(dir.Path() / "gone.ndef");
    // Several looks' worth of time, to show that a file which is kept is not read again each
    // second.
    w.te.StepSeconds(3);
    const auto events = w.Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "read 4");
    EXPECT_TRUE(fs::exists(file)) << "only the inbox's files are deleted";
    EXPECT_EQ(log.Count(vesko::engine::LogLevel::Warning, "gone.ndef is not read: it does not exist"), 1);
}

TEST(NfcReaderTest, AFileOfAShortAndALongRecordIsReadAndEveryCutOfItRefused) {
    ReaderWorld w;
    // The records take 48 and 317 bytes, 365 in all, so the loop writes 366 files: every cut from
    // 0 to 364 bytes and the whole.
    const Bytes whole =
        NdefMessageBytes({{2, "app/amo.dntp.data", Bytes(28, 3)}, {4, "vesko.org:x", Bytes(300, 4)}});
    for (size_t n = 0; n <= whole.size(); ++n) {
        char name[32];
        // The zero padding makes name order equal to length order; without it "10" would sort
        // before "9" and the events could not be matched to their cuts.
        std::snprintf(name, sizeof name, "%04zu.ndef", n);
        w.Drop(name, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
    }
    LogCapture log;
    w.te.StepFrame();
    const auto events = w.Take();
    ASSERT_EQ(events.size(), 2 * (whole.size() + 1));
    // File n gives events 2n and 2n + 1, the tag and then its result. The cut at 48 bytes ends
    // between the records and must fail like the others.
    for (size_t n = 0; n < whole.size(); ++n) EXPECT_TRUE(events[2 * n + 1].starts_with("failed ")) << n;
    EXPECT_EQ(events.back(), "read 3") << "the whole file";
    EXPECT_EQ(log.Count(vesko::engine::LogLevel::Warning, "is refused"), static_cast<int>(whole.size()));
    EXPECT_TRUE(fs::is_empty(w.reader().inboxFolder()));
}

// An inbox that is a link, a file or a folder outside the data folder is refused with one line, however
// many seconds pass, and nothing in the folder it names is read or deleted.
TEST(NfcReaderTest, AnInboxThatIsNoFolderOfTheDataFolderIsRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        // Makes the inbox from the outside folder (holding four messages); answers the inbox path to set,
        // or empty for the data folder's own.
        std::function<fs::path(const fs::path& a_data, const fs::path& a_outside)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a link to a folder elsewhere",
         [](const fs::path& a_data, const fs::path& a_outside) {
             fs::create_directory_symlink(a_outside, a_data / "nfc-inbox");
             return fs::path();
         },
         "it is a link or not a folder"},
        {"a link to a folder inside the data folder",
         [](const fs::path& a_data, const fs::path&) {
             // The target lies within the data folder, so this case shows that being a link is
             // reason enough for refusal, wherever it leads.
             fs::create_directory(a_data / "elsewhere");
             for (int i = 0; i < 4; ++i)
                 std::ofstream(a_data / "elsewhere" / ("m" + std::to_string(i))) << "x";
             fs::create_directory_symlink(a_data / "elsewhere", a_data / "nfc-inbox");
             return fs::path();
         },
         "it is a link or not a folder"},
        {"a dangling link",
         [](const fs::path& a_data, const fs::path& a_outside) {
             // Following this link finds nothing, just as for an inbox not made yet. Only a look
             // at the link itself tells the two apart.
             fs::create_directory_symlink(a_outside / "none", a_data / "nfc-inbox");
             return fs::path();
         },
         "it is a link or not a folder"},
        {"a file",
         [](const fs::path& a_data, const fs::path&) {
             std::ofstream(a_data / "nfc-inbox") << "x";
             return fs::path();
         },
         "it is a link or not a folder"},
        {"a folder set outside the data folder",
         [](const fs::path&, const fs::path& a_outside) { return a_outside; }, "outside the data folder"},
        {"a folder set below a link that leads out",
         [](const fs::path& a_data, const fs::path& a_outside) {
             // As text, the path returned below starts with the data folder. Only after the link
             // is resolved does it turn out to lie elsewhere.
             fs::create_directory_symlink(a_outside.parent_path(), a_data / "up");
             return a_data / "up" / a_outside.filename();
         },
         "outside the data folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own engine and folders, so neither a leftover inbox nor an earlier
        // warning can affect the next one.
        ReaderWorld w;
        vesko::test::TempDir dir;
        const fs::path outside = dir.Path() / "outside";
        fs::create_directory(outside);
        for (int i = 0; i < 4; ++i) {
            const Bytes bytes = Message(static_cast<uint8_t>(i));
            std::ofstream(outside / ("m" + std::to_string(i) + ".ndef"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        const fs::path data = w.te.dataFolder();
        // The case's function runs in every round, as it stands in the initializer; only the
        // setting of the folder depends on its answer. This has to come before the first frame, or
        // the reader would already have made its own inbox.
        if (const fs::path set = c.make(data, outside); !set.empty()) w.reader().SetInboxFolder(set);
        LogCapture log;
        // Long enough for several looks, while the counts below allow a single warning.
        w.te.StepSeconds(4);
        EXPECT_TRUE(w.Take().empty()) << "nothing is read";
        EXPECT_EQ(log.Count(vesko::engine::LogLevel::Warning, "is refused and left alone"), 1);
        EXPECT_EQ(log.Count(vesko::engine::LogLevel::Warning, c.reason), 1);
        int left = 0;
        for (const auto& e : fs::directory_iterator(outside)) left += e.is_regular_file();
        EXPECT_EQ(left, 4) << "the folder named keeps every file";
        // Only the case with the inner link makes this folder. Its files would be gone if the
        // reader had worked through the link.
        if (fs::is_directory(data / "elsewhere")) {
            EXPECT_FALSE(fs::is_empty(data / "elsewhere"));
        }
    }
}

// Entries that lead out of the inbox: a link is left as it is, a second name of a file elsewhere is read
// and only that name goes; the file elsewhere stays whole.
TEST(NfcReaderTest, InboxEntriesThatLeadElsewhereNeverDeleteWhatTheyLeadTo) {
    ReaderWorld w;
    vesko::test::TempDir dir;
    const fs::path linked = dir.Path() / "linked.ndef", hard = dir.Path() / "hard.ndef";
    for (const fs::path& file : {linked, hard}) {
        const Bytes bytes = Message(6);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::create_directories(w.reader().inboxFolder());
    fs::create_symlink(linked, w.reader().inboxFolder() / "a-link.ndef");
    fs::create_directory_symlink(dir.Path(), w.reader().inboxFolder() / "b-folder-link");
    // A hard link works only within one file system, so the temporary folder and the engine's data
    // folder have to share one.
    fs::create_hard_link(hard, w.reader().inboxFolder() / "c-hard.ndef");
    w.te.StepSeconds(2);
    EXPECT_EQ(w.Take(), (std::vector<std::string>{"tag 04000000000001", "read 6"})) << "the second name only";
    EXPECT_TRUE(fs::is_symlink(w.reader().inboxFolder() / "a-link.ndef"));
    EXPECT_TRUE(fs::is_symlink(w.reader().inboxFolder() / "b-folder-link"));
    EXPECT_FALSE(fs::exists(w.reader().inboxFolder() / "c-hard.ndef"));
    // Each file must still have its 7 bytes. For the hard-linked one this shows that removing the
    // inbox name neither emptied nor deleted the content.
    EXPECT_EQ(fs::file_size(linked), Message(6).size());
    EXPECT_EQ(fs::file_size(hard), Message(6).size());
}

TEST(NfcReaderTest, AnInboxRefusedAndThenMendedIsReadAgain) {
    ReaderWorld w;
    const fs::path inbox = w.reader().inboxFolder();
    // A plain file takes the inbox's place before the first frame, so the reader cannot create the
    // folder there.
    std::ofstream(inbox) << "x";
    LogCapture log;
    w.te.StepSeconds(3);
    EXPECT_EQ(log.Count(vesko::engine::LogLevel::Warning, "is refused and left alone"), 1);
    fs::remove(inbox);
    // The refusal is not final: the next look, at most a second away, checks the path afresh and
    // creates the folder.
    w.te.StepSeconds(1);
    EXPECT_TRUE(fs::is_directory(inbox)) << "made again once the file is gone";
    w.Drop("a.ndef", Message(3));
    w.te.StepSeconds(1);
    EXPECT_EQ(w.Take(), (std::vector<std::string>{"tag 04000000000001", "read 3"}));
}
