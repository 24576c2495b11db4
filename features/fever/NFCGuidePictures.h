#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vesko {

// The NFC guide's pictures of the antenna position by phone model: one table for the guide page and one for
// the read prompt. A row matches when its model text occurs anywhere in the device model; the first matching
// row wins, so a longer model text stands before a shorter one it starts with.
class NFCGuidePictures {
public:
    struct Row {
        std::string_view model;
        std::string_view picture;
    };

    static constexpr std::string_view DEFAULT_PAGE_PICTURE = "img_nfc_position_mid_2";

    static std::span<const Row> PageTable();
    static std::span<const Row> PromptTable();

    // The picture of the first row of the table whose model text is in the model; "" when none is.
    static std::string Find(std::span<const Row> a_table, std::string_view a_strModel);
    // The page picture, the default one for a model in no row.
    static std::string PagePicture(std::string_view a_strModel);
    // The prompt picture; "" for a model in no row: that phone gets no prompt picture.
    static std::string PromptPicture(std::string_view a_strModel);
};

}  // namespace vesko
