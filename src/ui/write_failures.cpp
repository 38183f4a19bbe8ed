#include "ui/write_failures.h"

#include <iostream>

QString failure_text(const std::exception& e) {
    if (const auto* af = dynamic_cast<const AudioFileError*>(&e))
        return af->text;
    return QString::fromUtf8(e.what());
}

void reread_from_disk(AudioFile& file) {
    try {
        file.load();
    } catch (const std::exception& e) {
        std::cerr << "Could not re-read " << file.filepath.toStdString() << ": " << e.what()
                  << std::endl;
    }
}
