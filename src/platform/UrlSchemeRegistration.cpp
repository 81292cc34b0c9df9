/*
 * Registers this program as the handler for its link scheme. On Windows it writes registry keys
 * under the current user's classes. Elsewhere it writes a desktop entry into the applications
 * folder, then sets that entry as the scheme's default in mimeapps.list, changing only that one
 * line. The text builders do no file access, so all writing stays in registerUrlScheme and
 * writeWhole.
 */
#include "platform/UrlSchemeRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace quorvane::platform {

namespace {

const QString kDefaultsSection = QStringLiteral("[Default Applications]");

// Gives "x-scheme-handler/quorvex", used both as the MimeType value and as the mimeapps.list key.
QString schemeMimeType() {
    return QStringLiteral("x-scheme-handler/") + QString::fromLatin1(kUrlScheme);
}

// A desktop entry's Exec argument in double quotes: the quoting rules escape `"`, "`", "$"
// and "\" with a backslash, the string-value rules then double every backslash, and "%" is
// the field-code escape.
QString quotedExecArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        // Example: a\b"c becomes "a\\\\b\\"c", because the escape backslash is itself doubled and
        // a literal backslash ends up as four.
        if (c == u'"' || c == u'`' || c == u'$') {
            quoted += QStringLiteral("\\\\");
            quoted += c;
        } else if (c == u'\\') {
            quoted += QStringLiteral("\\\\\\\\");
        } else if (c == u'%') {
            // A literal percent is doubled so it is not read as a field code like %u.
            quoted += QStringLiteral("%%");
        } else if (c == u'\n' || c == u'\r') {
            quoted += u' ';  // a line break would end the entry's line
        } else {
            quoted += c;
        }
    }
    return u'"' + quoted + u'"';
}

#ifndef Q_OS_WIN
// Creates missing parent folders first. QSaveFile replaces the target only on commit, so a failed
// write leaves the old file as it was.
bool writeWhole(const QString& path, const QString& content) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(content.toUtf8());
    return file.commit();
}
#endif

}  // namespace

UrlSchemeTargets defaultUrlSchemeTargets() {
    UrlSchemeTargets targets;
    // Both paths come from QStandardPaths' writable locations for this user.
    targets.applicationsFolder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("applications"));
    targets.mimeAppsPath =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("mimeapps.list"));
    return targets;
}

// %u hands the opened link to the program right after -url.
QString urlSchemeDesktopEntry(const QString& executable) {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Quorvane\n"
               "Comment=Join a Quorvane game room from a web link\n"
               "Icon=quorvane\n"
               "Exec=") +
           quotedExecArgument(executable) +
           QStringLiteral(
               " -url %u\n"
               "MimeType=") +
           schemeMimeType() +
           QStringLiteral(
               ";\n"
               "NoDisplay=true\n"
               "Terminal=false\n");
}

QString withUrlSchemeDefault(const QString& mimeApps, const QString& desktopFile) {
    const QString key = schemeMimeType();
    const QString entry = key + u'=' + desktopFile;
    QStringList lines = mimeApps.split(u'\n');
    // Text ending in a newline splits into a final empty piece; dropping it keeps the output
    // ending in exactly one newline.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    int section = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == kDefaultsSection) {
            section = i;
            break;
        }
    }
    // Without a [Default Applications] section, one is appended: after a blank line, unless the
    // text is empty or already ends blank.
    if (section < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) {
            lines.append(QString());
        }
        lines.append(kDefaultsSection);
        lines.append(entry);
        return lines.join(u'\n') + u'\n';
    }
    int end = section + 1;
    // The section runs until the next line whose trimmed text starts with '[', or to the end.
    while (end < lines.size() && !lines[end].trimmed().startsWith(u'[')) {
        ++end;
    }
    bool replaced = false;
    for (int i = section + 1; i < end; ++i) {
        // The key is whatever comes before the first '=', trimmed. The first matching line is
        // rewritten, and any later duplicates in the section are removed, shifting both the index
        // and the section end back.
        const QString name = lines[i].section(u'=', 0, 0).trimmed();
        if (name == key) {
            if (replaced) {
                lines.removeAt(i);
                --i;
                --end;
            } else {
                lines[i] = entry;
                replaced = true;
            }
        }
    }
    if (!replaced) {
        // After the section's last non-blank line, so a blank separator stays where it was.
        int at = end;
        // Example: for a section holding a=b and then a blank line before the next section, the
        // entry goes after a=b and before the blank.
        while (at > section + 1 && lines[at - 1].trimmed().isEmpty()) {
            --at;
        }
        lines.insert(at, entry);
    }
    return lines.join(u'\n') + u'\n';
}

bool registerUrlScheme(const QString& executable, const UrlSchemeTargets& targets) {
#ifdef Q_OS_WIN
    Q_UNUSED(targets);
    // The scheme key and its open command go under the current user's classes; the command passes
    // the link as a quoted argument after -url.
    const QString root = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Classes\\quorvex");
    QSettings scheme(root, QSettings::Registry64Format);
    scheme.setValue(QStringLiteral("Default"), QStringLiteral("URL:Quorvex Protocol"));
    scheme.setValue(QStringLiteral("URL Protocol"), QString());
    QSettings command(root + QStringLiteral("\\Shell\\Open\\Command"), QSettings::Registry64Format);
    command.setValue(QStringLiteral("Default"),
                     QDir::toNativeSeparators(executable) + QStringLiteral(" -url \"%1\""));
    scheme.sync();
    command.sync();
    // Succeeds only when both settings objects report no error after syncing.
    return scheme.status() == QSettings::NoError && command.status() == QSettings::NoError;
#else
    // The desktop entry is written first; if that fails, mimeapps.list is left untouched.
    const QString desktopFile = QString::fromLatin1(kUrlSchemeDesktopFile);
    if (!writeWhole(QDir(targets.applicationsFolder).filePath(desktopFile),
                    urlSchemeDesktopEntry(executable))) {
        return false;
    }
    QString existing;
    QFile current(targets.mimeAppsPath);
    // A missing or unreadable mimeapps.list is treated as empty text, so a fresh file holding only
    // the section is written.
    if (current.open(QIODevice::ReadOnly)) {
        existing = QString::fromUtf8(current.readAll());
        current.close();
    }
    return writeWhole(targets.mimeAppsPath, withUrlSchemeDefault(existing, desktopFile));
#endif
}

}  // namespace quorvane::platform
