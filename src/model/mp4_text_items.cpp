/*
 * Reads the UTF-8 values of MP4 items straight from the file's atoms and compares them with
 * TagLib's own copy to put back what differs. The map that read_mp4_texts returns is what
 * restore_mp4_texts takes; the second changes only the tag in memory, so it has to run before the
 * tag is rendered.
 */
#include "model/mp4_text_items.h"

#include "model/taglib_access.h"

#include <taglib/mp4atom.h>
#include <taglib/mp4file.h>

namespace {

constexpr quint32 TYPE_UTF8 = 1;

quint32 be32(const QByteArray& b, int at) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// The UTF-8 payloads of the "data" atoms inside one item atom (its bytes, header included).
QStringList utf8_values(const QByteArray& item) {
    QStringList out;
    // The walk starts after the item's 8-byte header. A data atom spends 16 bytes before its text,
    // so a size of 21 leaves 5 bytes of value.
    for (int at = 8; at + 16 <= item.size();) {
        const quint32 size = be32(item, at);
        // A size of 0 would never advance and one past the item would read outside it; either ends
        // the walk, keeping the values found so far.
        if (size < 8 || size > quint32(item.size() - at))
            break;
        if (item.mid(at + 4, 4) == "data" && size >= 16 &&
            (be32(item, at + 8) & 0xFFFFFF) == TYPE_UTF8)
            out.append(from_utf8_exact(item.constData() + at + 16, int(size) - 16));
        at += int(size);
    }
    return out;
}

} // namespace

std::map<QByteArray, QStringList> read_mp4_texts(TagLib::MP4::File& f) {
    std::map<QByteArray, QStringList> out;
    TagLib::MP4::Atoms atoms(&f);
    TagLib::MP4::Atom* ilst = atoms.find("moov", "udta", "meta", "ilst");
    if (!ilst)
        return out;
    for (TagLib::MP4::Atom* item : ilst->children) {
        if (item->name == "----" || item->name == "covr" || item->length < 16 ||
            item->length > 0x7FFFFFFF)
            continue;
        f.seek(item->offset);
        const QStringList values = utf8_values(from_tl(f.readBlock(item->length)));
        // With two items of one name, emplace keeps the first.
        if (!values.isEmpty())
            out.emplace(from_tl(item->name), values);
    }
    return out;
}

void restore_mp4_texts(TagLib::MP4::File& f, const std::map<QByteArray, QStringList>& texts) {
    TagLib::MP4::Tag* tag = f.tag();
    if (!tag)
        return;
    for (const auto& [name, values] : texts) {
        const TagLib::String key(name.constData(), TagLib::String::Latin1);
        if (!tag->contains(key))
            continue;
        const TagLib::StringList kept = tag->item(key).toStringList();
        // Values are paired by position, which means nothing when the counts differ.
        if (kept.size() != unsigned(values.size()))
            continue;
        TagLib::StringList whole;
        bool cut = false;
        for (int i = 0; i < values.size(); ++i) {
            whole.append(to_tl(values[i]));
            // Any difference counts, not just a lost tail, so edits to the tag belong after this
            // call.
            cut = cut || kept[unsigned(i)] != whole.back();
        }
        if (cut)
            tag->setItem(key, whole);
    }
}
