#pragma once

#include <cstdio>

// The model reports what it catches as single lines on standard output. A front end whose
// standard output is data (the command-line tool) sends them elsewhere.
void set_diagnostic_stream(std::FILE* stream);
