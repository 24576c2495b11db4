/*
 * Picks picture names for a device model by scanning a constant table for the first row whose text
 * occurs in it. PagePicture and PromptPicture run the same scan, Find, over separate tables and
 * differ on a miss: the page falls back to a default name, the prompt to an empty string. The
 * tables do not cover the same phones: "SM-G973" has a prompt row but no page row, and "SHV-E21"
 * the reverse, so a new phone needs a look at both.
 */
#include "features/fever/NFCGuidePictures.h"

namespace vesko {

namespace {

// Two model texts sharing a picture are two rows, so that the order of the rows is the whole rule.
constexpr NFCGuidePictures::Row kPage[] = {
    {"SHV-E21", "phone_nfc_samsung_galaxy_s3"},
    {"GT-I95", "phone_nfc_samsung_galaxy_s4"},
    {"SHV-E30", "phone_nfc_samsung_galaxy_s4"},
    {"SM-G90", "phone_nfc_samsung_galaxy_s5"},
    {"SM-G92", "phone_nfc_samsung_galaxy_s6"},
    {"SM-G93", "phone_nfc_samsung_galaxy_s7"},
    {"SM-G95", "phone_nfc_samsung_galaxy_s8"},
    {"SM-G96", "phone_nfc_samsung_galaxy_s9"},
    {"SM-N90", "phone_nfc_samsung_note3"},
    {"SM-N91", "phone_nfc_samsung_note4"},
    {"SM-N92", "phone_nfc_samsung_note5"},
    {"SM-N93", "phone_nfc_samsung_note7"},
    {"SM-N95", "phone_nfc_samsung_note8"},
    {"LG-F32", "phone_nfc_lg_g2"},
    {"LG-F40", "phone_nfc_lg_g3"},
    {"LG-F50", "phone_nfc_lg_g4"},
    {"LG-F70", "phone_nfc_lg_g5"},
    {"LGM-G60", "phone_nfc_lg_g6"},
    {"LG-F60", "phone_nfc_lg_v10"},
    {"LG-F80", "phone_nfc_lg_v20"},
    {"Nexus 5X", "phone_nfc_other_nexus5x"},
    {"Nexus 5", "phone_nfc_other_nexus5"},
    {"GRA-L09", "phone_nfc_other_huawei_p8"},
    {"ALE-L21", "phone_nfc_other_huawei_p8lite"},
};

// Several page rows are split here by variant. "SM-G935F" contains "SM-G93" and gets the plain S7
// picture on the page, but here it passes "SM-G930" and stops at "SM-G935", the edge picture.
// "Nexus 5X" has to stay above "Nexus 5", which it contains, or the 5X would get the picture of
// the 5.
constexpr NFCGuidePictures::Row kPrompt[] = {
    {"GT-I95", "phone_nfc_samsung_galaxy_s4_full"},
    {"SHV-E30", "phone_nfc_samsung_galaxy_s4_full"},
    {"SM-G90", "phone_nfc_samsung_galaxy_s5_full"},
    {"SM-G920", "phone_nfc_samung_galaxy_s6_full"},
    {"SM-G925", "phone_nfc_samsung_galaxy_s6_edge_full"},
    {"SM-G928", "phone_nfc_samsung_galaxy_s6_edge_full"},
    {"SM-G930", "phone_nfc_samsung_galaxy_s7_full"},
    {"SM-G935", "phone_nfc_samsung_galaxy_s7_edge_full"},
    {"SM-G950", "phone_nfc_samsung_galaxy_s8_full"},
    {"SM-G955", "phone_nfc_samsung_galaxy_s8p_full"},
    {"SM-G960", "phone_nfc_samsung_galaxy_s9_full"},
    {"SM-G965", "phone_nfc_samsung_galaxy_s9p_full"},
    {"SM-G970", "phone_nfc_samsung_galaxy_s10e_full"},
    {"SM-G973", "phone_nfc_samsung_galaxy_s10_full"},
    {"SM-G975", "phone_nfc_samsung_galaxy_s10p_full"},
    {"SM-N90", "phone_nfc_samsung_note3_full"},
    {"SM-N91", "phone_nfc_samsung_note4_full"},
    {"SM-N92", "phone_nfc_samsung_note5_full"},
    {"SM-N93", "phone_nfc_samsung_note7_full"},
    {"SM-N95", "phone_nfc_samsung_note8_full"},
    {"SM-N96", "phone_nfc_samsung_note9_full"},
    {"LG-F32", "phone_nfc_lg_g2_full"},
    {"LG-F40", "phone_nfc_lg_g3_full"},
    {"LG-F50", "phone_nfc_lg_g4_full"},
    {"LG-F70", "phone_nfc_lg_g5_full"},
    {"LGM-G60", "phone_nfc_lg_g6_full"},
    {"LG-F60", "phone_nfc_lg_v10_full"},
    {"LG-F80", "phone_nfc_lg_v20_full"},
    {"Nexus 5X", "phone_nfc_other_nexus5x_full"},
    {"Nexus 5", "phone_nfc_other_nexus5_full"},
    {"GRA-L09", "phone_nfc_other_huawei_p8_full"},
    {"ALE-L21", "phone_nfc_other_huawei_p8lite_full"},
};

}  // namespace

std::span<const NFCGuidePictures::Row> NFCGuidePictures::PageTable() { return kPage; }
std::span<const NFCGuidePictures::Row> NFCGuidePictures::PromptTable() { return kPrompt; }

std::string NFCGuidePictures::Find(std::span<const Row> a_table, std::string_view a_strModel) {
    // The search is case-sensitive and not tied to the start of the model. An empty model text in
    // a row would match every device and hide the rows below it.
    for (const Row& row : a_table)
        if (a_strModel.find(row.model) != std::string_view::npos) return std::string(row.picture);
    return "";
}

std::string NFCGuidePictures::PagePicture(std::string_view a_strModel) {
    std::string picture = Find(PageTable(), a_strModel);
    return picture.empty() ? std::string(DEFAULT_PAGE_PICTURE) : picture;
}

std::string NFCGuidePictures::PromptPicture(std::string_view a_strModel) {
    return Find(PromptTable(), a_strModel);
}

}  // namespace vesko
