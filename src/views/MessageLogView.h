// The widget that shows a window's MessageLog. Peers may send lines of 16 KB, and a line laid out
// whole costs milliseconds each time it is measured or drawn; so a line longer than
// kPieceCharacters is held as several blocks of the document, and only the pieces that come on
// screen are ever laid out. Copying joins the pieces again: the player gets the line as said.
#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTime>

namespace quorvane {

class MessageLog;

class MessageLogView : public QPlainTextEdit {
    Q_OBJECT
  public:
    static constexpr qsizetype kPieceCharacters = 1000;

    explicit MessageLogView(MessageLog& log, QWidget* parent = nullptr);

    // The pieces a line is shown in, each ending after a blank where one is near; joined, they
    // are the line.
    static QStringList pieces(const QString& line);
    // The lines the document holds, each line's pieces joined.
    QStringList shownLines() const;

    // Each line shown after the time it came, "[21:07] ", or as it came (the default).
    void setShowTimes(bool show);
    static QString timePrefix(const QTime& time);
    // How long the time prefix at the start of a shown block is; 0 when it has none.
    static qsizetype timePrefixLength(const QString& shown);

  protected:
    QMimeData* createMimeDataFromSelection() const override;

  private:
    void showAnew();
    void showBatch(qsizetype dropped, const QStringList& added);
    bool isAtBottom() const;
    // Removes the oldest lines; returns the scroll bar's steps they took.
    int dropOldest(qsizetype count);
    void addLines(const QStringList& lines, const QList<QTime>& times);

    MessageLog& m_log;
    qsizetype m_lineCount = 0;
    bool m_showTimes = false;
};

}  // namespace quorvane
