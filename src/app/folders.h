#pragma once
// The folders the application reads from and writes to: the desktop's special folders, the
// program's own, the temporary folder and the per-user data folder.
#include <QString>

// The desktop shell's folder numbers the application asks for.
enum : int { CSIDL_DESKTOP = 0, CSIDL_PERSONAL = 5, CSIDL_APPDATA = 26 };
QString GetSpecialFolder(int csidl);  // no trailing "/"
QString GetProgramFolder();           // with trailing "/"
QString GetProgramFile();
QString GetTempFolder();              // with trailing "/"
QString GetAppDataFolder();           // no trailing "/"
QString GetDataFolder(const QString& maker, const QString& product);  // with trailing "/"
QString KcpDataFolder();              // GetDataFolder("Morvane", "kcp")
// The folder numbered files go to when `folder` is chosen: the folder itself when it
// exists. The desktop folder, which minimal desktops lack, is created when missing; when
// it cannot be, the pictures folder and then the home folder take its place. Any other
// missing folder is returned as it is (writing into it then reports it).
QString UsableExportFolder(const QString& folder);
// path when it is the absolute path of an existing folder, as clean text (no control
// characters, no broken UTF-16, at most 4096 bytes as a file name); otherwise empty.
QString ExistingFolderOrEmpty(const QString& path);
