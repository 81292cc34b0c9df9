// One small binder per element kind: the widget mirrors the element, and what the user does
// to the widget reaches the element as a user action. Connections use the widget as context,
// so they end with the widget. A MessageLog has a widget of its own, MessageLogView.
#pragma once

#include <functional>

#include <QIcon>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QSlider;
class QTableView;
class QWidget;

namespace quorvane {

class Button;
class ChoiceList;
class Field;
class MenuEntry;
class ProgressBar;
class Slider;
class Table;
class TickBox;

void bindButton(QPushButton* widget, Button& button);
void bindField(QLineEdit* widget, Field& field);
void bindTickBox(QCheckBox* widget, TickBox& box);
void bindChoiceList(QComboBox* widget, ChoiceList& list);
void bindSlider(QSlider* widget, Slider& slider);
// Makes the picture set a table's image indexes point into.
using TableImages = std::function<QVector<QIcon>()>;
// images: the picture set the table's image indexes point into.
void bindTable(QTableView* widget, Table& table, QVector<QIcon> images = {});
// The set is made only when a row first shows a picture (a window of flags that may never
// open must not load them all at start-up).
void bindTable(QTableView* widget, Table& table, TableImages images);
void bindProgressBar(QProgressBar* widget, ProgressBar& bar);
// Builds the menu bar from the top-level entries under root, each entry with a keyboard
// mnemonic of its own among its siblings.
void bindMenuBar(QMenuBar* widget, MenuEntry& root);

}  // namespace quorvane
