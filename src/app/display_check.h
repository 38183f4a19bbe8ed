#pragma once

#include <QString>

// Starting the window where there is no display. Qt would abort there (exit 134) with advice
// to reinstall; the program says instead, in one line on standard error, what is missing and
// ends with status 1.

// The line to print when the platform Qt will use (the -platform option, else
// QT_QPA_PLATFORM, else X11) needs a display and the environment names none; an empty text
// when the window can try. `getenv` stands for std::getenv (tests give their own).
QString missing_display_text(int argc, char** argv,
                             const char* (*getenv)(const char* name) = nullptr);

// The same words for a display that is named but cannot be reached; `detail` is Qt's reason.
QString unreachable_display_text(const QString& detail);

// Around the construction of the application object: Qt's messages are held back meanwhile;
// when its platform plugin cannot start, the held messages are dropped, the one line is
// printed and the process ends with status 1. Once the object stands, the held messages go
// out as Qt would have printed them.
void hold_platform_messages();
void release_platform_messages();
