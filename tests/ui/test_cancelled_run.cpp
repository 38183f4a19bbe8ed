#include "edit/tool_plans.h"
#include "external_readers.h"
#include "window_fixture.h"

#include <QJsonArray>

// A Cancel during a write of many files: what was written stays written, the rest is not
// touched, and Undo takes back exactly the written files. Files are read back by mutagen.
namespace {

const QStringList FORMATS = {"tagged.mp3", "tagged.wav", "tagged.flac", "aac.m4a"};

QString title_by_mutagen(const QString& path) {
    const QJsonObject read = external::mutagen_read(path);
    const QJsonObject tags = read.value("tags").toObject();
    for (const char* key : {"TIT2", "title", "TITLE", "\u00a9nam"})
        if (tags.contains(key))
            return tags.value(key).toArray().first().toString();
    return read.contains("error") ? "error: " + read.value("error").toString() : QString();
}

} // namespace

class CancelledRunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cancel_part_way_then_undo() {
        WindowFixture f;
        QList<QPair<QString, QString>> names;
        for (int i = 0; i < 24; ++i) {
            const QString source = FORMATS[i % FORMATS.size()];
            names << qMakePair(
                source, QString("%1.%2").arg(i, 2, 10, QChar('0')).arg(source.section('.', 1)));
        }
        const QStringList paths = f.load(names);
        QStringList before;
        for (const QString& path : paths)
            before << title_by_mutagen(path);

        f.w().write_progress_delay_ms = 0;
        f.w().load_progress_interval_ms = 0;
        f.prompts.cancel_after_steps = 4;
        std::vector<TagValueChange> changes;
        for (const auto& file : f.w().audio_files)
            changes.push_back({file.get(), "title", "Changed"});
        f.w().apply_replace_data(changes);

        QCOMPARE(f.prompts.shown.first().kind, QString("progress"));
        QCOMPARE(f.prompts.shown.first().title, QString("Saving Files"));
        // The files already taken by a worker when Cancel came are finished too.
        int written = 0;
        while (written < paths.size() && title_by_mutagen(paths[written]) == "Changed")
            ++written;
        // However far the workers got before the window saw the Cancel, every file from there
        // on is untouched; on a busy machine that may be none.
        QVERIFY2(written >= 4, qPrintable(QString::number(written)));
        QCOMPARE(f.prompts.box_lines(),
                 QStringList{QString("information|Cancelled|Stopped after %1 of 24 files: %1 "
                                     "written, the other files left unchanged.")
                                 .arg(written)});
        for (int i = written; i < paths.size(); ++i)
            QCOMPARE(title_by_mutagen(paths[i]), before[i]);
        QCOMPARE(f.status(), QString("Replaced %1 tag value(s)").arg(written));
        for (int i = 0; i < paths.size(); ++i)
            QCOMPARE(f.cell(i, f.column_of("Title")), i < written ? QString("Changed") : before[i]);

        f.prompts.cancel_after_steps = -1;
        f.w().undo();
        QCOMPARE(f.status(),
                 QString("Undo: Find & Replace (24 files) (%1 file(s) restored)").arg(written));
        for (int i = 0; i < paths.size(); ++i)
            QCOMPARE(title_by_mutagen(paths[i]), before[i]);
        QVERIFY(f.w().undo_stack.empty());
    }

    // Without a Cancel the run shows no box of its own: the command's report is the one.
    void a_run_to_the_end_reports_as_before() {
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}}));
        f.w().write_progress_delay_ms = 0;
        std::vector<TagValueChange> changes;
        for (const auto& file : f.w().audio_files)
            changes.push_back({file.get(), "title", "Done"});
        f.w().apply_replace_data(changes);
        QVERIFY(f.prompts.boxes().isEmpty());
        QCOMPARE(f.status(), QString("Replaced 2 tag value(s)"));
        for (const QString& path : paths)
            QCOMPARE(title_by_mutagen(path), QString("Done"));
    }
};

QTEST_MAIN(CancelledRunTest)
#include "test_cancelled_run.moc"
