#include "app/frmsplash.h"
#include "ui_frmsplash.h"

#include "ui/externallink.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

#ifndef TELLARO_VERSION_MAJOR
#define TELLARO_VERSION_MAJOR 1
#endif
#ifndef TELLARO_VERSION_MINOR
#define TELLARO_VERSION_MINOR 0
#endif

QString frmSplash::versionText(int major, int minor)
{
    return QStringLiteral("version %1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

frmSplash::frmSplash(QWidget *parent) : QDialog(parent)
{
    Ui::frmSplash ui;
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    frSplash = ui.frSplash;
    Picture1 = ui.Picture1;
    Image1 = ui.Image1;
    Image2 = ui.Image2;
    Label2 = ui.Label2;
    Label3 = ui.Label3;
    imgEmailURL = ui.imgEmailURL;
    imgWebURL = ui.imgWebURL;

    // The window is 420 by 230 at the 9-point font it was drawn for; its
    // layout lets it grow with a larger font instead of clipping the texts.
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/logo.svg")).pixmap(QSize(96, 96), devicePixelRatioF()));
    Image2->setPixmap(QIcon(QStringLiteral(":/icons/pager_call3.svg")).pixmap(QSize(40, 28), devicePixelRatioF()));

    QFont tf = ui.lblTitle->font();
    tf.setPointSizeF(tf.pointSizeF() * 2.4);
    tf.setBold(true);
    ui.lblTitle->setFont(tf);
    ui.lblTitle->setStyleSheet(QStringLiteral("color: #1d4f91;"));

    Label2->setText(versionText(TELLARO_VERSION_MAJOR, TELLARO_VERSION_MINOR));
    // Two lines at most beside the logo, however large the font.
    Label3->setMinimumWidth(Label3->fontMetrics().horizontalAdvance(Label3->text()) * 3 / 5);

    auto link = [](QLabel *label, const QString &text, const char *url) {
        label->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(QLatin1String(url), text));
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        label->setOpenExternalLinks(false);
        connect(label, &QLabel::linkActivated, label, [](const QString &u) { ExternalLink::open(QUrl(u)); });
    };
    link(imgEmailURL, QStringLiteral("E-mail support"), ExternalLink::kSupportMail);
    link(imgWebURL, QStringLiteral("www.tellaro.org"), ExternalLink::kSupportWeb);

    for (QWidget *w : {static_cast<QWidget *>(frSplash), static_cast<QWidget *>(Picture1),
                       static_cast<QWidget *>(Image1), static_cast<QWidget *>(Image2),
                       static_cast<QWidget *>(Label2), static_cast<QWidget *>(Label3),
                       static_cast<QWidget *>(ui.lblTitle)})
        w->installEventFilter(this);
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmSplash::mousePressEvent(QMouseEvent *)
{
    accept();
}

void frmSplash::keyPressEvent(QKeyEvent *)
{
    accept();
}
