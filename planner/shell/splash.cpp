/*
 * Builds the program card as a fixed-size form: white labels over a painted gradient. The same
 * card serves as the start-up splash and as the About window. ShowAsSplash switches between the
 * two by changing the window flags and by showing or hiding the single OK button. That button is
 * both the default and the cancel button, so Enter and Escape both close the About card.
 */
#include "planner/shell/splash.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

#include "planner/controls/message_box.h"
#include "planner/controls/twips.h"
#include "planner/shell/warning.h"

namespace torvane {

using controls::placeNamed;

namespace {

constexpr int kMajor = 2;
constexpr int kMinor = 0;
constexpr int kRevision = 123;

// Every label shares the same left edge and width in twips (240 and 5220), so only the top and the
// height differ between them. The font is changed only when a size or bold is asked for, so the
// other labels keep the form's font.
QLabel* whiteLabel(QWidget* parent, const QString& text, const char* name, int top, int height,
                   int pointSize = 0, bool bold = false) {
  auto* label = placeNamed(new QLabel(text, parent), name, 240, top, 5220, height);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(palette);
  if (pointSize > 0 || bold) {
    QFont font = label->font();
    if (pointSize > 0) font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
  }
  return label;
}

}  // namespace

// Joins the three constants with dots, so 2, 0 and 123 give "2.0.123".
QString programVersion() {
  return QStringLiteral("%1.%2.%3").arg(kMajor).arg(kMinor).arg(kRevision);
}

frmSplash::frmSplash(QWidget* parent) : Form(parent) {
  setWindowTitle(controls::kProgramTitle);
  setDesignSize(5700, 3225);

  whiteLabel(this, controls::kProgramTitle, "lblTitle", 180, 495, 20, true);
  whiteLabel(this, tr("Version: ") + programVersion(), "lblVersion", 720, 255);
  whiteLabel(this, frmWarning::tr(kLegalText), "lblLegal", 1080, 1035);
  whiteLabel(this,
             QStringLiteral("Halvick Software\nsupport@halvick.example    www.halvick.example"),
             "lblContact", 2220, 495);
  m_ok = placeNamed(new QPushButton(tr("&OK"), this), "OKButton", 4320, 2700, 1215, 375);
  connect(m_ok, &QPushButton::clicked, this, &frmSplash::accept);
  setDefaultButton(m_ok);
  setCancelButton(m_ok);
  // Built as a splash, so the OK button starts hidden until ShowAsSplash(false) is called.
  ShowAsSplash(true);
}

void frmSplash::ShowAsSplash(bool asSplash) {
  // The About card is an ordinary modal window that takes the keyboard; the splash never does.
  setWindowFlags(asSplash ? Qt::SplashScreen | Qt::FramelessWindowHint
                          : Qt::Dialog | Qt::FramelessWindowHint);
  m_ok->setVisible(!asSplash);
}

void frmSplash::paintEvent(QPaintEvent*) {
  // The card's picture: dark blue, lighter towards the bottom right, with a thin gold rule.
  QPainter painter(this);
  QLinearGradient fill(rect().topLeft(), rect().bottomRight());
  fill.setColorAt(0, QColor(0x0b, 0x1f, 0x4d));
  fill.setColorAt(1, QColor(0x1d, 0x4e, 0x9e));
  painter.fillRect(rect(), fill);
  painter.setPen(QPen(QColor(0xd8, 0xb0, 0x4c), 2));
  // Twips are converted to pixels at paint time, as the labels are placed in twips, so the rule
  // keeps its place against them. It is inset 240 twips on each side, the labels' left edge.
  const int rule = controls::twipsToPixels(660);
  painter.drawLine(controls::twipsToPixels(240), rule, width() - controls::twipsToPixels(240),
                   rule);
}

}  // namespace torvane
