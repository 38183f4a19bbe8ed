#include "model/settings_json.h"

#include <QtTest>

class TestSettingsJson : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writes_the_exact_form() {
        const QByteArray json =
            settings_json({"Filename", "Artist", QString::fromUtf8("K\xC3\xBCnstler")});
        QCOMPARE(json, QByteArray("{\n  \"tag_order\": [\n    \"Filename\",\n    \"Artist\",\n"
                                  "    \"K\xC3\xBCnstler\"\n  ]\n}"));
        QCOMPARE(settings_json({}), QByteArray("{\n  \"tag_order\": []\n}"));
        QCOMPARE(settings_json({"a\"b\\c\nd"}),
                 QByteArray("{\n  \"tag_order\": [\n    \"a\\\"b\\\\c\\nd\"\n  ]\n}"));
    }

    void round_trip() {
        const QStringList order{"Filename", "Title", "Artist", "Nonsense"};
        const SettingsRead read = parse_settings(settings_json(order));
        QVERIFY(read.error.isEmpty());
        QCOMPARE(*read.tag_order, order);
    }

    void reads_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("has_order");
        QTest::newRow("other members ignored")
            << QByteArray(R"({"x": 1, "tag_order": ["Filename", "Title"]})") << false << true;
        QTest::newRow("member missing") << QByteArray(R"({"x": 1})") << false << false;
        QTest::newRow("not json") << QByteArray("tag_order = [Title]") << true << false;
        QTest::newRow("empty file") << QByteArray() << true << false;
        QTest::newRow("not an object") << QByteArray(R"(["Title"])") << true << false;
        QTest::newRow("order not an array")
            << QByteArray(R"({"tag_order": "Title"})") << true << false;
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
