// Message boxes, questions, text input and file pickers, as the logic asks for them. Every call
// returns at once and answers through its callback: a network reaction never waits inside a
// nested event loop. The views implement it with Qt dialogs, the tests with a scripted fake.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

class Dialogs {
  public:
    using Done = std::function<void()>;
    using YesNoAnswer = std::function<void(bool yes)>;
    using TextAnswer = std::function<void(std::optional<QString> text)>;  // nullopt: cancelled
    // A text box answers with what it held when it closed, whichever button closed it.
    using TextBoxAnswer = std::function<void(const QString& text, bool confirmed)>;

    enum class Icon { None, Information, Warning, Error };
    enum class Echo { Normal, Password };

    virtual ~Dialogs() = default;

    // A message box with one "OK" button.
    virtual void showMessage(const QString& caption, const QString& text, Icon icon = Icon::None,
                             Done done = {}) = 0;
    // A question with "Yes" and "No" buttons.
    virtual void askYesNo(const QString& caption, const QString& text, YesNoAnswer answer) = 0;
    // The box opens holding initialText.
    virtual void askText(const QString& caption, const QString& prompt, Echo echo,
                         const QString& initialText, TextBoxAnswer answer) = 0;
    // filter is in Qt's form, "Description (*.exe)".
    virtual void chooseOpenFile(const QString& caption, const QString& startFolder,
                                const QString& filter, TextAnswer answer) = 0;
    virtual void chooseFolder(const QString& caption, const QString& startFolder,
                              TextAnswer answer) = 0;
};

}  // namespace quorvane
