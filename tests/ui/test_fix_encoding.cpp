// The text-encoding repair through the window: its preview of legacy text in Latin-1 frames,
// the forced encoding, and the command that writes the repaired values with undo.

#include "external_readers.h"
#include "legacy_text_frames.h"
#include "modal_script.h"
#include "table_text.h"
#include "ui/dialogs/fix_encoding_dialog.h"
#include "ui/keyboard_access.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QPushButton>
#include <QTextCodec>

namespace {

// No length is passed, so fromUtf16() reads up to the terminating zero of the literal.
QString u(const char16_t* s) {
    return QString::fromUtf16(s);
}

// The codec name must be one Qt knows, since codecForName() returns null for others. In
// windows-1251 "Кино" becomes the four bytes CA E8 ED EE.
QByteArray bytes_in(const char* codec, const QString& text) {
    return QTextCodec::codecForName(codec)->fromUnicode(text);
}

// How the program shows those bytes from a Latin-1 frame.
QString shown(const char* codec, const QString& text) {
    // Latin-1 maps each byte to the character with the same number, so no byte is lost: the four
    // bytes of "Кино" show as "Êèíî".
    return QString::fromLatin1(bytes_in(codec, text));
}

// Reads the first value of the frame as mutagen, not the program under test, sees it. A missing
// frame comes out as an empty string, because Qt's JSON lookups return empty values.
QString mutagen_text(const QString& path, const QString& frame) {
    return external::mutagen_read(path)["tags"].toObject()[frame].toArray().first().toString();
}

// Two files of one Japanese album and one Russian single, all written in legacy code pages
// into Latin-1 frames, and one file whose tags are already right.
QStringList make_files(WindowFixture& f) {
    // The tests rely on this order: 0 and 1 are the Japanese album, 2 the Russian single, 3 the
    // file that needs no repair.
    const QStringList paths = {
        f.ws.copy("untagged.mp3", "01.mp3"), f.ws.copy("untagged.mp3", "02.mp3"),
        f.ws.copy("untagged.mp3", "ru.mp3"), f.ws.copy("tagged.mp3", "ok.mp3")};
    const QByteArray album = bytes_in("Shift_JIS", u(u"夜空の向こう"));
    bool ok = legacy_frames::write_latin1(
        paths[0], {{"TIT2", bytes_in("Shift_JIS", u(u"さくら"))}, {"TALB", album}});
    // One ideograph alone reads as well in Chinese: the album settles it.
    ok = ok && legacy_frames::write_latin1(
                   paths[1], {{"TIT2", bytes_in("Shift_JIS", u(u"絆"))}, {"TALB", album}});
    ok = ok && legacy_frames::write_latin1(
                   paths[2], {{"TIT2", bytes_in("windows-1251", u(u"Звезда по имени Солнце"))},
                              {"TPE1", bytes_in("windows-1251", u(u"Кино"))}});
    // QVERIFY returns from the current function without a value, so it does not fit a helper that
    // returns a list; qFatal() ends the program instead.
    if (!ok)
        qFatal("mutagen could not write the fixtures");
    f.w().load_files(paths);
    return paths;
}

} // namespace

// Checks the repair on the set from make_files(): what the dialog previews, what the command
// writes and undoes, and how a failed file is reported. The first test builds the dialog itself
// and never applies it; the others register a script that clicks Apply and then call
// open_fix_encoding(). Written text is read back mostly through mutagen, so a reading and a
// writing mistake that cancel out in the program would still show.
class TestFixEncoding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void previews_repairs_with_their_encoding() {
        WindowFixture f;
        make_files(f);
        FixEncodingDialog d(f.w().audio_files, TAG_INFO(), &f.w());
        QCOMPARE(d.windowTitle(), QString("Fix Text Encoding"));
        QStringList groups;
        for (const QGroupBox* g : d.findChildren<QGroupBox*>())
            groups << g->title();
        QCOMPARE(groups, (QStringList{"Preview", "Original Encoding", "Target Tags"}));
        QCOMPARE(d.encoding_combo->currentText(), QString("Detect (one per album)"));
        QCOMPARE(shown_text(d.apply_btn->text()), QString("Apply"));
        QVERIFY(!d.tag_checkboxes.contains("TrackNumber"));

        const QString album = shown("Shift_JIS", u(u"夜空の向こう"));
        // Six rows: two values from each legacy file and none from ok.mp3. The encoding is settled
        // per album, so "絆" in 02.mp3 is read as Shift_JIS with its album, while ru.mp3 gets
        // Windows-1251 in the same preview.
        QCOMPARE(preview_rows(d.preview_table),
                 (QStringList{
                     "01.mp3 | Album | " + album + u(u" | 夜空の向こう | Shift_JIS"),
                     "01.mp3 | Title | " + shown("Shift_JIS", u(u"さくら")) +
                         u(u" | さくら | Shift_JIS"),
                     "02.mp3 | Album | " + album + u(u" | 夜空の向こう | Shift_JIS"),
                     "02.mp3 | Title | " + shown("Shift_JIS", u(u"絆")) + u(u" | 絆 | Shift_JIS"),
                     "ru.mp3 | Artist | " + shown("windows-1251", u(u"Кино")) +
                         u(u" | Кино | Windows-1251"),
                     "ru.mp3 | Title | " + shown("windows-1251", u(u"Звезда по имени Солнце")) +
                         u(u" | Звезда по имени Солнце | Windows-1251")}));
        QVERIFY(is_changed_cell(d.preview_table->item(0, 3)));
        QVERIFY(d.apply_btn->isEnabled());

        // Forcing KOI8-R reads the Russian file differently, and worse than the Japanese
        // values as they stand are never taken.
        d.encoding_combo->setCurrentText("KOI8-R");
        for (int row = 0; row < d.preview_table->rowCount(); ++row)
            QCOMPARE(d.preview_table->item(row, 4)->text(), QString("KOI8-R"));
        d.tag_checkboxes.value("Title")->setChecked(false);
        d.tag_checkboxes.value("Album")->setChecked(false);
        d.tag_checkboxes.value("Artist")->setChecked(false);
        // An empty result is one message row across all five columns, so a row count of 1 does not
        // mean a repair; the button and get_repair_data() tell.
        QCOMPARE(d.preview_table->rowCount(), 1);
        QCOMPARE(d.preview_table->columnSpan(0, 0), 5);
        QCOMPARE(d.preview_table->item(0, 0)->text(),
                 QString("No mis-decoded text found in the selected tags."));
        QVERIFY(!d.apply_btn->isEnabled());
        QVERIFY(d.get_repair_data().empty());
    }

    void apply_writes_unicode_frames_and_undo_restores() {
        WindowFixture f;
        const QStringList paths = make_files(f);
        const QString before_title = on_disk(paths[2], "title");
        when_modal_opens<FixEncodingDialog>([](FixEncodingDialog& d) { d.apply_btn->click(); });
        f.w().open_fix_encoding();
        QCOMPARE(f.status(), QString("Repaired 6 tag value(s)"));
        QCOMPARE(f.w().undo_stack.back().description, QString("Fix text encoding (3 files)"));

        // An independent reader sees the repaired text, in UTF-16 frames of an ID3v2.3 tag.
        QCOMPARE(mutagen_text(paths[0], "TIT2"), u(u"さくら"));
        QCOMPARE(mutagen_text(paths[1], "TIT2"), u(u"絆"));
        QCOMPARE(mutagen_text(paths[1], "TALB"), u(u"夜空の向こう"));
        QCOMPARE(mutagen_text(paths[2], "TIT2"), u(u"Звезда по имени Солнце"));
        QCOMPARE(mutagen_text(paths[2], "TPE1"), u(u"Кино"));
        // Encoding 1 is UTF-16 with a byte-order mark. ID3v2.3 has no UTF-8 text encoding, which
        // came with ID3v2.4, so version and encoding have to match.
        const QMap<QString, int> encodings = legacy_frames::frame_encodings(paths[2]);
        QCOMPARE(encodings.value("version"), 3);
        QCOMPARE(encodings.value("TIT2"), 1);
        QCOMPARE(encodings.value("TPE1"), 1);
        QCOMPARE(mutagen_text(paths[3], "TIT2"), QString("Fixture Title"));

        f.w().undo();
        QCOMPARE(on_disk(paths[2], "title"), before_title);
        QCOMPARE(mutagen_text(paths[0], "TIT2"), shown("Shift_JIS", u(u"さくら")));
    }

    void failures_are_listed() {
        WindowFixture f;
        const QStringList paths = make_files(f);
        // Set only after make_files(), which has to write to this file first.
        QFile::setPermissions(paths[2], QFile::ReadOwner | QFile::ReadGroup);
        when_modal_opens<FixEncodingDialog>([](FixEncodingDialog& d) { d.apply_btn->click(); });
        f.w().open_fix_encoding();
        // The two Japanese files give 2 + 2 = 4 values; the two of ru.mp3 are not counted.
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{QString("warning|Completed with Errors|Repaired 4 tag value(s).\n\n"
                                     "Errors:\nru.mp3: Permission denied: '%1'")
                                 .arg(paths[2])});
        QCOMPARE(mutagen_text(paths[0], "TIT2"), u(u"さくら"));
    }
};

QTEST_MAIN(TestFixEncoding)
#include "test_fix_encoding.moc"
