/*
 * Wraps event delivery in a catch, so an exception costs one event and not the program; its reason
 * is printed before a box is tried.
 */
#include "ui/safe_application.h"

#include "model/audio_file.h"
#include "ui/prompts.h"

#include <exception>
#include <iostream>

SafeApplication::SafeApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool SafeApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        report(failure_text(e));
    } catch (...) {
        report(QStringLiteral("unknown error"));
    }
    // The receiver did not finish, so the event counts as not handled.
    return false;
}

void SafeApplication::report(const QString& reason) {
    std::cout << "Unexpected error: " << reason.toStdString() << std::endl;
    if (_reporting)
        return;
    _reporting = true;
    try {
        prompts().critical(activeWindow(), "Error",
                           QString("An unexpected error stopped the command:\n%1").arg(reason));
    } catch (...) {
        // Nothing more can be shown; the line above stays as the record.
    }
    // Reached also when the box itself threw, so later errors get a box again.
    _reporting = false;
}
