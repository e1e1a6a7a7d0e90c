#pragma once
// The game's screenshot: the whole screen written as a JPEG file. Under
// the xcb platform the X11 root window is grabbed; elsewhere (Wayland and
// the offscreen platform cannot hand out the desktop) the program's own
// window is: the one given to SetCaptureWindow, else the active top-level
// window. UI thread only.
#include <functional>
#include <string>

class QWidget;

// Path in GBK. True when a file was written. When the file cannot be
// opened, the writer's message is shown through the message-box function.
bool CaptureScreenToJpeg(const std::string &strPath, int nQuality);

// The window grabbed where the desktop cannot be; null forgets it.
void SetCaptureWindow(QWidget *pWindow);

// Shows a GBK text with an OK button. The default is a modal QMessageBox;
// tests put a recorder here. An empty function restores the default.
using CaptureMessageBoxFn = std::function<void(const std::string &strGbkText)>;
void SetCaptureMessageBox(CaptureMessageBoxFn fn);
