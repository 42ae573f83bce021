// app/Menus.h: the main menu bar and its entries.
#pragma once

#include <QMenuBar>
#include <QObject>

#include <functional>

class QAction;
class QMenu;

class TMainMenu;

// A menu entry: a heading on the menu bar, a command of a heading's menu, or a separator ("-").
// A command's check mark is set from code only: choosing the command leaves it as it was.
class TMenuItem : public QObject {
public:
    TMenuItem(TMainMenu* menuBar, const QString& caption);
    TMenuItem(TMenuItem* heading, const QString& caption);

    QString Caption() const;
    QAction* Action() const { return action_; }
    QMenu* Menu() const { return menu_; }
    bool Checked() const { return checked_; }
    void SetChecked(bool on);

    std::function<void()> OnClick;

private:
    void Click();

    QAction* action_ = nullptr;
    QMenu* menu_ = nullptr;
    bool checked_ = false;
};

class TMainMenu : public QMenuBar {
public:
    explicit TMainMenu(QWidget* form);
};
