/*
 * Holds the verbs that change a file directly: setting tags, handling the cover and stripping RIFF
 * INFO. They check their arguments first and open files afterwards, so a usage mistake leaves the
 * files untouched. cli_set and cli_cover work on one file and turn an AudioFileError into a
 * message and status 1; cli_strip_riff goes through a list and carries on after a failure.
 */
#include "cli.h"
#include "cli_files.h"

#include "model/audio_file.h"
#include "model/diagnostics.h"
#include "model/file_replace.h"
#include "model/local_names.h"
#include "text/tag_vocabulary.h"

#include <QFile>

namespace {

// Reports the failure itself, so the caller only has to return.
bool read_file(const QString& path, QByteArray* out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        cli_err(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
        return false;
    }
    *out = f.readAll();
    return true;
}

} // namespace

int cli_set(const QStringList& arguments) {
    VerbOptions verb;
    verb.usage = "usage: corvanel-cli set [--id3v2 3|4] FILE KEY=VALUE...";
    verb.id3v2 = true;
    // The file and at least one pair.
    verb.min_operands = 2;
    VerbArgs parsed;
    if (!parse_verb_args(arguments, verb, &parsed))
        return parsed.refused_status();
    const QStringList& args = parsed.operands;
    const int version = parsed.id3v2_version;
    // Every pair is checked before anything is written.
    QVector<QPair<QString, QString>> pairs;
    for (const QString& given : args.mid(1)) {
        const QString pair = shown_path(given); // a value, not a name
        const int eq = pair.indexOf('=');
        // Position 0 is refused too, because "=x" has no key. The first sign splits the pair:
        // "title=a=b" sets title to "a=b", and "title=" gives an empty value.
        if (eq <= 0) {
            cli_err(QStringLiteral("not KEY=VALUE: %1").arg(pair));
            return 1;
        }
        // A misspelt key would otherwise change nothing and still succeed.
        const QString key = pair.left(eq);
        // The comparison ignores case, but the key is passed on as it was typed.
        if (!file_tag_keys().contains(key.toLower())) {
            cli_err(QStringLiteral("unknown tag key '%1'; known keys: %2")
                        .arg(key, file_tag_keys().join(", ")));
            return 2;
        }
        pairs.append({key, pair.mid(eq + 1)});
    }
    set_diagnostic_stream(stderr);
    try {
        AudioFile file(args.first());
        // The pairs are set in memory and written by one save, so they reach the file together.
        for (const auto& [key, value] : pairs)
            file.set_tag(key, value);
        file.save(version);
    } catch (const AudioFileError& e) {
        cli_err(e.text);
        return 1;
    }
    return 0;
}

int cli_cover(const QStringList& arguments) {
    VerbOptions verb;
    verb.usage = "usage: corvanel-cli cover [--id3v2 3|4] FILE (--add IMAGE | --remove "
                 "| --export OUT | --restore BYTESFILE | --restore-none)";
    verb.id3v2 = true;
    verb.min_operands = 2;
    VerbArgs parsed;
    if (!parse_verb_args(arguments, verb, &parsed))
        return parsed.refused_status();
    // The action follows the file, so it is read here rather than as an option.
    const QStringList& args = parsed.operands;
    const int version = parsed.id3v2_version;
    const QString& usage = verb.usage;
    const QString action = args.value(1);
    const bool takes_operand = action == "--add" || action == "--export" || action == "--restore";
    // The count must fit the action exactly: --add without an image and --remove with an extra
    // argument both end in the usage line. Past this point the action is one of the five.
    if (args.size() != (takes_operand ? 3 : 2) ||
        !(takes_operand || action == "--remove" || action == "--restore-none")) {
        cli_err(usage);
        return 1;
    }
    // Checked before the audio file is opened, so a refused name costs no work on it.
    if (takes_operand && name_refused(args[2]))
        return 1;
    set_diagnostic_stream(stderr);
    try {
        AudioFile file(args.first());
        // Adding and removing are handed the ID3v2 version and have no save here, unlike the
        // restore branch, which calls save itself.
        if (action == "--add") {
            if (!file.add_cover_art(args[2], version)) {
                cli_err(QStringLiteral("could not add the cover from %1").arg(args[2]));
                return 1;
            }
        } else if (action == "--remove") {
            if (!file.remove_cover_art(version)) {
                cli_err("could not remove the cover");
                return 1;
            }
        } else if (action == "--export") {
            const auto data = file.get_cover_art_data();
            if (!data) {
                cli_err(QStringLiteral("%1 has no cover art").arg(file.filename));
                return 1;
            }
            // The returned text is the reason of a failure; empty means the image was written.
            if (const QString why = replace_file_contents(args[2], *data); !why.isEmpty()) {
                cli_err(QStringLiteral("cannot write %1: %2").arg(args[2], why));
                return 1;
            }
        } else {
            // Only --restore and --restore-none get here. No value stands for no cover, while
            // --restore fills the optional even when the bytes file is empty.
            std::optional<QByteArray> bytes;
            if (action == "--restore") {
                bytes.emplace();
                // Read before the cover is touched, so an unreadable bytes file leaves the audio
                // file as it was.
                if (!read_file(args[2], &*bytes))
                    return 1;
            }
            file.set_cover_art_data(bytes);
            file.save(version);
        }
    } catch (const AudioFileError& e) {
        cli_err(e.text);
        return 1;
    }
    return 0;
}

int cli_strip_riff(const QStringList& arguments) {
    VerbOptions verb;
    verb.usage = "usage: corvanel-cli strip-riff FILE...";
    VerbArgs parsed;
    if (!parse_verb_args(arguments, verb, &parsed))
        return parsed.refused_status();
    const OpenedFiles opened = open_files(parsed.operands);
    int status = opened.all_opened ? 0 : 1;
    // One word is printed per opened file, in order. A file that did not open gets no word, so the
    // output can be shorter than the argument list.
    for (const auto& file : opened.files) {
        // The reason of a failure goes to standard error with the model's diagnostics.
        switch (file->strip_riff_info()) {
        case RiffStripResult::Stripped:
            cli_out("stripped");
            break;
        case RiffStripResult::Unchanged:
            cli_out("unchanged");
            break;
        case RiffStripResult::Failed:
            cli_out("failed");
            // The loop goes on with the next file, and the failure shows in the exit status.
            status = 1;
            break;
        }
    }
    return status;
}
