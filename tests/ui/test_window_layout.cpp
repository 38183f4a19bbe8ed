// The window on small and large screens: its first size, the splitter between the table and
// the tag editor (remembered in the settings file), dialogs centred over it, headers that are
// cut short read whole in a tooltip, and previews that share their width among the columns.
#include "modal_script.h"
#include "window_fixture.h"

#include "model/settings_json.h"
#include "ui/dialogs/case_convert_dialog.h"
#include "ui/dialogs/fix_encoding_dialog.h"
#include "ui/header_tips.h"
#include "ui/window_placement.h"

#include <QHelpEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolTip>

namespace {

QWidget* editor_area(Corvanel& w) {
    return w.editor_splitter->widget(1);
}

// Drags the handle between the table and the editor by `dy` pixels, as the mouse does.
void drag_splitter(QSplitter* splitter, int dy) {
    QWidget* handle = splitter->handle(1);
    const QPoint start = handle->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    const QPoint end = start + QPoint(0, dy);
    QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, handle->mapToGlobal(end), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

QJsonObject settings_object(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// How far apart two centres are, in pixels along either axis.
int off_centre(const QRect& a, const QRect& b) {
    const QPoint d = a.center() - b.center();
    return std::max(std::abs(d.x()), std::abs(d.y()));
}

int sections_width(const QTableWidget* table) {
    int total = 0;
    for (int c = 0; c < table->columnCount(); ++c)
        total += table->horizontalHeader()->sectionSize(c);
    return total;
}

} // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void first_window_fits_the_screen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        const QMargins frame(4, 32, 4, 4);
        QTest::newRow("full HD: the usual place and size")
            << QRect(0, 0, 1920, 1040) << QRect(100, 100, 1200, 900);
        QTest::newRow("1366 x 768 with a task bar")
            << QRect(0, 0, 1366, 728) << QRect(83, 32, 1200, 692);
        QTest::newRow("2880 x 1900 at 200 %")
            << QRect(0, 0, 1440, 910) << QRect(120, 32, 1200, 874);
        QTest::newRow("small screen with a top panel")
            << QRect(0, 27, 1024, 573) << QRect(4, 59, 1016, 537);
        QTest::newRow("second screen to the right")
            << QRect(1920, 0, 1366, 728) << QRect(2003, 32, 1200, 692);
        QTest::newRow("unknown screen") << QRect() << QRect(100, 100, 1200, 900);
        Q_UNUSED(frame);
    }
    void first_window_fits_the_screen() {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        const QRect placed = first_window_geometry(available, QMargins(4, 32, 4, 4));
        QCOMPARE(placed, expected);
        if (!available.isEmpty())
            QVERIFY(available.contains(placed.marginsAdded(QMargins(4, 32, 4, 4))));
    }

    // The editor starts at its own height; a drag of the splitter is kept in the settings
    // file beside the column order, and the next window opens with it.
    void splitter_is_remembered() {
        WindowFixture f(false);
        {
            Corvanel& w = f.make_window();
            w.resize(1100, 900);
            QTRY_COMPARE(editor_area(w)->height(), w.tag_editor_widget->height());
            // A small window leaves the table little room until the user drags the handle.
            w.resize(1000, 680);
            QTRY_VERIFY(w.height() == 680);
            const int table_before = w.file_table->height();
            drag_splitter(w.editor_splitter, 120);
            QTRY_VERIFY(editor_area(w)->height() < w.tag_editor_widget->height());
            QVERIFY(w.file_table->height() > table_before + 100);
            // Written once the handle rests.
            QTRY_COMPARE(settings_object(f.settings_path()).value("tag_editor_height").toInt(),
                         editor_area(w)->height());
            const QJsonObject saved = settings_object(f.settings_path());
            // The file still holds the order as before, so an older program reads it.
            QCOMPARE(parse_settings(settings_json(w.tag_order)).tag_order, w.tag_order);
            QCOMPARE(saved.value("tag_order").toVariant().toStringList(), w.tag_order);
            // The editor scrolls to what the table now covers.
            auto* scroll = qobject_cast<QScrollArea*>(editor_area(w));
            QVERIFY(scroll);
            QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        }
        const int kept = settings_object(f.settings_path()).value("tag_editor_height").toInt();
        Corvanel& again = f.make_window();
        again.resize(1000, 680);
        QTRY_COMPARE(editor_area(again)->height(), kept);
        // A column drag rewrites the file and keeps the height.
        again.file_table->horizontalHeader()->moveSection(3, 5);
        QCOMPARE(settings_object(f.settings_path()).value("tag_editor_height").toInt(), kept);
    }

    void bad_height_in_settings_is_ignored_data() {
        QTest::addColumn<QByteArray>("member");
        QTest::newRow("text") << QByteArray("\"tall\"");
        QTest::newRow("negative") << QByteArray("-5");
        QTest::newRow("fraction") << QByteArray("12.5");
    }
    void bad_height_in_settings_is_ignored() {
        QFETCH(QByteArray, member);
        const SettingsRead read = parse_settings("{\"tag_order\": [\"Filename\", \"Title\"], "
                                                 "\"tag_editor_height\": " +
                                                 member + "}");
        QVERIFY(read.error.isEmpty());
        QCOMPARE(read.tag_order, std::optional<QStringList>(QStringList{"Filename", "Title"}));
        QVERIFY(!read.tag_editor_height);
    }

    // The progress of a long run and a message box both open over the window.
    void dialogs_open_over_the_window() {
        WindowFixture f;
        Corvanel& w = f.w();
        w.setGeometry(0, 0, 1100, 700); // inside the 800 x 600 offscreen screen's reach
        QTRY_COMPARE(w.geometry(), QRect(0, 0, 1100, 700));
        set_prompts(nullptr); // Qt's own dialogs
        {
            std::unique_ptr<Progress> progress = prompts().progress(&w, "Saving Files", 3);
            QProgressDialog* dialog = w.findChild<QProgressDialog*>();
            QVERIFY(dialog);
            QTRY_VERIFY(dialog->isVisible());
            QVERIFY2(off_centre(dialog->frameGeometry(), w.frameGeometry()) <= 2,
                     qPrintable(QString("%1,%2").arg(dialog->x()).arg(dialog->y())));
            // A long file name does not move it.
            const QRect shown = dialog->frameGeometry();
            progress->advance(1, QString("A very long file name indeed, ").repeated(4) + ".flac");
            QTest::qWait(50);
            QVERIFY(off_centre(dialog->frameGeometry(), shown) <= 1);
        }
        int off = -1;
        when_modal_opens<QMessageBox>([&](QMessageBox& box) {
            off = off_centre(box.frameGeometry(), w.frameGeometry());
            box.accept();
        });
        prompts().information(&w, "Note", "A message over the window.");
        set_prompts(&f.prompts);
        QVERIFY2(off >= 0 && off <= 2, qPrintable(QString::number(off)));
    }

    // A narrow column's header, cut short, shows its whole text in a tooltip.
    void cut_headers_show_a_tooltip() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        QHeaderView* header = f.table()->horizontalHeader();
        const int disc = f.column_of("Disc Number");
        QCOMPARE(header->sectionSize(disc), 50);
        QCOMPARE(cut_header_text(header, disc), QString("Disc Number"));
        QCOMPARE(cut_header_text(header, f.column_of("Track Number")), QString("Track Number"));
        header->resizeSection(disc, 300);
        QCOMPARE(cut_header_text(header, disc), QString());
        QCOMPARE(cut_header_text(header, 0), QString()); // the check-box column has no text
        header->resizeSection(disc, 50);
        // The pointer resting on it shows the tooltip.
        const QPoint at(header->sectionViewportPosition(disc) + 10, header->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QString("Disc Number"));
    }

    // The two text previews share the table's width among their columns: none is cut while
    // the table has room, and none is left empty beside them.
    void previews_share_their_width_data() {
        QTest::addColumn<QString>("tool");
        QTest::newRow("fix encoding") << "encoding";
        QTest::newRow("case convert") << "case";
    }
    void previews_share_their_width() {
        QFETCH(QString, tool);
        WindowFixture f;
        const QStringList paths = f.load(copies({{"tagged.mp3", "a.mp3"}}));
        f.w().audio_files[0]->set_tag(
            "title", QString::fromLatin1(QByteArray("\x83\x6e\x83\x8d\x83\x45\x83\x42\x83\x93")));
        f.w().audio_files[0]->set_tag("album", "a quiet album of songs");
        std::unique_ptr<ToolDialog> d;
        if (tool == "encoding")
            d = std::make_unique<FixEncodingDialog>(f.w().audio_files, TAG_INFO(), nullptr);
        else
            d = std::make_unique<CaseConvertDialog>(f.w().audio_files, TAG_INFO(), nullptr);
        d->resize(1200, 500);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QTableWidget* table = d->preview_table;
        QVERIFY(table->rowCount() > 0);
        QTRY_VERIFY2(
            std::abs(sections_width(table) - table->viewport()->width()) <= table->columnCount(),
            qPrintable(
                QString("%1 of %2").arg(sections_width(table)).arg(table->viewport()->width())));
        const int room = table->viewport()->width();
        // Each column is at least as wide as its contents and heading.
        QHeaderView* header = table->horizontalHeader();
        for (int c = 0; c < table->columnCount(); ++c)
            QVERIFY(header->sectionSize(c) >= header->sectionSizeHint(c));
        // A narrower dialog leaves no empty room either (wider contents scroll).
        d->resize(700, 500);
        QTRY_VERIFY(table->viewport()->width() < room);
        QTRY_VERIFY(sections_width(table) >= table->viewport()->width() - table->columnCount());
        for (int c = 0; c < table->columnCount(); ++c)
            QVERIFY(header->sectionSize(c) >= header->sectionSizeHint(c));
    }
};

QTEST_MAIN(TestWindowLayout)
#include "test_window_layout.moc"
