// Covers whose header declares an enormous picture are never decoded, and their bytes stay as
// they are; pictures within the limit are decoded straight at thumbnail size.

#include "fixtures.h"
#include "image_bombs.h"
#include "model/audio_file.h"
#include "model/cover_image.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

namespace {

// Checks that the size a cover declares decides whether it is decoded, while the bytes themselves
// are stored whatever they declare. Two tests call make_cover_thumbnail on bare bytes: first
// headers that promise large pictures, then real images encoded here in memory. The last test
// sends an oversized header through AudioFile, saves, reopens the file and compares the bytes.
// Each function ending in _data fills the rows that the test of the same name fetches.
QByteArray encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestCoverLimits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void declared_size_is_checked_first_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("declared");
        QTest::addColumn<bool>("too_large");
        QTest::newRow("png 20000 x 20000")
            << fixtures::png_declaring(20000, 20000) << QSize(20000, 20000) << true;
        QTest::newRow("1-bit grey png 20000 x 20000")
            << fixtures::png_declaring(20000, 20000, true) << QSize(20000, 20000) << true;
        QTest::newRow("bmp 10000 x 10000")
            << fixtures::bmp_declaring(10000, 10000) << QSize(10000, 10000) << true;
        // 8000 x 5001 is 40,008,000 pixels, 8,000 more than the row below it, so the pair pins the
        // limit as inclusive: exactly 40,000,000 still goes to the decoder.
        QTest::newRow("one row past the limit")
            << fixtures::png_declaring(8000, 5001) << QSize(8000, 5001) << true;
        // Decoded, and found to hold too few rows.
        QTest::newRow("at the limit")
            << fixtures::png_declaring(8000, 5000) << QSize(8000, 5000) << false;
    }
    void declared_size_is_checked_first() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, declared);
        QFETCH(bool, too_large);
        // The rows are chosen around 40,000,000 pixels. If the constant moves, this fails first
        // and shows that the rows need new sizes.
        QCOMPARE(qint64(8000) * 5000, MAX_COVER_PIXELS);
        const CoverThumbnail thumb = make_cover_thumbnail(bytes);
        QCOMPARE(thumb.declared, declared);
        QCOMPARE(thumb.too_large, too_large);
        // The image is null in both outcomes, so only too_large and the error text tell a refusal
        // from a failed decode.
        QVERIFY(thumb.image.isNull());
        QVERIFY(!cover_thumbnail_image(bytes));
        if (too_large)
            QCOMPARE(thumb.error, QString("the picture is %1 x %2 pixels, too large to decode")
                                      .arg(declared.width())
                                      .arg(declared.height()));
        else
            QCOMPARE(thumb.error, QString("the bytes are not an image that can be decoded"));
    }

    void decodes_at_thumbnail_size_data() {
        QTest::addColumn<QByteArray>("bytes");
        QImage strip(4000, 100, QImage::Format_RGB32);
        strip.fill(QColor(200, 30, 30));
        QTest::newRow("png") << encode(strip, "PNG");
        QTest::newRow("jpeg") << encode(strip, "JPEG");
    }
    void decodes_at_thumbnail_size() {
        QFETCH(QByteArray, bytes);
        const CoverThumbnail thumb = make_cover_thumbnail(bytes);
        QVERIFY(!thumb.too_large);
        QVERIFY(thumb.error.isEmpty());
        QCOMPARE(thumb.declared, QSize(4000, 100));
        // The width shrinks from 4000 to 200, a factor of 20, and the height follows: 100 / 20 =
        // 5.
        QCOMPARE(thumb.image.size(), QSize(200, 5));
        QCOMPARE(thumb.image.format(), QImage::Format_RGB32);
        const QColor middle = thumb.image.pixelColor(100, 2);
        // JPEG is lossy, so the colour is matched loosely: red may be up to 11 away from 200, and
        // green and blue may rise from 30 to 44.
        QVERIFY2(qAbs(middle.red() - 200) < 12 && middle.green() < 45 && middle.blue() < 45,
                 qPrintable(middle.name()));
    }

    // The bytes go into the file and come back untouched; only the thumbnail is refused.
    void kept_in_every_format_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("mp3") << "tagged.mp3";
        QTest::newRow("wav") << "tagged.wav";
        QTest::newRow("flac") << "tagged.flac";
        QTest::newRow("m4a") << "aac.m4a";
    }
    void kept_in_every_format() {
        QFETCH(QString, fixture);
        fixtures::Workspace ws;
        const QString path = ws.copy(fixture);
        const QByteArray bomb = fixtures::png_declaring(20000, 20000);
        {
            // The block ends this object before the file is opened again, so the checks below see
            // what was saved and not what was held in memory.
            AudioFile f(path);
            f.set_cover_art_data(bomb);
            f.save();
        }
        AudioFile f(path);
        QVERIFY(f.has_cover());
        QCOMPARE(f.get_cover_art_data(), std::optional<QByteArray>(bomb));
        QVERIFY(!f.get_cover_art());
        // Replaced like any other cover.
        QVERIFY(f.add_cover_art(fixtures::path("cover.png")));
        QVERIFY(f.get_cover_art());
        QCOMPARE(f.get_cover_art()->size(), QSize(100, 80));
    }
};

QTEST_GUILESS_MAIN(TestCoverLimits)
#include "test_cover_limits.moc"
