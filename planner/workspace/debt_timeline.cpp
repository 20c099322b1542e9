/*
 * Builds the Timeline frame's month picker, current-month label, slider and two arrow pairs, and
 * ties them together. Moving the slider sets both arrow pairs and then emits moved, an arrow step
 * sets the slider, and a picked date is passed on as startPicked. showPlan and clear reset the
 * range and the month from outside.
 */
#include "planner/workspace/debt_timeline.h"

#include <QLabel>
#include <QSignalBlocker>

#include "planner/controls/frame.h"
#include "planner/controls/month_picker.h"
#include "planner/controls/slider.h"
#include "planner/controls/twips.h"
#include "planner/controls/up_down.h"
#include "planner/workspace/debt_page_layout.h"

namespace torvane {

using controls::placeNamed;

DebtTimeline::DebtTimeline(controls::Frame* frame) : QObject(frame) {
  debt_layout::caption(frame, tr("Start Date"), 120, 240);
  // The picker shows month and year only.
  m_startDate = placeNamed(new controls::MonthPicker(QStringLiteral("M/yyyy"), frame), "sDate", 120,
                           480, 1215, 375);
  m_startDate->setToolTip(tr("The Start Date is the date by which all pay-offs are calculated."));
  // The caption shrinks to end before the Current Date value at 2760.
  debt_layout::caption(frame, tr("Current Date:"), 1800, 120, 2760);
  m_today = debt_layout::valueLabel(frame, "txtToday", 2760, 120, 2000);
  // Each arrow pair lies half under the slider, so only its outer arrow shows.
  m_leftScroll = placeNamed(new controls::UpDown(frame), "leftScroll", 1680, 360, 480, 495);
  m_rightScroll = placeNamed(new controls::UpDown(frame), "rightScroll", 8280, 360, 480, 495);
  m_slider = placeNamed(new controls::Slider(frame), "sToday", 1920, 360, 6615, 495);
  // Filled and raised, the slider hides the half of each arrow pair that it overlaps.
  m_slider->setAutoFillBackground(true);
  m_slider->raise();
  m_slider->setAccessibleName(tr("Current payment"));
  m_leftScroll->setArrowNames(tr("Earlier month"), tr("Later month"));
  m_rightScroll->setArrowNames(tr("Earlier month"), tr("Later month"));
  m_leftScroll->hideCoveredArrow(Qt::RightArrow);
  m_rightScroll->hideCoveredArrow(Qt::LeftArrow);
  m_slider->setDragPrefix(tr("Payment: "));
  m_slider->setToolTip(
      tr("The timeline allows you to move to a given payment.  Calculatoins in the "
         "Accelerated Pay-off reflect current debt."));

  connect(m_slider, &controls::Slider::scrolled, this, &DebtTimeline::dragged);
  // Both arrow pairs follow every slider change before moved goes out, so they agree with
  // payment().
  connect(m_slider, &controls::Slider::changed, this, [this](int payment) {
    for (controls::UpDown* arrows : {m_leftScroll, m_rightScroll}) arrows->setValue(payment);
    emit moved(payment);
  });
  for (controls::UpDown* arrows : {m_leftScroll, m_rightScroll}) {
    connect(arrows, &controls::UpDown::changed, this, [this, arrows](int payment) {
      // Copying the slider's value back keeps the arrows from resting on a payment the slider
      // lacks, such as 0.
      m_slider->setValue(payment);
      arrows->setValue(m_slider->value());  // the slider starts at 1, the arrows at 0
    });
  }
  connect(m_startDate, &QDateEdit::dateChanged, this, &DebtTimeline::startPicked);
}

int DebtTimeline::payment() const {
  return m_slider->value();
}

int DebtTimeline::lastPayment() const {
  return m_slider->maximum();
}

void DebtTimeline::showPlan(const QDate& start, int last, const QString& startMonth) {
  {
    const QSignalBlocker quiet(m_startDate);  // showing the date is no change of it
    m_startDate->setDate(start);
  }
  m_slider->setRange(1, last);
  m_slider->setValue(1);
  m_today->setText(startMonth);
  // The arrow maxima follow the new last payment, so stepping stops where the slider does.
  for (controls::UpDown* arrows : {m_leftScroll, m_rightScroll}) {
    arrows->setMaximum(last);
    arrows->setValue(1);
  }
}

void DebtTimeline::clear() {
  // One position, 1 to 1, leaves both payment() and lastPayment() at 1.
  m_slider->setRange(1, 1);
  m_today->clear();
}

void DebtTimeline::showMonth(const QString& month) {
  m_today->setText(month);
}

}  // namespace torvane
