#pragma once

#include <QApplication>

// The application object of the window. Qt does not let an exception pass through its event
// loop, so one that escapes a slot or an event handler would end the program and lose every
// unsaved edit; here it is caught where the event was delivered, reported in a critical box,
// and the loop goes on with the next event.
class SafeApplication : public QApplication {
    Q_OBJECT
public:
    SafeApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void report(const QString& reason);
    bool _reporting = false; // the box runs its own loop; a failure inside it is only printed
};
