#pragma once

class QApplication;

// The name, version, desktop entry and window icon the desktop shows for this program; set
// before the window exists, since its settings folder carries the application name.
void set_application_identity(QApplication& app);
