#include "ui/write_failures.h"

QString failure_text(const std::exception& e) {
    if (const auto* af = dynamic_cast<const AudioFileError*>(&e))
        return af->text;
    return QString::fromUtf8(e.what());
}

void reread_after_failure(AudioFile& file) {
    try {
        file.load();
    } catch (const std::exception&) {
        // Nothing on disk to go back to; the failure has been reported already.
    }
}
