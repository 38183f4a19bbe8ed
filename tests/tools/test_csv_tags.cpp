/*
 * Covers tag backup to CSV and the way back. On the export side it checks the proposed file name,
 * the column header, the plan for cover images written beside the CSV, and the status line. On the
 * import side, parsed records go through plan_csv_import, which matches rows to loaded files by
 * number and name, finds cover images and collects reasons for skipped rows; the texts shown to
 * the user are then built from such a plan. Small helpers expand compact strings into input
 * structures and flatten plans back into strings, so each test row stays readable.
 */
#include "tools/csv_tags.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The program's tag vocabulary, as the window hands it over.
std::vector<CsvTagColumn> vocabulary() {
    return TAG_INFO();
}

// "albumartist#artist#album" per file.
std::vector<CsvNameTags> name_tags(const QStringList& files) {
    std::vector<CsvNameTags> out;
    for (const QString& f : files) {
        const QStringList p = f.split('#');
        // value() gives an empty string for a part that is not there, so "A##B" becomes album
        // artist "A", no artist and album "B".
        out.push_back({p.value(0), p.value(1), p.value(2)});
    }
    return out;
}

// "name:cover:extension" per file, the cover a letter standing for its bytes ("" none).
std::vector<CsvCoverSource> cover_sources(const QStringList& files) {
    std::vector<CsvCoverSource> out;
    for (const QString& f : files) {
        const QStringList p = f.split(':');
        // Equal letters mean equal bytes, which is how a row says that two files carry the same
        // cover.
        out.push_back({p.value(0), p.value(1).toUtf8(), p.value(2)});
    }
    return out;
}

// "name@source*count" per image.
QStringList describe(const CsvCoverPlan& plan) {
    QStringList out;
    // The source is the index of the file whose cover is used, and the count says how many files
    // share the image: "01.jpg@0*2" is taken from file 0 and serves two files.
    for (const CsvCoverImage& image : plan.images)
        out << QString("%1@%2*%3").arg(image.name).arg(image.source).arg(image.file_count);
    return out;
}

void write_file(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    // A failed QVERIFY leaves only this helper, not the test that called it; the test is marked as
    // failed but runs on. The file is closed when f goes out of scope, so it is on disk before the
    // plan looks for it.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The error text is not looked at here. Refused input has no records, which the plan then reports
// as an invalid header.
CsvTable table_of(const QByteArray& csv) {
    return parse_csv(csv);
}

// "index|no|key=value;key=value|cover file name" per matched row.
QStringList describe(const CsvImportPlan& plan) {
    QStringList out;
    for (const CsvImportRow& row : plan.matched) {
        QStringList tags;
        for (const auto& [key, value] : row.tags)
            tags << key + "=" + value;
        // The last three values go into a single arg call, so a "%4" inside a tag value is not
        // mistaken for a place marker. The index counts from 0 while the number counts from 1,
        // hence pairs such as "0|1".
        out << QString("%1|%2|%3|%4")
                   .arg(row.index)
                   .arg(row.no, tags.join(';'), QFileInfo(row.cover_path).fileName());
    }
    return out;
}

} // namespace

class TestCsvTags : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void default_name_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("name");
        // A name part is used only when all files that have tags agree on it. The parts are joined
        // with "_", and "tags" takes their place when neither the artist nor the album is common.
        QTest::newRow("one artist, one album")
            << QStringList{"A##B", "A##B", "A##B"} << "A_B_backup.csv";
        // The choice is made per file before comparing: the first file has no album artist, so its
        // artist "A" is used and agrees with the second file's album artist.
        QTest::newRow("artist stands in for an empty album artist")
            << QStringList{"#A#B", "A##B"} << "A_B_backup.csv";
        QTest::newRow("album artist wins over artist")
            << QStringList{"A#X#B", "A#Y#B"} << "A_B_backup.csv";
        QTest::newRow("two albums, no artists") << QStringList{"##B", "##C"} << "tags_backup.csv";
        QTest::newRow("two artists, one album") << QStringList{"A##B", "C##B"} << "B_backup.csv";
        QTest::newRow("one artist, two albums") << QStringList{"A##B", "A##C"} << "A_backup.csv";
        // "##" is a file with neither artist nor album; it does not count as a disagreement.
        QTest::newRow("files without tags are passed over")
            << QStringList{"A##B", "##"} << "A_B_backup.csv";
        QTest::newRow("no tags at all") << QStringList{"##"} << "tags_backup.csv";
        // Each forbidden character turns into one underscore and nothing is dropped, so "Live:
        // Side 1/2" keeps its space: "Live_ Side 1_2".
        QTest::newRow("characters no file name may hold")
            << QStringList{"AC/DC##Live: Side 1/2"} << "AC_DC_Live_ Side 1_2_backup.csv";
        QTest::newRow("all nine of them")
            << QStringList{"##a\\b/c:d*e?f\"g<h>i|j"} << "a_b_c_d_e_f_g_h_i_j_backup.csv";
        QTest::newRow("case makes two artists")
            << QStringList{"abba##", "ABBA##"} << "tags_backup.csv";
    }
    void default_name() {
        QFETCH(QStringList, files);
        QFETCH(QString, name);
        QCOMPARE(build_csv_default_name(name_tags(files)), name);
    }

    void columns_follow_the_table_data() {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("error");
        // The header uses the display labels while the order uses the tag keys, as "AlbumArtist"
        // and "Album Artist" show.
        QTest::newRow("default") << QStringList{"Filename",   "AlbumArtist", "Artist", "Album",
                                                "DiscNumber", "TrackNumber", "Title",  "Date",
                                                "Genre",      "Composer",    "Comment"}
                                 << QStringList{"No",    "Filename",    "Album Artist", "Artist",
                                                "Album", "Disc Number", "Track Number", "Title",
                                                "Date",  "Genre",       "Composer",     "Comment"}
                                 << "";
        // "No" and "Filename" lead whatever the table order is, because the import demands these
        // two in the first places; the tags follow in table order.
        QTest::newRow("moved columns, Filename anywhere")
            << QStringList{"Title", "Artist", "Filename", "Comment"}
            << QStringList{"No", "Filename", "Title", "Artist", "Comment"} << "";
        // An unknown name stops the export with an error instead of quietly leaving a column out
        // of the backup.
        QTest::newRow("a name that is no tag")
            << QStringList{"Filename", "Title", "Mood"} << QStringList{}
            << "\"Mood\" in the column order is not a tag";
    }
    void columns_follow_the_table() {
        QFETCH(QStringList, order);
        QFETCH(QStringList, header);
        QFETCH(QString, error);
        const CsvColumns columns = csv_columns(order, vocabulary());
        QCOMPARE(columns.error, error);
        if (error.isEmpty()) {
            QCOMPARE(columns.header, header);
            // The keys cover the tag columns only. "No" and "Filename" have none, so the default
            // header of 12 labels goes with 10 keys.
            QCOMPARE(columns.keys.size(), header.size() - 2);
        }
    }

    void names_of_images_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("base");
        QTest::newRow("plain") << "01 Song.mp3"
                               << "01 Song";
        QTest::newRow("last extension only") << "a.b.flac"
                                             << "a.b";
        // The last dot starts an extension only if something other than dots stands before it, so
        // ".mp3" and "..mp3" stay whole, while "a." loses its dot.
        QTest::newRow("no extension") << "track"
                                      << "track";
        QTest::newRow("leading dot starts none") << ".mp3"
                                                 << ".mp3";
        QTest::newRow("leading dots") << "..mp3"
                                      << "..mp3";
        QTest::newRow("dot at the end") << "a."
                                        << "a";
    }
    void names_of_images() {
        QFETCH(QString, file);
        QFETCH(QString, base);
        QCOMPARE(csv_base_name(file), base);
    }

    void cover_extension() {
        QCOMPARE(csv_cover_extension(QByteArray("\xFF\xD8\xFF\xE0", 4)), QString(".jpg"));
        // Two bytes are enough for JPEG. Whatever is not recognised as JPEG is named .png, a GIF
        // included.
        QCOMPARE(csv_cover_extension(QByteArray("\xFF\xD8", 2)), QString(".jpg"));
        QCOMPARE(csv_cover_extension(QByteArray("\x89PNG", 4)), QString(".png"));
        QCOMPARE(csv_cover_extension(QByteArray("GIF89a")), QString(".png"));
    }

    void cover_images_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QStringList>("left_out");
        // An image is shared only when every file has the same cover. It is named after the CSV's
        // base name with "_cover" added, the name the import looks for first.
        QTest::newRow("all the same: one shared image")
            << QStringList{"a.mp3:X:.jpg", "b.flac:X:.jpg", "c.wav:X:.jpg"} << true
            << QStringList{"Album_backup_cover.jpg@0*3"} << QStringList{};
        // A shared image would be given to every row on import, so b and c would gain a cover they
        // never had; hence the image named after a.mp3 alone.
        QTest::newRow("one of three has a cover: per file, not shared")
            << QStringList{"a.mp3:X:.png", "b.mp3::", "c.mp3::"} << false
            << QStringList{"a.png@0*1"} << QStringList{};
        QTest::newRow("different covers: one image per file")
            << QStringList{"a.mp3:X:.jpg", "b.m4a:Y:.png", "c.mp3::"} << false
            << QStringList{"a.jpg@0*1", "b.png@1*1"} << QStringList{};
        QTest::newRow("no covers at all")
            << QStringList{"a.mp3::", "b.mp3::"} << false << QStringList{} << QStringList{};
        // Both files map to the image name 01, and since their covers are equal one image can
        // serve the two without a mix-up.
        QTest::newRow("a shared base name with the same cover: one image for both")
            << QStringList{"01.mp3:X:.jpg", "01.flac:X:.jpg", "02.mp3:Y:.jpg"} << false
            << QStringList{"01.jpg@0*2", "02.jpg@2*1"} << QStringList{};
        // The import finds an image by base name alone, so 01.jpg would be handed to 01.flac as
        // well. The clash is listed once, under the name of the first cover, and 02 is still
        // written.
        QTest::newRow("a shared base name with different covers: left out")
            << QStringList{"01.mp3:X:.jpg", "01.flac:Y:.png", "02.mp3:Y:.png"} << false
            << QStringList{"02.png@2*1"} << QStringList{"01.jpg"};
        // A file without a cover counts in the clash too: 01.png would give 01.mp3 a cover on
        // import.
        QTest::newRow("a shared base name, one without cover: left out")
            << QStringList{"01.mp3::", "01.flac:Y:.png", "02.mp3:X:.jpg"} << false
            << QStringList{"02.jpg@2*1"} << QStringList{"01.png"};
        // Both images would land in one file where the file system ignores case.
        QTest::newRow("names differing in case only are one name")
            << QStringList{"Song.mp3:X:.jpg", "song.mp3:Y:.jpg"} << false << QStringList{}
            << QStringList{"Song.jpg"};
        // The per-file name equals the shared name for this CSV, so the import would give this one
        // cover to every row.
        QTest::newRow("an image that would be taken for the shared one")
            << QStringList{"Album_backup_cover.mp3:X:.jpg", "b.mp3:Y:.jpg"} << false
            << QStringList{"b.jpg@1*1"} << QStringList{"Album_backup_cover.jpg"};
        QTest::newRow("an image of the CSV's own name")
            << QStringList{"Album_backup.csv.mp3:X:.jpg", "b.mp3::"} << false << QStringList{}
            << QStringList{"Album_backup.csv.jpg"};
    }
    void cover_images() {
        QFETCH(QStringList, files);
        QFETCH(bool, shared);
        QFETCH(QStringList, images);
        QFETCH(QStringList, left_out);
        QString csv = "Album_backup.csv";
        // This row needs a CSV whose name equals the image made for "Album_backup.csv.mp3". The
        // link is the row's title, so renaming the row without changing this line takes the clash
        // away.
        if (QString(QTest::currentDataTag()) == "an image of the CSV's own name")
            csv = "Album_backup.csv.jpg";
        const CsvCoverPlan plan = plan_csv_covers(csv, cover_sources(files));
        QCOMPARE(plan.shared, shared);
        QCOMPARE(describe(plan), images);
        QCOMPARE(plan.left_out, left_out);
    }

    void number_of_a_row_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        // A valid number is one optional sign and ASCII digits, with white space around it
        // allowed. The text is the tidy form used in messages, without plus sign or leading zeros,
        // so " 07 " reads as "7".
        QTest::newRow("plain") << "7" << true << "7" << qint64(7);
        QTest::newRow("plus sign") << "+7" << true << "7" << qint64(7);
        QTest::newRow("spaces and a leading zero") << " 07 " << true << "7" << qint64(7);
        QTest::newRow("tab and line break around") << "\t3\n" << true << "3" << qint64(3);
        QTest::newRow("negative") << "-2" << true << "-2" << qint64(-2);
        QTest::newRow("minus zero") << "-0" << true << "0" << qint64(0);
        QTest::newRow("zeros") << "000" << true << "0" << qint64(0);
        // Too large for qint64 but still a number: it stays valid and keeps its text, so the
        // import can say "out of range" instead of "invalid No".
        QTest::newRow("beyond 64 bits")
            << "99999999999999999999" << true << "99999999999999999999" << qint64(-1);
        QTest::newRow("exponent") << "1e3" << false << "" << qint64(-1);
        QTest::newRow("decimal point") << "1.0" << false << "" << qint64(-1);
        QTest::newRow("hex") << "0x10" << false << "" << qint64(-1);
        QTest::newRow("sign alone") << "+" << false << "" << qint64(-1);
        QTest::newRow("two signs") << "+-1" << false << "" << qint64(-1);
        QTest::newRow("inner space") << "1 2" << false << "" << qint64(-1);
        QTest::newRow("empty") << "" << false << "" << qint64(-1);
        QTest::newRow("words") << "No" << false << "" << qint64(-1);
        // U+FF17 is a digit by Unicode's reckoning, so a check with QChar::isDigit would wrongly
        // let it through.
        QTest::newRow("full-width digit")
            << QString::fromUtf8("\xEF\xBC\x97") << false << "" << qint64(-1);
    }
    void number_of_a_row() {
        QFETCH(QString, field);
        QFETCH(bool, valid);
        QFETCH(QString, text);
        QFETCH(qint64, value);
        const CsvNumber number = parse_csv_no(field);
        QCOMPARE(number.valid, valid);
        QCOMPARE(number.text, text);
        // -1 stands for a missing value in the rows above, both for refused fields and for the
        // number beyond 64 bits.
        QCOMPARE(number.value.value_or(-1), value);
    }

    void matching_rows_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("matched");
        QTest::addColumn<QStringList>("skipped");
        const QByteArray header = "No,Filename,Title,Artist\r\n";
        // A row belongs to the file at place No, counted from 1, and its file name must be that
        // file's name as well. Both have to agree before the row is matched.
        QTest::newRow("every row found")
            << header + "1,a.mp3,T1,A1\r\n2,b.flac,T2,A2\r\n3,c.wav,T3,A3\r\n"
            << QStringList{"0|1|title=T1;artist=A1|", "1|2|title=T2;artist=A2|",
                           "2|3|title=T3;artist=A3|"}
            << QStringList{};
        // The name is not searched for elsewhere in the list: b.flac is loaded as file 2, but a
        // row with number 1 is measured against a.mp3 and skipped.
        QTest::newRow("reordered files: mismatches")
            << header + "1,b.flac,T,A\r\n2,a.mp3,T,A\r\n3,c.wav,T3,A3\r\n"
            << QStringList{"2|3|title=T3;artist=A3|"}
            << QStringList{"No.1: filename mismatch (\"b.flac\" in CSV vs \"a.mp3\")",
                           "No.2: filename mismatch (\"a.mp3\" in CSV vs \"b.flac\")"};
        // Neither case nor trailing spaces are forgiven, in contrast to the number field.
        QTest::newRow("file names compared exactly")
            << header + "1,A.mp3,T,A\r\n2,b.flac ,T,A\r\n"
            << QStringList{}
            << QStringList{"No.1: filename mismatch (\"A.mp3\" in CSV vs \"a.mp3\")",
                           "No.2: filename mismatch (\"b.flac \" in CSV vs \"b.flac\")"};
        // "+1" and " 02 " are accepted in their tidy form. An unreadable number is quoted as it
        // stands in the cell, while a readable one outside 1 to 3 is shown as its tidy text.
        QTest::newRow("numbers as the number rule reads them")
            << header + "+1,a.mp3,T,A\r\n 02 ,b.flac,T,A\r\n1e3,c.wav,T,A\r\n"
                        "99999999999999999999,c.wav,T,A\r\n0,a.mp3,T,A\r\n-1,a.mp3,T,A\r\n"
                        "4,a.mp3,T,A\r\n,a.mp3,T,A\r\n"
            << QStringList{"0|1|title=T;artist=A|", "1|2|title=T;artist=A|"}
            << QStringList{"Row \"1e3\": invalid No", "No.99999999999999999999: out of range",
                           "No.0: out of range",      "No.-1: out of range",
                           "No.4: out of range",      "Row \"\": invalid No"};
        // A blank line and a row with a number alone are passed over without a reason. A row that
        // ends early still matches but carries only the fields it has, so the second file's artist
        // is not touched.
        QTest::newRow("short rows: blank lines pass, missing columns untouched")
            << header + "\r\n1\r\n1,a.mp3\r\n2,b.flac,Only title\r\n"
            << QStringList{"0|1||", "1|2|title=Only title|"} << QStringList{};
        // An empty field that is present differs from a missing one: it yields "artist=", an empty
        // value to be written. Spaces stay, and the quoted CR LF has already become LF in the
        // parser.
        QTest::newRow("values kept exactly, empty ones too")
            << header + "1,a.mp3, spaced ,\r\n2,b.flac,\"multi\r\nline\",\"x,y\"\r\n"
            << QStringList{"0|1|title= spaced ;artist=|", "1|2|title=multi\nline;artist=x,y|"}
            << QStringList{};
        // Which of two rows for one file was meant cannot be told: neither is imported, and
        // both are reported with the plan, before anything is written.
        QTest::newRow("the same No twice: neither row, both reported")
            << header + "1,a.mp3,First,A\r\n1,a.mp3,Second,A\r\n"
            << QStringList{}
            << QStringList{"No.1: \"a.mp3\" has 2 rows; none of them is imported",
                           "No.1: \"a.mp3\" has 2 rows; none of them is imported"};
        // "2" and "02" are the same number, so the two rows clash. Such rows can only be told once
        // all rows have been read, so their reasons come after the mismatch of row 1 although they
        // stand before it.
        QTest::newRow("one file twice among others, after other reasons")
            << header + "2,b.flac,T2,A2\r\n02,b.flac,Again,A2\r\n1,x.mp3,T,A\r\n3,c.wav,T3,A3\r\n"
            << QStringList{"2|3|title=T3;artist=A3|"}
            << QStringList{"No.1: filename mismatch (\"x.mp3\" in CSV vs \"a.mp3\")",
                           "No.2: \"b.flac\" has 2 rows; none of them is imported",
                           "No.2: \"b.flac\" has 2 rows; none of them is imported"};
        // The quoted cell is held to 100 characters, 97 of its own and three dots.
        QTest::newRow("a long cell is shortened in the reason")
            << header + QByteArray(200, 'z') + ",a.mp3,T,A\r\n"
            << QStringList{} << QStringList{"Row \"" + QString(97, 'z') + "...\": invalid No"};
    }
    void matching_rows() {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, matched);
        QFETCH(QStringList, skipped);
        // An empty folder, so no cover image is found and the last part of each description stays
        // empty.
        QTemporaryDir dir;
        const CsvImportPlan plan = plan_csv_import(table_of(csv), {"a.mp3", "b.flac", "c.wav"},
                                                   vocabulary(), dir.filePath("x.csv"));
        QCOMPARE(int(plan.problem), int(CsvImportPlan::Problem::None));
        QCOMPARE(describe(plan), matched);
        QCOMPARE(plan.skipped, skipped);
    }

    // Every header here is followed by the same row with c, d and e in its third to fifth fields,
    // so the letters in the expected tags show which column each value came from.
    void column_map_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("tags");
        const int none = int(CsvImportPlan::Problem::None);
        const int invalid = int(CsvImportPlan::Problem::InvalidHeader);
        const int no_tags = int(CsvImportPlan::Problem::NoTagColumns);
        // "Mood" is no label of the vocabulary, so its value d is dropped without an error, and
        // the tags follow the order of the header.
        QTest::newRow("by label, any order, others ignored")
            << QByteArray("No,Filename,Comment,Mood,Album Artist") << none
            << "comment=c;albumartist=e";
        // "title" and "Title " both miss the label "Title", which leaves only the artist.
        QTest::newRow("labels compared exactly")
            << QByteArray("No,Filename,title,Title ,Artist") << none << "artist=e";
        // The second Title column overwrites the value c with e but keeps the position of the
        // first.
        QTest::newRow("the same label twice: the later wins, in the first place")
            << QByteArray("No,Filename,Title,Artist,Title") << none << "title=e;artist=d";
        QTest::newRow("no tag column") << QByteArray("No,Filename,Mood") << no_tags << "";
        // The two leading fields are right, so the header is valid; there is just nothing to
        // import, and that has its own problem code.
        QTest::newRow("header only two fields") << QByteArray("No,Filename") << no_tags << "";
        QTest::newRow("lower-case No") << QByteArray("no,Filename,Title") << invalid << "";
        QTest::newRow("spaced Filename") << QByteArray("No, Filename,Title") << invalid << "";
        QTest::newRow("one field") << QByteArray("No") << invalid << "";
        QTest::newRow("swapped") << QByteArray("Filename,No,Title") << invalid << "";
    }
    void column_map() {
        QFETCH(QByteArray, header);
        QFETCH(int, problem);
        QFETCH(QString, tags);
        QTemporaryDir dir;
        const CsvImportPlan plan = plan_csv_import(table_of(header + "\r\n1,a.mp3,c,d,e\r\n"),
                                                   {"a.mp3"}, vocabulary(), dir.filePath("x.csv"));
        QCOMPARE(int(plan.problem), problem);
        if (problem == int(CsvImportPlan::Problem::None)) {
            QCOMPARE(int(plan.matched.size()), 1);
            // section counts from 0, so part 2 of "index|no|tags|cover" is the tags.
            QCOMPARE(describe(plan).first().section('|', 2, 2), tags);
        }
    }

    void no_record_at_all_is_an_invalid_header() {
        QTemporaryDir dir;
        // A table with no records has no first row to read as header, so the plan must test for
        // that before it looks at any field.
        const CsvImportPlan plan =
            plan_csv_import(CsvTable(), {"a.mp3"}, vocabulary(), dir.filePath("x.csv"));
        QCOMPARE(int(plan.problem), int(CsvImportPlan::Problem::InvalidHeader));
    }

    void cover_lookup_data() {
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QStringList>("covers"); // per loaded file, by image name
        // The shared image is looked for first and, once found, serves every row; a.png is ignored
        // although it carries the first file's name.
        QTest::newRow("shared jpg for every row")
            << QStringList{"x_cover.jpg", "a.png"} << QStringList{"x_cover.jpg", "x_cover.jpg"};
        // Extensions are tried as jpg, jpeg, png, and the same order holds for the images of
        // single files.
        QTest::newRow("shared: jpg before jpeg before png")
            << QStringList{"x_cover.png", "x_cover.jpeg"}
            << QStringList{"x_cover.jpeg", "x_cover.jpeg"};
        QTest::newRow("per file in the same order")
            << QStringList{"a.png", "a.jpeg", "b.png"} << QStringList{"a.jpeg", "b.png"};
        QTest::newRow("per file, one without") << QStringList{"b.jpg"} << QStringList{"", "b.jpg"};
        // Neither name fits: c belongs to no loaded file, and x.jpg lacks the "_cover" that marks
        // the shared image.
        QTest::newRow("none") << QStringList{"c.jpg", "x.jpg"} << QStringList{"", ""};
    }
    void cover_lookup() {
        QFETCH(QStringList, images);
        QFETCH(QStringList, covers);
        QTemporaryDir dir;
        // The images hold just the letter x, so the plan finds them by name and does not judge
        // their content. They have to exist before the plan is made.
        for (const QString& image : images)
            write_file(dir.filePath(image));
        const CsvImportPlan plan =
            plan_csv_import(table_of("No,Filename,Title\r\n1,a.mp3,\r\n2,b.flac,\r\n"),
                            {"a.mp3", "b.flac"}, vocabulary(), dir.filePath("x.csv"));
        QStringList found;
        for (const CsvImportRow& row : plan.matched)
            found << QFileInfo(row.cover_path).fileName();
        QCOMPARE(found, covers);
    }

    void confirmation_text_data() {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<bool>("with_cover");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("1,a.mp3,T\r\n2,b.flac,T\r\n") << false
                               << "Import tags to 2 file(s)?";
        // The shared x_cover.png serves both matched rows. Number 9 is out of range and "x" is no
        // number, which makes the two skipped rows.
        QTest::newRow("covers and skipped rows")
            << QByteArray("1,a.mp3,T\r\n2,b.flac,T\r\n9,z.mp3,T\r\nx,y,z\r\n") << true
            << "Import tags to 2 file(s)?\n\nCover art will also be restored for 2 file(s)."
               "\n\n2 row(s) will be skipped (filename mismatch or invalid).";
        // The second row fails on its name, as file 1 is a.mp3, so it does not count as a
        // duplicate and the first row is still imported.
        QTest::newRow("skipped only")
            << QByteArray("1,a.mp3,T\r\n1,b.flac,T\r\n") << false
            << "Import tags to 1 file(s)?\n\n1 row(s) will be skipped (filename mismatch or "
               "invalid).";
    }
    void confirmation_text() {
        QFETCH(QByteArray, rows);
        QFETCH(bool, with_cover);
        QFETCH(QString, text);
        QTemporaryDir dir;
        if (with_cover)
            write_file(dir.filePath("x_cover.png"));
        const CsvImportPlan plan =
            plan_csv_import(table_of("No,Filename,Title\r\n" + rows), {"a.mp3", "b.flac"},
                            vocabulary(), dir.filePath("x.csv"));
        QCOMPARE(csv_confirm_text(plan), text);
    }

    void report_texts() {
        QCOMPARE(
            csv_invalid_header_text(),
            QString("Invalid CSV format.\n\nExpected header starting with: No, Filename, ..."));
        QCOMPARE(csv_no_match_text({}), QString("No matching files found."));
        // Twelve reasons go in and ten come out, with no note that more were left off; the import
        // errors below are cut to five in the same way.
        QStringList reasons;
        for (int i = 1; i <= 12; ++i)
            reasons << QString("No.%1: out of range").arg(i);
        QCOMPARE(csv_no_match_text(reasons),
                 "No matching files found.\n\nSkipped:\n" + reasons.mid(0, 10).join('\n'));
        QStringList errors;
        for (int i = 1; i <= 7; ++i)
            errors << QString("f%1.mp3: failed").arg(i);
        QCOMPARE(csv_import_errors_text(3, errors),
                 "Imported tags to 3 file(s).\n\nErrors:\n" + errors.mid(0, 5).join('\n'));
        // The status names the skipped rows when there are some, and only otherwise the file the
        // tags came from.
        QCOMPARE(csv_import_status(4, 2, "x.csv"),
                 QString("Imported tags to 4 file(s), 2 skipped"));
        QCOMPARE(csv_import_status(4, 0, "x.csv"),
                 QString("Imported tags to 4 file(s) from x.csv"));
    }

    void export_status_data() {
        QTest::addColumn<int>("images");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("left_out");
        QTest::addColumn<QString>("text");
        const QString head = "Exported tags from 3 file(s) to b.csv";
        // The part on cover art appears only when an image was written, so a plain backup gives
        // the bare sentence.
        QTest::newRow("no images") << 0 << QStringList{} << QStringList{} << head;
        QTest::newRow("one image")
            << 1 << QStringList{} << QStringList{} << head + " (cover art: 1 file)";
        QTest::newRow("two images")
            << 2 << QStringList{} << QStringList{} << head + " (cover art: 2 files)";
        // Images already in the folder are not overwritten; they are listed by name, and the count
        // covers only the image really written.
        QTest::newRow("existing kept")
            << 1 << QStringList{"a.jpg", "b.png"} << QStringList{}
            << head + " (cover art: 1 file); existing images not replaced: a.jpg, b.png";
        // Five names are shown and the rest are counted: six names left out end in "and 1 more".
        // With no image written, the note follows the sentence directly.
        QTest::newRow("left out, a long list counted")
            << 0 << QStringList{}
            << QStringList{"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg"}
            << head + "; cover images left out, as their names would mix up files: 1.jpg, "
                      "2.jpg, 3.jpg, 4.jpg, 5.jpg and 1 more";
    }
    void export_status() {
        QFETCH(int, images);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, left_out);
        QFETCH(QString, text);
        // The three files and the CSV name match the text every expected line starts with; only
        // the image count and the two lists vary by row.
        CsvExportOutcome outcome;
        outcome.file_count = 3;
        outcome.csv_name = "b.csv";
        outcome.images_written = images;
        outcome.kept = kept;
        outcome.left_out = left_out;
        QCOMPARE(csv_export_status(outcome), text);
    }
};

QTEST_APPLESS_MAIN(TestCsvTags)
#include "test_csv_tags.moc"
