/*
 * Turns the arguments of a name verb into a NameVerbOptions and opens the files they name.
 * parse_name_options hands take_options a callback that looks at one option at a time, moves the
 * index past any value it uses, and returns false once it has said what is wrong. Checks that need
 * the complete set of arguments come after that walk.
 */
#include "cli_name_options.h"

#include "cli.h"
#include "cli_options.h"

#include "model/local_names.h"

namespace {

// The index moves onto the value only on success, and *out keeps its default on failure. With
// limits 1 and 100, "100" is stored while "101", "abc" and a missing value are refused.
bool take_int(const QStringList& args, int* i, const QString& option, int low, int high, int* out) {
    bool ok = false;
    const int value = args.value(*i + 1).toInt(&ok);
    if (*i + 1 >= args.size() || !ok || value < low || value > high) {
        cli_err(QStringLiteral("%1 takes a number from %2 to %3").arg(option).arg(low).arg(high));
        return false;
    }
    *out = value;
    ++*i;
    return true;
}

} // namespace

// An option whose bit is not in accepted falls through to "unknown option": with accepted = 6
// (version and counting), 6 & TakesPattern is 0, so --pattern is refused.
bool parse_name_options(const QStringList& args, int accepted, NameVerbOptions* out) {
    const bool taken = take_options(
        args,
        [&](int* i) {
            const QString& a = args[*i];
            if (a == "--no-zero-pad") {
                out->zero_pad = false;
            } else if (a == "--dry-run") {
                out->dry_run = true;
            } else if (a == "--pattern" && (accepted & TakesPattern)) {
                if (*i + 1 >= args.size()) {
                    cli_err("--pattern takes a pattern");
                    return false;
                }
                out->pattern = shown_path(args[++*i]);
                out->has_pattern = true;
            } else if (a == "--id3v2" && (accepted & TakesVersion)) {
                const int version = id3v2_version_named(args.value(*i + 1));
                if (version == 0) {
                    cli_err("--id3v2 takes 3 or 4");
                    return false;
                }
                out->id3v2_version = version;
                ++*i;
            } else if (a == "--start" && (accepted & TakesCounting)) {
                return take_int(args, i, a, 1, 9999, &out->start);
            } else if (a == "--step" && (accepted & TakesCounting)) {
                return take_int(args, i, a, 1, 100, &out->step);
            } else {
                cli_err(QStringLiteral("unknown option: %1").arg(a));
                return false;
            }
            return true;
        },
        &out->files);
    if (!taken)
        return false;
    // has_pattern records that the option was given, so an empty pattern passes this check.
    if ((accepted & TakesPattern) && !out->has_pattern) {
        cli_err("--pattern is required");
        return false;
    }
    if (out->files.isEmpty()) {
        cli_err("no files given");
        return false;
    }
    return true;
}

// Stops at the first failure; files opened before it stay in the vector.
bool open_files(const QStringList& paths, std::vector<std::unique_ptr<AudioFile>>* files) {
    for (const QString& path : paths) {
        try {
            files->push_back(std::make_unique<AudioFile>(path));
        } catch (const std::exception& e) {
            cli_err(QStringLiteral("%1: %2").arg(shown_path(path), failure_text(e)));
            return false;
        }
    }
    return true;
}
