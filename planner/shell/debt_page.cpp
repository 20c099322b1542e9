/*
 * Shows plain text for a plan: SetInfo keeps pointers to the caller's plan and timeline, and
 * BuildDebtPage runs the Plan 1 snowball over them, then lists each debt with its row count, or
 * shows the calculation's error instead. SetInfo must be called before BuildDebtPage, and the
 * caller's objects must outlive the page.
 */
#include "planner/shell/debt_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"

PlaceholderDebtPage::PlaceholderDebtPage(QWidget* parent)
    : ChildWindow(parent), m_text(new QLabel(this)) {
  setWindowTitle(QStringLiteral("Debt Page"));
  m_text->setObjectName(QStringLiteral("txtPlan"));
  m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_text);
}

void PlaceholderDebtPage::SetInfo(Cinfo& info, Cdyninfo& dyn) {
  m_info = &info;
  m_dyn = &dyn;
}

void PlaceholderDebtPage::BuildDebtPage() {
  QStringList lines;
  try {
    // SnowBall writes into *m_dyn, so the caller's timeline is updated as well.
    Ccalc().SnowBall(*m_info, *m_dyn, true);
  } catch (const PlanError& error) {
    // A PlanError replaces the whole list; any other exception passes on to the caller.
    m_text->setText(QString::fromStdString(error.what()));
    return;
  }
  for (int16_t i = 0; i < m_info->GetDebtCount(); ++i) {
    lines << QStringLiteral("%1: paid off after %2 months")
                 .arg(QString::fromStdString(m_info->GetDebt(i, Cinfo::kDebtName).text()))
                 .arg(m_dyn->GetInfo(i, -1, Cdyninfo::kRowCount).number());
  }
  m_text->setText(lines.join(QLatin1Char('\n')));
}
