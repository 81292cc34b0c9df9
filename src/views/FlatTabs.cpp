/*
 * Shows one page at a time from a stack, chosen by a row of flat, checkable buttons in an
 * exclusive group above a sunken line. Each button's id in the group is its page's index in the
 * stack, which ties buttons to pages in both directions.
 */
#include "views/FlatTabs.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvane {

FlatTabs::FlatTabs(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_buttonRow = new QHBoxLayout();
    m_buttonRow->setSpacing(2);
    // The trailing stretch keeps the buttons packed to the left; addPage inserts each new button
    // just before it.
    m_buttonRow->addStretch(1);
    layout->addLayout(m_buttonRow);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);
    // Runs only on clicks, so pageChosen reports the user's choices and not calls to
    // setCurrentPage.
    connect(m_buttons, &QButtonGroup::idClicked, this, [this](int page) {
        m_pages->setCurrentIndex(page);
        Q_EMIT pageChosen(page);
    });
}

int FlatTabs::addPage(const QString& caption, QWidget* page) {
    const int index = m_pages->addWidget(page);
    auto* button = new QPushButton(caption, this);
    button->setFlat(true);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::TabFocus);
    m_buttons->addButton(button, index);
    m_buttonRow->insertWidget(m_buttonRow->count() - 1, button);
    if (index == 0) {
        button->setChecked(true);
    }
    return index;
}

int FlatTabs::currentPage() const {
    return m_pages->currentIndex();
}

void FlatTabs::setCurrentPage(int page) {
    // An index with no button changes nothing.
    if (QAbstractButton* button = m_buttons->button(page)) {
        button->setChecked(true);
        m_pages->setCurrentIndex(page);
    }
}

QPushButton* FlatTabs::pageButton(int page) const {
    return qobject_cast<QPushButton*>(m_buttons->button(page));
}

QWidget* FlatTabs::page(int page) const {
    return m_pages->widget(page);
}

}  // namespace quorvane
