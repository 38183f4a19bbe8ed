// "encoding DIR [COUNT]": the text-encoding repair's preview on COUNT (10,000) MP3 files whose
// title, artist and album are legacy-encoded bytes in Latin-1 frames, ten files to an album,
// eight encodings in turn. The files are written into DIR on the first run (small silent MP3s)
// and loaded in the real window; then it times the rules alone and the dialog's whole first
// preview, table included.

#include "bench.h"
#include "bench_window.h"

#include "text/tag_vocabulary.h"
#include "tools/encoding_changes.h"
#include "tools/encoding_repair.h"
#include "ui/dialogs/fix_encoding_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTableWidget>
#include <QTextCodec>

#include <ctime>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

namespace {

struct Album {
    const char* codec;
    const char16_t* artist;
    const char16_t* album;
    const char16_t* titles[3];
};

const Album ALBUMS[] = {
    {"Shift_JIS", u"山田太郎", u"夜空の向こう", {u"さくら", u"君の名前を呼んで", u"絆"}},
    {"GBK", u"张学友", u"精选集", {u"月亮代表我的心", u"朋友", u"夜曲"}},
    {"Big5", u"鄧麗君", u"國語經典", {u"夜來香", u"雨", u"恰似你的溫柔"}},
    {"windows-949", u"김민수", u"베스트 앨범", {u"사랑해", u"밤", u"너를 위해"}},
    {"windows-1251",
     u"Кино",
     u"Группа крови",
     {u"Звезда по имени Солнце", u"Пачка сигарет", u"Ночь"}},
    {"KOI8-R", u"ДДТ", u"Осень", {u"Город", u"Белые розы", u"Весна"}},
    {"windows-1252", u"Café Society", u"“Live” at Home", {u"Don’t Stop", u"Rock – Pop", u"Ça va…"}},
    {"UTF-8", u"Björk’s Band", u"Les Misérables", {u"Für Elise", u"Crème brûlée", u"São Paulo"}},
};

// Three MPEG-1 Layer III frames of silence (128 kbit/s, 44.1 kHz).
QByteArray silent_mp3() {
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    return frame.repeated(3);
}

void set_latin1(TagLib::ID3v2::Tag* tag, const char* id, const QByteArray& bytes) {
    tag->removeFrames(id);
    auto* f = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id, 4),
                                                         TagLib::String::Latin1);
    f->setText(TagLib::String(std::string(bytes.constData(), size_t(bytes.size())),
                              TagLib::String::Latin1));
    tag->addFrame(f);
}

// Every title differs, as in a real library; artist and album repeat across the album.
QString title_of(const Album& a, int i) {
    return QString::fromUtf16(a.titles[i % 3]) + QString(" %1").arg(i);
}

QStringList make_files(const QString& dir, int count) {
    QStringList paths;
    const QByteArray audio = silent_mp3();
    for (int i = 0; i < count; ++i) {
        const int album_index = i / 10;
        const Album& a = ALBUMS[album_index % 8];
        const QString folder = QString("%1/album%2").arg(dir).arg(album_index, 4, 10, QChar('0'));
        const QString path = QString("%1/%2.mp3").arg(folder).arg(i % 10 + 1, 2, 10, QChar('0'));
        paths << path;
        if (QFileInfo::exists(path))
            continue;
        QDir().mkpath(folder);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(audio) != audio.size())
            return {};
        out.close();
        QTextCodec* codec = QTextCodec::codecForName(a.codec);
        auto bytes = [codec](const QString& s) { return codec->fromUnicode(s); };
        TagLib::MPEG::File f(QFile::encodeName(path).constData(), false);
        TagLib::ID3v2::Tag* tag = f.ID3v2Tag(true);
        set_latin1(tag, "TIT2", bytes(title_of(a, i)));
        set_latin1(tag, "TPE1", bytes(QString::fromUtf16(a.artist)));
        set_latin1(tag, "TALB", bytes(QString::fromUtf16(a.album)));
        set_latin1(tag, "TCON", "Pop");
        f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
    }
    return paths;
}

int run_encoding(const QStringList& args) {
    if (args.isEmpty())
        return 2;
    const int count = args.size() > 1 ? args[1].toInt() : 10000;
    const QStringList paths = make_files(args[0], count);
    if (paths.isEmpty())
        return 1;
    BenchWindow bw(paths);
    const auto& files = bw.window().audio_files;

    const QStringList keys = {"albumartist", "artist",   "album",  "title",
                              "genre",       "composer", "comment"};
    // The machine may be shared: the processor time of this process is printed beside the
    // wall-clock time.
    std::clock_t cpu = std::clock();
    qint64 start = bench::now_ns();
    const EncodingChanges found = collect_encoding_changes(
        int(files.size()), keys.size(),
        [&](int file, int tag) { return files[size_t(file)]->get_tag(keys[tag]); },
        [&](int file) {
            const AudioFile& f = *files[size_t(file)];
            return album_key(QFileInfo(f.filepath).path(), f.get_tag("album"));
        });
    const double rules = bench::seconds_since(start);
    const double rules_cpu = double(std::clock() - cpu) / CLOCKS_PER_SEC;

    cpu = std::clock();
    start = bench::now_ns();
    FixEncodingDialog dialog(files, TAG_INFO(), &bw.window());
    const double preview = bench::seconds_since(start);
    const double preview_cpu = double(std::clock() - cpu) / CLOCKS_PER_SEC;

    // How many repairs came back as the text each file was made from.
    int exact = 0;
    for (const TextChange& c : found.changes) {
        const int i = paths.indexOf(files[size_t(c.file)]->filepath);
        const Album& a = ALBUMS[(i / 10) % 8];
        const QString& key = keys[c.tag];
        const QString original = key == "title"    ? title_of(a, i)
                                 : key == "artist" ? QString::fromUtf16(a.artist)
                                                   : QString::fromUtf16(a.album);
        exact += c.after == original;
    }
    bench::print_bench(QJsonObject{
        {"scenario", "encoding"},
        {"files", int(files.size())},
        {"changes", int(found.changes.size())},
        {"exact_repairs", exact},
        {"rules_seconds", rules},
        {"rules_cpu_seconds", rules_cpu},
        {"preview_seconds", preview},
        {"preview_cpu_seconds", preview_cpu},
        {"preview_rows", dialog.preview_table->rowCount()},
    });
    return 0;
}

const bench::Register registered("encoding", "DIR [COUNT]", run_encoding);

} // namespace
