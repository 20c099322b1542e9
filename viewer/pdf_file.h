// The bytes of a PDF file, written front to back onto a device: numbered objects, compressed
// streams, and the cross-reference table that lets a reader find each object.
#pragma once

#include <QIODevice>
#include <memory>
#include <string>
#include <string_view>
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
  void put(std::string_view bytes);

  struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const;
  };
  using Compressor = std::unique_ptr<libdeflate_compressor, FreeCompressor>;

  QIODevice& m_device;
  qint64 m_offset = 0;
  std::vector<qint64> m_offsets;  // by object number - 1; -1 until written
  bool m_ok = true;
  std::string m_compressed;
  Compressor m_fast, m_small;
};

}  // namespace vemo::viewer
