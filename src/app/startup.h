#pragma once

#include <QString>

class QApplication;

// What the process needs before and right after the QApplication exists.
namespace Startup {

// True when the web engine's sandbox must be off: it cannot start as root.
bool sandboxMustBeOff(unsigned effectiveUserId);

// True when a window can be shown: a platform other than xcb/wayland was asked for, or a display is set.
bool hasDisplay();
QString noDisplayMessage();

// Before the QApplication: sandbox decision, the shared OpenGL contexts the web engine wants, and the level
// page's accessibility for when an assistive technology turns Qt's on.
void prepareProcess();

// After the QApplication: Qt's standard buttons and the web view's menus in Russian, the program's fonts,
// icon and accessible interfaces.
void prepareApplication(QApplication &app);

} // namespace Startup
