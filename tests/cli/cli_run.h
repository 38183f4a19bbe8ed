#pragma once

// Runs the built corvanel-cli as a script would and collects what it leaves on its outputs.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct Run {
    int status = -1;   // -1 when the process crashed or did not finish in time
    QByteArray out;    // standard output as written
    QStringList lines; // standard output, one entry per non-empty line
    QString err;
};

// `env`, when not empty, replaces the environment the process inherits.
inline Run cli(const QStringList& args, int timeout_ms = 60000,
               const QProcessEnvironment& env = QProcessEnvironment()) {
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(QStringLiteral(CORVANEL_CLI_PATH), args);
    Run r;
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// One line of output read as a JSON object; a line that is not one is named in the test log.
inline QJsonObject json(const QString& line) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qWarning("not a JSON object: %s", qPrintable(line));
    return doc.object();
}
