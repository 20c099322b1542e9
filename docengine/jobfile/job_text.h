// Texts in a job file are UTF-8; the engine measures and the viewer draws them through this one
// decoder, so both read every byte alike.
#pragma once

#include <string>
#include <string_view>

namespace vemo::jobfile {

// Decodes UTF-8; a byte that does not start a valid sequence is read as Windows-1252 (older
// texts), so no input is lost or refused.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

}  // namespace vemo::jobfile
