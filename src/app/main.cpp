#include "model/audio_paths.h"
#include "ui/corvanel.h"
#include "ui/safe_application.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

namespace {

int fail(const std::string& message) {
    std::cout << "ERROR: " << message << std::endl;
    std::cerr << "Start-up failed: " << message << std::endl;
    std::cout << "Press Enter to exit..." << std::flush;
    std::string line;
    std::getline(std::cin, line);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    try {
        SafeApplication app(argc, argv);
        const QString icon = Corvanel::resource_path("corvanel.ico");
        if (QFileInfo::exists(icon))
            app.setWindowIcon(QIcon(icon));
        auto* window = new Corvanel; // lives until the process ends
        window->show();
        const QStringList files = audio_files_from_arguments(app.arguments().mid(1));
        if (!files.isEmpty())
            window->load_files(files);
        const int code = app.exec();
        // No clean-up on the way out: the process ends with the loop's code.
        std::cout.flush();
        std::fflush(nullptr);
        std::_Exit(code);
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unknown error");
    }
}
