#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

// A few pages that explain the snowball with a worked example; Back and Next move between them.
class TutorialWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TutorialWindow(QWidget* parent = nullptr);

  int pageCount() const;
  int currentPage() const;

 private:
  void addPage(const QString& title, const QString& html);
  void showPage(int page);

  QLabel* m_title;
  QStackedWidget* m_pages;
  QPushButton* m_back;
  QPushButton* m_next;
};
