// Where the settings file lives: beside a portable copy, in the user's configuration folder
// for an installed one.

#include "fixtures.h"
#include "model/settings_location.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

class TestSettingsLocation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chooses_the_folder_data() {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("config_dir");
        QTest::addColumn<QString>("expected");
        QTest::newRow("portable copy in a writable folder")
            << true << false << "/home/u/.config/corvanel"
            << "/opt/corvanel/corvanel_settings.json";
        QTest::newRow("folder not writable") << false << false << "/home/u/.config/corvanel"
                                             << "/home/u/.config/corvanel/corvanel_settings.json";
        QTest::newRow("installed, run by root who may write there")
            << true << true << "/root/.config/corvanel"
            << "/root/.config/corvanel/corvanel_settings.json";
        QTest::newRow("installed and not writable")
            << false << true << "/home/u/.config/corvanel"
            << "/home/u/.config/corvanel/corvanel_settings.json";
        QTest::newRow("no configuration folder at all") << false << true << ""
                                                        << "/opt/corvanel/corvanel_settings.json";
    }
    void chooses_the_folder() {
        QFETCH(bool, writable);
        QFETCH(bool, installed);
        QFETCH(QString, config_dir);
        QFETCH(QString, expected);
        SettingsPlaces places;
        places.program_dir = "/opt/corvanel";
        places.program_dir_writable = writable;
        places.installed = installed;
        places.config_dir = config_dir;
        QCOMPARE(settings_file_path(places), expected);
    }

    // An install tree has the desktop entry under share/applications next to bin; a build
    // folder, or a bin folder of another program, does not.
    void recognises_an_installed_copy() {
        fixtures::Workspace ws;
        const QDir root(ws.root());
        QVERIFY(root.mkpath("usr/bin"));
        QVERIFY(root.mkpath("usr/share/applications"));
        QVERIFY(root.mkpath("build/src/app"));
        const QString bin = root.filePath("usr/bin");
        QVERIFY(!is_installed_copy(bin));
        fixtures::write(root.filePath("usr/share/applications/other.desktop"), "[Desktop Entry]\n");
        QVERIFY(!is_installed_copy(bin));
        fixtures::write(root.filePath("usr/share/applications/" CORVANEL_APP_ID ".desktop"),
                        "[Desktop Entry]\n");
        QVERIFY(is_installed_copy(bin));
        QVERIFY(!is_installed_copy(root.filePath("build/src/app")));
    }

    // A new user has no configuration folder yet; the first save makes it. A missing folder
    // anywhere else is not made up, so the save reports it instead of writing somewhere new.
    void makes_only_the_configuration_folder() {
        QStandardPaths::setTestModeEnabled(true);
        const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QVERIFY(!config.isEmpty());
        QDir(config).removeRecursively();
        QVERIFY(make_settings_folder(QDir(config).filePath("corvanel_settings.json")));
        QVERIFY(QFileInfo(config).isDir());
        QDir(config).removeRecursively();

        fixtures::Workspace ws;
        QVERIFY(make_settings_folder(ws.file("corvanel_settings.json")));
        QVERIFY(!make_settings_folder(ws.file("missing/corvanel_settings.json")));
        QVERIFY(!QFileInfo::exists(ws.file("missing")));
    }

    void tells_a_writable_folder() {
        fixtures::Workspace ws;
        QVERIFY(folder_is_writable(ws.root()));
        QVERIFY(!folder_is_writable(ws.file("missing")));
        fixtures::write(ws.file("plain"), "x");
        QVERIFY(!folder_is_writable(ws.file("plain"))); // a file is no folder to write into
    }
};

QTEST_GUILESS_MAIN(TestSettingsLocation)
#include "test_settings_location.moc"
