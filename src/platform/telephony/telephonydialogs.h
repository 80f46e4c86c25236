#pragma once
// The line layer's own dialogs: the modem configuration (what
// lineConfigDialogEdit opens), the dialling location, the list of modems
// with add, edit, remove and a query test, and the add-modem dialog. Each is
// modal and writes the settings store only when the user accepts it.
#include "platform/telephony/devconfig.h"
#include "platform/telephony/location.h"
#include "platform/telephony/modemsettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QRadioButton;

namespace Telephony {

class ModemConfigDialog : public QDialog
{
    Q_OBJECT
public:
    ModemConfigDialog(const QString &modemName, const DeviceConfig &config, QWidget *parent = nullptr);
    DeviceConfig config() const;

    QComboBox *cboSpeed, *cboDataBits, *cboParity, *cboStopBits, *cboFlow;
    QLineEdit *txtInit;
    QRadioButton *optTone, *optPulse;
    QCheckBox *chkWaitDialTone;
    QSpinBox *txtCallTimeout;

private:
    void acceptIfValid();
};

class DialLocationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DialLocationDialog(const DialLocation &loc, QWidget *parent = nullptr);
    DialLocation location() const;

    QLineEdit *txtCountryCode, *txtCityCode, *txtOutsideLine, *txtLongDistance, *txtInternational;
    QRadioButton *optTone, *optPulse;
    QLineEdit *txtSample;
    QLineEdit *txtSampleResult;

private:
    void updateSample();
};

class AddModemDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AddModemDialog(QWidget *parent = nullptr, const ModemEntry &start = ModemEntry());
    ModemEntry modem() const;

    QLineEdit *txtName;
    QRadioButton *optSerial, *optDirect, *optNetwork;
    QComboBox *cboPort;     // serial ports found, or a typed device path
    QComboBox *cboNetwork;  // tcp or tls
    QLineEdit *txtHost;
    QSpinBox *txtNetPort;
    QLabel *lblPortStatus; // why the port cannot be used; hidden when it can

private:
    void showPortStatus();
    void acceptIfValid();
    QByteArray m_config;
};

class ModemsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ModemsDialog(QWidget *parent = nullptr);
    QVector<ModemEntry> modems() const { return m_modems; }

    QListWidget *lstModems;
    QPlainTextEdit *txtQuery;
    QLabel *lblStatus; // why the chosen modem cannot be used; hidden when it can

    void addModem();
    void editModem();
    void removeModem();
    void queryModem();
    void configureModem();

private:
    void refresh();
    void showStatus();
    QVector<ModemEntry> m_modems;
};

// Entry points the library's dialog functions use.
bool editModemConfig(QWidget *owner, const QString &modemName, DeviceConfig *config);
bool editDialLocation(QWidget *owner);
bool editModems(QWidget *owner);
bool addModem(QWidget *owner);

} // namespace Telephony
