#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The libFuzzer entry point around one check: an answer that makes no sense is a crash too,
// so the fuzzer keeps the input.
#define CORVANEL_FUZZ_TARGET(call)                                                                 \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {            \
        const QByteArray input =                                                                   \
            QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));               \
        const QString problem = (call);                                                            \
        if (!problem.isEmpty()) {                                                                  \
            std::fprintf(stderr, "check failed: %s\n", problem.toUtf8().constData());              \
            std::abort();                                                                          \
        }                                                                                          \
        return 0;                                                                                  \
    }

// The model reports what it catches on standard output; millions of such lines would bury
// the fuzzer's own.
#define CORVANEL_FUZZ_QUIET_MODEL()                                                                \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                           \
        set_diagnostic_stream(std::fopen("/dev/null", "w"));                                       \
        return 0;                                                                                  \
    }
