/*
 * Turns the text fields of a hospital row into values that can be shown, dialled or opened.
 * ReadContact works in a fixed order: it lifts the further numbers out of the remark, merges them
 * with the main number, then takes the number to dial from the result. The link and the photo list
 * are built independently of that. No state is kept and the row is only read.
 */
#include "features/maps/hospital/HospitalContact.h"

#include <charconv>

#include "features/maps/hospital/HospitalRow.h"
#include "framework/core/data/HString.h"
#include "framework/core/storage/UriEscape.h"
#include "platform/engine/Url.h"

namespace vesko::hospital {

namespace {

// Empty pieces are kept, so there is at least one entry: "" gives one empty string and "a,,b"
// gives three.
std::vector<std::string> SplitComma(std::string_view a_strText) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = a_strText.find(',', start);
        parts.emplace_back(a_strText.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

std::string CutBefore(std::string a_strText, char a_cStop) {
    const size_t at = a_strText.find(a_cStop);
    if (at != std::string::npos) a_strText.resize(at);
    return a_strText;
}

}  // namespace

Contact ReadContact(const HKeyValueDataNode& a_row) {
    Contact contact;
    contact.remark = CleanField(a_row, "memo");
    // An unclosed element gives no content, so the remark stays whole.
    const std::string numbers = HString::ParsingXml(contact.remark, "tel", 0, -1, "").ToString();
    if (!numbers.empty()) {
        const std::string element = "<tel>" + numbers + "</tel>";
        const size_t at = contact.remark.find(element);
        // Erased only when the remark spells the element exactly this way; otherwise the remark
        // keeps it and the numbers are still used.
        if (at != std::string::npos) contact.remark.erase(at, element.size());
        contact.further = SplitComma(numbers);
    }
    const HKeyValueDataNode* tel = a_row.FindChild("dutyTel1");
    const std::string mainNumber = tel ? tel->Value() : "";
    contact.phoneText = mainNumber;
    // The search covers the text built so far, so repeats are dropped, and so is a number
    // contained in another: after "02-1234", "1234" adds nothing.
    for (const std::string& number : contact.further)
        if (!number.empty() && contact.phoneText.find(number) == std::string::npos)
            contact.phoneText += "\n" + number;
    // Without a main number the merged text begins with a line break, where FirstNumber would cut
    // it to nothing, so the list is read directly.
    if (mainNumber.empty()) {
        contact.dialNumber = contact.further.empty() ? "" : contact.further.front();
    } else {
        contact.dialNumber = FirstNumber(contact.phoneText);
    }
    return contact;
}

std::string FirstNumber(std::string a_strText) {
    // Each pass only shortens the text, so the order of the stops does not matter: "02-123~4, 5"
    // gives "02-123".
    for (char stop : {'~', ' ', '\n', ','}) a_strText = CutBefore(std::move(a_strText), stop);
    return a_strText;
}

std::string PlainDecimal(double a_dValue) {
    // Room for any finite double in fixed notation, which can exceed 300 characters. to_chars
    // ignores the locale, so no decimal comma can mix with the link's separators.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, a_dValue, std::chars_format::fixed);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

std::string DirectionsLink(std::string_view a_strBase, std::string_view a_strName, std::string_view a_strLat,
                           std::string_view a_strLng) {
    std::string link(a_strBase);
    link += "/link/to/";
    UriEscape::AppendEscaped(link, a_strName);
    link += ",";
    link += a_strLat;
    link += ",";
    link += a_strLng;
    return link;
}

std::string DirectionsLink(std::string_view a_strBase, const HKeyValueDataNode& a_row) {
    const HKeyValueDataNode* name = a_row.FindChild("dutyName");
    return DirectionsLink(a_strBase, name ? name->Value() : "", PlainDecimal(Latitude(a_row)),
                          PlainDecimal(Longitude(a_row)));
}

std::vector<std::string> PhotoAddresses(const HKeyValueDataNode& a_row) {
    std::vector<std::string> addresses;
    for (std::string& entry : SplitComma(CleanField(a_row, "photoUrls")))
        if (engine::IsWebAddress(entry)) addresses.push_back(std::move(entry));
    return addresses;
}

bool HasPhotoText(const HKeyValueDataNode& a_row) { return !CleanField(a_row, "photoUrls").empty(); }

}  // namespace vesko::hospital
