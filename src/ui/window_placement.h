#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Where windows open, so that each fits the screen it is on and a dialog appears over the
// window it belongs to.

// The main window's first geometry (its inside, without the frame): the 1200 x 900 at
// (100, 100) where that fits in `available` together with a frame of `frame` around it, else
// as large as fits up to that size, centred in `available`.
QRect first_window_geometry(const QRect& available, const QMargins& frame);

// A frame the window system will probably draw, for the time before it has drawn one.
QMargins expected_frame(const QWidget* window);

// Moves `dialog` so that it is centred over the window of `over`, kept inside the available
// area of that window's screen. Nothing happens without `over`.
void center_over(QWidget* dialog, const QWidget* over);

// Centres `dialog` over the window of `over` each time it is shown, and again when its size
// changes while it is up.
void keep_centered_over(QWidget* dialog, const QWidget* over);
