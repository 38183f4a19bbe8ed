/*
 * Builds the window with the Yes prompts already in place, and takes them out before their object
 * is destroyed.
 */
#include "bench_window.h"

BenchWindow::BenchWindow(const QStringList& files) {
    set_prompts(&yes);
    main_window =
        std::make_unique<Corvanel>(nullptr, settings_dir.filePath("corvanel_settings.json"));
    main_window->load_progress_delay_ms = 1 << 30;
    main_window->show();
    main_window->load_files(files);
}

BenchWindow::~BenchWindow() {
    set_prompts(nullptr);
}
