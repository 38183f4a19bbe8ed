/*
 * Collects each file's tag values and album key through the two callbacks, passes them all to
 * repair_encodings, then compares the results with the inputs value by value. The files go in as
 * one batch because those sharing an album key settle their encoding together, which separate
 * calls would prevent.
 */
#include "tools/encoding_changes.h"

#include "tools/encoding_repair.h"

EncodingChanges collect_encoding_changes(int file_count, int tag_count,
                                         const std::function<QString(int file, int tag)>& value_of,
                                         const std::function<QString(int file)>& album_key_of,
                                         const QString& forced) {
    EncodingChanges out;
    std::vector<EncodingRepairInput> inputs(size_t(std::max(0, file_count)));
    for (int file = 0; file < file_count; ++file) {
        EncodingRepairInput& input = inputs[size_t(file)];
        input.album_key = album_key_of(file);
        input.values.reserve(tag_count);
        for (int tag = 0; tag < tag_count; ++tag)
            input.values << value_of(file, tag);
    }
    const std::vector<EncodingRepairResult> results = repair_encodings(inputs, forced);
    for (int file = 0; file < file_count; ++file) {
        const EncodingRepairResult& r = results[size_t(file)];
        out.encodings << r.encoding;
        // An empty encoding means no value of this file changed; its entry was still appended
        // above, so positions in `encodings` match file indexes.
        if (r.encoding.isEmpty())
            continue;
        for (int tag = 0; tag < tag_count; ++tag) {
            const QString& before = inputs[size_t(file)].values[tag];
            if (r.values[tag] != before)
                out.changes.push_back({file, tag, before, r.values[tag]});
        }
    }
    return out;
}
