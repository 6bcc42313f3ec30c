#pragma once

struct QMetaObject;

// What assistive technology is told of the program's own widgets: the main window is a window, the link
// labels are links that can be pressed, the tab strip is a list of page tabs with its selected tab, a value
// is read with its caption, a notice is an alert. And where the keyboard focus is, shown in every window.
namespace Accessibility {

// Installs the program's accessible interfaces and the focus ring, once, at start-up (the program's and the
// tests' mains); later calls do nothing.
void install();

// A top-level window class made straight from QWidget (the main window): Qt would present it as a filler
// inside nothing; it is a window.
void presentAsWindow(const QMetaObject &windowClass);

} // namespace Accessibility
