/*
 * Builds the legal-warning dialog at a fixed design size, placing the legal text, a check box and
 * an OK button by design coordinates. OK saves the check box state in the legal setting and then
 * closes the dialog.
 */
#include "planner/shell/warning.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "planner/controls/twips.h"
#include "planner/shell/settings.h"

namespace torvane {

using controls::placeNamed;

frmWarning::frmWarning(QWidget* parent) : Form(parent) {
  setWindowTitle(tr("Warning"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setDesignSize(6030, 2895);

  auto* text = placeNamed(new QLabel(tr(kLegalText), this), "lblLegal", 240, 240, 5535, 1335);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_dontShow = placeNamed(new QCheckBox(tr("&Do not show this message again."), this),
                          "chkDontShow", 240, 1680, 4095, 255);
  auto* ok =
      placeNamed(new QPushButton(tr("&OK"), this), "OKButton", 2400, 2280, 1215, 375);
  setDefaultButton(ok);
  connect(ok, &QPushButton::clicked, this, [this] {
    // The setting is written on every OK, so an unticked box stores "0" over an earlier "1".
    settings::write(settings::kLegal,
                    m_dontShow->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    accept();
  });
  ok->setFocus();
}

}  // namespace torvane
