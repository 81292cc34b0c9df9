// Pages behind a row of flat tab buttons, the settings windows' way of showing their pages.
#pragma once

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QPushButton;
class QStackedWidget;

namespace quorvane {

class FlatTabs : public QWidget {
    Q_OBJECT
  public:
    explicit FlatTabs(QWidget* parent = nullptr);

    // Returns the page's index.
    int addPage(const QString& caption, QWidget* page);
    int currentPage() const;
    void setCurrentPage(int page);
    QPushButton* pageButton(int page) const;
    QWidget* page(int page) const;

  Q_SIGNALS:
    // The user pressed a page's button.
    void pageChosen(int page);

  private:
    QHBoxLayout* m_buttonRow = nullptr;
    QButtonGroup* m_buttons = nullptr;
    QStackedWidget* m_pages = nullptr;
};

}  // namespace quorvane
