#pragma once

// Files and folders whose names are bytes that are not valid UTF-8, made, read and run with
// the system's own calls: Qt's would decode such a name and reach another file.

#include <QByteArray>
#include <QList>
#include <QString>

namespace raw_names {

// "bad" + 0xFF: a byte that is never valid UTF-8.
const QByteArray BAD = QByteArray("bad\xff", 4);
// "bad" + U+FFFD in UTF-8: what BAD decodes to, as a real name.
const QByteArray LOOKALIKE = QByteArray("bad\xef\xbf\xbd");

QByteArray bytes(const QString& path); // a text path as the system spells it

void write(const QByteArray& path, const QByteArray& content); // fails the test on error
QByteArray read(const QByteArray& path);                       // null when it cannot be read
void make_folder(const QByteArray& path);

// Removes everything under a folder by bytes when it ends, so a temporary folder holding such
// names can be removed after it (Qt would remove the lookalikes instead).
class Cleanup {
public:
    explicit Cleanup(const QString& folder) : _folder(bytes(folder)) {}
    ~Cleanup();
    Cleanup(const Cleanup&) = delete;
    Cleanup& operator=(const Cleanup&) = delete;

private:
    QByteArray _folder;
};

struct Run {
    int status = -1; // -1 when it crashed or ran past the time-out
    QByteArray out;
    QByteArray err;
};

// Runs `program` with arguments given as bytes, as a shell passes them.
Run run(const QByteArray& program, const QList<QByteArray>& args, int timeout_ms = 60000);

} // namespace raw_names
