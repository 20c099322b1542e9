// The one notice the document calls give the user: no usable default printer.
#pragma once

namespace vemo::engine {

inline constexpr const char* kNoPrinterCaption = "vemo Print and Preview";
inline constexpr const char* kNoPrinterText =
    "NO Default Printer is installed. In order for "
    "printing / print-previewing to work, you need "
    "to have a default printer installed.";

// Shows the notice: in a message box when the calling program runs a Qt application (through
// the helper module beside this library, so the library itself needs no Qt), else on standard
// error. Callers decide how often.
void showNoPrinterNotice();

}  // namespace vemo::engine
