#include "planner/controls/frame.h"

#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include "planner/controls/readable_color.h"

namespace torvane::controls {

Frame::Frame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

void Frame::setCaptionColor(const QColor& color) {
  m_captionColor = color;
  update();
}

void Frame::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  // A bold caption without making the controls inside bold.
  QFont caption = font();
  caption.setBold(true);
  painter.setFont(caption);
  QStyleOptionGroupBox option;
  initStyleOption(&option);
  option.fontMetrics = QFontMetrics(caption);  // the caption's room is measured in bold
  if (m_captionColor.isValid()) {
    // Only the copy handed to the style: the controls inside keep the window's colours.
    const QColor shown = readableOn(palette().color(backgroundRole()), m_captionColor);
    option.textColor = shown;
    option.palette.setColor(QPalette::WindowText, shown);
    option.palette.setColor(QPalette::Text, shown);
    option.palette.setColor(QPalette::ButtonText, shown);
  }
  painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

}  // namespace torvane::controls
