/*
 * Checks how the device model is read from a text file and how overrides replace the model and the
 * name.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/phone/DeviceInfo.h"
#include "tests/support/TempDir.h"

using vesko::phone::DeviceInfo;
using vesko::test::TempDir;

TEST(DeviceInfoTest, TheModelIsTheProductNameOrAFixedText) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* content;  // none: no file
        std::string model;
    };
    const Case cases[] = {
        {"a product name", "ThinkPad X1 Carbon\n", "ThinkPad X1 Carbon"},
        {"surrounding blanks", "  Board 7 \r\n", "Board 7"},
        {"a blank file", " \n", DeviceInfo::UNKNOWN_MODEL},
        {"no file", nullptr, DeviceInfo::UNKNOWN_MODEL},
    };
    for (const Case& c : cases) {
        const auto file = dir.Path() / c.name;
        // With null content nothing is written, so the path given to ModelFromFile does not exist.
        if (c.content) std::ofstream(file) << c.content;
        EXPECT_EQ(DeviceInfo::ModelFromFile(file), c.model) << c.name;
    }
}

TEST(DeviceInfoTest, OverridesWinUntilReset) {
    DeviceInfo::SetDeviceModelOverride("SM-G991N");
    DeviceInfo::SetDeviceNameOverride("Mina's phone");
    EXPECT_EQ(DeviceInfo::DeviceModel(), "SM-G991N");
    EXPECT_EQ(DeviceInfo::DeviceName(), "Mina's phone");
    // The overrides are static and would outlast this test.
    DeviceInfo::ResetOverrides();
    // Without overrides the answers depend on the machine, so the checks ask only for some model
    // and for a name other than the override.
    EXPECT_FALSE(DeviceInfo::DeviceModel().empty()) << "the system's model, or the fixed text";
    EXPECT_NE(DeviceInfo::DeviceName(), "Mina's phone");
}
