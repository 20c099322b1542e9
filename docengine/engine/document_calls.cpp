// Opening, paging and ending documents; the background view's message handling.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "docengine/engine/document_table.h"
#include "docengine/engine/utf8_text.h"
#include "docengine/engine/viewer_launch.h"
#include "docengine/include/vemo32.h"
#include "textcodec/text_codec.h"
#include "docengine/platform/folders.h"

using namespace vemo::engine;
namespace jf = vemo::jobfile;
namespace pf = vemo::platform;

namespace {

// The library's base address, recorded by LIBMAIN at load.
void* g_instance = nullptr;

// Each wait step is 10 ms, so the default of 10000 ms is 1000 attempts.
constexpr int kHandshakeWaitMs = 10;
constexpr int kHandshakeDefaultMs = 10000;

// How long vpStartDoc waits for the background viewer: about ten seconds, or the milliseconds
// VEMO_HANDSHAKE_WAIT_MS gives (0 to 60000), so a test of a silent viewer need not sit it out.
int handshakeAttempts() {
  int ms = kHandshakeDefaultMs;
  if (const char* chosen = std::getenv("VEMO_HANDSHAKE_WAIT_MS"); chosen && *chosen) {
    int value = 0;
    const char* end = chosen + std::strlen(chosen);
    const auto [stop, ec] = std::from_chars(chosen, end, value);
    // Only a whole decimal string in range replaces the default. "250" gives 25 attempts, "5" or
    // "0" gives none, and "70000", "-1" or "10x" keep 1000.
    if (ec == std::errc() && stop == end && value >= 0 && value <= 60000) ms = value;
  }
  return ms / kHandshakeWaitMs;
}

int createExclusive(const std::string& path) {
  // O_EXCL makes the open fail with EEXIST rather than reuse an existing file. The file is
  // readable by its owner only and is closed in any program the process executes.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

// The first free name vmc00001.vmc ... vmc09999.vmc in the temporary folder, created at once so
// no other process can take it in between.
int createGeneratedFile(std::string& path) {
  const std::string folder = pf::temporaryFolder();
  // The loop stops at the first name it creates or at any error other than EEXIST; if all 9999
  // names exist, it returns -1 with errno EEXIST.
  for (int i = 1; i <= 9999; ++i) {
    char name[16];
    // i = 1 gives "vmc00001.vmc", twelve characters plus the terminator in sixteen bytes; the name
    // is appended to the folder as the folder stands.
    std::snprintf(name, sizeof name, "vmc%05d.vmc", i);
    path = folder + name;
    const int fd = createExclusive(path);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

std::string absolutePath(std::string_view name) {
  // name must not be empty; vpStartDoc calls this only after trimming it and checking that.
  if (name.front() == '/') return std::string(name);
  char cwd[4096];
  // If the current folder cannot be read, the relative name is kept as given.
  if (!::getcwd(cwd, sizeof cwd)) return std::string(name);
  return std::string(cwd) + "/" + std::string(name);
}

int32_t viewCodeFor(int16_t flags) {
  // The lowest of these bits wins: flags 768 (256 and 512) give 256, and none of them gives 64.
  for (int32_t code : {128, 256, 512, 1024})
    if (flags & code) return code;
  return 64;
}

void fillHeader(Document& d, int32_t ownerWindow, std::string_view title, int16_t units,
                int16_t flags) {
  jf::JobHeader& h = d.header;
  std::memcpy(h.formatVersion.data(), jf::kFormatVersion.data(), h.formatVersion.size());
  h.inUse = 1;
  h.fileNumber = d.number;
  h.docState = jf::kDocStarted;
  jf::setFixedText(h.title, trimSpaces(title));
  // Each flag is kept at its own bit value, so faxFlags is 0 or 2 and mailFlags is 0 or 4, not 0
  // or 1.
  h.backgroundView = flags & 1;
  h.alwaysOne = 1;
  h.faxFlags = static_cast<int16_t>(flags & 2);
  h.mailFlags = static_cast<int16_t>(flags & 4);
  h.flag8 = static_cast<int16_t>(flags & 8);
  h.flag16 = static_cast<int16_t>(flags & 16);
  h.flag32 = static_cast<int16_t>(flags & 32);
  h.ownerWindow = ownerWindow;
  h.units = units;
  h.viewCode = viewCodeFor(flags);
  h.startFlags = flags;
  h.flag2048 = flags & 2048;
  h.flag8192 = flags & 8192;
  h.copies = 1;
}

// Starts the background view: this document's endpoint, the viewer with "/BV", and the wait for
// its handshake. Without an answer the document carries on as an ordinary one.
void startBackgroundView(Document& d) {
  // The wait runs only if the viewer started. It ends early once DUMMYWINDOWPROC has recorded the
  // viewer's window from its hello.
  if (startDetached(viewerProgram(), {"/BV", d.path}) == ViewerStart::Started) {
    const int attempts = handshakeAttempts();
    for (int i = 0; i < attempts && d.header.viewerWindow == 0; ++i)
      d.endpoint->handleOne(kHandshakeWaitMs);
  }
  // Dropping the endpoint makes inBackgroundView false for the rest of the document.
  if (d.header.viewerWindow == 0) {
    d.header.backgroundView = 0;
    d.endpoint.reset();
  }
}

bool inBackgroundView(const Document& d) {
  // All three must hold: the flag, a live endpoint and a viewer that answered.
  return d.header.backgroundView != 0 && d.endpoint && d.header.viewerWindow != 0;
}

void writeBookmarkTable(Document& d) {
  bool any = false;
  for (const Bookmark& b : bookmarkTable()) {
    if (b.doc != d.number || b.page == 0) continue;
    // The table starts at the file's current end, at this document's first bookmark with a page;
    // if there is no such bookmark, the position is left at 0.
    if (!any) d.header.bookmarkTablePos = d.position();
    any = true;
    d.writeEnd([&](jf::Bytes& out) { jf::appendBookmarkEntry(out, b.page, b.text); });
  }
  if (!any) d.header.bookmarkTablePos = 0;
}

void releaseBookmarks(int16_t doc) {
  // Each of the document's entries is set to a default Bookmark, whatever page it had.
  for (Bookmark& b : bookmarkTable())
    if (b.doc == doc) b = Bookmark{};
}

std::optional<int32_t> parsePositive(std::string_view text) {
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12" gives 12; "", "0", "-3" and "12a" give nothing.
  if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

__attribute__((constructor)) void onLoad() {
  Dl_info info{};
  ::dladdr(reinterpret_cast<void*>(&onLoad), &info);
  LIBMAIN(info.dli_fbase, 1, nullptr);
}

}  // namespace

extern "C" {

int32_t LIBMAIN(void* instance, int32_t reason, void* /*reserved*/) {
  // Only reason 1 records the instance; every other reason returns 0 and leaves the instance as it
  // was.
  if (reason != 1) return 0;
  g_instance = instance;
  return 1;
}

intptr_t DUMMYWINDOWPROC(int32_t window, uint32_t message, uintptr_t /*wParam*/, intptr_t lParam) {
  if (message != VP_WM_COPYDATA || lParam == 0) return 0;
  const auto* data = reinterpret_cast<const VPCOPYDATA*>(lParam);
  // The window number is that of a document's endpoint; a message for no known endpoint is
  // ignored.
  Document* d = findDocumentByEndpoint(window);
  if (!d) return 0;
  if (data->dataNumber == pf::kMsgViewerHello) {
    // A hello whose text is not a positive number leaves viewerWindow at 0, so the handshake wait
    // goes on.
    if (auto number = parsePositive(textArg(data->text))) d->header.viewerWindow = *number;
  } else if (data->dataNumber == pf::kMsgCancel) {
    // The cancel is only recorded here; vpCheckAbort hands it to the caller.
    d->abortFlag = 1;
  }
  return 0;
}

int16_t vpStartDoc(int32_t ownerWindow, const char* title, const char* jobFile, int16_t units,
                   int16_t paper, int16_t orientation, int16_t pageValue, int16_t flags) {
  Document* d = takeSlot();
  if (!d) return VP_START_NO_SLOT;
  const int16_t number = d->number;
  const std::string_view name = trimSpaces(textArg(jobFile));
  // A name made only of spaces counts as empty and gets a generated file.
  if (name.empty()) {
    d->fd = createGeneratedFile(d->path);
  } else {
    d->path = absolutePath(name);
    d->fd = createExclusive(d->path);
  }
  if (d->fd < 0) {
    // errno is read before freeSlot can change it. EEXIST is reported only for a name the caller
    // chose, so a generated file that fails reads as cannot create.
    const int16_t result =
        !name.empty() && errno == EEXIST ? VP_START_FILE_EXISTS : VP_START_CANNOT_CREATE;
    freeSlot(number);
    return result;
  }
  fillHeader(*d, ownerWindow, textArg(title), units, flags);
  if (flags & 1) {
    // The handler captures the document's number, not a pointer, and looks the document up on each
    // message. A message that arrives after the slot is freed or the endpoint is dropped goes
    // nowhere.
    d->endpoint = pf::MessageEndpoint::open([number](int32_t dataNumber, const std::string& text) {
      // The size counts the text's terminating NUL.
      const VPCOPYDATA data{dataNumber, static_cast<int32_t>(text.size() + 1), text.c_str()};
      if (Document* doc = findDocument(number); doc && doc->endpoint)
        DUMMYWINDOWPROC(doc->header.engineWindow, VP_WM_COPYDATA, 0,
                        reinterpret_cast<intptr_t>(&data));
    });
    // Without an endpoint there is no background view: the document is an ordinary one.
    if (d->endpoint)
      d->header.engineWindow = d->endpoint->number();
    else
      d->header.backgroundView = 0;
  }
  // The header reaches the file before the viewer is started on it.
  d->writeHeader();
  // The flag is cleared before the handshake, so a cancel that arrives while waiting stays
  // recorded.
  d->abortFlag = 0;
  if (d->endpoint) startBackgroundView(*d);
  // Every document opens with its first page.
  vpNewPage(number, paper, orientation, pageValue);
  return number;
}

void vpNewPage(int16_t doc, int16_t paper, int16_t orientation, int16_t pageValue) {
  Document* d = findDocument(doc);
  if (!d) return;
  // Takes at most one pending message, without waiting.
  if (d->endpoint) d->endpoint->handleOne(0);
  const int32_t position = d->position();
  constexpr int64_t kPageTableEntry = 4;
  // Besides the page record, 4 bytes are passed for the page's table entry. When write reports
  // failure nothing else happens: no page is counted and no table entry is added.
  if (!d->write([&](jf::Bytes& out) { jf::appendNewPage(out, paper, orientation, pageValue); },
                kPageTableEntry))
    return;
  d->header.pageCount += 1;
  d->pageTable.push_back(position);
  d->header.docState = jf::kDocPages;
  // The header and everything before it reach the file now, so a viewer reading during the
  // background view always finds a consistent page count.
  d->writeHeader();
  if (d->header.pageCount > 1 && inBackgroundView(*d)) {
    // Starting page N finishes page N-1, whose start is the second-last table entry. With three
    // pages the table is [p1, p2, p3], and p2 is sent.
    const int32_t finished = d->pageTable[d->pageTable.size() - 2];
    d->endpoint->send(d->header.viewerWindow, pf::kMsgPageReady, std::to_string(finished));
    d->endpoint->handleOne(0);
  }
  // Each page starts over with Arial at 10 and spacing 0.
  vpFont(doc, 0, 10, 0, "Arial");
  vpFontSpacing(doc, 0);
}

int16_t vpEndDoc(int16_t doc, int16_t mode) {
  Document* d = findDocument(doc);
  if (!d) return 0;
  // The order matters: document end, bookmark table, page table at the recorded position, and the
  // header last, so the header holds both table positions.
  d->writeEnd([](jf::Bytes& out) { jf::appendDocEnd(out); });
  writeBookmarkTable(*d);
  d->header.pageTablePos = d->position();
  d->writeEnd([&](jf::Bytes& out) { jf::appendPageTable(out, d->pageTable); });
  d->header.docState = jf::kDocEnded;
  d->header.endMode = mode;
  d->header.deleteAfterUse = static_cast<int16_t>(mode & 4);
  d->writeHeader();
  // The file is closed before the viewer is told or started.
  d->close();

  ViewerStart viewer = ViewerStart::Started;
  // A background viewer is only told the document is ready. Otherwise, mode bit 2 keeps a new
  // viewer from being started.
  if (inBackgroundView(*d)) {
    d->endpoint->send(d->header.viewerWindow, pf::kMsgDocumentReady, pf::kDocumentReadyText);
    d->endpoint.reset();
  } else if (!(mode & 2)) {
    viewer = startDetached(viewerProgram(), viewerArguments(mode, d->path, d->printerName));
  }
  // A file meant to be deleted after use, which no viewer will use, goes now.
  if ((mode & 4) && ((mode & 2) || viewer != ViewerStart::Started)) ::unlink(d->path.c_str());
  releaseBookmarks(doc);
  freeSlot(doc);
  // The ViewerStart value goes back as the result; when mode bit 2 skips the viewer, the result
  // stays Started.
  return static_cast<int16_t>(viewer);
}

void vpBookmark(int16_t doc, const char* text) {
  Document* d = findDocument(doc);
  if (!d) return;
  // The table holds pages as 16-bit numbers: a page past 32,767 gets no bookmark.
  if (d->header.pageCount > INT16_MAX) return;
  // The text is cut to its first 100 characters, not bytes, before it is encoded again.
  const std::u32string chars = textcodec::decodeUtf8(trimSpaces(textArg(text)));
  Bookmark entry{doc, static_cast<int16_t>(d->header.pageCount),
                 textcodec::encodeUtf8(std::u32string_view(chars).substr(0, 100))};
  // The entry takes 4 bytes plus the text's bytes, at least one: empty text needs 5 bytes and
  // "Ch1" needs 7. When reserveTail fails, no bookmark is made.
  const int64_t entryBytes = 4 + std::max<int64_t>(1, static_cast<int64_t>(entry.text.size()));
  if (!d->reserveTail(entryBytes)) return;
  auto& table = bookmarkTable();
  // A freed entry, one with page 0, is reused before the table grows.
  auto it = std::find_if(table.begin(), table.end(), [](const Bookmark& b) { return b.page == 0; });
  if (it != table.end())
    *it = entry;
  else
    table.push_back(entry);
  d->header.bookmarkCount += 1;
}

void vpSetProgress(int16_t doc, int16_t value) {
  Document* d = findDocument(doc);
  // Outside a background view, progress is dropped.
  if (d && inBackgroundView(*d))
    d->endpoint->send(d->header.viewerWindow, pf::kMsgProgress, std::to_string(value));
}

int32_t vpCheckAbort(int16_t doc) {
  Document* d = findDocument(doc);
  // An unknown document reads as not aborted.
  if (!d) return 0;
  // There is no host message loop to deliver the viewer's cancel; take it here.
  if (d->endpoint) d->endpoint->handleOne(0);
  return d->abortFlag;
}

}  // extern "C"
