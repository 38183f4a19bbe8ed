#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// The one option parser of every verb. Options come before the operands, in any order; they
// end at the first argument that does not start with "--", or just after a "--", so a file
// whose name starts with "--" can still be given.
//
// Arguments come as from arguments_from_argv: a name that is not valid UTF-8 is a refused path
// (model/local_names.h). An argument that is text, not a name, is read through shown_path.

// What a verb takes.
struct VerbOptions {
    QString usage;      // the verb's usage line, said after every refusal
    QStringList flags;  // switches such as "--dry-run"
    QStringList valued; // options that take a text
    bool id3v2 = false; // takes "--id3v2 3|4"
    QStringList tags;   // the file tag keys "--tags" may name; empty: no --tags
    struct Number {
        QString name;
        int low;
        int high;
    };
    std::vector<Number> numbers; // options that take a whole number within limits
    QStringList required;        // options that must be given
    int min_operands = 1;        // below this, "no files given"
    // Options may also stand among and after the operands (up to a "--"), as `show` allows.
    bool options_anywhere = false;
};

// What was given.
struct VerbArgs {
    int id3v2_version = 3;
    QSet<QString> flags;
    QMap<QString, QString> values;
    QMap<QString, int> numbers;
    QStringList tags; // file tag keys in TAG_INFO order; empty: not given
    QStringList operands;
    bool help = false; // --help was given: the usage is printed, nothing else is done

    // The exit status of a verb whose arguments were not taken: 0 after --help.
    int refused_status(int failure = 1) const { return help ? 0 : failure; }

    bool has(const QString& flag) const { return flags.contains(flag); }
    bool dry_run() const { return has(QStringLiteral("--dry-run")); }
    int number(const QString& name, int fallback) const { return numbers.value(name, fallback); }
};

// False, with the reason and the usage line on standard error, on an unknown option, a bad or
// missing value, a missing required option or too few operands. Also false after "--help"
// among the options, with the usage line on standard output and `help` set.
bool parse_verb_args(const QStringList& args, const VerbOptions& verb, VerbArgs* out);

// The whole number `text` names when it lies within [low, high].
bool number_in_range(const QString& text, int low, int high, int* out);

// True, with the reason on standard error, for a refused path given where one file is named.
bool name_refused(const QString& path);
