// The rows of the "Source Ports" window as data: which page each source port sits on, the keys
// it is stored under in the "GamePath" section, and the filter of its "Locate" dialog; and the
// three user-map folder rows, one per game page.
#pragma once

#include <QString>
#include <QVector>

namespace quorvane {

struct SourcePortRow {
    QString caption;     // the tick box's caption, also the port's name
    int page;            // index into sourcePortPages()
    QString tickBoxKey;  // "GamePath" key of the enabled mark
    QString pathKey;     // "GamePath" key of the executable's path
    QString fileFilter;  // "Description |file.exe": only files of exactly that name
};

struct UsermapsRow {
    int page;
    QString key;  // "Usermaps Directorys" key
};

// "Duke Nukem 3D", "Blood", "Shadow Warrior", "Custom DOS games", "DOSBox".
const QVector<QString>& sourcePortPages();
// NetDuke32, hDuke, nDuke, EDuke32, nBlood, VoidSW: the order rows are loaded and saved in.
const QVector<SourcePortRow>& sourcePortRows();
// Duke Nukem 3D, Blood, Shadow Warrior.
const QVector<UsermapsRow>& usermapsRows();

// Turns "Description |name.exe" into Qt's "Description (name.exe)". With acceptWithoutExe the
// same name without ".exe" is offered too, as executables elsewhere than Windows carry no
// extension: "Description (name.exe name)".
QString toQtFileFilter(const QString& filter, bool acceptWithoutExe);

}  // namespace quorvane
