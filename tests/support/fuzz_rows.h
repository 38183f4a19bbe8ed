/*
 * Adds one test row per file in each target's folder, labelled "target/file" and sorted by name,
 * for use in a QTest _data function; a folder that is missing or empty adds no rows.
 */
#pragma once

// Rows for replaying the inputs that fuzzing once broke, kept under tests/data/fuzz/<target>.

#include "fixtures.h"

#include <QDir>
#include <QtTest>

#include <initializer_list>

inline void add_fuzz_rows(std::initializer_list<const char*> targets) {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    for (const char* name : targets) {
        const QString target = QString::fromLatin1(name);
        const QDir dir(fixtures::path(QStringLiteral("fuzz/") + target));
        for (const QFileInfo& input : dir.entryInfoList(QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(target + "/" + input.fileName()))
                << target << input.filePath();
    }
}
