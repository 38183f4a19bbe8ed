#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// Runs `script` on the modal dialog of type Dialog once it is up, inside its own event loop.
// A dialog the script left open is rejected, so a failed check cannot hang the test.
template <typename Dialog> void when_modal_opens(std::function<void(Dialog&)> script) {
    QTimer::singleShot(0, [script] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            when_modal_opens<Dialog>(script); // not shown yet: look again on the next turn
            return;
        }
        script(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}
