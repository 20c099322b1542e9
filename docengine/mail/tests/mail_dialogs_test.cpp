// The "SMTP EMail Options" and "Send Internet EMail" dialogs on real widgets (offscreen).
#include <dlfcn.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "docengine/dialogs/tests/modal_script.h"
#include "docengine/dialup/tests/standin_control.h"
#include "docengine/include/vemo32.h"
#include "docengine/mail/email_dialog.h"
#include "docengine/mail/qt_mail_ui.h"
#include "docengine/mail/tests/smtp_peer.h"
#include "planner/controls/testkit/accessibility.h"

using vemo::testing::acknowledge;
using vemo::testing::ModalScript;
using vemo::testing::ShownMessage;

namespace {

// Looks a widget up by object name among all descendants of the window. If no child of type T has
// that name, qFatal stops the whole run, so a renamed control fails at once instead of being
// dereferenced as null later.
template <class T>
T* child(QWidget& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromLatin1(name));
  if (!found) qFatal("no %s", name);
  return found;
}

// Clicks the named button with the left mouse button through QTest, so its clicked signal and
// connected handlers run as for a user. Any QAbstractButton qualifies, radio buttons included.
void click(QWidget& window, const char* name) {
  QTest::mouseClick(child<QAbstractButton>(window, name), Qt::LeftButton);
}

// The library's progress window now on screen.
QWidget* progressWindow() {
  // Returns the first visible top-level widget that owns a QProgressBar named "bar", or null when
  // none is shown. The cancel test relies on the null to confirm that the window went away.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->findChild<QProgressBar*>(QStringLiteral("bar"))) return w;
  return nullptr;
}

// selectAll before keyClicks makes the typed text replace what the field held rather than add to
// it. For example, a port field showing "587" typed with "25abc" then holds "25abc", not
// "58725abc".
void type(QWidget& window, const char* name, const QString& text) {
  auto* edit = child<QLineEdit>(window, name);
  edit->selectAll();
  edit->setFocus();
  QTest::keyClicks(edit, text);
}

// Reads the whole file into a string. A file that cannot be opened yields no characters, so the
// comparisons then see an empty string.
std::string fileText(const QString& path) {
  std::ostringstream s;
  s << std::ifstream(path.toStdString()).rdbuf();
  return s.str();
}

}  // namespace

// Each slot calls a library entry point that opens modal windows, and a ModalScript acts on those
// windows in the order they appear. initTestCase points every config path at the temporary home,
// and init clears the profile and the dial-up entries before each test.
class MailDialogsTest : public QObject {
  Q_OBJECT

  QTemporaryDir home_;
  // Path of mail.ini inside the temporary home. It is removed before every test, so a test sees a
  // profile only if it writes one.
  QString profile_;
  // Handle returned by dlopen for STANDIN_LAYER. dialUpEntries and the dial-up test look up its
  // exported functions by name through it.
  void* standin_ = nullptr;

  // Calls the library's standinReset with the names and their count plus STANDIN_CONNECTS. The
  // vector is a by-value parameter, so its data pointer stays valid for the whole call, even for a
  // braced list.
  void dialUpEntries(std::vector<const char*> names) {
    reinterpret_cast<StandinReset>(::dlsym(standin_, "standinReset"))(
        names.data(), static_cast<int>(names.size()), STANDIN_CONNECTS);
  }
  // The temporary ofstream is flushed and closed at the end of the statement, so the profile is
  // complete before the code under test reads it.
  void writeProfile(const std::string& text) { std::ofstream(profile_.toStdString()) << text; }

 private slots:
  // Runs once before any test. The environment has to be in place before the first library call so
  // that every config file resolves under home_.
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("XDG_CONFIG_HOME", home_.path().toUtf8());
    // Names the same library that is dlopen'ed below, so the test and the code under test refer to
    // one library.
    qputenv("VEMO_DIALUP_LAYER", STANDIN_LAYER);
    // No Secret Service here: passwords are asked for and kept for the run.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The runtime directory is also placed in the temporary home, which keeps the test's files
    // together.
    qputenv("XDG_RUNTIME_DIR", home_.path().toUtf8());
    // RTLD_NOW resolves every symbol at load, so an unresolvable library fails here rather than at
    // the first dlsym call.
    standin_ = ::dlopen(STANDIN_LAYER, RTLD_NOW);
    QVERIFY(standin_);
    profile_ = home_.filePath(QStringLiteral("mail.ini"));
  }
  void init() {
    QFile::remove(profile_);
    // Empty entry list, so a test that needs dial-up entries must set them itself.
    dialUpEntries({});
  }

  void optionsDialogShowsTheStoredOptions() {
    dialUpEntries({"Office", "Home"});
    // The stored entry " HOME " has surrounding spaces and a different case, yet the list below
    // must select "Home". The match is therefore made after trimming and without regard to case.
    writeProfile(
        "[vmsmtp]\nsmtpServer=mail.example.org\nsmtpPort=587\nsmtpReply=me@example.org\n"
        "smtpUseRas=Y\nsmtpRasEntry= HOME \nsmtpRasUser=ann\nsmtpRasPassword=pw\n");
    ModalScript script({[this](QDialog& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("SMTP EMail Options"));
      // Lists the controls the testkit reports as unnamed. On failure it prints their names, so
      // the failing control is visible in the message.
      const QStringList unnamed = torvane::testkit::unnamedControls(&d);
      QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
      QCOMPARE(child<QLineEdit>(d, "ctl200")->text(), QStringLiteral("mail.example.org"));
      QCOMPARE(child<QLineEdit>(d, "ctl200")->maxLength(), 300);
      QCOMPARE(child<QLineEdit>(d, "ctl202")->text(), QStringLiteral("587"));
      QCOMPARE(child<QLineEdit>(d, "ctl206")->text(), QStringLiteral("me@example.org"));
      QVERIFY(child<QRadioButton>(d, "ctl501")->isChecked());
      auto* list = child<QComboBox>(d, "ctl400");
      QCOMPARE(list->count(), 2);
      QCOMPARE(list->currentText(), QStringLiteral("Home"));
      QVERIFY(!list->isEditable());
      QVERIFY(list->isEnabled());
      auto* password = child<QLineEdit>(d, "ctl208");
      QCOMPARE(password->text(), QStringLiteral("pw"));
      QCOMPARE(password->echoMode(), QLineEdit::Password);
      QCOMPARE(password->maxLength(), 99);
      QCOMPARE(child<QLineEdit>(d, "ctl207")->maxLength(), 99);
      QCOMPARE(child<QLabel>(d, "ctl900")->text(), profile_);
      // The label ctl900 holds the profile path but lies outside the dialog's rectangle, so it
      // carries the text without being in view.
      QVERIFY(!d.rect().contains(child<QLabel>(d, "ctl900")->geometry()));
      // Direct connection disables the dial-up controls, dialling enables them again.
      click(d, "ctl500");
      QVERIFY(!list->isEnabled());
      QVERIFY(!password->isEnabled());
      click(d, "ctl501");
      QVERIFY(password->isEnabled());
      // Leaving through ctl2 makes vmSMTPOptions return 0 below.
      click(d, "ctl2");
    }});
    // The profile path is passed with a space on each side and still opens the stored file, so the
    // path is trimmed before use.
    QCOMPARE(vmSMTPOptions(0, (" " + profile_ + " ").toUtf8().constData(), ""), 0);
    // finished is true only when every scripted step ran; a dialog that never opened leaves it
    // false.
    QVERIFY(script.finished());
  }

  void saveWritesWhatWasTyped() {
    ModalScript script({[](QDialog& d) {
      QVERIFY(child<QRadioButton>(d, "ctl500")->isChecked());
      QVERIFY(!child<QComboBox>(d, "ctl400")->isEnabled());
      // A new profile starts on mail submission with STARTTLS.
      QCOMPARE(child<QLineEdit>(d, "ctl202")->text(), QStringLiteral("587"));
      QCOMPARE(child<QComboBox>(d, "ctl209")->currentText(), QStringLiteral("STARTTLS"));
      // The padded server and the port "25abc" are saved as "smtp.example.org" and "25". Text is
      // trimmed, and the port keeps only its leading number.
      type(d, "ctl200", QStringLiteral(" smtp.example.org "));
      type(d, "ctl202", QStringLiteral("25abc"));
      type(d, "ctl206", QStringLiteral("ann@example.org"));
      click(d, "ctl1");
    }});
    // An explicit section name becomes the header [Mail]. ctl1 saves and the call returns 1.
    QCOMPARE(vmSMTPOptions(0, profile_.toUtf8().constData(), "Mail"), 1);
    QVERIFY(script.finished());
    // Every key is written in a fixed order, including the empty dial-up fields and the login
    // keys.
    QCOMPARE(fileText(profile_),
             std::string("[Mail]\nsmtpServer=smtp.example.org\nsmtpPort=25\n"
                         "smtpReply=ann@example.org\nsmtpUseRas=N\nsmtpRasEntry=\nsmtpRasUser=\n"
                         "smtpRasPassword=\nsmtpSecurity=starttls\nsmtpUser=\nsmtpPlainLogin=N\n"));
    QCOMPARE(vmSMTPOptionsValid(profile_.toUtf8().constData(), "Mail"), 1);
  }

  void aFailedCheckKeepsTheDialogOpenAndWritesNothing() {
    dialUpEntries({"Office"});
    ShownMessage port, entry;
    ModalScript script({[&](QDialog& d) {
                          type(d, "ctl200", QStringLiteral("m"));
                          type(d, "ctl206", QStringLiteral("r"));
                          // 65001 is one above the highest accepted port, so ctl1 shows the port
                          // message and the dialog stays open.
                          type(d, "ctl202", QStringLiteral("65001"));
                          click(d, "ctl1");
                          QVERIFY(d.isVisible());
                          // 65000 is the upper bound and passes. Switching to dialling with no
                          // entry chosen, even with one entry listed, then fails the next check.
                          type(d, "ctl202", QStringLiteral("65000"));
                          click(d, "ctl501");
                          click(d, "ctl1");
                          QVERIFY(d.isVisible());
                          // Closing through the close box makes the call return 0 and leaves no
                          // profile behind.
                          d.close();  // the close box
                        },
                        acknowledge(port), acknowledge(entry)});
    QCOMPARE(vmSMTPOptions(0, profile_.toUtf8().constData(), ""), 0);
    QVERIFY(script.finished());
    QCOMPARE(port.title, QStringLiteral("SMTP Setup"));
    QVERIFY(port.text.startsWith(QStringLiteral("Invalid port setting.")));
    QVERIFY(entry.text.startsWith(QStringLiteral("You must select a RAS entry to dial.")));
    QVERIFY(!QFile::exists(profile_));
  }

  void dialUpOptionsAreSavedPrivately() {
    dialUpEntries({"Office", "Home"});
    ModalScript script({[](QDialog& d) {
      type(d, "ctl200", QStringLiteral("m"));
      type(d, "ctl206", QStringLiteral("r"));
      click(d, "ctl501");
      // Index 1 is "Home", the second name given to dialUpEntries above.
      child<QComboBox>(d, "ctl400")->setCurrentIndex(1);
      type(d, "ctl207", QStringLiteral("ann"));
      type(d, "ctl208", QStringLiteral("s3cret"));
      click(d, "ctl1");
    }});
    // vpSMTPOptions takes no file, so it saves into vemo/vemo.ini under XDG_CONFIG_HOME, with
    // [smtp] as the file's first line.
    QCOMPARE(vpSMTPOptions(0), 1);
    QVERIFY(script.finished());
    const QString engineProfile = home_.filePath(QStringLiteral("vemo/vemo.ini"));
    QVERIFY(fileText(engineProfile).find("[smtp]\n") == 0);
    QVERIFY(fileText(engineProfile)
                .find("smtpUseRas=Y\nsmtpRasEntry=Home\nsmtpRasUser=ann\n"
                      "smtpRasPassword=s3cret\n") != std::string::npos);
    // The dial-up password is stored as plain text, so the file must allow only its owner to read
    // and write it.
    QCOMPARE(QFile::permissions(engineProfile),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  }

  void emailDialogSplitsAttachmentsAndChecksBeforeSending() {
    vemo::mail::QtMailUi ui;
    vemo::mail::EmailDialogRequest request;
    request.file = "mail.ini";
    request.section = "Mail";
    // The fourth field holds attachments separated by ';' and ','. "one.txt; two.txt,,three.txt"
    // becomes three list items with spaces trimmed and the empty piece dropped, and is joined back
    // as "one.txt;two.txt;three.txt".
    request.fields = {"", "", "", "one.txt; two.txt,,three.txt"};
    std::string setupFile, setupSection;
    // The callback only records what it is given. The checks after the run expect a nonzero window
    // and the request's file and section.
    request.setup = [&](int32_t window, const std::string& f, const std::string& s) {
      QVERIFY(window != 0);
      setupFile = f;
      setupSection = s;
    };
    ui.createEmailDialog(request);
    ShownMessage noRecipient, noSubject;
    ModalScript script({[&](QDialog& d) {
                          QCOMPARE(d.windowTitle(), QStringLiteral("Send Internet EMail"));
                          const QStringList unnamed = torvane::testkit::unnamedControls(&d);
                          QVERIFY2(unnamed.isEmpty(),
                                   qPrintable(unnamed.join(QStringLiteral(", "))));
                          auto* files = child<QListWidget>(d, "ctl700");
                          QCOMPARE(files->count(), 3);
                          QCOMPARE(files->item(1)->text(), QStringLiteral("two.txt"));
                          // ctl303 acts on the selected row. With no row selected the list keeps
                          // all three files.
                          click(d, "ctl303");  // nothing selected: nothing removed
                          QCOMPARE(files->count(), 3);
                          click(d, "ctl304");
                          // No recipient yet, so ctl1 shows kNoRecipientText and the dialog stays
                          // open. The next ctl1 fails on the missing subject.
                          click(d, "ctl1");
                          child<QPlainTextEdit>(d, "ctl203")
                              ->setPlainText(QStringLiteral(" ann@example.org\nbob@example.org "));
                          click(d, "ctl1");
                          type(d, "ctl204", QStringLiteral(" Plan "));
                          child<QPlainTextEdit>(d, "ctl205")
                              ->setPlainText(QStringLiteral("  Hello,\n\n see attached.  "));
                          click(d, "ctl1");
                        },
                        acknowledge(noRecipient), acknowledge(noSubject)});
    vemo::mail::EmailFields sent;
    QVERIFY(ui.runEmailDialog(sent));
    QVERIFY(script.finished());
    QCOMPARE(noRecipient.title, QStringLiteral("SMTP EMail"));
    QCOMPARE(noRecipient.text, QString::fromUtf8(vemo::mail::kNoRecipientText));
    QCOMPARE(noSubject.text, QStringLiteral("You must supply a subject line for your email."));
    QCOMPARE(setupFile, std::string("mail.ini"));
    QCOMPARE(setupSection, std::string("Mail"));
    QCOMPARE(sent.recipients, std::string("ann@example.org\nbob@example.org"));
    QCOMPARE(sent.subject, std::string("Plan"));
    QCOMPARE(sent.note, std::string("  Hello,\n\n see attached.  "));
    QCOMPARE(sent.attachments, std::string("one.txt;two.txt;three.txt"));
    // A dialog made by createEmailDialog runs once; a second run returns false without showing
    // anything.
    QVERIFY(!ui.runEmailDialog(sent));  // shown once
  }

  void cancelDuringTheBodyEndsWithoutFinishingTheMessage() {
    const QString big = home_.filePath(QStringLiteral("big.bin"));
    QFile out(big);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // A 2 MiB attachment keeps the DATA phase long enough for the timer to see its status text
    // before the send ends.
    out.write(QByteArray(qsizetype{2} * 1024 * 1024, 'x'));
    out.close();
    const QString in = home_.filePath(QStringLiteral("in"));
    QDir().mkpath(in);
    int32_t result = 0;
    {
      // The peer exists only inside this block, so it is destroyed before session.log is read
      // below.
      vemo::testing::SmtpPeer peer("script", in.toStdString());
      // Presses Cancel once the body is on its way.
      QTimer watch;
      QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* w = progressWindow();
        if (!w || !w->findChild<QLabel*>(QStringLiteral("status"))
                       ->text()
                       .startsWith(QStringLiteral("Sending E-Mail Data")))
          return;
        watch.stop();
        click(*w, "cancel");
      });
      // An interval of 0 fires on every pass of the event loop until the status begins with
      // "Sending E-Mail Data".
      watch.start(0);
      result = vmSendMailEx(0, peer.server().c_str(), "me@example.org", "", "", "",
                            "ann@example.org", "Big", "", big.toUtf8().constData(), "");
    }
    // -2 is the result this send returns after Cancel.
    QCOMPARE(result, -2);
    const std::string log = fileText(in + QStringLiteral("/session.log"));
    // DATA was sent, but the terminating dot line and QUIT were not. The message was left
    // unfinished when the send stopped.
    QVERIFY(log.find("\r\nDATA\r\n") != std::string::npos);
    QVERIFY(log.find("\r\n.\r\n") == std::string::npos);
    QVERIFY(log.find("QUIT") == std::string::npos);
    QVERIFY(!progressWindow());
  }

  void sendMailAsksForTheDialUpPasswordAndHangsUpAfterwards() {
    dialUpEntries({"Office", "Home"});
    const QString in = home_.filePath(QStringLiteral("dialled"));
    QDir().mkpath(in);
    vemo::testing::SmtpPeer peer("mailbox", in.toStdString());
    // No password is stored and the entry "home" differs in case from the listed "Home", so the
    // send must ask for the password and find the entry regardless of case.
    writeProfile("[vmsmtp]\nsmtpServer=127.0.0.1\nsmtpPort=" + std::to_string(peer.port()) +
                 "\nsmtpReply=me@example.org\nsmtpUseRas=Y\nsmtpRasEntry=home\n"
                 "smtpRasUser=ann\n");
    ModalScript script({[](QDialog& box) {
      QCOMPARE(box.windowTitle(), QStringLiteral("Password Needed"));
      QCOMPARE(box.findChild<QLabel*>()->text(),
               QStringLiteral("Please enter the password for your Ras Account: ann"));
      box.findChild<QLineEdit*>(QStringLiteral("input"))->setText(QStringLiteral("typed pw"));
      click(box, "ok");
    }});
    QCOMPARE(vmSendMail(0, "bob@example.org", profile_.toUtf8().constData(), "", "Dialled", "", "",
                        "", 0),
             0);
    QVERIFY(script.finished());
    // standinLog returns what the dial-up layer recorded: the user and password it was handed and
    // its connection counts.
    const auto* log = reinterpret_cast<StandinLogFn>(::dlsym(standin_, "standinLog"))();
    QCOMPARE(QString::fromUtf8(log->lastUser), QStringLiteral("ann"));
    QCOMPARE(QString::fromUtf8(log->lastPassword), QStringLiteral("typed pw"));
    // One hang-up and no open connection mean the line dialled for the send was closed once the
    // send ended.
    QCOMPARE(log->hangUps, 1);
    QCOMPARE(log->liveConnections, 0);
    // 1.eml in the mailbox folder shows the message arrived.
    QVERIFY(QFile::exists(in + QStringLiteral("/1.eml")));
  }

  // The login typed in the options dialog: the user name goes to the profile, the password
  // only to memory here (no Secret Service runs in the test), and a login without TLS only
  // after the user said yes to it.
  void aLoginWithoutTlsIsSavedOnlyOnceAllowed() {
    int asked = 0;
    // Builds a script step that counts the prompt and checks that its text mentions "readable". It
    // then clicks the given button. asked is captured by reference and outlives both scripts.
    const auto answer = [&](QMessageBox::StandardButton button) {
      return [&asked, button](QDialog& box) {
        ++asked;
        QVERIFY(dynamic_cast<QMessageBox&>(box).text().contains(QStringLiteral("readable")));
        QTest::mouseClick(dynamic_cast<QMessageBox&>(box).button(button), Qt::LeftButton);
      };
    };
    ModalScript script({[&](QDialog& d) {
                          type(d, "ctl200", QStringLiteral("mail.example.org"));
                          type(d, "ctl206", QStringLiteral("me@example.org"));
                          auto* security = child<QComboBox>(d, "ctl209");
                          security->setFocus();
                          // Up moves from STARTTLS to the item directly above it, which must be
                          // None.
                          QTest::keyClick(security, Qt::Key_Up);  // STARTTLS to None
                          QCOMPARE(security->currentText(), QStringLiteral("None"));
                          type(d, "ctl210", QStringLiteral("ann"));
                          type(d, "ctl211", QStringLiteral("s3cret"));
                          QCOMPARE(child<QLineEdit>(d, "ctl211")->echoMode(),
                                   QLineEdit::Password);
                          click(d, "ctl1");
                          // The first ctl1 is answered No, so the dialog stays open and no profile
                          // is written. The second ctl1 is answered Yes and saves.
                          QVERIFY(d.isVisible());  // said no: nothing saved yet
                          QVERIFY(!QFile::exists(profile_));
                          click(d, "ctl1");
                        },
                        answer(QMessageBox::No), answer(QMessageBox::Yes)});
    QCOMPARE(vmSMTPOptions(0, profile_.toUtf8().constData(), ""), 1);
    QVERIFY(script.finished());
    QCOMPARE(asked, 2);
    const std::string saved = fileText(profile_);
    // The user name and the plain-login consent are saved, but the password is not written to the
    // file.
    QVERIFY(saved.find("smtpSecurity=none\nsmtpUser=ann\nsmtpPlainLogin=Y\n") != std::string::npos);
    QVERIFY(saved.find("s3cret") == std::string::npos);
    // Opened again, it shows the password kept and asks nothing on Save.
    ModalScript again({[](QDialog& d) {
      // On reopening, the password field stays empty and shows the placeholder "kept". The single
      // script step clicks Save without a prompt.
      QCOMPARE(child<QLineEdit>(d, "ctl211")->placeholderText(), QStringLiteral("kept"));
      QCOMPARE(child<QLineEdit>(d, "ctl211")->text(), QString());
      click(d, "ctl1");
    }});
    QCOMPARE(vmSMTPOptions(0, profile_.toUtf8().constData(), ""), 1);
    QVERIFY(again.finished());
  }

  // Over STARTTLS with a login: the password is asked for once in the run, masked, and the
  // mail with two attachments arrives under the account's name.
  void sendMailOverStartTlsAsksForThePasswordOncePerRun() {
    const QString in = home_.filePath(QStringLiteral("secure"));
    QDir().mkpath(in);
    // Creates a certificate authority in the folder. VEMO_SMTP_CA_FILE points the library at its
    // CA file so that the peer's certificate for localhost is accepted.
    vemo::testing::TestAuthority authority(in.toStdString());
    qputenv("VEMO_SMTP_CA_FILE", QByteArray::fromStdString(authority.caFile()));
    std::vector<std::string> options = authority.certificate("localhost", "localhost");
    options.insert(options.end(), {"security=starttls", "login=ann@example.org:pass word"});
    vemo::testing::SmtpPeer peer("mailbox", in.toStdString(), options);
    writeProfile("[vmsmtp]\nsmtpServer=localhost\nsmtpPort=" + std::to_string(peer.port()) +
                 "\nsmtpReply=me@example.org\nsmtpSecurity=starttls\nsmtpUser=ann@example.org\n");
    const QString a = home_.filePath(QStringLiteral("a.txt"));
    const QString b = home_.filePath(QStringLiteral("b.txt"));
    std::ofstream(a.toStdString()) << "first";
    std::ofstream(b.toStdString()) << "second";
    const QByteArray files = (a + QLatin1Char(';') + b).toUtf8();
    ModalScript script({[](QDialog& box) {
      QCOMPARE(box.windowTitle(), QStringLiteral("Password Needed"));
      auto* edit = box.findChild<QLineEdit*>();
      QCOMPARE(edit->echoMode(), QLineEdit::Password);
      QTest::keyClicks(edit, QStringLiteral("pass word"));
      QTest::keyClick(edit, Qt::Key_Return);
    }});
    // Two sends in one run. The script has only one step, so the second send must reuse the
    // password from the first.
    for (int n = 1; n <= 2; ++n) {
      QCOMPARE(vmSendMail(0, "bob@example.org", profile_.toUtf8().constData(), "", "Secure",
                          "note", files.constData(), "", 0),
               0);
      QCOMPARE(QString::fromUtf8(vmSMTPLastErrorZ()), QString());
      // n.login records the account each send logged in as.
      QCOMPARE(fileText(in + QStringLiteral("/%1.login").arg(n)), std::string("ann@example.org"));
    }
    QVERIFY(script.finished());  // one prompt for two sends
    QVERIFY(fileText(in + QStringLiteral("/2.eml")).find("filename=\"b.txt\"") !=
            std::string::npos);
    // Removed so that tests running after this one do not see the CA file.
    qunsetenv("VEMO_SMTP_CA_FILE");
  }

  void filesAreAddedThroughTheFileDialogAndRemoved() {
    const QString picked = home_.filePath(QStringLiteral("plan report.pdf"));
    // Creates an empty file so the ExistingFile dialog can accept it.
    QFile(picked).open(QIODevice::WriteOnly);
    vemo::mail::QtMailUi ui;
    ui.createEmailDialog({});
    // The second step handles the Attach File dialog that ctl302 opens. It runs while the first
    // step is still inside that click, and the first step resumes once the file dialog is
    // accepted.
    ModalScript script({[&](QDialog& d) {
                          click(d, "ctl302");
                          auto* files = child<QListWidget>(d, "ctl700");
                          QCOMPARE(files->count(), 1);
                          QCOMPARE(files->item(0)->text(), picked);
                          files->setCurrentRow(0);
                          click(d, "ctl303");
                          QCOMPARE(files->count(), 0);
                          click(d, "ctl2");
                        },
                        [&](QDialog& d) {
                          auto& dialog = dynamic_cast<QFileDialog&>(d);
                          QCOMPARE(dialog.windowTitle(), QStringLiteral("Attach File"));
                          QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
                          // Setting fileNameEdit and pressing Return accepts the file without
                          // browsing.
                          child<QLineEdit>(dialog, "fileNameEdit")->setText(picked);
                          QTest::keyClick(child<QLineEdit>(dialog, "fileNameEdit"), Qt::Key_Return);
                        }});
    vemo::mail::EmailFields sent;
    // ctl2 closes the dialog, so the run returns false.
    QVERIFY(!ui.runEmailDialog(sent));
    QVERIFY(script.finished());
  }
};

// QTEST_MAIN creates the application object and runs the private slots in order. The moc include
// is needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(MailDialogsTest)
#include "mail_dialogs_test.moc"
