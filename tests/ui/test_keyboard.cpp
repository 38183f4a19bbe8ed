// The window and its tools from the keyboard alone: Tab leaves the table, Ctrl+F reaches the
// filter, every menu and tool button has an access key, and each tool opens with the focus
// where the user types, so what is typed and Enter do the work.
#include "modal_script.h"
#include "window_fixture.h"

#include "ui/dialogs/auto_numbering_dialog.h"
#include "ui/dialogs/case_convert_dialog.h"
#include "ui/dialogs/file_rename_dialog.h"
#include "ui/dialogs/find_replace_dialog.h"
#include "ui/dialogs/fix_encoding_dialog.h"
#include "ui/dialogs/tag_from_filename_dialog.h"
#include "ui/keyboard_access.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

QWidget* focus() {
    return QApplication::focusWidget();
}

// The access keys of `texts`; a text without one gives "?".
QString keys_of(const QStringList& texts) {
    QString keys;
    for (const QString& text : texts) {
        const QChar key = access_key(text);
        keys += key.isNull() ? QChar('?') : key;
    }
    return keys;
}

bool all_different(const QString& keys) {
    for (int i = 0; i < keys.size(); ++i)
        if (keys[i] == '?' || keys.indexOf(keys[i], i + 1) >= 0)
            return false;
    return true;
}

// The push buttons of a dialog, in the order it makes them.
QStringList button_texts(QWidget* dialog) {
    QStringList texts;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        texts << b->text();
    return texts;
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tab_leaves_the_table() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}}));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.table()->setFocus();
        f.table()->setCurrentCell(0, 1);
        // The arrow keys move between the cells.
        QTest::keyClick(f.table(), Qt::Key_Down);
        QCOMPARE(f.table()->currentRow(), 1);
        QTest::keyClick(f.table(), Qt::Key_Tab);
        QVERIFY(focus() != f.table());
        QCOMPARE(f.table()->currentRow(), 1);
        QCOMPARE(f.table()->currentColumn(), 1);
        // Shift+Tab from the table goes back to the filter above it.
        f.table()->setFocus();
        QTest::keyClick(f.table(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), static_cast<QWidget*>(f.w().filter_input));
        // And Tab from the filter comes down into it.
        QTest::keyClick(f.w().filter_input, Qt::Key_Tab);
        QCOMPARE(focus(), static_cast<QWidget*>(f.table()));
    }

    // Reached from the filter by Tab, the table selects with the arrow keys and the editor
    // follows.
    void arrow_keys_select_after_tab_from_the_filter() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}}));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.table(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClick(f.w().filter_input, Qt::Key_Tab);
        QCOMPARE(focus(), static_cast<QWidget*>(f.table()));
        QTest::keyClick(f.table(), Qt::Key_Down);
        const int row = f.table()->currentRow();
        QCOMPARE(f.table()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(f.table()->selectionModel()->selectedRows().front().row(), row);
        QCOMPARE(f.field("Filename")->text(), f.cell(row, 1));
        QCOMPARE(f.status(), QString("Editing: %1").arg(f.cell(row, 1)));
    }

    // From the table to a field, typing there, and Save, with keys alone.
    void table_to_fields_and_save() {
        WindowFixture f;
        const QString path = f.load(copies({{"tagged.mp3", "a.mp3"}})).first();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.table()->setFocus();
        QTest::keyClick(f.table(), Qt::Key_Space); // selects the current row
        f.table()->selectRow(0);
        QTest::keyClick(f.table(), Qt::Key_Tab);
        int steps = 0;
        while (focus() != f.field("Title") && steps++ < 20)
            QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(focus(), static_cast<QWidget*>(f.field("Title")));
        QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier); // the field's own select-all
        QTest::keyClicks(focus(), "Typed");
        while (focus() != f.w().save_btn && steps++ < 40)
            QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(focus(), static_cast<QWidget*>(f.w().save_btn));
        QTest::keyClick(focus(), Qt::Key_Space);
        QCOMPARE(on_disk(path, "title"), QString("Typed"));
    }

    void ctrl_f_reaches_the_filter_data() {
        QTest::addColumn<QString>("from");
        QTest::newRow("table") << "table";
        QTest::newRow("a tag field") << "field";
    }
    void ctrl_f_reaches_the_filter() {
        QFETCH(QString, from);
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        f.click_row(0);
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.w().filter_input->setText("old");
        QWidget* start = from == "table" ? static_cast<QWidget*>(f.table()) : f.field("Genre");
        start->setFocus();
        QTest::keyClick(start, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focus(), static_cast<QWidget*>(f.w().filter_input));
        // What is typed next replaces the old filter.
        QTest::keyClicks(focus(), "a.mp3");
        QCOMPARE(f.w().filter_input->text(), QString("a.mp3"));
    }

    // Every menu and every entry has its own access key; the texts read as before.
    void menus_have_access_keys() {
        WindowFixture f;
        QStringList titles;
        for (QAction* top : f.w().menuBar()->actions()) {
            titles << top->text();
            QStringList entries;
            for (QAction* a : top->menu()->actions())
                if (!a->isSeparator())
                    entries << a->text().section('\t', 0, 0);
            QVERIFY2(all_different(keys_of(entries)), qPrintable(entries.join(" | ")));
        }
        QCOMPARE(keys_of(titles), QString("feth"));
        QStringList shown;
        for (const QString& t : titles)
            shown << shown_text(t);
        QCOMPARE(shown, QStringList({"File", "Edit", "Tools", "Help"}));
    }

    // Alt and the letter open a menu, the letter alone picks its entry.
    void alt_opens_a_menu() {
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        bool opened = false;
        when_modal_opens<AutoNumberingDialog>([&](AutoNumberingDialog&) { opened = true; });
        QTest::keyClick(f.window.get(), Qt::Key_T, Qt::AltModifier);
        QMenu* tools = f.w().menuBar()->actions()[2]->menu();
        QTRY_VERIFY(tools->isVisible());
        QTest::keyClick(tools, Qt::Key_N);
        QTRY_VERIFY(opened);
    }

    // Each tool opens with the focus where the user types (or on its first option); the
    // keys typed there, and Enter, do the work.
    void tools_start_in_their_first_field() {
        WindowFixture f;
        const QStringList paths =
            f.load(copies({{"tagged.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}}));
        // The dialogs open over an active window, as they do for the user.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));

        when_modal_opens<AutoNumberingDialog>([](AutoNumberingDialog& d) {
            QTRY_VERIFY(d.isActiveWindow());
            QCOMPARE(focus(), static_cast<QWidget*>(d.start_spinbox));
            QTest::keyClicks(focus(), "5");
            QCOMPARE(d.start_spinbox->value(), 5);
            QTest::keyClick(focus(), Qt::Key_Return);
        });
        f.w().open_auto_numbering_dialog();
        QCOMPARE(on_disk(paths[0], "tracknumber").section('/', 0, 0), QString("05"));
        QCOMPARE(on_disk(paths[1], "tracknumber").section('/', 0, 0), QString("06"));

        when_modal_opens<FindReplaceDialog>([](FindReplaceDialog& d) {
            QTRY_VERIFY(d.isActiveWindow());
            QCOMPARE(focus(), static_cast<QWidget*>(d.find_input));
            QTest::keyClicks(focus(), "Fixture Title");
            // Tab follows the layout: the Find box's option, then the replacement.
            QTest::keyClick(focus(), Qt::Key_Tab);
            QCOMPARE(focus(), static_cast<QWidget*>(d.case_sensitive_cb));
            QTest::keyClick(focus(), Qt::Key_Tab);
            QCOMPARE(focus(), static_cast<QWidget*>(d.replace_input));
            QTest::keyClicks(focus(), "Keyed");
            QTest::keyClick(focus(), Qt::Key_Return);
        });
        f.w().open_find_replace();
        QCOMPARE(on_disk(paths[0], "title"), QString("Keyed"));

        when_modal_opens<CaseConvertDialog>([](CaseConvertDialog& d) {
            QTRY_VERIFY(d.isActiveWindow());
            QCOMPARE(focus(), static_cast<QWidget*>(d.title_case_radio));
            QTest::keyClick(focus(), Qt::Key_Down); // the next conversion: UPPER CASE
            QVERIFY(d.upper_radio->isChecked());
            QTest::keyClick(focus(), Qt::Key_Return);
        });
        f.w().open_case_convert();
        QCOMPARE(on_disk(paths[0], "title"), QString("KEYED"));

        when_modal_opens<FixEncodingDialog>([](FixEncodingDialog& d) {
            QTRY_VERIFY(d.isActiveWindow());
            QCOMPARE(focus(), static_cast<QWidget*>(d.encoding_combo));
        });
        f.w().open_fix_encoding();

        when_modal_opens<TagFromFilenameDialog>([](TagFromFilenameDialog& d) {
            QTRY_VERIFY(d.isActiveWindow());
            QCOMPARE(focus(), static_cast<QWidget*>(d.pattern_input));
            QTest::keyClicks(focus(), "{title}");
            QTest::keyClick(focus(), Qt::Key_Return);
        });
        f.w().open_generate_tags_dialog();
        QCOMPARE(on_disk(paths[0], "title"), QString("a"));

        when_modal_opens<FileRenameDialog>([](FileRenameDialog& d) {
            QTRY_VERIFY(d.isActiveWindow());
            QCOMPARE(focus(), static_cast<QWidget*>(d.pattern_input));
            QTest::keyClicks(focus(), "{title} x");
            QTest::keyClick(focus(), Qt::Key_Return);
        });
        f.w().open_rename_dialog();
        QVERIFY(QFile::exists(f.ws.file("a x.mp3")));
    }

    // Every button of a tool dialog has its own access key, and Alt with the action button's
    // key does the work.
    void tool_buttons_have_access_keys_data() {
        QTest::addColumn<QString>("tool");
        for (const char* tool :
             {"rename", "tags from names", "numbering", "find", "case", "encoding"})
            QTest::newRow(tool) << QString(tool);
    }
    void tool_buttons_have_access_keys() {
        QFETCH(QString, tool);
        WindowFixture f;
        f.load(copies({{"tagged.mp3", "a.mp3"}}));
        const std::vector<std::shared_ptr<AudioFile>>& files = f.w().audio_files;
        std::unique_ptr<ToolDialog> d;
        QString action;
        if (tool == "rename") {
            d = std::make_unique<FileRenameDialog>(files, nullptr);
            action = "Rename Files";
        } else if (tool == "tags from names") {
            d = std::make_unique<TagFromFilenameDialog>(files, nullptr);
            action = "Apply to Tags";
        } else if (tool == "numbering") {
            d = std::make_unique<AutoNumberingDialog>(files, nullptr, nullptr);
            action = "Apply";
        } else if (tool == "find") {
            d = std::make_unique<FindReplaceDialog>(files, TAG_INFO(), nullptr);
            action = "Replace All";
        } else if (tool == "case") {
            d = std::make_unique<CaseConvertDialog>(files, TAG_INFO(), nullptr);
            action = "Apply";
        } else {
            d = std::make_unique<FixEncodingDialog>(files, TAG_INFO(), nullptr);
            action = "Apply";
        }
        // A button goes without a key only when every letter of its text is another's key.
        const QStringList texts = button_texts(d.get());
        const QString keys = keys_of(texts);
        for (int i = 0; i < texts.size(); ++i) {
            if (keys[i] != '?') {
                QVERIFY2(keys.count(keys[i]) == 1, qPrintable(texts.join(" | ")));
                continue;
            }
            for (const QChar c : texts[i])
                QVERIFY2(!c.isLetterOrNumber() || keys.contains(c.toLower()),
                         qPrintable(texts[i] + " could have had " + c));
        }
        QCOMPARE(shown_text(d->action_btn->text()), action);
        QCOMPARE(shown_text(d->cancel_btn->text()), QString("Cancel"));
        // The two buttons every dialog has keep the same keys where their words allow.
        QCOMPARE(access_key(d->cancel_btn->text()), QChar('c'));
        QCOMPARE(access_key(d->action_btn->text()), action[0].toLower());

        if (tool == "numbering") {
            d->show();
            QVERIFY(QTest::qWaitForWindowActive(d.get()));
            QTest::keyClick(focus(), Qt::Key_A, Qt::AltModifier);
            // The button shows itself pressed for a moment, as for a click.
            QTRY_COMPARE(d->result(), int(QDialog::Accepted));
        }
    }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
