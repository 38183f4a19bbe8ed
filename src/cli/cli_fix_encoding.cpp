/*
 * Repairs tag text that was read in the wrong encoding. The encoding is either forced by name or
 * left to collect_encoding_changes, and run_text_tool does the opening, writing and printing. The
 * second callback adds the encoding to each printed line.
 */
#include "cli.h"
#include "cli_files.h"

#include "text/tag_vocabulary.h"
#include "tools/case_convert.h"
#include "tools/encoding_changes.h"
#include "tools/encoding_repair.h"
#include "tools/legacy_encodings.h"

#include <QFileInfo>

int cli_fix_encoding(const QStringList& arguments) {
    VerbOptions verb;
    verb.usage = "usage: corvanel-cli fix-encoding [--encoding NAME] [--tags KEY,...] "
                 "[--dry-run] [--id3v2 3|4] FILE...";
    verb.flags = QStringList{"--dry-run"};
    verb.valued = QStringList{"--encoding"};
    verb.id3v2 = true;
    for (const auto& info : TAG_INFO())
        if (case_tool_offers(info.name))
            verb.tags << info.key;
    VerbArgs args;
    if (!parse_verb_args(arguments, verb, &args))
        return args.refused_status();
    QString forced;
    // An empty name below means no encoding was forced, so an unknown name, which also comes back
    // empty, has to be refused here or it would pass for an absent option.
    if (args.values.contains("--encoding")) {
        forced = canonical_encoding_name(args.values.value("--encoding"));
        if (forced.isEmpty()) {
            cli_err("--encoding takes one of " + legacy_encoding_names().join(", "));
            cli_err(verb.usage);
            return 1;
        }
    }
    if (args.tags.isEmpty())
        args.tags = verb.tags;

    const QStringList& keys = args.tags;
    QStringList encodings; // per opened file, what its values were read in
    return run_text_tool(
        args,
        [&](const std::vector<AudioFile*>& files) {
            EncodingChanges found = collect_encoding_changes(
                int(files.size()), keys.size(),
                [&](int file, int tag) { return files[size_t(file)]->get_tag(keys[tag]); },
                [&](int file) {
                    // The key is built from the file's folder and album tag, so equal album names
                    // in different folders can be told apart.
                    const AudioFile& f = *files[size_t(file)];
                    return album_key(QFileInfo(f.filepath).absolutePath(), f.get_tag("album"));
                },
                forced);
            // Kept outside the callback because the lines are printed after it has returned;
            // run_text_tool calls it before printing, so the list is filled by then.
            encodings = found.encodings;
            return std::move(found.changes);
        },
        [&](const TextChange& c, JsonLine& line) { line.str("encoding", encodings[c.file]); });
}
