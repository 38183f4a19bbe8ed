#include "app_identity.h"
#include "command_line.h"
#include "display_check.h"
#include "model/local_names.h"
#include "model/memory_reuse.h"
#include "start_files.h"
#include "ui/corvanel.h"
#include "ui/safe_application.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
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
    keep_freed_memory_for_reuse();
    if (const std::optional<int> status = answer_before_application(argc, argv))
        return *status;
    if (const QString missing = missing_display_text(argc, argv); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", missing.toLocal8Bit().constData());
        return 1;
    }
    try {
        hold_platform_messages();
        SafeApplication app(argc, argv);
        release_platform_messages();
        // Read from the bytes Qt left in argv once it took its own options out: a name that is
        // not valid UTF-8 stays apart from the file its decoded text would name.
        const CommandLine command = parse_command_line(arguments_from_argv(argc, argv, 0));
        if (command.action != CommandLine::Action::Open)
            return answer_command_line(command);
        set_application_identity(app);
        auto* window = new Corvanel; // lives until the process ends
        window->show();
        open_start_files(*window, command.paths);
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
