/*
 * Checks how a tag order becomes JSON text, reaches the disk and is read back. settings_json makes
 * the bytes, and its exact output is pinned first, because the file tests then use it as the
 * expected content. write_settings_file returns an error text that is empty on success, and a
 * failure must leave the previous file whole. parse_settings returns an error text and an optional
 * order, so a file without the member can be told from a broken one.
 */
#include "model/settings_json.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>

#include <csignal>
#endif

namespace {

// The marker matches neither an empty file nor any JSON, so a file that can't be opened fails the
// comparison instead of passing as empty.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestSettingsJson : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writes_the_exact_form() {
        const QByteArray json =
            settings_json({"Filename", "Artist", QString::fromUtf8("K\xC3\xBCnstler")});
        QCOMPARE(json, QByteArray("{\n  \"tag_order\": [\n    \"Filename\",\n    \"Artist\",\n"
                                  "    \"K\xC3\xBCnstler\"\n  ]\n}"));
        // An empty order keeps its brackets on one line, unlike the indented list above.
        QCOMPARE(settings_json({}), QByteArray("{\n  \"tag_order\": []\n}"));
        QCOMPARE(settings_json({"a\"b\\c\nd"}),
                 QByteArray("{\n  \"tag_order\": [\n    \"a\\\"b\\\\c\\nd\"\n  ]\n}"));
    }

    void round_trip() {
        // "Nonsense" has to come back too: parsing keeps names as they are and their order.
        const QStringList order{"Filename", "Title", "Artist", "Nonsense"};
        const SettingsRead read = parse_settings(settings_json(order));
        QVERIFY(read.error.isEmpty());
        QCOMPARE(*read.tag_order, order);
    }

    void writes_the_file() {
        QTemporaryDir dir;
        const QString path = dir.filePath("corvanel_settings.json");
        QVERIFY(write_settings_file(path, {"Filename", "Title"}).isEmpty());
        QCOMPARE(file_bytes(path), settings_json({"Filename", "Title"}));
        // A shorter order replaces the whole file, leaving nothing of the longer one behind.
        QVERIFY(write_settings_file(path, {"Filename"}).isEmpty());
        QCOMPARE(file_bytes(path), settings_json({"Filename"}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"corvanel_settings.json"});
    }

    void a_failed_write_keeps_the_old_file() {
#ifdef Q_OS_UNIX
        QTemporaryDir dir;
        const QString path = dir.filePath("corvanel_settings.json");
        const QByteArray before = settings_json({"Filename", "Artist", "Title"});
        {
            // Leaving the block closes the file, so the old content is written out before the size
            // limit applies.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
        }
        // A file-size limit makes every write stop after a few bytes, as a full disk does.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process; ignored, it lets the write past the limit fail with
        // an error instead.
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved;
        // Only the soft limit drops. The hard one stays, so the saved value can be restored
        // without privileges.
        tiny.rlim_cur = 8;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        const QString error = write_settings_file(
            path, {"Filename", "Title", "Artist", "Album", "Date", "Genre", "Comment"});
        // Limit and handler are restored before any check, since a failing check returns from the
        // function at once and would leave both in force.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);

        QVERIFY(!error.isEmpty());
        QCOMPARE(file_bytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"corvanel_settings.json"});
#else
        QSKIP("needs a file-size limit to make the write fail");
#endif
    }

    void reads_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("has_order");
        QTest::newRow("other members ignored")
            << QByteArray(R"({"x": 1, "tag_order": ["Filename", "Title"]})") << false << true;
        // A missing member is no error: both the error and the order are empty.
        QTest::newRow("member missing") << QByteArray(R"({"x": 1})") << false << false;
        QTest::newRow("not json") << QByteArray("tag_order = [Title]") << true << false;
        QTest::newRow("empty file") << QByteArray() << true << false;
        QTest::newRow("not an object") << QByteArray(R"(["Title"])") << true << false;
        QTest::newRow("order not an array")
            << QByteArray(R"({"tag_order": "Title"})") << true << false;
        // One entry that is not text rejects the whole order, including the valid "Title".
        QTest::newRow("entry not text")
            << QByteArray(R"({"tag_order": ["Title", 3]})") << true << false;
    }
    void reads() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, error);
        QFETCH(bool, has_order);
        const SettingsRead read = parse_settings(bytes);
        QCOMPARE(!read.error.isEmpty(), error);
        QCOMPARE(read.tag_order.has_value(), has_order);
    }
};

QTEST_GUILESS_MAIN(TestSettingsJson)
#include "test_settings_json.moc"
