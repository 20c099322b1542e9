/*
 * Builds the tutorial window: a large bold title, a stack of rich-text pages, and Close, Back and
 * Next buttons. The constructor computes the worked example once and writes its figures into the
 * pages' HTML, with amounts formatted by the regional settings of the environment. Each page is a
 * QLabel that carries its heading in a "title" property. showPage switches the stack, copies that
 * heading into the title label and enables Back and Next by position, so every addPage call must
 * come before the first showPage.
 */
#include "tutorial/tutorial_window.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "planner/regional/regional.h"
#include "tutorial/worked_example.h"

using namespace torvane;

namespace {

// The currency text is HTML-escaped because it goes into rich-text pages.
QString money(const Regional& regional, double amount) {
  return QString::fromStdString(regional.currencyText(amount, 2)).toHtmlEscaped();
}

// One HTML row per debt, in the example's payoff order. The snowball column and its header are
// added together, so the columns stay aligned.
QString orderTable(const Regional& regional, const WorkedExample& example, bool withSnowball) {
  QString rows;
  for (const ExampleDebt& debt : example.debts) {
    // The minimum is stored negative (money paid out), so it is negated for display. The rate is a
    // yearly fraction, so 0.069 shows as 6.9%. The multi-argument arg takes only strings, so the
    // integer months fill %5 in a second arg call.
    rows += QStringLiteral(
                "<tr><td>%1</td><td align=right>%2</td><td align=right>%3</td>"
                "<td align=right>%4%</td><td align=right>%5</td>")
                .arg(debt.name.toHtmlEscaped(), money(regional, debt.balance),
                     money(regional, -debt.payment), QString::number(debt.rate * 100))
                .arg(debt.minimumMonths);
    if (withSnowball)
      rows += QStringLiteral("<td align=right><b>%1</b></td>").arg(debt.snowballMonths);
    rows += QStringLiteral("</tr>");
  }
  return QStringLiteral(
             "<table cellspacing=0 cellpadding=4 border=1><tr><th>Debt</th>"
             "<th>Balance</th><th>Minimum</th><th>Rate</th><th>Months at minimum</th>%1"
             "</tr>%2</table>")
      .arg(withSnowball ? QStringLiteral("<th>Months with the snowball</th>") : QString(), rows);
}

}  // namespace

TutorialWindow::TutorialWindow(QWidget* parent)
    : QWidget(parent),
      m_title(new QLabel),
      m_pages(new QStackedWidget),
      m_back(new QPushButton(QStringLiteral("< Back"))),
      m_next(new QPushButton(QStringLiteral("Next >"))) {
  setWindowTitle(QStringLiteral("Marlowen Tutorial"));
  setWindowIcon(QIcon(QStringLiteral(":/tutorial/torvane.png")));
  QFont heading = m_title->font();
  // The title is 1.6 times the default size, e.g. 9 pt becomes 14.4 pt.
  heading.setPointSizeF(heading.pointSizeF() * 1.6);
  heading.setBold(true);
  m_title->setFont(heading);
  // The object names let the tests find these widgets with findChild.
  m_title->setObjectName(QStringLiteral("title"));
  m_back->setObjectName(QStringLiteral("back"));
  m_next->setObjectName(QStringLiteral("next"));
  // Close is not kept as a member because only its click connection needs it; it joins the window
  // through the layout below.
  auto* close = new QPushButton(QStringLiteral("Close"));

  const Regional regional = Regional::fromEnvironment();
  const WorkedExample example = computeExample();
  // top and last refer into example, which lives only in this constructor; they are used only
  // while the HTML is built.
  const ExampleDebt& top = example.debts.front();
  const ExampleDebt& last = example.debts.back();

  addPage(QStringLiteral("Welcome"),
          QStringLiteral(
              "<p>Marlowen pays off your debts faster with the <b>debt snowball</b>: you keep "
              "paying every minimum payment, put a fixed amount of extra money, the <i>Attack "
              "Money</i>, on one debt at a time, and let every paid-off debt's payment roll on "
              "to the next one.</p><p>These pages follow one household through the method. The "
              "figures are worked out by Marlowen itself.</p>"));
  // The first page's table leaves out the snowball column. Its bold figure is the last debt's
  // months at minimum payments.
  addPage(QStringLiteral("1. List and order the debts"),
          QStringLiteral("<p>Our household owes on three debts. Marlowen puts them in order of "
                         "how soon the minimum payments alone would pay them off:</p>%1"
                         "<p>Paying minimums only, the last debt would take <b>%2 months</b>.</p>")
              .arg(orderTable(regional, example, false))
              .arg(example.debts.back().minimumMonths));
  // Both %1 markers take the Attack Money and %2 the top debt's name.
  addPage(QStringLiteral("2. Attack the top debt"),
          QStringLiteral("<p>The household finds <b>%1</b> a month to spare. Every month it pays "
                         "all the minimums and adds the %1 to the debt at the top of the list, "
                         "the %2.</p><p>Extra money on one debt at a time clears that debt much "
                         "sooner than spreading it thinly over all of them.</p>")
              .arg(money(regional, example.attackMoney), top.name.toHtmlEscaped()));
  // The three-string arg fills %1 to %3, where %1 appears twice for the top debt. Each later arg
  // fills the lowest number left, so %4, %5 and %6 follow in turn.
  addPage(QStringLiteral("3. Let it roll"),
          QStringLiteral("<p>When the %1 is paid off, what is left of that month's money goes "
                         "straight to the next debt, and from the next month on the %1's minimum "
                         "payment joins the Attack Money. The attack grows with every debt that "
                         "disappears: the snowball.</p>%2<p>The %3 is paid off after <b>%4 "
                         "months</b> instead of %5, and the household saves <b>%6</b> of "
                         "interest.</p>")
              .arg(top.name.toHtmlEscaped(), orderTable(regional, example, true),
                   last.name.toHtmlEscaped())
              .arg(last.snowballMonths)
              .arg(last.minimumMonths)
              .arg(money(regional, example.interestSaved)));
  addPage(QStringLiteral("4. Your own plan"),
          QStringLiteral(
              "<p>At its first start Marlowen asks for your start month, your take-home pay, "
              "your Attack Money and your debts in a short interview. After that the debt page "
              "shows when each debt is paid off, your debt-free date and the interest you "
              "save.</p><p>Try a second plan on the Plan 2 tab to compare, change the Attack "
              "Money of single months, and print the payment schedule to keep on the fridge. "
              "Help, Help... (F1) explains every window.</p><p>Marlowen only guides: for "
              "advice, see a professional financial advisor.</p>"));

  // Close sits on the left; the stretch pushes Back and Next to the right.
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(close);
  buttons->addStretch();
  buttons->addWidget(m_back);
  buttons->addWidget(m_next);
  // The layout is parented to the window, so the layout and every widget added to it become
  // children of the window.
  auto* column = new QVBoxLayout(this);
  column->addWidget(m_title);
  // Stretch 1 gives the page stack all the extra height.
  column->addWidget(m_pages, 1);
  column->addLayout(buttons);

  // Back and Next step by one page. showPage disables each one at its end, which keeps the index
  // inside the stack.
  connect(m_back, &QPushButton::clicked, this, [this] { showPage(currentPage() - 1); });
  connect(m_next, &QPushButton::clicked, this, [this] { showPage(currentPage() + 1); });
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  resize(620, 440);
  // Sets the first page's title and leaves Back disabled.
  showPage(0);
}

// Pages are numbered in the order addPage is called; the test reaches the rolling page by its
// index.
void TutorialWindow::addPage(const QString& title, const QString& html) {
  auto* text = new QLabel(html);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text->setTextFormat(Qt::RichText);
  // The heading is stored as a dynamic property on the label, so showPage can read it back from
  // the current widget.
  text->setProperty("title", title);
  m_pages->addWidget(text);
}

// On the last page, e.g. page 4 of 5, page + 1 equals the count, so Next is disabled.
void TutorialWindow::showPage(int page) {
  m_pages->setCurrentIndex(page);
  m_title->setText(m_pages->currentWidget()->property("title").toString());
  m_back->setEnabled(page > 0);
  m_next->setEnabled(page + 1 < m_pages->count());
}

int TutorialWindow::pageCount() const {
  return m_pages->count();
}

int TutorialWindow::currentPage() const {
  return m_pages->currentIndex();
}
