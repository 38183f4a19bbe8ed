// A write that does not change the cover leaves every picture of the file as it was. Files
// with a back cover PNG first and the front cover JPEG second keep both, in order and byte
// for byte, through a save, a batch save, a paste and a web import, and through the undo of
// each; the pictures are read back with TagLib, past the program's own model.
#include "window_fixture.h"

#include "picture_probe.h"
#include "ui/web_apply_data.h"

#include <QApplication>
#include <QClipboard>

using picture_probe::pictures_in;

class TestPicturesKept : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kept_through_a_write_and_its_undo_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("command");
        for (const char* fixture : {"tagged.mp3", "tagged.wav", "tagged.flac", "aac.m4a"})
            for (const char* command : {"save", "batch save", "paste", "web import"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(fixture, command)))
                    << fixture << command;
    }
    void kept_through_a_write_and_its_undo() {
        QFETCH(QString, fixture);
        QFETCH(QString, command);
        WindowFixture f;
        const QString ext = fixture.mid(fixture.lastIndexOf('.'));
        const QStringList paths = {f.ws.copy(fixture, "a" + ext), f.ws.copy(fixture, "b" + ext)};
        for (const QString& p : paths)
            picture_probe::give_two_pictures(p);
        const QStringList before = pictures_in(paths[0]);
        QCOMPARE(before.size(), 2);
        QVERIFY(before[0].startsWith(ext == ".m4a" ? "- png " : "4 image/png "));
        f.w().load_files(paths);

        if (command == "save") {
            f.click_row(0);
            f.field("Title")->setText("Changed");
            f.w().save_tags();
        } else if (command == "batch save") {
            f.w().select_all_files();
            f.field("Title")->setText("Changed");
            f.prompts.answers.push_back(QMessageBox::Yes);
            f.w().apply_to_selected_files();
        } else if (command == "paste") {
            QApplication::clipboard()->setText("Changed\nChanged");
            f.w()._paste_column_values("Title", "title");
        } else {
            WebApplyData data;
            data.common = {{"Album", "From the Web"}};
            data.tracks = {{"01", "Changed", nullptr}, {"02", "Changed", nullptr}};
            f.w()._apply_web_data(data);
        }
        QCOMPARE(on_disk(paths[0], "title"), QString("Changed"));
        QCOMPARE(pictures_in(paths[0]), before);
        QCOMPARE(pictures_in(paths[1]), before);

        f.w().undo();
        QVERIFY(f.prompts.boxes().isEmpty() || f.prompts.boxes().last().title != "Undo Error");
        QCOMPARE(on_disk(paths[0], "title"), QString("Fixture Title"));
        QCOMPARE(pictures_in(paths[0]), before);
        QCOMPARE(pictures_in(paths[1]), before);
    }
};

QTEST_MAIN(TestPicturesKept)
#include "test_pictures_kept.moc"
