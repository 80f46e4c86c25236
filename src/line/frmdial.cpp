#include "line/frmdial.h"
#include "ui_settingdialog.h"

#include "platform/datalocation.h"
#include "ui/showmessage.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>

double SettingDialog::numericValue(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

SettingDialog::SettingDialog(QWidget *parent, const QString &title, const QString &caption,
                             const QString &boxName, const QString &key,
                             const QString &defaultValue, qint16 &target)
    : QDialog(parent), m_key(key), m_target(target)
{
    Ui::SettingDialog ui;
    ui.setupUi(this);
    setWindowTitle(title);
    ui.fraSetting->setTitle(caption);
    m_box = ui.txtSetting;
    m_box->setObjectName(boxName);
    // The frame's title is the box's caption; a screen reader reads it as
    // the box's name.
    m_box->setAccessibleName(caption);
    m_box->setText(GetSetting(QStringLiteral("Settings"), key, defaultValue));
    cmdProvidersClose = ui.cmdProvidersClose;
    connect(cmdProvidersClose, &QPushButton::clicked, this, &SettingDialog::save);
}

void SettingDialog::save()
{
    const QString text = m_box->text();
    const double value = numericValue(text);
    if (!acceptable(text, value)) {
        ShowMessage(refusal());
        m_box->setFocus();
        return;
    }
    // The setting holds a 16-bit number; keep what is saved and what is
    // used the same.
    const double clamped = qBound(-32768.0, value, 32767.0);
    SaveSetting(QStringLiteral("Settings"), m_key, QString::number(clamped));
    m_target = qint16(std::lround(clamped));
    accept();
}

frmDial::frmDial(qint16 &MaxDial, QWidget *parent)
    : SettingDialog(parent, QStringLiteral("Dialing Attempts"),
                    QStringLiteral("Maximum Dialing Attempts"), QStringLiteral("txtDialAttempts"),
                    QStringLiteral("MaxDial"), QStringLiteral("3"), MaxDial)
{
    setObjectName(QStringLiteral("frmDial"));
    txtDialAttempts = box();
    txtDialAttempts->installEventFilter(this);
}

// Only digits, "+" and Backspace may be typed; keys that type nothing
// (arrows, Tab, Enter) keep their usual meaning.
bool frmDial::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtDialAttempts && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString t = key->text();
        if (t.size() == 1 && t.at(0).isPrint()) {
            const QChar c = t.at(0);
            if (!(c >= u'0' && c <= u'9') && c != u'+')
                return true;
        }
    }
    return SettingDialog::eventFilter(watched, event);
}

bool frmDial::acceptable(const QString &text, double value) const
{
    return !text.isEmpty() && value != 0.0;
}

QString frmDial::refusal() const
{
    return QStringLiteral("You must enter a number even if it is only 1");
}

frmTimeout::frmTimeout(qint16 &Timeout, QWidget *parent)
    : SettingDialog(parent, QStringLiteral("Server Timeout"),
                    QStringLiteral("Seconds to wait for service center response"),
                    QStringLiteral("txtResponseSecs"), QStringLiteral("Timeout"),
                    QStringLiteral("30"), Timeout)
{
    setObjectName(QStringLiteral("frmTimeout"));
    txtResponseSecs = box();
}

bool frmTimeout::acceptable(const QString &text, double value) const
{
    return !text.isEmpty() && value >= 30.0;
}

QString frmTimeout::refusal() const
{
    return QStringLiteral("You must enter a number of at least 30");
}
