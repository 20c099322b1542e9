// Arbitrary bytes through the reader and, when accepted, every page drawn into a small image:
// damaged numbers (NaN, huge sizes, odd codes) and broken pictures must neither crash nor hang.
// Run the libFuzzer build with ASAN_OPTIONS=detect_leaks=0: Qt's font database keeps fontconfig
// patterns to the end, which the leak check reports at exit.
#include <QGuiApplication>
#include <QPageSize>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "docengine/jobfile/job_reader.h"
#include "viewer/page_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<QGuiApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "page_render_fuzz";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
  using namespace vemo::jobfile;
  JobReadResult read = readJobBytes(Bytes(data, data + size), "fuzz.vmc", ReadMode::Finished);
  if (!read.document) return 0;
  const vemo::viewer::PageRenderer renderer(
      std::make_shared<const JobDocument>(std::move(*read.document)), "/nonexistent",
      QPageSize(QPageSize::Letter));
  for (int i = 0; i < renderer.pageCount() && i < 8; ++i) renderer.renderImage(i, 20);
  return 0;
}
