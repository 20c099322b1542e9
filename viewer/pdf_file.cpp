#include "viewer/pdf_file.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vemo::viewer {
namespace {

// Page contents repeat the same few operators: the fastest level compresses them nearly as well
// as the default, in a fraction of the time. Data written once, as fonts, is made small.
constexpr int kFastCompression = 1;
constexpr int kSmallCompression = 9;

// The number times 10^Decimals, rounded half away from zero, written with its point put back.
// The scale is a constant of each instance: a division by a constant is a multiplication.
template <int Decimals>
void appendScaled(std::string& out, double value) {
  constexpr std::uint64_t kScale = [] {
    std::uint64_t scale = 1;
    for (int i = 0; i < Decimals; ++i) scale *= 10;
    return scale;
  }();
  const double scaled = value * static_cast<double>(kScale);
  if (!(std::abs(scaled) <= 9e15)) {  // also NaN
    out += '0';
    return;
  }
  // The part cut off by the conversion is exact.
  auto n = static_cast<std::int64_t>(scaled);
  const double cut = scaled - static_cast<double>(n);
  n += cut >= 0.5 ? 1 : cut <= -0.5 ? -1 : 0;
  const bool negative = n < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  std::uint64_t whole = magnitude / kScale, fraction = magnitude % kScale;
  char digits[32];
  char* const end = digits + sizeof digits;
  char* p = end;
  if (fraction != 0) {
    int places = Decimals;
    while (fraction % 10 == 0) fraction /= 10, --places;
    for (; places > 0; --places, fraction /= 10) *--p = static_cast<char>('0' + fraction % 10);
    *--p = '.';
  }
  // Two digits a step for the whole part, which is most of what is written.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  for (; whole >= 100; whole /= 100) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * (whole % 100), 2);
  }
  if (whole >= 10) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * whole, 2);
  } else {
    *--p = static_cast<char>('0' + whole);
  }
  if (negative) *--p = '-';
  out.append(p, static_cast<std::size_t>(end - p));
}

}  // namespace

void appendNumber(std::string& out, double value, int decimals) {
  // Integer arithmetic into a buffer filled from its end: a report writes a few million
  // numbers, and formatting doubles through the standard library's general routines was most of
  // the writer's time.
  static constexpr std::array kAppend = {&appendScaled<0>, &appendScaled<1>, &appendScaled<2>,
                                         &appendScaled<3>, &appendScaled<4>, &appendScaled<5>,
                                         &appendScaled<6>};
  kAppend[static_cast<std::size_t>(std::clamp(decimals, 0, 6))](out, value);
}

std::string pdfTextString(const QString& text) {
  std::string out = "<FEFF";
  char hex[8];
  for (QChar c : text) {
    std::snprintf(hex, sizeof hex, "%04X", c.unicode());
    out += hex;
  }
  out += '>';
  return out;
}

void PdfFile::FreeCompressor::operator()(libdeflate_compressor* c) const {
  libdeflate_free_compressor(c);
}

PdfFile::PdfFile(QIODevice& device) : m_device(device) {
  // A binary comment on the second line tells transfer programs the file is not text.
  put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

int PdfFile::reserve() {
  m_offsets.push_back(-1);
  return static_cast<int>(m_offsets.size());
}

void PdfFile::put(std::string_view bytes) {
  if (!m_ok) return;
  const qint64 written = m_device.write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (written != static_cast<qint64>(bytes.size())) m_ok = false;
  m_offset += static_cast<qint64>(bytes.size());
}

void PdfFile::writeObject(int id, std::string_view body) {
  m_offsets.at(static_cast<std::size_t>(id - 1)) = m_offset;
  put(std::to_string(id));
  put(" 0 obj\n");
  put(body);
  put("\nendobj\n");
}

void PdfFile::writeStream(int id, std::string_view dictionary, std::string_view data, bool small) {
  // A compressor holds its tables and is made once for the whole file.
  Compressor& compressor = small ? m_small : m_fast;
  if (!compressor)
    compressor.reset(libdeflate_alloc_compressor(small ? kSmallCompression : kFastCompression));
  if (!compressor) {
    m_ok = false;
    return;
  }
  // Only ever grown: resizing down and up again would clear the bytes each time.
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), data.size());
  if (m_compressed.size() < bound) m_compressed.resize(bound);
  const std::size_t size = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(),
                                                    m_compressed.data(), m_compressed.size());
  if (size == 0) {
    m_ok = false;
    return;
  }
  const std::string_view bytes(m_compressed.data(), size);
  m_offsets.at(static_cast<std::size_t>(id - 1)) = m_offset;
  put(std::to_string(id));
  put(" 0 obj\n<<");
  put(dictionary);
  put(" /Filter /FlateDecode");
  put(" /Length ");
  put(std::to_string(bytes.size()));
  put(">>\nstream\n");
  put(bytes);
  put("\nendstream\nendobj\n");
}

bool PdfFile::finish(int catalog, int info) {
  const qint64 xref = m_offset;
  std::string table = "xref\n0 " + std::to_string(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
  char entry[32];
  for (qint64 offset : m_offsets) {
    if (offset < 0) return false;
    std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
    table += entry;
  }
  table += "trailer\n<</Size " + std::to_string(m_offsets.size() + 1) + " /Root " +
           std::to_string(catalog) + " 0 R /Info " + std::to_string(info) +
           " 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  put(table);
  return m_ok;
}

}  // namespace vemo::viewer
