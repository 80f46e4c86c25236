#pragma once
// frmSMSCEdit, "Service Center Settings": adds or edits one service centre.
// The main window prepares it with ProviderAdd or ProviderEdit, shows it
// modally and, when it was saved, refills its centre list from the table
// and rewrites smsc.dat. The checks and the table change are
// CentreChecks's; this window reads its boxes, shows the boxes the checks
// ask for, and keeps the modem's working configuration.
#include "centres/centrechecks.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAPISubs;

class frmSMSCEdit : public QDialog
{
    Q_OBJECT
public:
    // tapi lists the modems and reads and edits their configuration; the
    // table is changed in place when the user saves.
    frmSMSCEdit(QVector<ServiceCentre> &table, TAPISubs &tapi, QWidget *parent = nullptr);

    void ProviderAdd(int ProviderID);
    void ProviderEdit(int ProviderID);
    // Every centre of the table dials through the modem at this position.
    void DefModem(int index);

    // After a save: the stored name and its index in the sorted table. The
    // main window makes it the default centre when chkDefaultSMSC is ticked.
    bool stored() const { return m_storedIndex >= 0; }
    int storedIndex() const { return m_storedIndex; }
    QString storedName() const { return m_storedName; }
    QByteArray workingConfig() const { return m_config; }

    QLineEdit *txtProviderName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QCheckBox *chkShowPassword = nullptr;
    QComboBox *cboTapiDevice = nullptr;
    QPushButton *cmdLineConfigDialog = nullptr;
    QComboBox *Country = nullptr;
    QLineEdit *txtCountryCode = nullptr;
    QLineEdit *txtAreaCode = nullptr;
    QLineEdit *txtNumber = nullptr;
    QLineEdit *txtProviderMaxChars = nullptr;
    QCheckBox *chkProviderAutoSplit = nullptr;
    QCheckBox *chkProviderMultiMessage = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *txtMaxMessages = nullptr;
    QCheckBox *chkDefaultSMSC = nullptr;
    QCheckBox *chkDefModem = nullptr;
    QPushButton *cmdProviderItemOk = nullptr;
    QPushButton *cmdProviderItemCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    void cboTapiDevice_Click(int index);
    void cmdLineConfigDialog_Click();
    void chkProviderMultiMessage_Click();
    void cmdProviderItemOk_Click();
    CentreChecks::CentreForm form() const;
    QWidget *fieldWidget(CentreChecks::Field f) const;

    QVector<ServiceCentre> &m_table;
    TAPISubs &m_tapi;
    int m_providerId = 0;
    QByteArray m_config;
    bool m_configBounded = false;
    bool m_suppressSelection = false;
    int m_storedIndex = -1;
    QString m_storedName;
};
