/*
 * Parses the arguments of a verb from the table of options that the verb fills in. parse_verb_args
 * walks the arguments once, sorting them into flags, values and operands, and leaves options with
 * a value to take_value. Requirements on the whole set are checked after the walk. A refusal
 * prints its reason and the usage line and returns false, and may leave *out partly filled.
 */
#include "cli_options.h"

#include "cli.h"

#include "model/local_names.h"
#include "text/tag_vocabulary.h"

namespace {

// Returns false so that a caller can report and fail in one return statement.
bool refuse(const QString& reason, const VerbOptions& verb) {
    cli_err(reason);
    cli_err(verb.usage);
    return false;
}

// The pointer leads into verb.numbers, so it holds only while that vector is unchanged.
const VerbOptions::Number* number_option(const VerbOptions& verb, const QString& name) {
    for (const VerbOptions::Number& n : verb.numbers)
        if (n.name == name)
            return &n;
    return nullptr;
}

// Takes the value of the option at args[*i]; false (it has said why) when it is bad.
bool take_value(const QStringList& args, int* i, const VerbOptions& verb, VerbArgs* out) {
    const QString& a = args[*i];
    const VerbOptions::Number* number = number_option(verb, a);
    if (*i + 1 >= args.size()) {
        if (number)
            return refuse(QStringLiteral("%1 takes a number from %2 to %3")
                              .arg(a)
                              .arg(number->low)
                              .arg(number->high),
                          verb);
        return refuse(QStringLiteral("%1 takes a value").arg(a), verb);
    }
    // The next argument is the value whatever it looks like, so "--find --x" searches for "--x".
    // The index is left on the value, and the loop in parse_verb_args then steps past it.
    const QString value = shown_path(args[++*i]);
    if (number) {
        int n = 0;
        if (!number_in_range(value, number->low, number->high, &n))
            return refuse(QStringLiteral("%1 takes a number from %2 to %3")
                              .arg(a)
                              .arg(number->low)
                              .arg(number->high),
                          verb);
        out->numbers.insert(a, n);
    } else if (a == "--id3v2") {
        // Comparing the text refuses forms such as "03" and means the toInt below cannot fail.
        if (value != "3" && value != "4")
            return refuse("--id3v2 takes 3 or 4", verb);
        out->id3v2_version = value.toInt();
    } else if (a == "--tags") {
        const QStringList named = value.split(',', Qt::SkipEmptyParts);
        if (named.isEmpty())
            return refuse("--tags names no tag", verb);
        for (const QString& key : named)
            if (!verb.tags.contains(key.trimmed().toLower()))
                return refuse(QStringLiteral("not a tag this verb works on: %1 (one of %2)")
                                  .arg(key, verb.tags.join(',')),
                              verb);
        // The order of the tags is always the table's, whatever order they came in.
        out->tags.clear();
        // Walking the table on the outside gives its order, and the contains test drops repeats: "
        // Title,title" yields one "title".
        for (const QString& key : file_tag_keys())
            for (const QString& n : named)
                if (n.trimmed().toLower() == key && !out->tags.contains(key))
                    out->tags << key;
    } else {
        out->values.insert(a, value);
    }
    return true;
}

} // namespace

bool parse_verb_args(const QStringList& args, const VerbOptions& verb, VerbArgs* out) {
    *out = VerbArgs{};
    // Declared outside the loop because the rest is taken from it: for "--step 2 a b" the walk
    // stops at i = 2, and mid(2) gives a and b.
    int i = 0;
    for (; i < args.size(); ++i) {
        const QString a = shown_path(args[i]);
        if (a == "--") {
            ++i;
            break;
        }
        if (!a.startsWith("--")) {
            if (!verb.options_anywhere)
                break;
            // The argument is kept as it came, not as shown text, because it may be a file name.
            out->operands << args[i];
            continue;
        }
        if (is_refused_path(args[i]))
            return refuse(QStringLiteral("unknown option: %1").arg(a), verb);
        // Acts when the walk reaches it, so a bad option standing before --help is refused first.
        if (a == "--help") {
            cli_out(verb.usage);
            out->help = true;
            return false;
        }
        if (verb.flags.contains(a)) {
            out->flags.insert(a);
        } else if (verb.valued.contains(a) || number_option(verb, a) ||
                   (a == "--id3v2" && verb.id3v2) || (a == "--tags" && !verb.tags.isEmpty())) {
            if (!take_value(args, &i, verb, out))
                return false;
        } else {
            return refuse(QStringLiteral("unknown option: %1").arg(a), verb);
        }
    }
    out->operands += args.mid(i);
    // Only values is searched, so a required option must be one listed in valued.
    for (const QString& option : verb.required)
        if (!out->values.contains(option))
            return refuse(QStringLiteral("%1 is required").arg(option), verb);
    if (out->operands.size() < verb.min_operands)
        return refuse(out->operands.isEmpty() ? QStringLiteral("no files given")
                                              : QStringLiteral("too few operands"),
                      verb);
    return true;
}

// Leaves *out alone on failure; text that is no whole number or overflows an int fails as well.
bool number_in_range(const QString& text, int low, int high, int* out) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return false;
    *out = value;
    return true;
}

bool name_refused(const QString& path) {
    if (!is_refused_path(path))
        return false;
    cli_err(QStringLiteral("%1: %2").arg(shown_path(path), not_utf8_reason()));
    return true;
}
