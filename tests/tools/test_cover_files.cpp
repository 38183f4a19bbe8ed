/*
 * Checks two rules for cover images: which dropped URLs are accepted and which file name is
 * proposed when a cover is saved. Acceptance goes by the number of URLs, their kind and the
 * extension; the proposed name joins the audio file's base name with an extension chosen from the
 * image's first bytes.
 */
#include "tools/cover_files.h"

#include <QtTest>

// Lets the optional travel through a test column, so that a missing audio name stays distinct from
// an empty one.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestCoverFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drop_acceptance_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("accepted");
        const auto f = [](const char* path) { return QUrl::fromLocalFile(path); };
        QTest::newRow("png") << QList<QUrl>{f("/m/a.png")} << true;
        QTest::newRow("jpg") << QList<QUrl>{f("/m/a.jpg")} << true;
        QTest::newRow("jpeg") << QList<QUrl>{f("/m/a.jpeg")} << true;
        QTest::newRow("upper JPG") << QList<QUrl>{f("/m/A.JPG")} << true;
        QTest::newRow("mixed Jpeg") << QList<QUrl>{f("/m/a.JpEg")} << true;
        QTest::newRow("gif") << QList<QUrl>{f("/m/a.gif")} << false;
        QTest::newRow("no extension") << QList<QUrl>{f("/m/png")} << false;
        // The extension has to come from the last path part; a search for ".png" anywhere in the
        // path would accept this.
        QTest::newRow("png in the folder only") << QList<QUrl>{f("/m/x.png/a.txt")} << false;
        QTest::newRow("two images") << QList<QUrl>{f("/m/a.png"), f("/m/b.jpg")} << false;
        QTest::newRow("no urls") << QList<QUrl>{} << false;
        // The path ends in .png, yet the URL is refused because it is not a local file.
        QTest::newRow("web address") << QList<QUrl>{QUrl("https://example.org/a.png")} << false;
    }
    void drop_acceptance() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, accepted);
        QCOMPARE(accepts_cover_drop(urls), accepted);
    }

    void default_save_name_data() {
        QTest::addColumn<std::optional<QString>>("audio_name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        // The lengths are given explicitly: four signature bytes plus "rest" make 8.
        const QByteArray jpeg("\xFF\xD8\xFF\xE0rest", 8);
        const QByteArray png("\x89PNG\r\n\x1a\n", 8);
        QTest::newRow("jpeg of a flac")
            << std::optional<QString>("01 Track.flac") << jpeg << "01 Track_cover.jpg";
        QTest::newRow("png of an mp3")
            << std::optional<QString>("a.b.mp3") << png << "a.b_cover.png";
        QTest::newRow("unknown bytes are png")
            << std::optional<QString>("x.wav") << QByteArray("GIF89a") << "x_cover.png";
        // FF D8 alone falls back to .png here, whereas csv_cover_extension already answers .jpg
        // for the same two bytes.
        QTest::newRow("two bytes of a jpeg are not enough")
            << std::optional<QString>("x.wav") << QByteArray("\xFF\xD8") << "x_cover.png";
        QTest::newRow("name without a dot")
            << std::optional<QString>("track") << jpeg << "track_cover.jpg";
        // With no audio name the base is "cover", and the usual "_cover" is still added, hence the
        // doubled word.
        QTest::newRow("batch png") << std::optional<QString>() << png << "cover_cover.png";
        QTest::newRow("batch jpeg") << std::optional<QString>() << jpeg << "cover_cover.jpg";
    }
    void default_save_name() {
        QFETCH(std::optional<QString>, audio_name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QCOMPARE(cover_default_save_name(audio_name, bytes), name);
    }
};

QTEST_APPLESS_MAIN(TestCoverFiles)
#include "test_cover_files.moc"
