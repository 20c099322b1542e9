// The planner's entry. For now a small front window opens the new-debt dialog and the
// financial calculator.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "planner/regional/regional.h"
#include "planner/controls/message_box.h"
#include "planner/workspace/financial_calculator.h"
#include "planner/workspace/new_debt_dialog.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(controls::kProgramTitle);

  const Regional regional = Regional::fromEnvironment();
  controls::QtMessageBoxService boxes;

  QWidget front;
  front.setWindowTitle(controls::kProgramTitle);
  auto* newDebt = new QPushButton(QStringLiteral("New Debt..."), &front);
  auto* calculator = new QPushButton(QStringLiteral("Financial Calculator"), &front);
  auto* entered = new QLabel(&front);
  auto* layout = new QVBoxLayout(&front);
  layout->addWidget(newDebt);
  layout->addWidget(calculator);
  layout->addWidget(entered);

  frmCalc calc(regional, boxes, &front);
  QObject::connect(calculator, &QPushButton::clicked, &calc, [&calc] {
    calc.show();
    calc.activateWindow();
  });
  QObject::connect(newDebt, &QPushButton::clicked, &front, [&] {
    frmNewDebt dialog(regional, boxes, &front);
    dialog.exec();
    if (!dialog.IsOK()) {
      entered->setText(QStringLiteral("No debt entered."));
      return;
    }
    entered->setText(QStringLiteral("%1: balance %2, payment %3, rate %4")
                         .arg(dialog.description())
                         .arg(dialog.balance())
                         .arg(dialog.payment())
                         .arg(dialog.rate()));
  });

  front.show();
  return app.exec();
}
