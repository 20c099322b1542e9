// The senders against SMTP peers on loopback, and the MIME body they send.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "docengine/include/vemo32.h"
#include "docengine/mail/mime_encoding.h"
#include "docengine/mail/tests/smtp_peer.h"

namespace fs = std::filesystem;
using vemo::testing::outputOf;
using vemo::testing::SmtpPeer;

namespace {

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string readFile(const fs::path& path) {
  std::ostringstream s;
  s << std::ifstream(path, std::ios::binary).rdbuf();
  return s.str();
}

// Each test gets its own folder, named from the process id and the test name. Its "in" subfolder
// is where the peers write what they receive: n.eml for message n, n.rcpt for its envelope
// recipients, and session.log for the conversation.
class MailerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("mailer-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an earlier run with the same process id and test name left behind.
    fs::remove_all(folder_);
    // TMPDIR and XDG_CONFIG_HOME, set next, point into this folder. Temporary files made through
    // TMPDIR then land where the .mim check can see them, and TearDown removes them with the
    // folder.
    fs::create_directories(folder_ / "in");
    ::setenv("TMPDIR", folder_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes the bytes as given, with no line-end translation, and returns the path for use as a
  // mailer argument.
  fs::path file(const std::string& name, const std::string& bytes) {
    fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // What Python's email package reads in received message n.
  std::string parsed(int n) {
    return outputOf({"/usr/bin/python3", READ_MESSAGE_SCRIPT,
                     (folder_ / "in" / (std::to_string(n) + ".eml")).string()});
  }
  // The log the peer keeps of the whole conversation.
  std::string session() { return readFile(folder_ / "in" / "session.log"); }

  fs::path folder_;
};

// Four attachments go through one send: every byte value, 5 MiB plus 7 random bytes, and a file
// with a non-ASCII name. They must come back unchanged and in order, with the first one renamed by
// the names argument.
TEST_F(MailerTest, AttachmentsArriveByteForByte) {
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  std::string big(5 * 1024 * 1024 + 7, '\0');
  // The fixed seed 7 makes the large file's content the same on every run.
  std::mt19937 random(7);
  for (char& c : big) c = static_cast<char>(random());
  const fs::path text = file("notes.txt", "first line\r\nsecond line\r\n");
  const fs::path bin = file("table.bin", binary);
  const fs::path large = file("large.bin", big);
  const fs::path named = file("Übersicht plan 2026.txt", "accents");
  // The list mixes "; ", "," and ";" as separators and ends in blank entries, which must be
  // skipped; exactly four attachments are expected.
  const std::string files =
      text.string() + "; " + bin.string() + "," + large.string() + ";" + named.string() + "; ;";
  SmtpPeer peer("mailbox", (folder_ / "in").string());
  const std::string server = peer.server();
  // The blanks around the reply address are dropped, and empty entries in the recipient list yield
  // no envelope recipient, while the To: line keeps the text as written. The note's lines starting
  // with "." and its lone "." line must not end the data early, and each line end, a bare "\n"
  // included, reads back as "\n".
  ASSERT_EQ(vmSendBlindEx(0, server.c_str(), " me@example.org ", "", "", "",
                          "ann@example.org; ;;bob@example.org", "Your plan",
                          "Hello,\r\n.a line with a dot\r\n.\nbye", files.c_str(), "Notes", 0),
            0);
  EXPECT_EQ(readFile(folder_ / "in" / "1.rcpt"), "ann@example.org\nbob@example.org");
  const std::string report = parsed(1);
  EXPECT_NE(
      readFile(folder_ / "in" / "1.eml").find("\r\nTo: ann@example.org; ;;bob@example.org\r\n"),
      std::string::npos);
  EXPECT_NE(report.find("Subject: Your plan\n"), std::string::npos);
  EXPECT_NE(report.find("From: me@example.org\n"), std::string::npos);
  EXPECT_NE(report.find("Date parsed: True\n"), std::string::npos);
  EXPECT_NE(report.find("text 'Hello,\\n.a line with a dot\\n.\\nbye'"), std::string::npos)
      << report;
  // The names argument "Notes" replaces the first file's name; the other files keep their own
  // names, in list order.
  const std::pair<std::string, std::string> expected[] = {{"Notes", readFile(text)},
                                                          {"table.bin", binary},
                                                          {"large.bin", big},
                                                          {"Übersicht plan 2026.txt", "accents"}};
  std::istringstream lines(report);
  int found = 0;
  for (std::string line; std::getline(lines, line);) {
    // Report lines look like "attachment NAME -> PATH": 11 characters of prefix, the name up to
    // the arrow, then the path of the saved bytes.
    if (line.rfind("attachment ", 0) != 0) continue;
    const auto arrow = line.find(" -> ");
    // Guards the index into expected before a fifth attachment line could read past its end.
    ASSERT_LT(found, 4) << line;
    EXPECT_EQ(line.substr(11, arrow - 11), expected[found].first);
    // Compared with == inside EXPECT_TRUE, so a mismatch prints the line rather than megabytes of
    // content.
    EXPECT_TRUE(readFile(line.substr(arrow + 4)) == expected[found].second) << line;
    ++found;
  }
  EXPECT_EQ(found, 4);
  // The part files are gone.
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_NE(entry.path().extension(), ".mim") << entry.path();
}

// Text in a dozen scripts crosses on 7-bit lines and reads back exactly: the subject, the note
// (long lines, a blank at a line's end, "=" and "." included), the recipient's display name,
// the attachment's file name and its bytes.
TEST_F(MailerTest, TextInAnyScriptReadsBackExactly) {
  ::setenv("PYTHONIOENCODING", "utf-8", 1);
  // Each text serves at once as the subject, the recipient's display name, the attachment's file
  // name and part of the note, so every header and part must carry non-ASCII text.
  const std::pair<const char*, std::string> texts[] = {
      {"French", "Café crème à la française"},
      {"German", "Größenmaßstäbe für Übersichten"},
      {"Greek", "Καλημέρα κόσμε"},
      {"Russian", "Съешь же ещё этих мягких французских булок"},
      {"Arabic", "مرحبا بالعالم"},
      {"Hebrew", "שלום עולם"},
      {"Hindi", "नमस्ते दुनिया"},
      {"Chinese", "你好，世界，还款计划"},
      {"Japanese", "こんにちは世界、返済計画"},
      {"Korean", "안녕하세요 세계"},
      {"Thai", "สวัสดีชาวโลก"},
      {"Emoji", "Plan 📈 done ✅ 🎉"},
  };
  // One peer serves the whole loop; messages are numbered 1, 2 and so on in arrival order, which n
  // follows.
  SmtpPeer peer("mailbox", (folder_ / "in").string());
  int n = 0;
  for (const auto& [script, text] : texts) {
    SCOPED_TRACE(script);
    ++n;
    const std::string longLine = text + " = " + text + " = " + text + " = " + text;
    // The note adds a long line of four copies, a blank just before a line end, and a line
    // starting ".=3D", which must read back as written rather than as an encoded "=" or a dot to
    // strip.
    const std::string note = text + "\r\n" + longLine + " \r\n.=3D " + text;
    const std::string bytes = "bytes of " + text + "\r\n";
    const fs::path attachment = file(text + ".txt", bytes);
    const std::string to = text + " <ann@example.org>";
    ASSERT_EQ(vmSendBlindEx(0, peer.server().c_str(), "me@example.org", "", "", "", to.c_str(),
                            text.c_str(), note.c_str(), attachment.c_str(), "", 0),
              VM_OK);
    const std::string raw = readFile(folder_ / "in" / (std::to_string(n) + ".eml"));
    // No byte of the raw message has its high bit set, so everything crossed as 7-bit text.
    EXPECT_EQ(std::count_if(raw.begin(), raw.end(), [](char c) { return c & 0x80; }), 0);
    // The display name is dropped from the envelope; only the address becomes a recipient.
    EXPECT_EQ(readFile(folder_ / "in" / (std::to_string(n) + ".rcpt")), "ann@example.org");
    const std::string report = parsed(n);
    EXPECT_NE(report.find("Subject: " + text + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("To names: " + text + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("text '" + text + "\\n" + longLine + " \\n.=3D " + text + "'\n"),
              std::string::npos)
        << report;
    const std::string shown = "attachment " + text + ".txt -> ";
    const auto at = report.find(shown);
    ASSERT_NE(at, std::string::npos) << report;
    const auto end = report.find('\n', at);
    // The path runs from just after the arrow to the end of that report line.
    EXPECT_EQ(readFile(report.substr(at + shown.size(), end - at - shown.size())), bytes);
  }
}

// vmSendMailEx writes a placeholder in the To: line instead of the recipients. The recipients and
// the subject stay readable through field indexes 0 and 1.
TEST_F(MailerTest, SendMailExSuppressesTheRecipients) {
  SmtpPeer peer("mailbox", (folder_ / "in").string());
  ASSERT_EQ(vmSendMailEx(0, peer.server().c_str(), "me@example.org", "", "", "", "ann@example.org",
                         "Hi", "", "", ""),
            0);
  EXPECT_NE(readFile(folder_ / "in" / "1.eml").find("\r\nTo: <recipient.list.suppressed>\r\n"),
            std::string::npos);
  EXPECT_STREQ(vmSMTPLastEMailFieldZ(0), "ann@example.org");
  EXPECT_STREQ(vmSMTPLastEMailFieldZ(1), "Hi");
}

TEST_F(MailerTest, SendMailUsesTheStoredServerAndPort) {
  SmtpPeer peer("mailbox", (folder_ / "in").string());
  // The peer's port reaches vmSendMail only through this profile file: server, port and reply
  // address come from its named section.
  file("mail.ini", "[Mail]\nsmtpServer=127.0.0.1\nsmtpPort=" + std::to_string(peer.port()) +
                       "\nsmtpReply=me@example.org\n");
  const std::string profile = (folder_ / "mail.ini").string();
  ASSERT_EQ(vmSendMail(0, "ann@example.org", profile.c_str(), "Mail", "Stored", "note", "", "", 0),
            0);
  EXPECT_NE(parsed(1).find("Subject: Stored\n"), std::string::npos);
}

// A refusal returns the server's own code, and a dropped connection returns VM_NETWORK_ERROR plus
// the errno. The last line the peer received shows that nothing followed the failing command.
TEST_F(MailerTest, ServerRefusalsEndTheSendWithTheirCode) {
  struct Case {
    std::vector<std::string> rules;
    int32_t result;
    const char* lastLine;  // the last line the peer received
  };
  const Case cases[] = {
      {{"rcpt2=550"}, 550, "RCPT TO:<bob@example.org>\r\n"},
      {{"data=503"}, 503, "DATA\r\n"},
      {{"close=MAIL"}, VM_NETWORK_ERROR + ECONNRESET, "MAIL FROM:<me@example.org>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules[0]);
    // The cases share one folder, so the log is removed and each case reads only its own session.
    fs::remove(folder_ / "in" / "session.log");
    int32_t result = 0;
    {
      SmtpPeer peer("script", (folder_ / "in").string(), c.rules);
      result = vmSendMailEx(0, peer.server().c_str(), "me@example.org", "", "", "",
                            "ann@example.org;bob@example.org", "Hi", "", "", "");
    }
    EXPECT_EQ(result, c.result);
    const std::string log = session();
    // Cuts off the "<closed>" marker and what follows it. Searching from size() - 3 skips the last
    // line's own CRLF, so "...\r\nDATA\r\n" yields "DATA\r\n".
    const std::string tail = log.substr(0, log.rfind("<closed>"));
    EXPECT_EQ(tail.substr(tail.rfind("\r\n", tail.size() - 3) + 2), c.lastLine) << log;
  }
}

TEST_F(MailerTest, NoServerIsANetworkError) {
  // The temporary peer is destroyed at the end of this statement: its port is known, but nothing
  // listens there, so connecting fails with ECONNREFUSED.
  const std::string server = "127.0.0.1:" + std::to_string(SmtpPeer("script", folder_).port());
  EXPECT_EQ(vmSendMailEx(0, server.c_str(), "me@example.org", "", "", "", "ann@example.org", "Hi",
                         "", "", ""),
            VM_NETWORK_ERROR + ECONNREFUSED);
}

TEST_F(MailerTest, LineBreaksCannotInjectHeaders) {
  SmtpPeer peer("script", (folder_ / "in").string());
  const std::string server = peer.server();
  // Refused before any byte is sent: the peer never sees a connection.
  for (const auto& [reply, subject, names] :
       {std::tuple{"me@example.org", "Hi\r\nBcc: eve@example.org", ""},
        std::tuple{"me@example.org\nRCPT TO:<eve@example.org>", "Hi", ""},
        std::tuple{"me@example.org", "Hi", "a\nb"}}) {
    // A CR or LF in the reply address, the subject or the names argument ends the send with
    // VM_LINE_BREAK.
    EXPECT_EQ(vmSendBlindEx(0, server.c_str(), reply, "", "", "", "ann@example.org", subject, "",
                            "", names, 0),
              VM_LINE_BREAK);
  }
  EXPECT_FALSE(fs::exists(folder_ / "in" / "session.log"));
  // Line ends in the recipients separate addresses, in the envelope and the To: line alike.
  ASSERT_EQ(vmSendBlindEx(0, server.c_str(), "me@example.org", "", "", "",
                          "ann@example.org\r\nBcc: eve@example.org", "Hi", "", "", "", 0),
            0);
  const std::string log = session();
  // The text after the line end becomes a second envelope address taken as written, "Bcc: "
  // included.
  EXPECT_NE(log.find("RCPT TO:<Bcc: eve@example.org>\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nTo: ann@example.org;Bcc: eve@example.org\r\n"), std::string::npos);
  // No line of the session starts a Bcc: header.
  EXPECT_EQ(log.find("\r\nBcc:"), std::string::npos) << log;
}

// 57 input bytes fill exactly one 76-character base64 line; a 58th byte goes alone onto a second
// line, padded to four characters. Each part ends with a blank line and then the boundary line.
TEST_F(MailerTest, Base64LinesHold57BytesEach) {
  const std::string boundary = std::string("--") + vemo::mail::kBoundary;
  const int32_t progress = zqProgressInitZ(0, "Encoding");
  for (const auto& [size, lastLine] :
       {std::pair{57, std::string(76, '/')}, std::pair{58, std::string("/w==")}}) {
    const fs::path in = file("block.bin", std::string(static_cast<std::size_t>(size), '\xff'));
    const fs::path out = folder_ / "part.mim";
    // Result 1 means the part was written and 0 means it was not; the empty name argument lets the
    // file's own name appear in the headers.
    ASSERT_EQ(ZQFILETOMIME(in.c_str(), out.c_str(), "", boundary.c_str(), progress), 1);
    const std::string part = readFile(out);
    const std::string expected =
        "Content-Type: application/octet-stream; name=\"block.bin\"\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment; filename=\"block.bin\"\r\n\r\n" +
        std::string(76, '/') + "\r\n" + (size == 58 ? lastLine + "\r\n" : "") + "\r\n" + boundary +
        "\r\n";
    EXPECT_EQ(part, expected) << size;
  }
  // A missing input gives 0.
  EXPECT_EQ(ZQFILETOMIME((folder_ / "none").c_str(), (folder_ / "x").c_str(), "", "", progress), 0);
  // A window closed meanwhile reads as cancelled; with no window (0) the part is written.
  zqProgressShutdown(progress);
  EXPECT_EQ(
      ZQFILETOMIME((folder_ / "block.bin").c_str(), (folder_ / "x").c_str(), "", "", progress), 0);
  EXPECT_FALSE(fs::exists(folder_ / "x"));
  // The boundary argument is written verbatim as the part's final line.
  ASSERT_EQ(ZQFILETOMIME((folder_ / "block.bin").c_str(), (folder_ / "x").c_str(), "", "--b", 0),
            1);
  EXPECT_TRUE(readFile(folder_ / "x").ends_with("/w==\r\n\r\n--b\r\n"));
}

// Every refusal comes before the output is opened: whatever stood there is left as it was.
TEST_F(MailerTest, FileToMimeChecksEverythingBeforeWriting) {
  const int32_t progress = zqProgressInitZ(0, "Encoding");
  const fs::path in = file("in.txt", "input");
  const fs::path kept = file("kept.mim", "kept");
  const fs::path fifo = folder_ / "fifo";
  // The FIFO serves both as an input nobody writes to and as an output nobody reads.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The hard link gives the input a second path to the same file, which must still be recognised
  // as the input.
  fs::create_hard_link(in, folder_ / "same.txt");
  struct Case {
    fs::path input, output;
    const char* name;
  };
  const Case cases[] = {
      {fifo, kept, ""},                    // a FIFO would wait for a writer
      {"/dev/zero", kept, ""},             // endless
      {folder_, kept, ""},                 // a folder
      {in, kept, "two\nlines"},            // a name that would start a header of its own
      {in, in, ""},                        // the input itself
      {in, folder_ / "same.txt", ""},      // the input by another name
      {in, fifo, ""},                      // an output that is not a regular file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.string() + " -> " + c.output.string());
    // resultWithin runs the call in a forked child under a time limit. A call stuck on the FIFO or
    // on /dev/zero then ends as -1 and fails the check instead of stalling the suite.
    EXPECT_EQ(vemo::testing::resultWithin([&] {
                return ZQFILETOMIME(c.input.c_str(), c.output.c_str(), c.name, "--b", progress);
              }),
              0);
    EXPECT_EQ(readFile(in), "input");
    EXPECT_EQ(readFile(kept), "kept");
  }
  // An existing regular output is replaced.
  ASSERT_EQ(ZQFILETOMIME(in.c_str(), kept.c_str(), "", "--b", progress), 1);
  // The replaced output now holds the newly encoded input.
  EXPECT_NE(readFile(kept).find("aW5wdXQ=\r\n"), std::string::npos);
  zqProgressShutdown(progress);
}

// Collects each line forEachLine hands over, returning true to go on, and checks their number
// against lineCount.
std::vector<std::string> bodyLines(const vemo::mail::MessageBody& body) {
  std::vector<std::string> lines;
  EXPECT_TRUE(body.forEachLine([&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  }));
  EXPECT_EQ(lines.size(), body.lineCount());
  return lines;
}

// A body opens with a quoted-printable UTF-8 text part even when the note is empty. Each part
// starts with the separator line, and a separator ending in "--" closes the body.
TEST_F(MailerTest, BodyPartsAndBoundaries) {
  const std::string separator = std::string("--") + vemo::mail::kBoundary;
  const int32_t progress = zqProgressInitZ(0, "Composing");
  vemo::mail::MessageBody plain;
  // The blanks around the note are dropped: "  note  " reads back as "note".
  ASSERT_EQ(vemo::mail::composeBody("  note  ", "", "", progress, plain), 0);
  EXPECT_EQ(bodyLines(plain), (std::vector<std::string>{
                                  separator, "Content-Type: text/plain; charset=utf-8",
                                  "Content-Transfer-Encoding: quoted-printable", "", "note",
                                  separator + "--"}));
  // Each line end counts once, whichever form it takes: the blank line stays.
  vemo::mail::MessageBody blank;
  ASSERT_EQ(vemo::mail::composeBody("one\r\n\ntwo\rthree", "", "", progress, blank), 0);
  const auto blankLines = bodyLines(blank);
  // Index 4 skips the separator, the two header lines and the blank line; end() - 1 drops the
  // closing separator.
  EXPECT_EQ(std::vector<std::string>(blankLines.begin() + 4, blankLines.end() - 1),
            (std::vector<std::string>{"one", "", "two", "three"}));
  const fs::path a = file("a.txt", "A");
  const fs::path b = file("b.txt", "B");
  vemo::mail::MessageBody two;
  // "First" names the first file, while b.txt keeps its own name.
  ASSERT_EQ(vemo::mail::composeBody("", a.string() + ";" + b.string(), "First", progress, two), 0);
  zqProgressShutdown(progress);
  std::vector<std::string> separators, names;
  const auto lines = bodyLines(two);
  for (const auto& line : lines) {
    if (line.rfind(separator, 0) == 0) separators.push_back(line);
    if (line.rfind("Content-Disposition", 0) == 0) names.push_back(line);
  }
  // Three opening separators (the text part and one per file), then the closing one.
  EXPECT_EQ(separators,
            (std::vector<std::string>{separator, separator, separator, separator + "--"}));
  EXPECT_EQ(names,
            (std::vector<std::string>{"Content-Disposition: attachment; filename=\"First\"",
                                      "Content-Disposition: attachment; filename=\"b.txt\""}));
  EXPECT_EQ(lines.back(), separator + "--");
}

}  // namespace
