/*
 * Turns a job file into a text listing, one line per record, and checks that listing against a
 * stored reference. listJobFile reads the file and writes a header line. For each page it then
 * writes a page line and passes every draw record through std::visit to RecordLister, which prints
 * floats with num and texts with quoted. expectMatchesReference either rewrites the stored
 * reference or compares against it. On a mismatch it saves the new listing in the temp directory
 * and attaches the output of diff -u to a gtest failure.
 */
#include "planner/reports/tests/job_listing.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "docengine/jobfile/job_reader.h"

namespace torvane {

namespace fs = std::filesystem;
using namespace vemo::jobfile;

namespace {

std::string num(float v) {
  char buf[32];
  // With no precision given, std::to_chars writes the shortest form that round-trips, with no
  // locale and no trailing zeros: 1.5f gives "1.5" and 2.0f gives "2". 32 bytes is enough for any
  // float.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string quoted(const std::string& text) {
  const std::string kDate = "Report Date: ";
  // Any text that begins with the prefix becomes the prefix plus <today>, whatever follows it. The
  // header title passes through here too, so the same rule applies to it.
  return "\"" + (text.starts_with(kDate) ? kDate + "<today>" : text) + "\"";
}

// The values match the Align enum of ReportDocument (0 left, 1 centre, 2 right); any other value
// prints "?".
const char* alignName(int16_t a) {
  switch (a) {
    case 0:
      return "left";
    case 1:
      return "centre";
    case 2:
      return "right";
    default:
      return "?";
  }
}

// std::visit picks the overload that matches each record's alternative exactly; the template
// catches every alternative that has no overload of its own.
struct RecordLister {
  std::ostream& out;
  void operator()(const TextRecord& r) {
    out << "text " << num(r.x) << ' ' << num(r.y) << ' ' << alignName(r.alignment) << ' '
        << quoted(r.text) << '\n';
  }
  void operator()(const PageFieldRecord& r) {
    out << (r.isCount ? "pagecount " : "pageno ") << num(r.x) << ' ' << num(r.y) << ' '
        << alignName(r.alignment) << ' ' << r.fourth << '\n';
  }
  void operator()(const LineRecord& r) {
    out << "line " << num(r.x1) << ' ' << num(r.y1) << ' ' << num(r.x2) << ' ' << num(r.y2)
        << " width " << num(r.width) << " colour " << r.colour << '\n';
  }
  void operator()(const ShapeRecord& r) {
    out << (r.isEllipse ? "ellipse " : "rect ") << num(r.x1) << ' ' << num(r.y1) << ' ' << num(r.x2)
        << ' ' << num(r.y2) << " width " << num(r.width) << " colours " << r.colour1 << ' '
        << r.colour2 << '\n';
  }
  void operator()(const FontRecord& r) {
    out << "font style " << r.style << " size " << num(r.size) << " colour " << r.colour << ' '
        << quoted(r.face) << '\n';
  }
  void operator()(const FontSpacingRecord& r) { out << "spacing " << r.spacing << '\n'; }
  // The reports draw nothing else; any other record shows up by its kind alone.
  template <typename Other>
  void operator()(const Other&) {
    out << "other record\n";
  }
};

// TORVANE_REFERENCE_DIR is a macro fixed at compile time, so the reference location does not
// depend on the working directory.
fs::path referencePath(const std::string& name) {
  return fs::path(TORVANE_REFERENCE_DIR) / (name + ".txt");
}

}  // namespace

std::string listJobFile(const std::string& path) {
  const JobReadResult read = readJobFile(path);
  // An empty document means the reader refused the file; its error text becomes the exception
  // message.
  if (!read.document) throw std::runtime_error(read.error);
  const JobDocument& doc = *read.document;
  std::ostringstream out;
  out << "title " << quoted(std::string(fixedText(doc.header.title))) << " units "
      << doc.header.units << " viewCode " << doc.header.viewCode << " endMode "
      << doc.header.endMode << " delete " << doc.header.deleteAfterUse << " pages "
      << doc.header.pageCount << '\n';
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    const JobPage& page = doc.pages[p];
    // Pages are numbered from 1 in the listing, though the loop index starts at 0.
    out << "page " << p + 1 << " paper " << page.setup.paper << " orientation "
        << page.setup.orientation << " value " << page.setup.pageValue << '\n';
    forEachDrawRecord(doc, page, [&](const DrawRecord& r) { std::visit(RecordLister{out}, r); });
  }
  return out.str();
}

void expectMatchesReference(const std::string& listing, const std::string& name) {
  const fs::path stored = referencePath(name);
  // Only the first character is checked, so "1" or "1x" rewrites the reference, while "0" or an
  // unset variable compares. After a rewrite the function returns, so the test passes.
  if (const char* update = std::getenv("TORVANE_UPDATE_REFERENCES"); update && *update == '1') {
    std::ofstream(stored, std::ios::binary) << listing;
    return;
  }
  std::ifstream in(stored, std::ios::binary);
  // ASSERT_TRUE returns from this void function only; the calling test carries on.
  ASSERT_TRUE(in) << "no stored listing " << stored;
  // The file is read whole in binary mode, so line endings are compared byte for byte with the
  // listing.
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  if (expected == listing) return;

  // The new listing stays in the temp directory so it can be inspected or copied over the
  // reference.
  const fs::path actual = fs::temp_directory_path() / (name + ".actual.txt");
  std::ofstream(actual, std::ios::binary) << listing;
  std::string diff;
  const std::string command = "diff -u '" + stored.string() + "' '" + actual.string() + "'";
  // If the pipe cannot be opened, diff stays empty and the failure still names both files.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) diff.append(buf, n);
    ::pclose(pipe);
  }
  // Long diffs are cut at 20000 characters so the test output stays readable.
  if (diff.size() > 20000) diff = diff.substr(0, 20000) + "\n[diff cut]\n";
  ADD_FAILURE() << "the report differs from " << stored << " (new listing in " << actual << "):\n"
                << diff
                << "After reviewing the change: TORVANE_UPDATE_REFERENCES=1 ctest --test-dir build "
                   "-R ReportListing";
}

}  // namespace torvane
