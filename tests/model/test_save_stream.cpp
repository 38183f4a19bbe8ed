// The in-memory stream TagLib saves into: every edit must read back exactly as the same
// edit on a plain byte array would, the file on disk must not change, and the stream must
// tell whether original bytes moved (which decides between writing in place and a new file).

#include "fixtures.h"
#include "model/file_commit.h"
#include "model/save_stream.h"

#include <QtTest>

#include <taglib/tbytevector.h>

#include <sys/stat.h>

namespace {

// One edit, applied to both the stream and the model array.
struct Op {
    enum Kind { Write, Insert, Remove, Truncate } kind;
    // Offset of the edit in bytes. Truncate reads only the length, so its rows pass 0 here.
    qint64 at;
    qint64 length; // replaced / removed length, or the new size for Truncate
    // Stays empty for Remove and Truncate, which use no bytes. A Write covers as many bytes as
    // this holds, so its length field goes unread.
    QByteArray bytes{};
};

// Works out the expected result on a plain array. A Write past the end pads with zeros first: 10
// bytes at 995 of 1000 make the array 1005 long, and the replace then stays inside it.
void apply(QByteArray& model, const Op& op) {
    switch (op.kind) {
    case Op::Write:
        if (op.at + op.bytes.size() > model.size())
            model.append(QByteArray(int(op.at + op.bytes.size() - model.size()), '\0'));
        model.replace(int(op.at), op.bytes.size(), op.bytes);
        break;
    case Op::Insert:
        // Puts all the new bytes in place of length old ones, whatever the two sizes: length 0
        // only inserts, equal sizes overwrite, and an offset at the end appends.
        model.replace(int(op.at), int(op.length), op.bytes);
        break;
    case Op::Remove:
        model.remove(int(op.at), int(op.length));
        break;
    case Op::Truncate:
        // Truncate can also grow the array: 1200 on 1000 bytes appends 200 zeros.
        if (op.length > model.size())
            model.append(QByteArray(int(op.length - model.size()), '\0'));
        else
            model.truncate(int(op.length));
        break;
    }
}

// Sends the same edit through the stream's own calls. writeBlock works at the current position,
// hence the seek before it; insert and removeBlock are given their offset.
void apply(SaveStream& s, const Op& op) {
    const TagLib::ByteVector v(op.bytes.constData(), unsigned(op.bytes.size()));
    switch (op.kind) {
    case Op::Write:
        s.seek(long(op.at));
        s.writeBlock(v);
        break;
    case Op::Insert:
        s.insert(v, op.at, op.length);
        break;
    case Op::Remove:
        s.removeBlock(op.at, op.length);
        break;
    case Op::Truncate:
        s.truncate(long(op.length));
        break;
    }
}

// Byte i is the letter at i % 26, so neighbours differ and a shift shows up in a comparison unless
// its distance is a multiple of 26.
QByteArray original_bytes() {
    QByteArray b;
    for (int i = 0; i < 1000; ++i)
        b.append(char('a' + i % 26));
    return b;
}

} // namespace

// QtTest columns need a metatype for these types, and the macro has to stand at global scope,
// outside the namespace above.
Q_DECLARE_METATYPE(QList<Op>)
Q_DECLARE_METATYPE(CommitKind)

class TestSaveStream : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void edits_data() {
        QTest::addColumn<QList<Op>>("ops");
        QTest::addColumn<bool>("moves");
        using O = Op;
        QTest::newRow("nothing") << QList<Op>{} << false;
        QTest::newRow("overwrite inside")
            << QList<Op>{O{O::Write, 10, 0, "XYZ"}, O{O::Write, 500, 0, "Q"}} << false;
        // Five bytes replace old ones and five land past the end, giving 1005; no original byte
        // changes its offset.
        QTest::newRow("overwrite across the end")
            << QList<Op>{O{O::Write, 995, 0, "0123456789"}} << false;
        QTest::newRow("same-size replace") << QList<Op>{O{O::Insert, 100, 4, "WXYZ"}} << false;
        // 15 bytes take the place of 10, so everything from offset 10 on shifts by 5.
        QTest::newRow("grow the start")
            << QList<Op>{O{O::Insert, 0, 10, "longer than ten"}} << true;
        QTest::newRow("shrink the middle") << QList<Op>{O{O::Remove, 400, 20}} << true;
        // The net result counts, not the history: three bytes come and go, the original bytes are
        // back at their offsets, and changed() has to be false as well.
        QTest::newRow("insert then remove the same")
            << QList<Op>{O{O::Insert, 300, 0, "abc"}, O{O::Remove, 300, 3}} << false;
        QTest::newRow("cut the end") << QList<Op>{O{O::Truncate, 0, 600}} << false;
        QTest::newRow("extend with zeros") << QList<Op>{O{O::Truncate, 0, 1200}} << false;
        QTest::newRow("append then rewrite the header")
            << QList<Op>{O{O::Insert, 1000, 0, "tail chunk"}, O{O::Write, 4, 0, "SIZE"}} << false;
        // The length runs 1000, 1003, 1003, 958, 1258, 1258, 1100, and the removal cuts through
        // bytes that the two edits before it put in.
        QTest::newRow("many edits over each other")
            << QList<Op>{O{O::Insert, 50, 5, "12345678"},
                         O{O::Write, 48, 0, "--------"},
                         O{O::Remove, 10, 45},
                         O{O::Insert, 900, 0, QByteArray(300, 'z')},
                         O{O::Write, 0, 0, "HEAD"},
                         O{O::Truncate, 0, 1100}}
            << true;
    }
    void edits() {
        QFETCH(QList<Op>, ops);
        QFETCH(bool, moves);
        fixtures::Workspace ws;
        const QString path = ws.file("subject.bin");
        const QByteArray original = original_bytes();
        fixtures::write(path, original);
        SaveStream s(path);
        QVERIFY(s.isOpen());
        QVERIFY(!s.readOnly());
        QByteArray model = original;
        for (const Op& op : ops) {
            apply(s, op);
            apply(model, op);
            // Compared after each edit, so a wrong length points at the edit that caused it.
            QCOMPARE(s.length(), long(model.size()));
        }
        QCOMPARE(s.read_at(0, s.size()), model);
        s.seek(7);
        const TagLib::ByteVector block = s.readBlock(20);
        QCOMPARE(QByteArray(block.data(), int(block.size())), model.mid(7, 20));
        // The position advances by the bytes really read, not by the number asked for. Every row
        // leaves at least 600 bytes, so here it ends at 27.
        QCOMPARE(s.tell(), long(7 + std::min(20, std::max(model.size() - 7, 0))));
        QCOMPARE(s.moves_original(), moves);
        QCOMPARE(s.changed(), model != original);
        QCOMPARE(fixtures::read(path), original); // nothing reached the disk
    }

    // A kill can fall between two writes: only a change that is one write inside the old
    // content (bytes past the old end may go first) is made in place; anything else goes
    // through a new file, which leaves no stray file behind and keeps the bytes exact.
    void commit_path_data() {
        QTest::addColumn<QList<Op>>("ops");
        QTest::addColumn<CommitKind>("kind");
        const CommitKind in_place = CommitKind::InPlace, new_file = CommitKind::Replaced;
        using O = Op;
        QTest::newRow("one change") << QList<Op>{O{O::Write, 100, 0, "abc"}} << in_place;
        QTest::newRow("two changes close together")
            << QList<Op>{O{O::Write, 4, 0, "size"}, O{O::Write, 900, 0, "tag"}} << in_place;
        QTest::newRow("a size field and an appended tail")
            << QList<Op>{O{O::Write, 10000, 0, QByteArray(6000, 't')}, O{O::Write, 4, 0, "size"}}
            << in_place;
        QTest::newRow("two changes far apart")
            << QList<Op>{O{O::Write, 4, 0, "size"}, O{O::Write, 9000, 0, "tag"}} << new_file;
        // The second write covers the last 10 old bytes and adds 90 new ones, so unlike the pure
        // tail above it changes old content far from the size field.
        QTest::newRow("a size field and a grown last block")
            << QList<Op>{O{O::Write, 4, 0, "size"}, O{O::Write, 9990, 0, QByteArray(100, 'g')}}
            << new_file;
        // Nothing is opened for writing, and no journal made, for content that did not change.
        QTest::newRow("the same bytes again")
            << QList<Op>{O{O::Write, 100, 0, QByteArray(1, char(100 * 31 % 251))}}
            << CommitKind::Unchanged;
        QTest::newRow("moved bytes") << QList<Op>{O{O::Insert, 10, 0, "x"}} << new_file;
    }
    void commit_path() {
        QFETCH(QList<Op>, ops);
        QFETCH(CommitKind, kind);
        const bool new_file = kind == CommitKind::Replaced;
        fixtures::Workspace ws;
        const QString path = ws.file("subject.bin");
        QByteArray model(10000, '\0');
        // Byte i is i * 31 % 251, a pattern that repeats only every 251 bytes. Byte 100 is 3100 %
        // 251 = 88, the value that the unchanged row writes again.
        for (int i = 0; i < model.size(); ++i)
            model[i] = char(i * 31 % 251);
        fixtures::write(path, model);
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        {
            // The stream lives only in this block, so it is gone before the file is read back and
            // its folder listed.
            SaveStream s(path);
            for (const Op& op : ops) {
                apply(s, op);
                apply(model, op);
            }
            QCOMPARE(needs_new_file(s), new_file);
            const CommitResult result = commit_save(s);
            QCOMPARE(result.kind, kind);
        }
        QCOMPARE(fixtures::read(path), model);
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        // A new file put under the old name has another inode, while writing in place keeps it.
        // The unchanged case must keep it too.
        QCOMPARE(after.st_ino != before.st_ino, new_file);
        // Hidden entries are listed as well, so a leftover with a leading dot would also fail the
        // test.
        QCOMPARE(QDir(ws.root()).entryList(QDir::Files | QDir::Hidden), QStringList{"subject.bin"});
    }

    void seeking() {
        fixtures::Workspace ws;
        const QString path = ws.file("subject.bin");
        fixtures::write(path, original_bytes());
        SaveStream s(path);
        s.seek(-10, TagLib::IOStream::End);
        QCOMPARE(s.tell(), 990L);
        s.seek(5, TagLib::IOStream::Current);
        QCOMPARE(s.tell(), 995L);
        // Only 5 bytes lie between 995 and the end at 1000, so the block comes back short.
        QCOMPARE(int(s.readBlock(100).size()), 5);
        // Seeking past the end is allowed; the read there gives an empty block.
        s.seek(2000);
        QVERIFY(s.readBlock(10).isEmpty());
    }

    void missing_file_is_not_open() {
        fixtures::Workspace ws;
        SaveStream s(ws.file("absent.mp3"));
        QVERIFY(!s.isOpen());
        QVERIFY(!s.error().isEmpty());
    }
};

QTEST_MAIN(TestSaveStream)
#include "test_save_stream.moc"
