// Makes the player's test videos (the CTest fixture every player test needs).
#include <QCoreApplication>
#include <cstdio>

#include "TestVideos.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString error;
  if (!MakeTestVideos(TestVideoFolder(), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  return 0;
}
