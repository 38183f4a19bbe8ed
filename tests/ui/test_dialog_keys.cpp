// Enter and Escape in the five tool dialogs, and where the focus is when a dialog opens:
// Enter does the dialog's work once there is work to do, and never throws the work away.

#include "name_tool_helpers.h"
#include "text/tag_vocabulary.h"
#include "ui/dialogs/auto_numbering_dialog.h"
#include "ui/dialogs/case_convert_dialog.h"
#include "ui/dialogs/file_rename_dialog.h"
#include "ui/dialogs/find_replace_dialog.h"
#include "ui/dialogs/tag_from_filename_dialog.h"
#include "ui/prompts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

namespace {

// A dialog as the user meets it, and the two states of its action button.
struct OpenTool {
    std::unique_ptr<ToolDialog> dialog;
    QWidget* field = nullptr;        // where the user types, or the first option
    std::function<void()> give_work; // leaves the action button enabled
    std::function<void()> take_work; // leaves it disabled
};

OpenTool open_tool(const QString& name, ToolFiles& f) {
    OpenTool t;
    if (name == "rename") {
        auto* d = new FileRenameDialog(f.files, nullptr);
        t.dialog.reset(d);
        t.field = d->pattern_input;
        t.give_work = [d] { d->set_pattern("{title}"); };
        t.take_work = [d] { d->set_pattern(""); };
    } else if (name == "tags from names") {
        auto* d = new TagFromFilenameDialog(f.files, nullptr);
        t.dialog.reset(d);
        t.field = d->pattern_input;
        t.give_work = [d] { d->set_pattern("{title}"); };
        t.take_work = [d] { d->set_pattern(""); };
    } else if (name == "numbering") {
        auto* d = new AutoNumberingDialog(f.files, nullptr, nullptr);
        t.dialog.reset(d);
        t.field = d->start_spinbox;
        t.give_work = [d] { d->all_files_radio->setChecked(true); };
        // No row of the (absent) file table is selected: nothing to number.
        t.take_work = [d] { d->selected_files_radio->setChecked(true); };
    } else if (name == "find and replace") {
        auto* d = new FindReplaceDialog(f.files, TAG_INFO(), nullptr);
        t.dialog.reset(d);
        t.field = d->find_input;
        t.give_work = [d] { d->find_input->setText("quiet"); };
        t.take_work = [d] { d->find_input->clear(); };
    } else if (name == "case") {
        auto* d = new CaseConvertDialog(f.files, TAG_INFO(), nullptr);
        t.dialog.reset(d);
        t.field = d->title_case_radio;
        t.give_work = [d] { d->tag_checkboxes.value("Title")->setChecked(true); };
        t.take_work = [d] {
            for (QCheckBox* box : qAsConst(d->tag_checkboxes))
                box->setChecked(false);
        };
    }
    return t;
}

void show(QDialog* dialog) {
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
}

} // namespace

class TestDialogKeys : public QObject {
    Q_OBJECT

    ToolFiles files;

private Q_SLOTS:
    void initTestCase() { files.add("tagged.mp3", "a.mp3", {{"title", "quiet song"}}); }

    void enter_and_escape_data() {
        QTest::addColumn<QString>("tool");
        for (const char* tool :
             {"rename", "tags from names", "numbering", "find and replace", "case"})
            QTest::newRow(tool) << QString(tool);
    }
    void enter_and_escape() {
        QFETCH(QString, tool);
        {
            // Nothing to do yet: Enter does nothing, in the field or on Cancel.
            OpenTool t = open_tool(tool, files);
            t.take_work();
            QVERIFY(!t.dialog->action_btn->isEnabled());
            show(t.dialog.get());
            QSignalSpy finished(t.dialog.get(), &QDialog::finished);
            QTest::keyClick(t.field, Qt::Key_Return);
            QTest::keyClick(t.dialog->cancel_btn, Qt::Key_Return);
            QTest::keyClick(t.field, Qt::Key_Enter);
            QCOMPARE(finished.count(), 0);
            QVERIFY(t.dialog->isVisible());
            // With work to do, Enter in the field does it.
            t.give_work();
            QVERIFY(t.dialog->action_btn->isEnabled());
            QTest::keyClick(t.field, Qt::Key_Return);
            QCOMPARE(finished.count(), 1);
            QCOMPARE(t.dialog->result(), int(QDialog::Accepted));
        }
        {
            // Cancel with the focus still does not answer Enter.
            OpenTool t = open_tool(tool, files);
            t.give_work();
            show(t.dialog.get());
            t.dialog->cancel_btn->setFocus();
            QSignalSpy finished(t.dialog.get(), &QDialog::finished);
            QTest::keyClick(t.dialog->cancel_btn, Qt::Key_Return);
            QCOMPARE(finished.count(), 1);
            QCOMPARE(t.dialog->result(), int(QDialog::Accepted));
        }
        {
            OpenTool t = open_tool(tool, files);
            t.give_work();
            show(t.dialog.get());
            QSignalSpy finished(t.dialog.get(), &QDialog::finished);
            QTest::keyClick(t.field, Qt::Key_Escape);
            QCOMPARE(finished.count(), 1);
            QCOMPARE(t.dialog->result(), int(QDialog::Rejected));
        }
    }

    // Typing right after the dialog opens lands in the pattern field.
    void pattern_field_has_the_focus_data() {
        QTest::addColumn<QString>("tool");
        QTest::newRow("rename") << QString("rename");
        QTest::newRow("tags from names") << QString("tags from names");
    }
    void pattern_field_has_the_focus() {
        QFETCH(QString, tool);
        OpenTool t = open_tool(tool, files);
        auto* field = qobject_cast<QLineEdit*>(t.field);
        show(t.dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(t.dialog.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        QTest::keyClicks(QApplication::focusWidget(), "{title}");
        QCOMPARE(field->text(), QString("{title}"));
        QVERIFY(t.dialog->action_btn->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(t.dialog->result(), int(QDialog::Accepted));
    }

    // A reflex Enter while a batch runs does not stop it; its Cancel button does.
    void enter_does_not_stop_a_batch() {
        std::unique_ptr<Progress> progress = prompts().progress(nullptr, "Saving", 3);
        QProgressDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible())
                dialog = p;
        QVERIFY(dialog);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        progress->advance(1, "a.mp3");
        QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(focus, Qt::Key_Return);
        QTest::keyClick(focus, Qt::Key_Enter);
        progress->advance(2, "b.mp3");
        QVERIFY(!progress->was_canceled());
        // Its Cancel button still stops it.
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        QVERIFY(progress->was_canceled());
    }
};

QTEST_MAIN(TestDialogKeys)
#include "test_dialog_keys.moc"
