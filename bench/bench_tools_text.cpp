// The text half of "tools": the real main window offscreen with the files below DIR loaded. Times
// one preview recomputation of find and replace and of the case conversion (four target tags, table
// refill included), then the three applies (replace, case, strip all tags) through the window, each
// against a plain TagLib loop doing the same writes on the same files in the same run. The files
// are changed: run it on a copy.

#include "baselines.h"
#include "bench.h"
#include "bench_window.h"

#include "edit/tool_plans.h"
#include "text/tag_vocabulary.h"
#include "tools/case_convert.h"
#include "tools/find_replace.h"
#include "tools/text_changes.h"
#include "ui/corvanel.h"
#include "ui/dialogs/case_convert_dialog.h"
#include "ui/dialogs/find_replace_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cstdio>

namespace {

// The four tags both previews work on: those the case tool ticks at start.
const QStringList kFourTags = {"AlbumArtist", "Artist", "Album", "Title"};
const char* const kFourProperties[] = {"ALBUMARTIST", "ARTIST", "ALBUM", "TITLE"};

TagLib::String tl(const QString& s) {
    return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8);
}

// The plain loop: each file opened with TagLib, the changed values set as properties, saved
// as the window saves: MP3 and WAV with only their ID3v2.3 tag (TagLib's default would add
// an ID3v1 tag or a RIFF INFO list, which the next save of the window then has to remove).
double plain_set_values(const std::vector<FileChange>& plan) {
    const auto set_values = [](TagLib::File& file, const FileChange& change) {
        TagLib::PropertyMap properties = file.properties();
        for (const auto& [key, value] : change.tags)
            properties.replace(tl(key.toUpper()), TagLib::StringList(tl(value)));
        file.setProperties(properties);
    };
    const qint64 start = bench::now_ns();
    for (const FileChange& change : plan) {
        const QString& path = change.file->filepath;
        const QByteArray name = QFile::encodeName(path);
        if (path.endsWith(".mp3")) {
            TagLib::MPEG::File f(name.constData(), false);
            set_values(f, change);
            f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
        } else if (path.endsWith(".wav")) {
            TagLib::RIFF::WAV::File f(name.constData(), false);
            set_values(f, change);
            f.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
        } else {
            TagLib::FileRef ref(name.constData(), false);
            if (ref.isNull())
                continue;
            set_values(*ref.file(), change);
            ref.save();
        }
    }
    return bench::seconds_since(start);
}

// The plain loop of a strip: the ten tags' native keys and every picture removed, per format.
double plain_strip(const QStringList& files) {
    static const char* const frames[] = {"TIT2", "TPE1", "TPE2", "TALB", "TCOM", "TDRC",
                                         "TRCK", "TPOS", "TCON", "COMM", "APIC"};
    static const char* const atoms[] = {"\251nam", "\251ART", "aART", "\251alb",
                                        "\251wrt", "\251day", "trkn", "disk",
                                        "\251gen", "\251cmt", "covr"};
    const auto strip_id3 = [](TagLib::ID3v2::Tag* tag) {
        for (const char* id : frames)
            tag->removeFrames(id);
    };
    const qint64 start = bench::now_ns();
    for (const QString& path : files) {
        const QByteArray name = QFile::encodeName(path);
        if (path.endsWith(".mp3")) {
            TagLib::MPEG::File f(name.constData(), false);
            strip_id3(f.ID3v2Tag(true));
            f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
        } else if (path.endsWith(".wav")) {
            TagLib::RIFF::WAV::File f(name.constData(), false);
            strip_id3(f.ID3v2Tag());
            f.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
        } else if (path.endsWith(".flac")) {
            TagLib::FLAC::File f(name.constData(), false);
            for (const QString& key : file_tag_keys())
                f.xiphComment(true)->removeFields(tl(key.toUpper()));
            f.removePictures();
            f.save();
        } else if (path.endsWith(".m4a")) {
            TagLib::MP4::File f(name.constData(), false);
            for (const char* atom : atoms)
                f.tag()->removeItem(TagLib::String(atom, TagLib::String::Latin1));
            f.save();
        }
    }
    return bench::seconds_since(start);
}

template <typename Step> double timed(Step step) {
    const qint64 start = bench::now_ns();
    step();
    return bench::seconds_since(start);
}

void print_preview(const char* scenario, int files, int rows, double first, double again,
                   double compute) {
    bench::print_bench(QJsonObject{{"scenario", scenario},
                                   {"files", files},
                                   {"rows", rows},
                                   {"seconds", first},
                                   {"again_seconds", again},
                                   {"compute_seconds", compute}});
}

// The rule alone, without the table: the values of the four tags of every file through
// `transform`.
double compute_only(const Corvanel& window,
                    const std::function<QString(const QString&)>& transform) {
    QStringList keys;
    for (const QString& name : kFourTags)
        keys << tag_info(name)->key;
    const auto& files = window.audio_files;
    return timed([&] {
        const auto changes = collect_text_changes(
            int(files.size()), keys.size(),
            [&](int file, int tag) { return files[size_t(file)]->get_tag(keys[tag]); }, transform);
        if (changes.empty())
            std::fprintf(stderr, "no change computed\n");
    });
}

// Alternating rounds of the window and the plain loop on the same files; the plain round
// runs right after the window's, so its files are written from the window's state and the
// next window round from the plain loop's. The faster round of each side counts.
struct Rounds {
    std::vector<double> window, plain;
    int values = 0;
    void add(double window_seconds, double plain_seconds) {
        window.push_back(window_seconds);
        plain.push_back(plain_seconds);
        bench::settle_disk();
    }
    void print(const char* scenario, int files) const {
        const double w = *std::min_element(window.begin(), window.end());
        const double p = *std::min_element(plain.begin(), plain.end());
        QJsonArray rounds;
        for (size_t i = 0; i < window.size(); ++i)
            rounds.append(QJsonArray{window[i], plain[i]});
        bench::print_bench(QJsonObject{{"scenario", scenario},
                                       {"files", files},
                                       {"values", values},
                                       {"seconds", w},
                                       {"baseline_seconds", p},
                                       {"ratio", p > 0 ? w / p : 0.0},
                                       {"rounds", rounds}});
    }
};

std::vector<FileChange> changes_with_values(const std::vector<TagValueChange>& changes,
                                            const QString& prefix) {
    std::vector<FileChange> plan = group_by_file(changes);
    for (FileChange& change : plan)
        for (auto& tag : change.tags)
            tag.second = prefix + tag.second;
    return plan;
}

} // namespace

int bench::run_tools_text(const QString& dir) {
    // Listed again: the name tools have just renamed the files below it.
    BenchWindow bench_window(bench::audio_files_below(dir));
    Corvanel& window = bench_window.window();
    const int files = int(window.audio_files.size());

    // Find and replace: a text every value of the four tags holds, so each file has four rows.
    FindReplaceDialog replace(window.audio_files, TAG_INFO(), &window);
    for (const auto& info : TAG_INFO()) {
        const QSignalBlocker block(replace.tag_checkboxes.value(info.name));
        replace.tag_checkboxes.value(info.name)->setChecked(kFourTags.contains(info.name));
    }
    {
        const QSignalBlocker block(replace.replace_input);
        replace.replace_input->setText("Test");
    }
    {
        const QSignalBlocker block(replace.find_input);
        replace.find_input->setText("e");
    }
    // Shown, and painted once inside the timing, as the user sees the preview.
    replace.show();
    QApplication::processEvents();
    const auto replace_preview = [&] {
        replace.update_preview();
        QApplication::processEvents();
    };
    const double replace_first = timed(replace_preview);
    const double replace_again = timed(replace_preview);
    replace.hide();
    print_preview("replace_preview", files, replace.preview_table->rowCount(), replace_first,
                  replace_again, compute_only(window, [](const QString& value) {
                      return replace_text(value, "e", "Test", false);
                  }));

    // The window's apply against the plain loop writing the same values, two rounds each,
    // taking turns, the faster round of each side counting (a warm-up round of the plain loop
    // first, so both sides start from files in their settled form).
    plain_set_values(changes_with_values(replace.get_replace_data(), "Warm "));
    bench::settle_disk();
    Rounds replace_rounds;
    for (const auto& [find, by] : {std::pair<QString, QString>{"e", "Test"}, {"Test", "e"}}) {
        {
            const QSignalBlocker block_find(replace.find_input);
            const QSignalBlocker block_replace(replace.replace_input);
            replace.find_input->setText(find);
            replace.replace_input->setText(by);
        }
        replace.update_preview();
        const std::vector<TagValueChange> data = replace.get_replace_data();
        replace_rounds.values = int(data.size());
        const double window_seconds = timed([&] { window.apply_replace_data(data); });
        bench::settle_disk();
        replace_rounds.add(window_seconds, plain_set_values(changes_with_values(data, "Plain ")));
    }
    replace_rounds.print("replace_apply", files);

    // Case conversion: the dialog opens on the four default tags; upper case changes them all.
    CaseConvertDialog convert(window.audio_files, TAG_INFO(), &window);
    {
        const QSignalBlocker block(convert.upper_radio);
        convert.upper_radio->setChecked(true);
    }
    convert.show();
    QApplication::processEvents();
    const auto case_preview = [&] {
        convert.update_preview();
        QApplication::processEvents();
    };
    const double case_first = timed(case_preview);
    const double case_again = timed(case_preview);
    convert.hide();
    print_preview("case_preview", files, convert.preview_table->rowCount(), case_first, case_again,
                  compute_only(window, [](const QString& value) {
                      return convert_case(value, CaseMode::Upper);
                  }));

    Rounds case_rounds;
    for (QRadioButton* radio : {convert.upper_radio, convert.lower_radio}) {
        {
            const QSignalBlocker block(radio);
            radio->setChecked(true);
        }
        convert.update_preview();
        const std::vector<TagValueChange> data = convert.get_convert_data();
        case_rounds.values = int(data.size());
        const double window_seconds = timed([&] { window.apply_convert_data(data); });
        bench::settle_disk();
        case_rounds.add(window_seconds, plain_set_values(changes_with_values(data, "Plain ")));
    }
    case_rounds.print("case_apply", files);

    // Strip: the files alternate between the two, so each side strips every format, with
    // its tags and cover, in equal numbers, and every file is stripped once.
    std::vector<AudioFile*> targets;
    QStringList plain_files;
    for (int i = 0; i < files; ++i) {
        AudioFile* file = window.audio_files[size_t(i)].get();
        if (i % 2 == 0)
            targets.push_back(file);
        else
            plain_files << file->filepath;
    }
    const double strip_baseline = plain_strip(plain_files);
    bench::settle_disk();
    const double strip_seconds = timed([&] { window.apply_strip_tags(targets); });
    bench::settle_disk();
    // Per file on each side, so the ratio holds when the halves differ by one file.
    const double per_file = strip_seconds / std::max<size_t>(1, targets.size());
    const double plain_per_file = strip_baseline / std::max(1, plain_files.size());
    bench::print_bench(
        QJsonObject{{"scenario", "strip_apply"},
                    {"files", int(targets.size())},
                    {"seconds", strip_seconds},
                    {"baseline_files", plain_files.size()},
                    {"baseline_seconds", strip_baseline},
                    {"ratio", plain_per_file > 0 ? per_file / plain_per_file : 0.0}});
    return 0;
}
