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

// How the windows and the web engine draw. Software is the default: no OpenGL stack is loaded, which the
// pages need none of, and the program starts sooner in less memory; Gpu (--gpu) is the engine's own way,
// through OpenGL.
enum class Drawing { Software, Gpu };

// Before the QApplication: sandbox decision, the drawing, the shared OpenGL contexts the web engine wants,
// and the level page's accessibility for when an assistive technology turns Qt's on.
void prepareProcess(Drawing drawing = Drawing::Software);

// After the QApplication: what prepareProcess left in the environment for the display's platform goes again;
// Qt's standard buttons and the web view's menus in Russian, the program's fonts, icon and accessible
// interfaces.
void prepareApplication(QApplication &app);

} // namespace Startup
