// The tutorial the planner offers at its first start and from Help, Tutorial...

#include <QApplication>

#include "tutorial/tutorial_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Marlowen Tutorial"));
  TutorialWindow window;
  window.show();
  return app.exec();
}
