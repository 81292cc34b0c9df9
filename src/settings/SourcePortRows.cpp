/*
 * Builds the fixed tables the Source Ports window reads, and converts their stored filter texts to
 * Qt's form. Each table is a function-local static, built on the first call and returned by
 * reference after that.
 */
#include "settings/SourcePortRows.h"

namespace quorvane {

namespace {

// For example, "hDuke" gives the keys "hDuke Checkbox" and "hDuke Path" and the filter "hDuke
// Executable |hduke.exe".
SourcePortRow portRow(const char* name, int page, const char* fileName) {
    const QString caption = QString::fromLatin1(name);
    return {caption, page, caption + QStringLiteral(" Checkbox"), caption + QStringLiteral(" Path"),
            caption + QStringLiteral(" Executable |") + QString::fromLatin1(fileName)};
}

}  // namespace

const QVector<QString>& sourcePortPages() {
    static const QVector<QString> pages = {
        QStringLiteral("Duke Nukem 3D"), QStringLiteral("Blood"), QStringLiteral("Shadow Warrior"),
        QStringLiteral("Custom DOS games"), QStringLiteral("DOSBox")};
    return pages;
}

const QVector<SourcePortRow>& sourcePortRows() {
    // The page numbers index sourcePortPages: 0 is Duke Nukem 3D, 1 Blood and 2 Shadow Warrior. No
    // row sits on page 3 or 4.
    static const QVector<SourcePortRow> rows = {
        portRow("NetDuke32", 0, "netduke32.exe"), portRow("hDuke", 0, "hduke.exe"),
        portRow("nDuke", 0, "nduke.exe"),         portRow("EDuke32", 0, "eduke32.exe"),
        portRow("nBlood", 1, "nblood.exe"),       portRow("VoidSW", 2, "voidsw.exe")};
    return rows;
}

const QVector<UsermapsRow>& usermapsRows() {
    static const QVector<UsermapsRow> rows = {{0, QStringLiteral("Duke3d Usermaps Path")},
                                              {1, QStringLiteral("Blood Usermaps Path")},
                                              {2, QStringLiteral("Shadow Warrior Usermaps Path")}};
    return rows;
}

QString toQtFileFilter(const QString& filter, bool acceptWithoutExe) {
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    // Text without a bar is returned unchanged.
    if (bar < 0) {
        return filter;
    }
    const QString description = filter.left(bar).trimmed();
    const QString pattern = filter.mid(bar + 1).trimmed();
    QString patterns = pattern;
    const QString exe = QStringLiteral(".exe");
    // The size check keeps a bare ".exe" from adding an empty pattern. Example: "hDuke Executable
    // |hduke.exe" with acceptWithoutExe gives "hDuke Executable (hduke.exe hduke)".
    if (acceptWithoutExe && pattern.endsWith(exe, Qt::CaseInsensitive) &&
        pattern.size() > exe.size()) {
        patterns += QLatin1Char(' ') + pattern.chopped(exe.size());
    }
    return description + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

}  // namespace quorvane
