#pragma once
// Plan-file text is UTF-8; lines written by older versions may be in Windows-1252.
#include <string>
#include <string_view>

bool isValidUtf8(std::string_view bytes);
// Every byte as the Windows-1252 character of that code, in UTF-8. The five codes that
// Windows-1252 leaves undefined become the C1 control characters of the same code.
std::string windows1252ToUtf8(std::string_view bytes);
// The text itself when it is valid UTF-8, otherwise read as Windows-1252.
std::string utf8OrWindows1252(std::string bytes);
