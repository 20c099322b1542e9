// The bytes of a PDF file, written front to back onto a device: numbered objects, compressed
// streams, and the cross-reference table that lets a reader find each object.
#pragma once

#include <QIODevice>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct libdeflate_compressor;

namespace vemo::viewer {

// Appends a number the way PDF spells it: fixed notation, at most `decimals` places, no
// trailing zeros (coordinates need no more than a hundredth of a device dot).
void appendNumber(std::string& out, double value, int decimals = 2);
// A text string for the document information: UTF-16 with a byte order mark, in hex.
std::string pdfTextString(const QString& text);

class PdfFile {
 public:
  explicit PdfFile(QIODevice& device);
  ~PdfFile();
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;

  // A number for an object written later; objects may be written in any order.
  int reserve();
  // Writes object `id` whole: its dictionary, array or other value.
  void writeObject(int id, std::string_view body);
  // Writes object `id` as a stream with its dictionary entries (without << >> or /Length),
  // compressed fast, or `small` at the cost of time (for data written once, as fonts).
  void writeStream(int id, std::string_view dictionary, std::string_view data, bool small = false);
  // The cross-reference table and trailer: the file is complete. Every reserved object must be
  // written by then. False when any write to the device failed.
  bool finish(int catalog, int info);

 private:
  struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const;
  };
  using Compressor = std::unique_ptr<libdeflate_compressor, FreeCompressor>;

  // An object waiting for its turn: the file keeps the order of the calls. A fast stream's data
  // is compressed on a thread of its own while the pages after it are drawn.
  struct Pending {
    int id = 0;
    bool stream = false;
    std::string dictionary;
    std::string data;  // the object's body, or the stream's data
    std::string compressed;
    bool done = false;  // the compression ended (guarded by m_mutex)
    bool failed = false;
  };

  void put(std::string_view bytes);
  void putObject(int id, std::string_view body);
  void putStream(int id, std::string_view dictionary, std::string_view compressed);
  // Writes the waiting objects whose turn has come; `all` waits for every compression, otherwise
  // only for as many as keep the waiting pages few.
  void drain(bool all);
  void compressQueued();  // the compressing thread

  QIODevice& m_device;
  qint64 m_offset = 0;
  std::vector<qint64> m_offsets;  // by object number - 1; -1 until written
  bool m_ok = true;
  std::string m_compressed;
  Compressor m_fast, m_small;

  std::deque<std::unique_ptr<Pending>> m_pending;  // in the order of the calls
  std::mutex m_mutex;
  std::condition_variable m_queued, m_compressedOne;
  std::deque<Pending*> m_toCompress;  // guarded by m_mutex
  bool m_stopping = false;             // guarded by m_mutex
  std::thread m_compressor;
};

}  // namespace vemo::viewer
