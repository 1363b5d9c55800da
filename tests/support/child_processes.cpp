#include "tests/support/child_processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMultiHash>

QList<qint64> running_descendants() {
    QMultiHash<qint64, qint64> Children;
    for (const QString& Name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool IsNumber = false;
        const qint64 Pid = Name.toLongLong(&IsNumber);
        QFile Stat(QStringLiteral("/proc/%1/stat").arg(Name));
        if (!IsNumber || !Stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // The state and the parent follow the command's name, which is in brackets.
        const QByteArray Line = Stat.readAll();
        const QList<QByteArray> Fields = Line.mid(Line.lastIndexOf(')') + 2).split(' ');
        if (Fields.size() > 1 && Fields.at(0) != "Z") {
            Children.insert(Fields.at(1).toLongLong(), Pid);
        }
    }
    QList<qint64> Found;
    QList<qint64> Parents{QCoreApplication::applicationPid()};
    while (!Parents.isEmpty()) {
        const QList<qint64> Next = Children.values(Parents.takeFirst());
        Found.append(Next);
        Parents.append(Next);
    }
    return Found;
}

void write_stalling_converter(const QString& Bin, const QString& PidsFile) {
    QDir().mkpath(Bin);
    const QByteArray Pids = PidsFile.toUtf8();
    QFile Script(Bin + QStringLiteral("/soffice"));
    if (Script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Script.write("#!/bin/sh\nsleep 300 &\necho $$ $! > '" + Pids + ".part'\nmv '" + Pids + ".part' '" + Pids +
                     "'\nwait\n");
    }
    Script.close();
    QFile::setPermissions(Script.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
