#pragma once

#include <string>
#include <string_view>

namespace vesko::engine {

// UTF-8 to code points; malformed bytes become U+FFFD, so bad text never stops the reader.
std::u32string DecodeUtf8(std::string_view a_utf8);
std::string EncodeUtf8(std::u32string_view a_text);
void AppendUtf8(std::string& a_out, char32_t a_c);

}  // namespace vesko::engine
