// A second writer of a project for the lock tests.
//   projectlockwriter FOLDER hold         takes the lock, says "gesperrt", gives it back after a line on stdin
//   projectlockwriter FOLDER vanish       takes the lock, says "gesperrt" and ends without giving it back
//   projectlockwriter FOLDER stamp E P    stamps page P as submitted to engine E, under the lock
#include "core/projects/projectlock.h"
#include "core/submission/recordset.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString folder = args.at(1);
    const QString mode = args.at(2);
    if (mode == u"stamp"_s && args.size() == 5) {
        RecordSet records;
        records.setProjectFolder(folder);
        records.setClock([] { return QDate(2026, 12, 1); });
        bool refused = false;
        QObject::connect(&records, &RecordSet::userMessage, [&refused](const QString &text) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            refused = true;
        });
        records.recordSubmitted({ { args.at(3), args.at(4) } });
        return refused ? 1 : 0;
    }
    const ProjectLock lock(folder, 20000);
    if (!lock.isLocked()) {
        std::fprintf(stderr, "%s\n", qPrintable(lock.error()));
        return 1;
    }
    std::printf("gesperrt\n");
    std::fflush(stdout);
    if (mode == u"vanish"_s)
        std::_Exit(0); // no destructor runs: the lock file stays behind with this process id
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    return 0;
}
