#pragma once
// The command-line work that needs no window: the start of every shot of a video
// (--scenes) and contact sheets of many videos (--contact-sheet). The media libraries must
// be loaded; lines go to the given streams.
#include <QString>
#include <QStringList>
#include <cstdio>

// Prints the play time of the first frame of every shot, one a line (01:23.456, or
// 1:02:03.456 past the first hour), the first frame first. 0, or 1 with a one-line reason
// on err when the file cannot be read.
int RunScenesCommand(const QString& file, double threshold, FILE* out, FILE* err);

struct TSheetCommand {
  QString Out;         // a file for one video; a folder for several (made when missing)
  QStringList Files;   // the videos
  int Columns = 4;
  int Rows = -1;       // -1: 4, or with ByShots as many as the shots need
  int Width = 600;
  bool Label = false;  // a header line and each frame's play time
  bool ByShots = false;  // one frame per shot instead of frames spread evenly
  double Threshold = 0;  // the shot detector's
};

// The play time as the command line prints it: mm:ss.zzz, h:mm:ss.zzz past an hour.
QString ShotTimeText(int64_t ptsUs);

// Makes one sheet per video (named after the video inside a folder Out, or Out itself for
// one video that is not a folder), in the format of Out's extension (JPEG when it has
// none of .jpg, .jpeg, .png, .bmp). A line per video on err; a video that fails is
// reported and the others are still made. 0 when every sheet was written, else 1.
int RunContactSheetCommand(const TSheetCommand& command, FILE* err);
