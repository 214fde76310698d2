// Build tool: writes the installer, the installer's program followed by its payload.
//   mkpayload --stub PROGRAM --out FILE [--depfile FILE] [--level N] PATH=SOURCE...
// A PATH ending in "/" takes the folder SOURCE with everything in it, and nothing when the
// folder does not exist (yet). The depfile names every file packed, so the build packs again
// when one of them changes.

#include "setupkit/payload.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <vector>

using setupkit::PayloadSource;

namespace {

int fail(const QString& text) {
    std::fprintf(stderr, "mkpayload: %s\n", qPrintable(text));
    return 1;
}

QString escapeDep(QString path) {
    return path.replace(QLatin1Char(' '), QStringLiteral("\\ "));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString stub, out, depfile;
    int level = 6;
    std::vector<PayloadSource> sources;
    QStringList watched;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--stub") && hasValue) {
            stub = args[++i];
        } else if (a == QLatin1String("--out") && hasValue) {
            out = args[++i];
        } else if (a == QLatin1String("--depfile") && hasValue) {
            depfile = args[++i];
        } else if (a == QLatin1String("--level") && hasValue) {
            level = args[++i].toInt();
        } else if (const int eq = a.indexOf(QLatin1Char('=')); eq > 0) {
            const QString path = a.left(eq);
            const QString source = a.mid(eq + 1);
            if (!path.endsWith(QLatin1Char('/'))) {
                sources.push_back({source, path});
                watched << source;
                continue;
            }
            watched << source;  // the folder itself: a file added or removed changes it
            if (!QFileInfo(source).isDir()) continue;
            QStringList files;
            QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) files << it.next();
            files.sort();  // the same archive from the same files
            const QDir dir(source);
            for (const QString& f : files) {
                sources.push_back({f, path + dir.relativeFilePath(f)});
                watched << f;
            }
        } else {
            return fail(QStringLiteral("unknown argument %1").arg(a));
        }
    }
    if (stub.isEmpty() || out.isEmpty())
        return fail(QStringLiteral("usage: mkpayload --stub PROGRAM --out FILE PATH=SOURCE..."));

    QFile program(stub);
    if (!program.open(QIODevice::ReadOnly))
        return fail(stub + QStringLiteral(": ") + program.errorString());
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return fail(out + QStringLiteral(": ") + file.errorString());
    if (file.write(program.readAll()) != program.size()) return fail(file.errorString());
    QString error;
    if (!setupkit::writePayload(file, sources, level, &error)) return fail(error);
    if (!file.commit()) return fail(out + QStringLiteral(": ") + file.errorString());
    QFile::setPermissions(out, program.permissions());

    if (!depfile.isEmpty()) {
        QSaveFile dep(depfile);
        QByteArray text = QFile::encodeName(escapeDep(out)) + ":";
        for (const QString& w : watched) text += " \\\n  " + QFile::encodeName(escapeDep(w));
        text += '\n';
        if (!dep.open(QIODevice::WriteOnly) || dep.write(text) != text.size() || !dep.commit())
            return fail(depfile + QStringLiteral(": ") + dep.errorString());
    }
    return 0;
}
