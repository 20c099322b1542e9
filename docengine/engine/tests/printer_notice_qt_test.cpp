// Inside a Qt application the printer notice is a message box, shown once.
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "docengine/include/vemo32.h"

class PrinterNoticeQt : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the tests. It writes vemo/win.ini with Device=none into the temporary folder
  // and points TMPDIR and XDG_CONFIG_HOME at that folder, so the engine started later finds no
  // usable default printer.
  void initTestCase() {
    QVERIFY(dir_.isValid());
    const std::string root = dir_.path().toStdString();
    QDir().mkpath(dir_.path() + "/vemo");
    std::ofstream(root + "/vemo/win.ini") << "[windows]\nDevice=none\n";
    qputenv("TMPDIR", dir_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
  }

  void noticeIsAMessageBoxShownOnce() {
    int shown = 0;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Answers every box that opens while the engine call waits for it.
    QTimer closer;
    // The box is modal, so the engine call blocks inside the box's event loop. A timer firing from
    // that loop is the only way the test can read the box and accept it.
    connect(&closer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ++shown;
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
      }
    });
    closer.start(20);
    const int16_t doc = vpStartDoc(0, "t", "", 0, 0, 0, 0, 0);
    // With no printer the width is zero. The second call checks that the box does not open again.
    QCOMPARE(vpTextWidth(doc, "abc"), 0.0f);
    QCOMPARE(vpTextWidth(doc, "abc"), 0.0f);
    vpEndDoc(doc, 6);
    // Two measuring calls opened exactly one box.
    QCOMPARE(shown, 1);
    QCOMPARE(caption, QString("vemo Print and Preview"));
    QCOMPARE(text, QString("NO Default Printer is installed. In order for printing / "
                           "print-previewing to work, you need to have a default printer "
                           "installed."));
    QCOMPARE(icon, QMessageBox::Information);
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(PrinterNoticeQt)
#include "printer_notice_qt_test.moc"
