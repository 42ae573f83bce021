// app/Menus.cpp: the main menu bar and its entries over Qt's menus.
#include "app/Menus.h"

#include "app/Guard.h"

#include <QAction>
#include <QMenu>

TMenuItem::TMenuItem(TMainMenu* menuBar, const QString& caption) : QObject(menuBar)
{
    menu_ = menuBar->addMenu(caption);
    action_ = menu_->menuAction();
}

TMenuItem::TMenuItem(TMenuItem* heading, const QString& caption) : QObject(heading)
{
    if (caption == QStringLiteral("-")) {
        action_ = heading->menu_->addSeparator();
        return;
    }
    action_ = heading->menu_->addAction(caption);
    // Every command can carry a check mark; checkable actions get Qt to draw it.
    action_->setCheckable(true);
    connect(action_, &QAction::triggered, this, [this] { Click(); });
}

QString TMenuItem::Caption() const { return action_->isSeparator() ? QStringLiteral("-") : action_->text(); }

void TMenuItem::SetChecked(bool on)
{
    checked_ = on;
    action_->setChecked(on);
}

void TMenuItem::Click()
{
    // Qt has toggled the mark already; only SetChecked may change it.
    action_->setChecked(checked_);
    if (OnClick)
        Guard(OnClick);
}

TMainMenu::TMainMenu(QWidget* form) : QMenuBar(form) { setNativeMenuBar(false); }
