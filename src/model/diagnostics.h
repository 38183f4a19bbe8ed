#pragma once

#include <cstdio>

#include <QString>

// The model reports what it catches as single lines on standard output. A front end whose
// standard output is data (the command-line tool) sends them elsewhere.
void set_diagnostic_stream(std::FILE* stream);

// The one channel those lines take: one line, written whole even when threads report at once.
void print_line(const QString& line);
