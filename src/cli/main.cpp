// corvanel-cli: the tag model for scripts, one verb per command, JSON out.

#include "cli.h"

#include "model/local_names.h"
#include "model/memory_reuse.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Goes to standard output when asked for with --help, but to standard error after a missing or
// unknown verb, so a script reading the JSON never finds help text in it.
const char* USAGE =
    "usage: corvanel-cli [--jobs N] VERB ...\n"
    "  --jobs N                           write files on N threads (default: one per core)\n"
    "  show [--thumbnails] FILE...        tags, stream info and cover as one JSON line per file\n"
    "                                     (--thumbnails also decodes each cover for its size)\n"
    "  set [--id3v2 3|4] FILE KEY=VALUE... set tags (an empty VALUE removes one), then save\n"
    "  cover [--id3v2 3|4] FILE (--add IMAGE | --remove | --export OUT |\n"
    "                            --restore BYTESFILE | --restore-none)\n"
    "  strip-riff FILE...                 remove RIFF INFO lists from WAV files\n"
    "  web-parse [--address URL] FILE     parse a saved web page as the web import would\n"
    "  csv-export [--force] OUT.csv FILE... tags of the files to a CSV, covers beside it\n"
    "  csv-import [--dry-run] [--id3v2 3|4] CSV FILE... tags and covers back from a CSV\n"
    "  replace --find F [--replace R] [--case-sensitive] [--tags KEY,...] [--dry-run]\n"
    "          [--id3v2 3|4] FILE...      replace text in tags, one JSON line per value\n"
    "  case --mode title|upper|lower [--tags KEY,...] [--dry-run] [--id3v2 3|4] FILE...\n"
    "                                     convert letter case, one JSON line per value\n"
    "  fix-encoding [--encoding NAME] [--tags KEY,...] [--dry-run] [--id3v2 3|4] FILE...\n"
    "                                     repair text a legacy code page left in Latin-1\n"
    "                                     frames, one JSON line per value\n"
    "  strip [--dry-run] [--id3v2 3|4] FILE...  remove the ten tags and the cover art\n"
    "  rename --pattern P [--no-zero-pad] [--dry-run] FILE...\n"
    "                                     rename files from their tags\n"
    "  fromname --pattern P [--no-zero-pad] [--dry-run] [--id3v2 3|4] FILE...\n"
    "                                     set tags from the file names\n"
    "  number [--start N] [--step N] [--no-zero-pad] [--dry-run] [--id3v2 3|4] FILE...\n"
    "                                     number the tracks in the order given\n"
    "  --help, --version\n"
    "Each verb answers --help with its own usage. The tag KEYs are albumartist, artist, album,\n"
    "discnumber, tracknumber, title, date, genre, composer and comment.\n"
    "Options come before the files (\"--\" ends them). A file that cannot be opened is named\n"
    "on standard error and the others are still treated; the exit status is then 1. number,\n"
    "csv-export and csv-import, whose files' places give their values, write nothing then.\n"
    "A --dry-run writes nothing and ends with the status the real run would have.\n";

// Zero means no count was given. It is set in main before a verb runs and read through cli_jobs().
int jobs = 0;

} // namespace

int cli_jobs() {
    return jobs;
}

// The line must hold no line break and no NUL: a break would split one record in two, and fputs
// stops at a NUL. JsonLine::quote escapes both.
void cli_out(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

// Standard output may be buffered, so it is flushed first: where both streams go to one place, the
// error then lands after the lines printed before it.
void cli_err(const QString& line) {
    std::fflush(stdout);
    std::fputs(line.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

int main(int argc, char** argv) {
    keep_freed_memory_for_reuse();
    QCoreApplication app(argc, argv);
    // Read from argv's bytes: a name that is not valid UTF-8 must not become the text of
    // another file's name; each verb refuses it where it takes a file.
    QStringList args = arguments_from_argv(argc, argv, 1);
    // Status 2 means no usable verb was given; a bad --jobs count ends with 1 instead.
    if (args.isEmpty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // Recognised only as the first argument; further along it stays in args for the verb to
    // handle.
    if (args.first() == "--jobs") {
        bool ok = false;
        // When nothing follows --jobs, value(1) gives an empty string and toInt clears ok, so a
        // missing count fails just as 0, -2 or abc does.
        jobs = args.value(1).toInt(&ok);
        if (!ok || jobs < 1) {
            cli_err("--jobs takes a number of threads, 1 or more");
            return 1;
        }
        // Drops the option and its count: "--jobs 4 show a.mp3" leaves "show a.mp3". The list is
        // checked again because takeFirst below needs at least one element.
        args = args.mid(2);
        if (args.isEmpty()) {
            std::fputs(USAGE, stderr);
            return 2;
        }
    }
    // Taking the verb out of args leaves the handler only its own options and files.
    const QString verb = shown_path(args.takeFirst());
    // Tested only in the verb's place: in "show --help" the option stays in args and reaches
    // cli_show.
    if (verb == "--help" || verb == "-h") {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (verb == "--version") {
        // The two literals are joined at compile time, so CORVANEL_VERSION has to be a macro that
        // expands to a string literal.
        cli_out(QStringLiteral("corvanel-cli " CORVANEL_VERSION));
        return 0;
    }
    // Verbs match exactly, case included, and the handler's return value becomes the exit status.
    // A new verb needs a branch here and an entry in USAGE.
    if (verb == "show")
        return cli_show(args);
    if (verb == "set")
        return cli_set(args);
    if (verb == "cover")
        return cli_cover(args);
    if (verb == "strip-riff")
        return cli_strip_riff(args);
    if (verb == "web-parse")
        return cli_web_parse(args);
    if (verb == "csv-export")
        return cli_csv_export(args);
    if (verb == "csv-import")
        return cli_csv_import(args);
    if (verb == "replace")
        return cli_replace(args);
    if (verb == "case")
        return cli_case(args);
    if (verb == "fix-encoding")
        return cli_fix_encoding(args);
    if (verb == "strip")
        return cli_strip(args);
    if (verb == "rename")
        return cli_rename(args);
    if (verb == "fromname")
        return cli_fromname(args);
    if (verb == "number")
        return cli_number(args);
    cli_err(QStringLiteral("unknown verb: %1").arg(verb));
    std::fputs(USAGE, stderr);
    return 2;
}
