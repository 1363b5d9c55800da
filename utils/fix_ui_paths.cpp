#include "utils/fix_ui_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextStream>
#include <cstdio>
#include <functional>

#include "utils/save_file.h"

namespace {

const QString PROGRAM_NAME = QStringLiteral("fix_ui_paths");
const QString USAGE_LINE = QStringLiteral("usage: fix_ui_paths [-h] [--ui-dir UI_DIR] [--root ROOT]");

// Replaces each match of Pattern in Text by what Replace makes of it.
QString replace_each(const QString& Text, const QRegularExpression& Pattern,
                     const std::function<QString(const QRegularExpressionMatch&)>& Replace) {
    QString Result;
    qsizetype Last = 0;
    QRegularExpressionMatchIterator Matches = Pattern.globalMatch(Text);
    while (Matches.hasNext()) {
        const QRegularExpressionMatch Match = Matches.next();
        Result += Text.mid(Last, Match.capturedStart() - Last);
        Result += Replace(Match);
        Last = Match.capturedEnd();
    }
    Result += Text.mid(Last);
    return Result;
}

// One slash for every run, except the "//" that follows a URL scheme ("https:", "file:").
QString collapse_slashes(const QString& PathText) {
    static const QRegularExpression Runs(QStringLiteral("(?<![A-Za-z]:)/{2,}"));
    QString Result = PathText;
    return Result.replace(Runs, QStringLiteral("/"));
}

bool is_resource_path(const QString& PathText) {
    return PathText.startsWith(QLatin1Char(':')) || PathText.startsWith(QStringLiteral("qrc:"));
}

QString file_name_of(const QString& PathText) {
    const qsizetype Slash = std::max(PathText.lastIndexOf(QLatin1Char('/')), PathText.lastIndexOf(QLatin1Char('\\')));
    return PathText.mid(Slash + 1);
}

}  // namespace

QString read_ui_text(const QString& UiPath) {
    QFile File(UiPath);
    if (!File.open(QIODevice::ReadOnly)) {
        throw UiFileError(QStringLiteral("Cannot read %1: %2").arg(UiPath, File.errorString()));
    }
    const QByteArray Bytes = File.readAll();
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString Text = Decoder.decode(Bytes);
    if (Decoder.hasError()) {
        throw UiFileError(QStringLiteral("%1 is not UTF-8 text").arg(UiPath));
    }
    return Text;
}

void write_ui_text(const QString& UiPath, const QString& Text) {
    QSaveFile File(UiPath);
    if (!File.open(QIODevice::WriteOnly) || !write_and_commit(File, Text.toUtf8())) {
        throw UiFileError(QStringLiteral("Cannot write %1: %2").arg(UiPath, File.errorString()));
    }
}

QString rel_to_resources(const QString& UiPath, const QString& ProjectRoot) {
    const QString Folder = QFileInfo(UiPath).absolutePath();
    const QString Resources = QDir(QFileInfo(ProjectRoot).absoluteFilePath()).filePath(QStringLiteral("resources"));
    const QString Relative = QDir(Folder).relativeFilePath(Resources);
    return Relative.isEmpty() ? QStringLiteral(".") : Relative;
}

QString fixed_ui_paths_text(const QString& Text, const QString& RelToResources) {
    static const QRegularExpression Pixmap(QStringLiteral("(<pixmap>)([^<]+)(</pixmap>)"));
    static const QRegularExpression Resource(QStringLiteral("resource=\"([^\"]+)\""));
    static const QRegularExpression IconSetState(QStringLiteral(
        "(<(normaloff|normalon|disabledoff|disabledon|activeoff|activeon|selectedoff|selectedon)>)([^<]*)(</\\2>)"));
    static const QRegularExpression IconSetText(QStringLiteral("(<iconset\\b[^>]*>|</[a-z]+>)([^<]*)(</iconset>)"));

    QString Result = replace_each(Text, Pixmap, [&](const QRegularExpressionMatch& Match) {
        const QString PathText = Match.captured(2).trimmed();
        if (PathText.isEmpty()) {
            return Match.captured(0);
        }
        const QString NewPath = is_resource_path(PathText)
                                    ? PathText
                                    : RelToResources + QStringLiteral("/qrc/images/") + file_name_of(PathText);
        return Match.captured(1) + collapse_slashes(NewPath) + Match.captured(3);
    });
    Result = replace_each(Result, Resource, [&](const QRegularExpressionMatch&) {
        return QStringLiteral("resource=\"") + collapse_slashes(RelToResources + QStringLiteral("/qrc/resources.qrc")) +
               QLatin1Char('"');
    });
    Result = replace_each(Result, IconSetState, [](const QRegularExpressionMatch& Match) {
        return Match.captured(1) + collapse_slashes(Match.captured(3)) + Match.captured(4);
    });
    Result = replace_each(Result, IconSetText, [](const QRegularExpressionMatch& Match) {
        return Match.captured(1) + collapse_slashes(Match.captured(2)) + Match.captured(3);
    });
    return Result;
}

bool fix_ui_file(const QString& UiPath, const QString& ProjectRoot, QTextStream& Out) {
    const QString Original = read_ui_text(UiPath);
    const QString Fixed = fixed_ui_paths_text(Original, rel_to_resources(UiPath, ProjectRoot));
    const QString Name = QFileInfo(UiPath).fileName();
    if (Fixed != Original) {
        write_ui_text(UiPath, Fixed);
        Out << QStringLiteral("\u2705 Fixed paths in: ") << Name << Qt::endl;
        return true;
    }
    Out << QStringLiteral("\u2139\ufe0f  No changes needed: ") << Name << Qt::endl;
    return false;
}

bool fix_ui_file(const QString& UiPath, const QString& ProjectRoot) {
    QTextStream Out(stdout);
    return fix_ui_file(UiPath, ProjectRoot, Out);
}

int run_fix_ui_paths(const QStringList& Arguments, QTextStream& Out, QTextStream& Err) {
    QString UiDir = QStringLiteral("ui");
    QString Root = QStringLiteral(".");
    const auto refuse = [&](const QString& Message) {
        Err << USAGE_LINE << Qt::endl << PROGRAM_NAME << QStringLiteral(": error: ") << Message << Qt::endl;
        return 2;
    };
    QStringList Unknown;
    for (qsizetype Index = 0; Index < Arguments.size(); ++Index) {
        const QString& Argument = Arguments.at(Index);
        if (Argument == QStringLiteral("-h") || Argument == QStringLiteral("--help")) {
            Out << USAGE_LINE << Qt::endl
                << Qt::endl
                << QStringLiteral("Fix UI resource paths - Tallowmere") << Qt::endl
                << Qt::endl
                << QStringLiteral("options:") << Qt::endl
                << QStringLiteral("  -h, --help       show this help message and exit") << Qt::endl
                << QStringLiteral("  --ui-dir UI_DIR  Folder containing .ui files") << Qt::endl
                << QStringLiteral("  --root ROOT      Project root directory") << Qt::endl;
            return 0;
        }
        bool IsMatched = false;
        for (QString* Target : {&UiDir, &Root}) {
            const QString Option = Target == &UiDir ? QStringLiteral("--ui-dir") : QStringLiteral("--root");
            if (Argument == Option) {
                if (Index + 1 >= Arguments.size() || Arguments.at(Index + 1).startsWith(QLatin1Char('-'))) {
                    return refuse(QStringLiteral("argument ") + Option + QStringLiteral(": expected one argument"));
                }
                *Target = Arguments.at(++Index);
                IsMatched = true;
            } else if (Argument.startsWith(Option + QLatin1Char('='))) {
                *Target = Argument.mid(Option.size() + 1);
                IsMatched = true;
            }
        }
        if (!IsMatched) {
            Unknown.append(Argument);
        }
    }
    if (!Unknown.isEmpty()) {
        return refuse(QStringLiteral("unrecognized arguments: ") + Unknown.join(QLatin1Char(' ')));
    }

    const QFileInfo RootInfo(Root);
    const QString RootPath =
        RootInfo.canonicalFilePath().isEmpty() ? RootInfo.absoluteFilePath() : RootInfo.canonicalFilePath();
    const QString UiFolder = QDir(RootPath).filePath(UiDir);
    Out << QStringLiteral("\U0001F527 Tallowmere UI Path Fixer") << Qt::endl
        << QStringLiteral("UI Folder     : ") << UiFolder << Qt::endl
        << QStringLiteral("Resources     : ") << QDir(RootPath).filePath(QStringLiteral("resources")) << Qt::endl
        << Qt::endl;

    QStringList Files;
    if (QFileInfo(UiFolder).isDir()) {
        QDirIterator Walk(UiFolder, {QStringLiteral("*.ui")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (Walk.hasNext()) {
            Files.append(Walk.next());
        }
    }
    if (Files.isEmpty()) {
        Out << QStringLiteral("\u274C No .ui files found!") << Qt::endl;
        return 0;
    }
    int Rewritten = 0;
    try {
        for (const QString& File : Files) {
            if (fix_ui_file(File, RootPath, Out)) {
                ++Rewritten;
            }
        }
    } catch (const UiFileError& Error) {
        // Files already rewritten stay so; no summary.
        Err << PROGRAM_NAME << QStringLiteral(": error: ") << Error.message() << Qt::endl;
        return 1;
    }
    Out << Qt::endl
        << QStringLiteral("\U0001F389 Done! ") << Rewritten << QLatin1Char('/') << Files.size()
        << QStringLiteral(" files updated.") << Qt::endl
        << QStringLiteral("Now recompile resources.qrc and test the GUI.") << Qt::endl;
    return 0;
}
