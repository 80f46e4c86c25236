#pragma once
// The two small settings dialogs of the send run: frmDial sets the number
// of dial attempts per message ("MaxDial"), frmTimeout the seconds to wait
// for a centre's reply before asking ("Timeout"). Each reads its setting
// when it opens and, on OK, saves it and updates the window's value.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class SettingDialog : public QDialog
{
    Q_OBJECT
public:
    // The numeric value of a typed text the way the program reads numbers
    // typed into a box: leading blanks, an optional sign, digits and an
    // optional fraction; 0 when there is no number.
    static double numericValue(const QString &text);

    QPushButton *cmdProvidersClose = nullptr;

protected:
    SettingDialog(QWidget *parent, const QString &title, const QString &caption,
                  const QString &boxName, const QString &key, const QString &defaultValue,
                  qint16 &target);
    // True when the value may be saved; otherwise the dialog says why.
    virtual bool acceptable(const QString &text, double value) const = 0;
    virtual QString refusal() const = 0;
    QLineEdit *box() const { return m_box; }

private:
    void save();

    QLineEdit *m_box = nullptr;
    QString m_key;
    qint16 &m_target;
};

class frmDial : public SettingDialog
{
    Q_OBJECT
public:
    frmDial(qint16 &MaxDial, QWidget *parent = nullptr);
    QLineEdit *txtDialAttempts = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool acceptable(const QString &text, double value) const override;
    QString refusal() const override;
};

class frmTimeout : public SettingDialog
{
    Q_OBJECT
public:
    frmTimeout(qint16 &Timeout, QWidget *parent = nullptr);
    QLineEdit *txtResponseSecs = nullptr;

protected:
    bool acceptable(const QString &text, double value) const override;
    QString refusal() const override;
};
