#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Fixture files live in tests/data; tests never write there. A Workspace is a temporary
// folder that receives copies, removed with everything in it when the test ends.
namespace fixtures {

QString data_dir();
QString path(const QString& name); // absolute path of a fixture in tests/data
QByteArray read(const QString& path);
void write(const QString& path, const QByteArray& bytes);

class Workspace {
public:
    Workspace();
    // Copies fixture `name` into the workspace as `as` (default: same name), writable.
    QString copy(const QString& name, const QString& as = QString());
    QString file(const QString& name) const; // path inside the workspace
    QString root() const { return dir.path(); }

private:
    QTemporaryDir dir;
};

} // namespace fixtures
