#pragma once

#include <QDate>
#include <QObject>

class QLabel;

namespace torvane {

namespace controls {
class Frame;
class MonthPicker;
class Slider;
class UpDown;
}  // namespace controls

// The debt page's Timeline: the plan's start month, the slider over the plan's payments and the
// month of the payment on view. The arrow pairs beside the slider step it and keep in step with
// it. Payments count from 1; payment n falls n - 1 months after the start.
class DebtTimeline : public QObject {
  Q_OBJECT
 public:
  // Lays the controls out in the Timeline frame.
  explicit DebtTimeline(controls::Frame* frame);

  // The payment on view.
  int payment() const;
  // The last payment the slider reaches.
  int lastPayment() const;

  // A newly built plan: its start month, payments 1 to `last`, and back at payment 1.
  void showPlan(const QDate& start, int last, const QString& startMonth);
  // No plan on show: one position and no month.
  void clear();
  // The month of the payment on view.
  void showMonth(const QString& month);

 signals:
  // While the slider's thumb is dragged.
  void dragged(int payment);
  // After the payment on view changed, by the user or by showPlan and clear.
  void moved(int payment);
  // The user picked another start month.
  void startPicked(const QDate& date);

 private:
  controls::MonthPicker* m_startDate;
  QLabel* m_today;
  controls::UpDown* m_leftScroll;
  controls::Slider* m_slider;
  controls::UpDown* m_rightScroll;
};

}  // namespace torvane
