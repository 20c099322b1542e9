// Feeds arbitrary bytes to the job-file reader, as a finished and as a growing file: it must
// refuse or accept them without crashing, hanging or reading outside the data.
#include <cstddef>
#include <cstdint>

#include "docengine/jobfile/job_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vemo::jobfile;
  for (ReadMode mode : {ReadMode::Finished, ReadMode::Growing}) {
    const JobReadResult r = readJobBytes(Bytes(data, data + size), "fuzz.vmc", mode);
    if (!r.document) continue;
    // Every picture range handed out must lie inside the kept bytes.
    for (const JobPage& page : r.document->pages)
      forEachDrawRecord(*r.document, page, [&](const DrawRecord& record) {
        if (const auto* picture = std::get_if<PictureDataRecord>(&record))
          if (picture->offset + picture->length > r.document->bytes.size()) __builtin_trap();
      });
    for (const Bookmark& mark : r.document->bookmarks)
      if (r.document->text(mark).data() + mark.textLength >
          reinterpret_cast<const char*>(r.document->bytes.data() + r.document->bytes.size()))
        __builtin_trap();
  }
  return 0;
}
