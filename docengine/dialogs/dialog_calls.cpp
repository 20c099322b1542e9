// The exported utility calls: counted texts, the input box, the progress window and the folder
// queries.
#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "docengine/dialogs/dialogs_ui.h"
#include "docengine/dialogs/ui_module.h"
#include "docengine/include/vemo32.h"
#include "docengine/platform/counted_text.h"
#include "docengine/platform/folders.h"

namespace pf = vemo::platform;
using vemo::dialogs::dialogsUi;

namespace {

std::string textOf(const char* text) {
  return text ? text : "";
}
std::string countedOf(const char* text) {
  return std::string(pf::countedTextView(text));
}

// Progress windows by the handle given to the caller; 0 stands for a window that could not be
// shown, whose progress is then followed without one (and never cancelled).
std::map<int32_t, int32_t>& progressWindows() {
  static std::map<int32_t, int32_t> windows;
  return windows;
}

int32_t progressInit(int32_t owner, const std::string& title) {
  static int32_t lastHandle = 0;
  auto* ui = dialogsUi("progress window");
  const int32_t window = ui ? ui->progressInit(owner, title) : 0;
  progressWindows()[++lastHandle] = window;
  return lastHandle;
}

// The window behind a handle: nullopt for an unknown handle, 0 for one shown without a window.
std::optional<int32_t> progressWindow(int32_t handle) {
  const auto it = progressWindows().find(handle);
  if (it == progressWindows().end()) return std::nullopt;
  return it->second;
}

void progressSet(int32_t handle, int32_t percent, const std::string& status) {
  const auto window = progressWindow(handle);
  if (!window || *window == 0) return;
  if (auto* ui = dialogsUi("progress window"))
    ui->progressSet(*window, std::clamp(percent, 0, 100), status);
}

// A folder with one trailing "/", as a new counted text.
char* folderText(std::string folder) {
  while (!folder.empty() && folder.front() == ' ') folder.erase(0, 1);
  while (!folder.empty() && folder.back() == ' ') folder.pop_back();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return pf::newCountedText(folder);
}

}  // namespace

extern "C" {

VPTEXT vpNewText(const char* text) {
  return pf::newCountedText(textOf(text));
}

int32_t ZQINPUTBOX(int32_t owner, const char* title, const char* prompt, const char* defaultText,
                   VPTEXT* result, int32_t allowBlank) {
  std::string answer;
  bool ok = false;
  if (auto* ui = dialogsUi("input box"))
    ok = ui->inputBox(owner, textOf(title), textOf(prompt), textOf(defaultText), allowBlank != 0,
                      answer);
  if (result) *result = pf::newCountedText(ok ? answer : std::string());
  return ok ? 1 : 0;
}

int32_t zqProgressInit(int32_t owner, const char* title) {
  return progressInit(owner, countedOf(title));
}
int32_t zqProgressInitZ(int32_t owner, const char* title) {
  return progressInit(owner, textOf(title));
}
void zqProgressSet(int32_t handle, int32_t percent, const char* status) {
  progressSet(handle, percent, countedOf(status));
}
void zqProgressSetZ(int32_t handle, int32_t percent, const char* status) {
  progressSet(handle, percent, textOf(status));
}

void zqProgressPos(int32_t handle, int32_t x, int32_t y) {
  const auto window = progressWindow(handle);
  if (!window || *window == 0) return;
  if (auto* ui = dialogsUi("progress window")) ui->progressPos(*window, x, y);
}

void zqProgressShutdown(int32_t handle) {
  const auto window = progressWindow(handle);
  if (!window) return;
  progressWindows().erase(handle);
  if (*window == 0) return;
  if (auto* ui = dialogsUi("progress window")) ui->progressShutdown(*window);
}

int32_t zqProgressIsCancelled(int32_t handle) {
  const auto window = progressWindow(handle);
  if (!window) return 1;
  if (*window == 0) return 0;
  auto* ui = dialogsUi("progress window");
  return !ui || ui->progressIsCancelled(*window) ? 1 : 0;
}

VPTEXT GETTEMPORARYDIR(void) {
  return folderText(pf::temporaryFolder());
}
VPTEXT GETWINDOWSDIR(void) {
  return folderText(pf::systemProfileFolder());
}
VPTEXT GETSYSTEMDIR(void) {
  return folderText(pf::libraryFolder());
}

}  // extern "C"
