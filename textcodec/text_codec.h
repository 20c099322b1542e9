// Texts are UTF-8; older plan files and job texts may hold Windows-1252. Plan-file lines and
// job-file texts are read through these functions, so both read every byte alike.
#pragma once

#include <string>
#include <string_view>

namespace textcodec {

// The character of a Windows-1252 byte. The five codes the code page leaves undefined stand for
// the C1 control characters of the same number.
char32_t fromWindows1252(unsigned char byte);

bool isValidUtf8(std::string_view bytes);
// Decodes UTF-8; a byte that does not start a valid sequence is read as Windows-1252, so no
// input is lost or refused.
std::u32string decodeUtf8(std::string_view bytes);
std::string encodeUtf8(std::u32string_view text);
// Every byte as its Windows-1252 character, in UTF-8.
std::string windows1252ToUtf8(std::string_view bytes);

}  // namespace textcodec
