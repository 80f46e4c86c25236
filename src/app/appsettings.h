#pragma once
// The program's settings, read from the settings store once at start-up
// and handed to whoever needs them. A command that changes a setting saves
// it through the set... functions here, which keep the store and this copy
// the same. Keys and defaults as the settings file has always had them.
#include <QPointF>
#include <QString>

struct AppSettings {
    // [SMSC] Default: the centre a cleared compose panel selects and a group
    // member without a centre of their own is sent through.
    static inline const QString kFactoryDefaultCentre = QStringLiteral("VoiceStream USA");

    QString defaultCentre = kFactoryDefaultCentre;
    qint16 MaxDial = 3;            // [Settings] MaxDial
    qint16 Timeout = 30;           // [Settings] Timeout, seconds
    bool debugMode = false;        // [Settings] DebugMode = 1
    QPointF mainTwips{1000, 1000}; // [Settings] MainLeft, MainTop
    bool queueView = false;        // [Queue] View = 1
    bool groupView = false;        // [Group] View = 1
    bool firstEditShown = false;   // [Settings] FirstEdit other than 0

    // Every key once; a value that is not a number keeps its default.
    static AppSettings load();

    void setDefaultCentre(const QString &name);
    void setQueueView(bool on);
    void setGroupView(bool on);
    void setDebugMode(bool on);
    // The notice before the first edit of a centre has been shown.
    void setFirstEditShown();
    // Twips as they are to be stored (already rounded where they should be).
    void setMainPosition(double leftTwips, double topTwips);
};
