#include "model/held_read.h"

namespace {
thread_local HeldRead* innermost = nullptr;
}

HeldRead::HeldRead(const QString& path) : file(path), outer(innermost) {
    // Not opened, the readers open their own and report what went wrong as they always do.
    if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        bytes = file.size();
        innermost = this;
    }
}

HeldRead::~HeldRead() {
    if (innermost == this)
        innermost = outer;
}

QFile* HeldRead::file_for(const QString& path, qint64* size) {
    for (HeldRead* h = innermost; h; h = h->outer)
        if (h->file.fileName() == path) {
            if (size)
                *size = h->bytes;
            return &h->file;
        }
    return nullptr;
}
