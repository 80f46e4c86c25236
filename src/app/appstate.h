#pragma once
// The program-wide tables and settings, owned by the main window for the
// whole run. Editors, the queue, the send run and the automation all work on
// this one instance.
#include "app/appsettings.h"
#include "queue/queuetable.h"
#include "store/datafolder.h"
#include "store/records.h"

#include <QVector>

struct AppState {
    DataFolder folder;
    QVector<ServiceCentre> centres;     // never empty after start-up
    QVector<DirectoryEntry> directory;
    QVector<NameRecord> groupNames;
    QVector<NameRecord> members;        // of the group last chosen
    QueueTable queue;                   // the queue and the SendList

    AppSettings settings;               // read once by Load
    qint16 MaxMessageLength = 0;

    // ProviderName at a ServiceIndex, "Unknown" for -1 or out of range.
    QString centreName(int serviceIndex) const
    {
        if (serviceIndex < 0 || serviceIndex >= centres.size())
            return QStringLiteral("Unknown");
        return centres.at(serviceIndex).ProviderName;
    }
};
