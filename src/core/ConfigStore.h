// The one way to the configuration file "quorv.cfg". It keeps no cache: every call loads the
// file and reads or changes one key; a write takes the lock file, loads, changes the key and saves
// to a temporary file renamed over the old one. So a value written by one window is seen by the
// next reader at once, and neither a crash nor a second copy of the program can leave a torn or
// half-merged file.
#pragma once

#include <QString>

namespace quorvane {

class ConfigStore {
  public:
    static constexpr const char* kFileName = "quorv.cfg";

    // path: the file itself; the program passes its executable's folder joined with kFileName.
    explicit ConfigStore(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }
    bool exists() const;

    // Section and key names match whatever their letter case. An absent file, section or key
    // reads as the default.
    QString readText(const QString& section, const QString& key,
                     const QString& defaultValue = {}) const;
    // "1" is true, "0" false, any other integer true; absent or not a number: the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // Replaces one key, creating the file and the section when missing and keeping every other
    // key. Returns false when the file could not be written, or when the value holds CR or LF
    // (it would split into a second line, a key of its own).
    [[nodiscard]] bool writeText(const QString& section, const QString& key, const QString& value);
    [[nodiscard]] bool writeBool(const QString& section, const QString& key, bool value);

  private:
    QString m_path;
};

}  // namespace quorvane
