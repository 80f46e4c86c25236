#pragma once
// frmGroupAdd: asks for the name of a new group. OK closes it only for a
// name Groups::checkNewName accepts; NewGroupName is then that name, and
// empty when the window was cancelled.
#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;

class frmGroupAdd : public QDialog
{
    Q_OBJECT
public:
    // existing: the group names the list holds now.
    explicit frmGroupAdd(const QStringList &existing, QWidget *parent = nullptr);

    QString NewGroupName() const { return m_newGroupName; }

    QLineEdit *txtName = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void cmdOK_Click();

    QStringList m_existing;
    QString m_newGroupName;
};
