#include "planner/controls/captions.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace torvane::controls {
namespace {

// How far, in pixels, a caption may stand from its box: a caption line above it, or the gap
// left of it on the same line.
constexpr int kAboveGap = 12;
constexpr int kBesideGap = 120;
constexpr int kSlack = 4;

bool isEntry(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget);
}

bool isCaption(const QLabel* label) {
  // Explanations run over several lines; a caption is a few words on one.
  return !label->wordWrap() && !label->text().isEmpty() && !label->buddy();
}

// Pixels between caption and box when the caption stands where a caption of that box stands;
// otherwise none.
std::optional<int> distance(const QRect& caption, const QRect& box) {
  const bool above = std::abs(caption.left() - box.left()) <= kSlack &&
                     caption.top() < box.top() && box.top() - caption.bottom() <= kAboveGap;
  if (above) return std::max(0, box.top() - caption.bottom());
  const int middle = caption.center().y();
  const bool beside = caption.right() <= box.left() + kSlack &&
                      box.left() - caption.right() <= kBesideGap &&
                      middle >= box.top() - kSlack && middle <= box.bottom() + kSlack;
  if (beside) return std::max(0, box.left() - caption.right());
  return std::nullopt;
}

}  // namespace

void linkCaptions(QWidget* window) {
  for (QWidget* box : window->findChildren<QWidget*>()) {
    if (!isEntry(box) || !box->accessibleName().isEmpty() || !box->parentWidget()) continue;
    const QList<QLabel*> labels =
        box->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    const bool linked = std::any_of(labels.begin(), labels.end(),
                                    [box](const QLabel* label) { return label->buddy() == box; });
    if (linked) continue;
    QLabel* nearest = nullptr;
    int best = std::numeric_limits<int>::max();
    for (QLabel* label : labels) {
      if (!isCaption(label)) continue;
      const std::optional<int> gap = distance(label->geometry(), box->geometry());
      if (gap && *gap < best) {
        best = *gap;
        nearest = label;
      }
    }
    if (nearest) nearest->setBuddy(box);
  }
}

}  // namespace torvane::controls
