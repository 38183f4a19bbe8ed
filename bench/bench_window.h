#pragma once

#include "bench_prompts.h"

#include "ui/corvanel.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The real main window, shown offscreen with its settings in a folder of its own and `files`
// loaded without the progress dialog; every question it asks meanwhile is answered Yes.
class BenchWindow {
public:
    explicit BenchWindow(const QStringList& files);
    ~BenchWindow();

    Corvanel& window() { return *main_window; }

private:
    QTemporaryDir settings_dir;
    YesPrompts yes;
    std::unique_ptr<Corvanel> main_window;
};
