#pragma once

#include <QColor>
#include <QGroupBox>

namespace torvane::controls {

// A framed area with a bold caption. The caption may have a colour of its own, drawn lighter or
// darker where the window's background would swallow it; neither passes on to the controls
// inside.
class Frame : public QGroupBox {
  Q_OBJECT
 public:
  explicit Frame(const QString& caption, QWidget* parent = nullptr);

  void setCaptionColor(const QColor& color);
  QColor captionColor() const { return m_captionColor; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_captionColor;
};

}  // namespace torvane::controls
