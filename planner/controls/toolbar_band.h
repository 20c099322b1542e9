#pragma once

#include <QHash>
#include <QWidget>

class QToolBar;
class QAction;
class QIcon;

namespace torvane::controls {

// A band across the top of the main window holding a toolbar whose buttons are known by key.
class ToolbarBand : public QWidget {
  Q_OBJECT
 public:
  explicit ToolbarBand(QWidget* parent = nullptr);

  void addButton(const QString& key, const QString& caption, const QString& tooltip,
                 const QIcon& picture);
  void setButtonEnabled(const QString& key, bool enabled);
  bool isButtonEnabled(const QString& key) const;
  // Pixels the band takes while shown.
  int bandHeight() const;

 signals:
  void buttonClicked(const QString& key);

 private:
  QAction* action(const QString& key) const;

  QToolBar* m_toolbar;
  QHash<QString, QAction*> m_buttons;
};

}  // namespace torvane::controls
