#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

// A scenario takes its command-line arguments (after the scenario name) and returns the
// process exit code. It reports with print_bench, one line per measured thing.
namespace bench {

using Scenario = std::function<int(const QStringList& args)>;

struct Register {
    Register(const QString& name, const QString& usage, Scenario run);
};

void print_bench(const QJsonObject& fields);       // prints "BENCH {json}"
QStringList audio_files_below(const QString& dir); // sorted, the four extensions
// The audio files below the one DIR argument of `scenario`. Empty, after a line on stderr,
// when the arguments are not one folder (`usage` follows the scenario's name then) or it holds
// no audio file: the scenario returns 2.
QStringList audio_files_of_dir_argument(const QStringList& args, const char* scenario,
                                        const char* usage);
long resident_bytes(); // current RSS of this process
double seconds_since(qint64 start_ns);
qint64 now_ns();
// Writes back what earlier steps left dirty, so one timed step does not pay for another's.
void settle_disk();

// The find-and-replace, case and strip half of the "tools" scenario.
int run_tools_text(const QString& dir);

} // namespace bench
