// An exception that escapes a slot or an event handler is reported in a critical box, and the
// program goes on handling events instead of ending.
#include "model/audio_file.h"
#include "scripted_prompts.h"
#include "ui/safe_application.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

class TestSafeApplication : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reported_and_the_loop_goes_on_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("standard exception") << 0 << "out of range: 7";
        QTest::newRow("model failure") << 1 << "Failed to load a.mp3: gone";
        QTest::newRow("something else") << 2 << "unknown error";
    }
    void reported_and_the_loop_goes_on() {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        ScriptedPrompts prompts;
        QTimer::singleShot(0, [kind] {
            if (kind == 0)
                throw std::out_of_range("out of range: 7");
            if (kind == 1)
                throw AudioFileError("Failed to load a.mp3: gone");
            throw 42;
        });
        QTRY_COMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.box_lines(),
                 QStringList{"critical|Error|An unexpected error stopped the command:\n" + reason});

        bool later = false;
        QTimer::singleShot(0, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(prompts.shown.size(), 1);
    }

    // A click whose handler throws, as a menu command or a button would.
    void clicked_button() {
        ScriptedPrompts prompts;
        QPushButton button("Go");
        int runs = 0;
        connect(&button, &QPushButton::clicked, [&runs] {
            ++runs;
            throw std::runtime_error("the command broke");
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(runs, 2);
        QCOMPARE(prompts.shown.size(), 2);
        QCOMPARE(prompts.box_lines().mid(1),
                 QStringList{"critical|Error|An unexpected error stopped the command:\n"
                             "the command broke"});
    }
};

// The application object must be the one under test, so Qt Test's own main is not used.
int main(int argc, char** argv) {
    SafeApplication app(argc, argv);
    TestSafeApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_safe_application.moc"
