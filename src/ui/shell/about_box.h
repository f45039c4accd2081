#pragma once

#include <QDialog>

namespace velora {

class ShellState;

// Node ND_1: the program's title, version and technology line.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(const ShellState &state, QWidget *parent = nullptr);
};

} // namespace velora
