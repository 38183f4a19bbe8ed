/*
 * Checks the logic behind editing the tags of several files at once: which value or cover the
 * files share, which changes the panel's fields lead to, and the texts for confirmation and
 * errors. The change tests build a full set of slots, name the touched and the cleared tags, and
 * compare the resulting keys and values. The table-driven tests pair a data function with a slot
 * that runs once per row.
 */
#include "tools/batch_edit.h"

#include <QtTest>

// Lets an optional text stand in a data table column and be fetched from it.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The ten tags in their fixed order, every one with a field unless named in `without_field`.
std::vector<BatchTagSlot> slots_with(const QMap<QString, QString>& texts,
                                     const QStringList& without_field = {}) {
    const QStringList names = {"AlbumArtist", "Artist", "Album", "DiscNumber", "TrackNumber",
                               "Title",       "Date",   "Genre", "Composer",   "Comment"};
    // This name compiles only with Qt's keyword macros turned off, as "slots" would otherwise
    // expand to nothing; the class below uses Q_SLOTS for the same reason.
    std::vector<BatchTagSlot> slots;
    for (const QString& name : names)
        slots.push_back({name, name.toLower(), !without_field.contains(name), texts.value(name)});
    return slots;
}

} // namespace

class TestBatchEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Equality is exact: case, blanks and leading zeros all make values differ, and then there is
    // no common text.
    void common_text_is_exact_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<std::optional<QString>>("common");
        QTest::newRow("all equal") << QStringList{"A", "A", "A"} << std::optional<QString>("A");
        QTest::newRow("one differs") << QStringList{"A", "A", "B"} << std::optional<QString>();
        QTest::newRow("case counts") << QStringList{"a", "A"} << std::optional<QString>();
        QTest::newRow("spaces count") << QStringList{"A", "A "} << std::optional<QString>();
        QTest::newRow("leading zero counts") << QStringList{"1", "01"} << std::optional<QString>();
        // An empty text shared by all files is a value of its own, unlike the missing result for
        // differing values or for no values at all.
        QTest::newRow("all empty") << QStringList{"", ""} << std::optional<QString>("");
        QTest::newRow("empty and value") << QStringList{"", "x"} << std::optional<QString>();
        QTest::newRow("no values") << QStringList{} << std::optional<QString>();
    }
    void common_text_is_exact() {
        QFETCH(QStringList, values);
        QFETCH(std::optional<QString>, common);
        QCOMPARE(common_text(values), common);
    }

    // An empty fingerprint stands for a file without a cover. The expected enum value is stored as
    // int, so the type needs no registration for the table.
    void shared_cover_data() {
        QTest::addColumn<QList<QByteArray>>("fingerprints");
        QTest::addColumn<int>("shared");
        QTest::newRow("none have one") << QList<QByteArray>{"", ""} << int(SharedCover::None);
        QTest::newRow("all the same") << QList<QByteArray>{"f", "f", "f"} << int(SharedCover::Same);
        QTest::newRow("two share, third has none")
            << QList<QByteArray>{"f", "f", ""} << int(SharedCover::Different);
        // A missing cover counts as a difference wherever it stands. This row catches code that
        // skips empty fingerprints or takes an empty first one to mean that no file has a cover.
        QTest::newRow("first has none")
            << QList<QByteArray>{"", "f", "f"} << int(SharedCover::Different);
        QTest::newRow("all differ") << QList<QByteArray>{"f", "g"} << int(SharedCover::Different);
        QTest::newRow("last differs")
            << QList<QByteArray>{"f", "f", "g"} << int(SharedCover::Different);
    }
    void shared_cover() {
        QFETCH(QList<QByteArray>, fingerprints);
        QFETCH(int, shared);
        // The leading :: is needed because the test slot of the same name hides the free function
        // inside the class.
        QCOMPARE(int(::shared_cover(fingerprints)), shared);
    }

    void only_touched_fields_are_written() {
        const auto slots =
            slots_with({{"Album", "  New Album\t"}, {"Artist", "typed"}, {"Genre", "Rock"}});
        // The second argument names the touched tags and the third the cleared ones. Genre is in
        // both, and clearing wins, so it must not appear in the set list.
        const BatchChanges changes = batch_changes(slots, {"Album", "Genre", "Comment"}, {"Genre"});
        // Album trimmed, Comment emptied (removes the tag), Genre cleared despite typing,
        // Artist untouched although it has text.
        const std::vector<std::pair<QString, QString>> set = {{"album", "New Album"},
                                                              {"comment", ""}};
        // The comparison includes order: album comes before comment, as in the slots.
        QCOMPARE(changes.set, set);
        QCOMPARE(changes.clear, QStringList{"genre"});
        QVERIFY(!changes.empty());
    }

    void fields_missing_from_the_panel_are_not_set_but_can_be_cleared() {
        // Comment and Date keep their slots but have no field. Touching Comment therefore sets
        // nothing, while Date can still be cleared; "Nonsense" matches no slot and is dropped.
        const auto slots = slots_with({}, {"Comment", "Date"});
        const BatchChanges changes = batch_changes(slots, {"Comment"}, {"Date", "Nonsense"});
        QVERIFY(changes.set.empty());
        QCOMPARE(changes.clear, QStringList{"date"});
    }

    void nothing_touched_is_empty() {
        // Title holds text, yet text alone is no change as long as the tag is neither touched nor
        // cleared.
        QVERIFY(batch_changes(slots_with({{"Title", "x"}}), {}, {}).empty());
    }

    void summary_names_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        // The two lists are paired by index and must stay in step. Only discnumber and tracknumber
        // get names of their own; the others just gain a capital first letter, so albumartist
        // becomes "Albumartist" and not "AlbumArtist".
        const QStringList keys = {"albumartist", "artist", "album", "discnumber", "tracknumber",
                                  "title",       "date",   "genre", "composer",   "comment"};
        const QStringList names = {"Albumartist", "Artist", "Album", "Disc #",   "Track #",
                                   "Title",       "Date",   "Genre", "Composer", "Comment"};
        for (int i = 0; i < keys.size(); ++i)
            QTest::newRow(qPrintable(keys[i])) << keys[i] << names[i];
    }
    void summary_names() {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(summary_tag_name(key), name);
    }

    void confirmation_text_data() {
        QTest::addColumn<QStringList>("modified");
        QTest::addColumn<QStringList>("cleared");
        QTest::addColumn<QString>("text");
        const QString head = "Apply the following changes to 3 files?\n\n";
        const QString tail = "\n\nThis will save to disk.";
        // The tags are given out of order on purpose: the text has to follow the slot order, which
        // puts AlbumArtist first and Title last. The sets they pass through keep no order either.
        QTest::newRow("set in tag order")
            << QStringList{"Title", "TrackNumber", "AlbumArtist"} << QStringList{}
            << head + "Set: Albumartist, Track #, Title" + tail;
        QTest::newRow("clear only")
            << QStringList{} << QStringList{"DiscNumber"} << head + "Clear: Disc #" + tail;
        QTest::newRow("both") << QStringList{"Genre"} << QStringList{"Comment"}
                              << head + "Set: Genre\nClear: Comment" + tail;
    }
    void confirmation_text() {
        QFETCH(QStringList, modified);
        QFETCH(QStringList, cleared);
        QFETCH(QString, text);
        // The slots carry no texts, so every touched tag is set to an empty value. The text still
        // lists it under "Set", as "Clear" is kept for the tags named in the third argument.
        const auto changes =
            batch_changes(slots_with({}), QSet<QString>(modified.begin(), modified.end()),
                          QSet<QString>(cleared.begin(), cleared.end()));
        QCOMPARE(batch_confirm_text(3, changes), text);
    }

    // At most five errors are listed. Five fit without a tail, and with eight the first five are
    // followed by a count of the other three, 8 - 5 = 3.
    void error_text_data() {
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("text");
        const QString head = "Saved 1 of 9 files.\n\nErrors:\n";
        QTest::newRow("one") << 1 << head + "f1: e";
        QTest::newRow("five, no tail") << 5 << head + "f1: e\nf2: e\nf3: e\nf4: e\nf5: e";
        QTest::newRow("eight") << 8
                               << head + "f1: e\nf2: e\nf3: e\nf4: e\nf5: e\n... and 3 more errors";
    }
    void error_text() {
        QFETCH(int, errors);
        QFETCH(QString, text);
        QStringList lines;
        // Builds "f1: e", "f2: e" and so on. The counts 1 and 9 passed below are fixed and need
        // not agree with the number of errors, as they only fill the first line.
        for (int i = 1; i <= errors; ++i)
            lines << QString("f%1: e").arg(i);
        QCOMPARE(batch_error_text(1, 9, lines), text);
    }
};

// Runs without any application object, as these checks need neither an event loop nor a GUI.
QTEST_APPLESS_MAIN(TestBatchEdit)
#include "test_batch_edit.moc"
