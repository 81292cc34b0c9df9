#include "views/Binders.h"

#include "elements/Button.h"
#include "elements/ChoiceList.h"
#include "elements/Field.h"
#include "elements/MenuEntry.h"
#include "elements/ProgressBar.h"
#include "elements/Slider.h"
#include "elements/Table.h"
#include "elements/TickBox.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <optional>

namespace quorvane {

namespace {

// Shows a table's image indexes as pictures from the window's picture set, and a row that
// stands out in bold. The set is made when a row first shows a picture, not when the window is
// made.
class ImageProxyModel : public QIdentityProxyModel {
  public:
    ImageProxyModel(TableImages images, QObject* parent)
        : QIdentityProxyModel(parent), m_makeImages(std::move(images)) {}

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DecorationRole) {
            const QVariant image = QIdentityProxyModel::data(index, Table::kImageIndexRole);
            const int position = image.isValid() ? image.toInt() : -1;
            if (position < 0 || !m_makeImages) {
                return {};
            }
            if (!m_images) {
                m_images = m_makeImages();
            }
            if (position < m_images->size()) {
                return m_images->at(position);
            }
            return {};
        }
        // Grey reads as dimmed on the lobby's black as on a light list.
        if (role == Qt::ForegroundRole &&
            QIdentityProxyModel::data(index, Table::kDimmedRole).toBool()) {
            return QBrush(Qt::gray);
        }
        if (role == Qt::FontRole &&
            QIdentityProxyModel::data(index, Table::kEmphasisRole).toBool()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QIdentityProxyModel::data(index, role);
    }

  private:
    TableImages m_makeImages;
    mutable std::optional<QVector<QIcon>> m_images;
};

// Shows or hides a child widget as its element says; only a change touches the widget, so a
// widget not yet placed in its window is never shown on its own.
void syncShown(QWidget* widget, bool shown) {
    if (widget->isHidden() == shown) {
        widget->setVisible(shown);
    }
}

// A caption with a mnemonic for the keyboard: the first letter or digit not yet taken among
// its siblings, at the start of a word when one is free. The caption shown and the accessible
// name stay the caption itself (Qt draws the "&" as an underline and strips it from names).
QString withMnemonic(const QString& caption, QString& taken) {
    auto free = [&taken](QChar c) { return c.isLetterOrNumber() && !taken.contains(c.toLower()); };
    qsizetype at = -1;
    for (qsizetype i = 0; i < caption.size() && at < 0; ++i) {
        const bool wordStart = i == 0 || caption[i - 1].isSpace();
        if (wordStart && free(caption[i])) {
            at = i;
        }
    }
    for (qsizetype i = 0; i < caption.size() && at < 0; ++i) {
        if (free(caption[i])) {
            at = i;
        }
    }
    QString marked;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (i == at) {
            marked += u'&';
            taken += caption[i].toLower();
        }
        marked += caption[i];
        if (caption[i] == u'&') {
            marked += u'&';  // a literal "&"
        }
    }
    return marked;
}

void addMenuEntries(QMenu* menu, MenuEntry& entry);

QAction* addMenuAction(QMenu* menu, MenuEntry& entry, QString& taken) {
    QAction* action = menu->addAction(withMnemonic(entry.caption(), taken));
    auto sync = [action, &entry] {
        action->setEnabled(entry.isEnabled());
        action->setCheckable(entry.isCheckable());
        action->setChecked(entry.isChecked());
    };
    sync();
    QObject::connect(&entry, &MenuEntry::changed, action, sync);
    // A switch changes as the logic decides: the tick Qt set on its own is put back first.
    QObject::connect(action, &QAction::triggered, &entry, [action, &entry] {
        action->setChecked(entry.isChecked());
        entry.choose();
    });
    return action;
}

QMenu* addSubmenu(QWidget* parentMenu, MenuEntry& entry, QString& taken) {
    auto* menu = new QMenu(withMnemonic(entry.caption(), taken), parentMenu);
    auto sync = [menu, &entry] {
        menu->setEnabled(entry.isEnabled());
        menu->menuAction()->setEnabled(entry.isEnabled());
    };
    sync();
    QObject::connect(&entry, &MenuEntry::changed, menu, sync);
    addMenuEntries(menu, entry);
    return menu;
}

void addMenuEntries(QMenu* menu, MenuEntry& entry) {
    QString taken;
    for (MenuEntry* child : entry.entries()) {
        if (child->entries().isEmpty()) {
            addMenuAction(menu, *child, taken);
        } else {
            menu->addMenu(addSubmenu(menu, *child, taken));
        }
    }
}

}  // namespace

void bindButton(QPushButton* widget, Button& button) {
    auto sync = [widget, &button] {
        widget->setText(button.caption());
        widget->setEnabled(button.isEnabled());
        widget->setVisible(button.isShown());
    };
    sync();
    QObject::connect(&button, &Button::changed, widget, sync);
}

void bindField(QLineEdit* widget, Field& field) {
    auto sync = [widget, &field] {
        if (widget->text() != field.text()) {
            widget->setText(field.text());
        }
        widget->setEnabled(field.isEnabled());
        widget->setReadOnly(field.isReadOnly());
        widget->setVisible(field.isShown());
    };
    sync();
    QObject::connect(&field, &Field::changed, widget, sync);
    QObject::connect(&field, &Field::focusRequested, widget, [widget] {
        widget->setFocus(Qt::OtherFocusReason);
        widget->end(false);
    });
    QObject::connect(widget, &QLineEdit::textEdited, &field, &Field::userEdit);
}

void bindTickBox(QCheckBox* widget, TickBox& box) {
    auto sync = [widget, &box] {
        widget->setText(box.caption());
        widget->setChecked(box.isTicked());
        widget->setEnabled(box.isEnabled());
        syncShown(widget, box.isShown());
    };
    sync();
    QObject::connect(&box, &TickBox::changed, widget, sync);
    QObject::connect(widget, &QCheckBox::clicked, &box, &TickBox::userToggle);
}

void bindChoiceList(QComboBox* widget, ChoiceList& list) {
    auto sync = [widget, &list] {
        const QSignalBlocker blocker(widget);
        QStringList shown;
        for (int i = 0; i < widget->count(); ++i) {
            shown.append(widget->itemText(i));
        }
        if (shown != list.entries()) {
            widget->clear();
            widget->addItems(list.entries());
            // Headings only group the entries: the keyboard and the mouse pass them by.
            if (auto* model = qobject_cast<QStandardItemModel*>(widget->model())) {
                for (int i = 0; i < widget->count(); ++i) {
                    if (ChoiceList::isHeading(list.entries().at(i))) {
                        model->item(i)->setEnabled(false);
                    }
                }
            }
        }
        widget->setEditable(list.isEditable());
        widget->setCurrentIndex(list.chosen());
        if (list.isEditable()) {
            widget->setEditText(list.text());
        } else {
            // A fixed list shows the text the program set while nothing is chosen.
            widget->setPlaceholderText(list.chosen() < 0 ? list.text() : QString());
        }
        widget->setEnabled(list.isEnabled());
        syncShown(widget, list.isShown());
    };
    sync();
    QObject::connect(&list, &ChoiceList::changed, widget, sync);
    QObject::connect(widget, &QComboBox::activated, &list, &ChoiceList::userChoose);
    QObject::connect(widget, &QComboBox::editTextChanged, &list,
                     [widget, &list](const QString& text) {
                         if (widget->isEditable() && text != list.text()) {
                             list.userEdit(text);
                         }
                     });
}

void bindSlider(QSlider* widget, Slider& slider) {
    auto sync = [widget, &slider] {
        const QSignalBlocker blocker(widget);
        widget->setRange(slider.minimum(), slider.maximum());
        widget->setValue(slider.position());
        widget->setEnabled(slider.isEnabled());
        syncShown(widget, slider.isShown());
    };
    sync();
    QObject::connect(&slider, &Slider::changed, widget, sync);
    QObject::connect(widget, &QSlider::valueChanged, &slider, &Slider::userMove);
}

void bindTable(QTableView* widget, Table& table, QVector<QIcon> images) {
    bindTable(widget, table,
              images.isEmpty() ? TableImages() : TableImages([images] { return images; }));
}

void bindTable(QTableView* widget, Table& table, TableImages images) {
    auto* proxy = new ImageProxyModel(std::move(images), widget);
    proxy->setSourceModel(&table);
    widget->setModel(proxy);
    auto syncColumns = [widget, &table] {
        for (int column = 0; column < table.columnCount(); ++column) {
            widget->setColumnHidden(column, table.isColumnHidden(column));
        }
    };
    syncColumns();
    QObject::connect(&table, &Table::columnVisibilityChanged, widget, syncColumns);
}

void bindProgressBar(QProgressBar* widget, ProgressBar& bar) {
    // Sizes may pass what an int holds, so the widget counts in thousandths.
    auto sync = [widget, &bar] {
        widget->setRange(0, 1000);
        const qint64 maximum = bar.maximum();
        const qint64 permille = maximum > 0 ? bar.value() * 1000 / maximum : 0;
        widget->setValue(static_cast<int>(std::clamp<qint64>(permille, 0, 1000)));
    };
    sync();
    QObject::connect(&bar, &ProgressBar::changed, widget, sync);
}

void bindMenuBar(QMenuBar* widget, MenuEntry& root) {
    QString taken;
    for (MenuEntry* top : root.entries()) {
        widget->addMenu(addSubmenu(widget, *top, taken));
    }
}

}  // namespace quorvane
