#pragma once
// The start-up window, also shown modally as About. A click anywhere on it,
// or any key, closes it.
#include <QDialog>

class QFrame;
class QLabel;

class frmSplash : public QDialog
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    // "version 1.05": major, ".", minor with two digits.
    static QString versionText(int major, int minor);

    QFrame *frSplash = nullptr;
    QLabel *Picture1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *imgEmailURL = nullptr;
    QLabel *imgWebURL = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
};
