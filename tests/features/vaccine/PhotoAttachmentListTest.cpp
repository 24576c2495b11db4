/*
 * Checks a list of attached photos: taking pictures from the gallery, holding at most five,
 * showing, deleting and uploading them. The fixture starts a signed-in app, builds a small object
 * tree by hand and binds the list to it. The tests then press the list's buttons or start an
 * upload and read back its keys, paths, child objects and the requests recorded by the test
 * server. Picking, loading and uploading take several frames, so the tests step the world until a
 * condition holds. A gallery answer has to be scripted before the press that uses it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/vaccine/PhotoAttachmentList.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Task.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/templates/Templates.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/media/MediaPicker.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// A signed-in member (so that the file server knows the session) and a bare owner with the list mark whose
// first attached object is the packaged photo item; pictures come from a temporary pictures folder.
class PhotoAttachmentListTest : public ::testing::Test {
protected:
    // The login is seeded before Start so that the app comes up signed in, and the main view must
    // stand alone before objects are added. The item has to be in Objs before Bind, which is
    // handed the list mark.
    void SetUp() override {
        world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain"); }));
        engine::Object* root = engine::Object::Create("PhotoOwner");
        owner = root->AddComponent<HDicMark>();
        engine::Object* list = engine::Object::Create("FileList", root);
        fileList = list->AddComponent<HDicMark>();
        engine::Object* item = engine::Templates::Instantiate("View/PhotoAttachmentItem", list);
        ASSERT_NE(item, nullptr);
        fileList->Objs.emplace_back(item);
        photos.Bind(*owner, fileList, nullptr);
        photos.OnChanged = [this] { ++changes; };
    }
    // Runs even when an ASSERT in SetUp stopped early, hence the null check. Destroying the root
    // takes the list and its items with it.
    void TearDown() override {
        if (owner) engine::Object::Destroy(&owner->object());
    }

    std::string Jpeg(const std::string& a_strName, int a_nWidth = 64, int a_nHeight = 48) {
        return pictures.Write(a_strName, Encoded(a_nWidth, a_nHeight, false)).string();
    }
    std::string Png(const std::string& a_strName) {
        return pictures.Write(a_strName, Encoded(40, 30, true)).string();
    }
    // Draws columns of alternating red, encodes them and returns the bytes as a string. Building
    // it from iterators keeps zero bytes, which a C string would end at.
    static std::string Encoded(int a_nWidth, int a_nHeight, bool a_bPng) {
        std::shared_ptr<engine::Texture2D> t =
            engine::Texture2D::Create(a_nWidth, a_nHeight, engine::TextureFormat::RGB24);
        for (int y = 0; y < a_nHeight; ++y)
            for (int x = 0; x < a_nWidth; ++x)
                t->SetPixel(x, y, engine::Color{x % 2 ? 0.9f : 0.1f, 0.4f, 0.7f, 1});
        t->Apply();
        const std::vector<uint8_t> bytes = a_bPng ? t->EncodeToPng() : t->EncodeToJpg(90);
        return {bytes.begin(), bytes.end()};
    }
    // Picks the file through the gallery stand-in and waits until the list settles.
    bool Pick(const std::string& a_strPath) {
        // The wait is for exactly one more than before, so a refused or undecodable file makes
        // this return false when the stepping gives up.
        const int before = photos.Count();
        phone::MediaPicker::Of(world.engine()).ScriptGalleryAnswer(a_strPath);
        photos.OnBtnAddFile();
        return world.StepUntil([&] { return photos.Count() == before + 1; });
    }
    size_t PickersOpened() { return phone::MediaPicker::Of(world.engine()).opened().size(); }
    // An empty text means that no popup is open or that the top one has no message, so waiting for
    // a non-empty text is enough to wait for an alert.
    std::string AlertText() {
        HPopup* popup = Navigation::current()->GetCurPopup();
        return popup ? popup->Params.GetString("Message").value_or("") : "";
    }
    std::optional<PhotoAttachmentList::Addresses> Upload() {
        // The outer optional tells whether the task has ended, the inner one holds its result. A
        // task that ended without addresses is thus not taken for one still running; the caller
        // gets nullopt for both, but the unfinished one also fails the expectation below.
        std::optional<std::optional<PhotoAttachmentList::Addresses>> got;
        engine::Spawn(photos.UploadAsync(),
                      std::function<void(std::optional<PhotoAttachmentList::Addresses>)>(
                          [&got](std::optional<PhotoAttachmentList::Addresses> a) { got = std::move(a); }));
        EXPECT_TRUE(world.StepUntil([&] { return got.has_value(); }));
        return got ? *got : std::nullopt;
    }
    // Counts the active children that aren't about to be destroyed. The packaged item put there by
    // SetUp is a child too, yet the tests expect 0 with no photo held, so it has to be inactive
    // once the list is bound.
    size_t ItemObjects() const {
        size_t n = 0;
        for (size_t i = 0; i < fileList->object().childCount(); ++i) {
            const engine::Object* child = fileList->object().GetChild(i);
            if (child->activeSelf() && !child->IsDestroyPending()) ++n;
        }
        return n;
    }

    // Members are destroyed in reverse order, so the photo list and the pictures folder go before
    // the world they were used in.
    test::AppWorld world;
    test::TempDir pictures;
    HDicMark* owner = nullptr;
    HDicMark* fileList = nullptr;
    PhotoAttachmentList photos;
    int changes = 0;
};

TEST_F(PhotoAttachmentListTest, APickedPhotoIsCopiedAsJpegIntoTheImageCacheAndShown) {
    // Runs with a JPEG and then a PNG in the same list; their widths of 64 and 40 tell the two
    // pictures apart.
    for (const bool png : {false, true}) {
        const std::string picked = png ? Png("small.png") : Jpeg("small.jpg");
        ASSERT_TRUE(Pick(picked)) << png;
        const std::string key = photos.Keys().back();
        const std::filesystem::path copy = photos.FilePath(key);
        // An empty address marks a photo that so far exists just on the phone.
        EXPECT_EQ(photos.Url(key), "");
        EXPECT_NE(copy.string(), picked) << "a copy, not the picked file";
        EXPECT_EQ(copy.parent_path().filename(), ".Cache");
        EXPECT_EQ(copy.parent_path().parent_path(), world.dataFolder());
        const std::string bytes = test::TempDir::Read(copy);
        ASSERT_GE(bytes.size(), 3u);
        // FF D8 opens a JPEG file. The cast is needed because char may be signed, where the byte
        // FF would read as -1 and never equal 255.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF) << "JPEG whatever was picked";
        EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
        engine::Object* item = photos.Item(key);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->parent(), &fileList->object());
        EXPECT_EQ(fileList->object().GetChild(fileList->object().childCount() - 1), item) << "last child";
        const engine::SpriteHandle shown = item->FindChild("Image")->GetComponent<engine::Image>()->sprite();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->width, png ? 40 : 64) << "the picked size";
    }
    // Ids count up from 1 in the order of adding, and each photo reported one change.
    EXPECT_EQ(photos.Keys(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(PhotoAttachmentList::PhotoFileName(DateTime(2026, 3, 4, 5, 6, 7)), "photo_20260304_050607.jpg");
}

TEST_F(PhotoAttachmentListTest, FiveAreHeldTheSixthIsRefusedAndIdsAreNeverReused) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Pick(Jpeg("p" + std::to_string(i) + ".jpg"))) << i;
    // Taken after the five picks, so an unchanged number shows that the sixth press was refused
    // before the gallery came up.
    const size_t pickers = PickersOpened();
    photos.OnBtnAddFile();
    ASSERT_TRUE(world.StepUntil([&] { return !AlertText().empty(); }));
    EXPECT_EQ(AlertText(), Language::GetString("ATT_FILE_LIMIT"));
    EXPECT_EQ(PickersOpened(), pickers) << "the gallery does not open";
    EXPECT_EQ(photos.Count(), 5);
    Navigation::current()->PopPopup();

    // Removing one through its own button, then adding one, gives the next id, never the freed one.
    engine::Object* fifth = photos.Item("5");
    ASSERT_NE(fifth, nullptr);
    fifth->FindChild("BtnDelete")->GetComponent<engine::Button>()->onClick().Invoke();
    // The count drops with the click itself; the frames stepped afterwards are for the item's
    // object.
    EXPECT_EQ(photos.Count(), 4);
    EXPECT_EQ(photos.Item("5"), nullptr);
    world.StepFrames(2);
    EXPECT_EQ(ItemObjects(), 4u) << "the item is gone";
    ASSERT_TRUE(Pick(Jpeg("again.jpg")));
    EXPECT_EQ(photos.Keys(), (std::vector<std::string>{"1", "2", "3", "4", "6"}));
    EXPECT_EQ(ItemObjects(), 5u);
}

TEST_F(PhotoAttachmentListTest, TwoQuickAddsAtFourHeldCannotReachASixth) {
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Pick(Jpeg("p" + std::to_string(i) + ".jpg"))) << i;
    // Both answers are ready in advance, so a second opening of the gallery would find a picture
    // to deliver.
    phone::MediaPicker::Of(world.engine()).ScriptGalleryAnswer(Jpeg("a.jpg"));
    phone::MediaPicker::Of(world.engine()).ScriptGalleryAnswer(Jpeg("b.jpg"));
    photos.OnBtnAddFile();
    // The second press has to fall while the first photo is in work. Four are held and one is on
    // its way, which already makes five, so the limit must count the photo in preparation as well.
    ASSERT_TRUE(world.StepUntil([&] { return photos.IsPreparing(); }));
    photos.OnBtnAddFile();  // the first is still being prepared
    ASSERT_TRUE(world.StepUntil([&] { return photos.Count() == 5 && !photos.IsPreparing(); }));
    // Extra frames let a late sixth photo turn up, if there were one, before the count is checked
    // again.
    world.StepFrames(20);
    EXPECT_EQ(photos.Count(), 5);
    EXPECT_EQ(AlertText(), Language::GetString("ATT_FILE_LIMIT"));
}

TEST_F(PhotoAttachmentListTest, AFileThatDoesNotDecodeAddsNothing) {
    // The name ends in .jpg but the content is plain text, so the refusal has to come from
    // decoding and not from the extension.
    phone::MediaPicker::Of(world.engine())
        .ScriptGalleryAnswer(pictures.Write("broken.jpg", "no JPEG").string());
    photos.OnBtnAddFile();
    ASSERT_TRUE(world.StepUntil([&] {
        return UIToast::current() &&
               UIToast::current()->TextMessage->text() == Language::GetString("NOT_SUPPORT_IMAGE");
    }));
    // The toast alone doesn't prove that nothing follows, so some frames pass before the list, its
    // objects and the change counter are checked.
    world.StepFrames(10);
    EXPECT_EQ(photos.Count(), 0);
    EXPECT_EQ(ItemObjects(), 0u);
    EXPECT_EQ(changes, 0);
}

TEST_F(PhotoAttachmentListTest, StoredPartsAddressesAndLocalFilesAreTakenInOrder) {
    const std::string local = Jpeg("kept.jpg");
    const std::string address = world.server.FileUrl("ATTACHED/seen.jpg");
    // The address is built first, then the server stops, so the picture behind it can't be
    // fetched.
    world.server.loopback().Stop();
    // Five parts go in: the address, an empty one, 12345 with its five characters, the local file
    // and a path without a file. The second and third are dropped and use up no id, so the rest
    // become 1, 2 and 3.
    photos.AddStored(address + ",,12345," + local + ",/no/such/photo.jpg");
    EXPECT_EQ(photos.Keys(), (std::vector<std::string>{"1", "2", "3"})) << "parts of 5 or fewer skipped";
    EXPECT_EQ(photos.Url("1"), address);
    EXPECT_EQ(photos.FilePath("1"), "");
    EXPECT_EQ(photos.FilePath("2"), local);
    // A path is kept even though no such file exists; it just never gets a picture.
    EXPECT_EQ(photos.FilePath("3"), "/no/such/photo.jpg");
    // Waiting for the local picture first shows that loading does run, which gives the two null
    // checks after it their meaning.
    ASSERT_TRUE(world.StepUntil([&] { return photos.Picture("2") != nullptr; })) << "a local file is loaded";
    world.StepFrames(20);
    EXPECT_EQ(photos.Picture("1"), nullptr) << "offline: no picture";
    EXPECT_EQ(photos.Picture("3"), nullptr);
    photos.Item("3")->FindChild("BtnDelete")->GetComponent<engine::Button>()->onClick().Invoke();
    EXPECT_EQ(photos.Keys(), (std::vector<std::string>{"1", "2"}))
        << "a photo without picture stays deletable";
}

TEST_F(PhotoAttachmentListTest, ATapOpensThePictureFullSize) {
    ASSERT_TRUE(Pick(Jpeg("big.jpg")));
    // The button on the item itself opens the picture, while its BtnDelete child removes it.
    photos.Item("1")->GetComponent<engine::Button>()->onClick().Invoke();
    ASSERT_TRUE(world.StepUntil([&] { return !world.Opened().empty(); })) << "the phone's own viewer";
    EXPECT_EQ(std::filesystem::path(world.Opened().back()).extension(), ".jpg");
}

TEST_F(PhotoAttachmentListTest, UploadsSendOnlyLocalPhotosOneByOneAndKeepTheListOrder) {
    const std::string first = world.server.FileUrl("ATTACHED/first.jpg");
    // Makes the order stored address, JPEG, PNG with the ids 1, 2 and 3, so just the last two have
    // a local file to send.
    photos.AddStored(first);
    ASSERT_TRUE(Pick(Jpeg("a.jpg", 30, 20)));
    ASSERT_TRUE(Pick(Png("b.png")));
    const std::vector<std::string> locals = {photos.FilePath("2"), photos.FilePath("3")};
    // Earlier requests to the same path are counted first, so the new ones start at this index.
    const size_t before = world.server.RequestsTo(test::AppServer::kFilePath).size();

    const std::optional<PhotoAttachmentList::Addresses> got = Upload();
    ASSERT_TRUE(got);
    const std::vector<test::RecordedRequest> sent = world.server.RequestsTo(test::AppServer::kFilePath);
    ASSERT_EQ(sent.size(), before + 2) << "only the two new ones";
    ASSERT_EQ(got->entries.size(), 3u);
    EXPECT_EQ(got->entries[0], first);
    EXPECT_EQ(got->failed, 0);
    for (size_t i = 0; i < 2; ++i) {
        // Request i belongs to local photo i, but its address is entry i + 1, since entry 0 is the
        // stored address that was passed through unsent.
        const test::RecordedRequest& request = sent[before + i];
        const std::string name = std::filesystem::path(locals[i]).filename().string();
        EXPECT_EQ(request.Field("f"), "UploadFile") << i;
        EXPECT_EQ(request.Field("dn"), "ATTACHED") << i;
        // The user number is the one seeded in SetUp.
        EXPECT_EQ(request.Field("uno"), "12") << i;
        EXPECT_EQ(request.Field("ssk"), "sess-12") << i;
        ASSERT_EQ(request.files.size(), 1u) << i;
        EXPECT_EQ(request.files[0].fileName, name) << "in list order";
        EXPECT_EQ(request.files[0].content, test::TempDir::Read(locals[i])) << "the file's bytes";
        EXPECT_EQ(got->entries[i + 1], world.server.FileUrl("ATTACHED/" + name)) << i;
    }
    EXPECT_EQ(got->Joined(), got->entries[0] + "," + got->entries[1] + "," + got->entries[2]);
}

TEST_F(PhotoAttachmentListTest, AFailedUploadGivesAnEmptyEntryAndIsCounted) {
    ASSERT_TRUE(Pick(Jpeg("a.jpg")));
    ASSERT_TRUE(Pick(Jpeg("b.jpg")));
    // A session the server does not know refuses every upload without an address.
    world.server.SetSession(12, "another");
    // The upload still returns a result when each photo fails; the trouble shows in the entries
    // and in the counter.
    std::optional<PhotoAttachmentList::Addresses> got = Upload();
    ASSERT_TRUE(got);
    // Two empty entries joined by one comma: a failed photo keeps its place instead of moving the
    // others up.
    EXPECT_EQ(got->Joined(), ",");
    EXPECT_EQ(got->failed, 2);
    world.server.loopback().Stop();
    // Both photos are tried again, and the counter says 2 rather than 4 because it belongs to one
    // upload, not to the list.
    got = Upload();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Joined(), ",") << "offline";
    EXPECT_EQ(got->failed, 2);
}

}  // namespace
