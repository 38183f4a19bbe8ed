#pragma once

#include <QStringList>

// Each verb takes the arguments after its name and returns the exit status.
int cli_show(const QStringList& args);
int cli_set(const QStringList& args);
int cli_cover(const QStringList& args);
int cli_strip_riff(const QStringList& args);
int cli_web_parse(const QStringList& args);
int cli_csv_export(const QStringList& args);
int cli_csv_import(const QStringList& args);
int cli_replace(const QStringList& args);
int cli_case(const QStringList& args);
int cli_fix_encoding(const QStringList& args);
int cli_strip(const QStringList& args);
int cli_rename(const QStringList& args);
int cli_fromname(const QStringList& args);
int cli_number(const QStringList& args);

// The threads a verb writes files on: --jobs N before the verb, 0 (one per core) without.
int cli_jobs();

void cli_out(const QString& line); // standard output, one line
void cli_err(const QString& line); // standard error, one line
