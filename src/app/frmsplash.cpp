#include "app/frmsplash.h"

#include "ui/externallink.h"

#include <QDesktopServices>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

#ifndef TELLARO_VERSION_MAJOR
#define TELLARO_VERSION_MAJOR 1
#endif
#ifndef TELLARO_VERSION_MINOR
#define TELLARO_VERSION_MINOR 0
#endif

namespace {
const char *const kSupportMail = ExternalLink::kSupportMail;
const char *const kSupportWeb = ExternalLink::kSupportWeb;
}

QString frmSplash::versionText(int major, int minor)
{
    return QStringLiteral("version %1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

frmSplash::frmSplash(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Tellaro"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(420, 230);

    frSplash = new QFrame(this);
    frSplash->setObjectName(QStringLiteral("frSplash"));
    frSplash->setFrameShape(QFrame::Box);
    frSplash->setFrameShadow(QFrame::Raised);
    frSplash->setLineWidth(2);
    frSplash->setGeometry(6, 6, width() - 12, height() - 12);

    // The logo box; Image1 sits with its right edge 100 twips (about 7 px)
    // inside Picture1's right edge.
    Picture1 = new QLabel(frSplash);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(12, 12, 118, 118);
    Image1 = new QLabel(Picture1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(96, 96);
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/logo.svg")).pixmap(QSize(96, 96), devicePixelRatioF()));
    Image1->move(Picture1->width() - 7 - Image1->width(), 11);

    auto *title = new QLabel(QStringLiteral("Tellaro"), frSplash);
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 2.4);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: #1d4f91;"));
    title->move(146, 16);
    title->adjustSize();

    Image2 = new QLabel(frSplash);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(QIcon(QStringLiteral(":/icons/pager_call3.svg")).pixmap(QSize(40, 28), devicePixelRatioF()));
    Image2->setGeometry(frSplash->width() - 56, 22, 40, 28);

    Label2 = new QLabel(versionText(TELLARO_VERSION_MAJOR, TELLARO_VERSION_MINOR), frSplash);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(148, 66);
    Label2->adjustSize();

    Label3 = new QLabel(QStringLiteral("Paging and text messages through your modem"), frSplash);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Label3->setGeometry(148, 88, frSplash->width() - 160, 40);

    auto link = [this](const char *name, const QString &text, const char *url) {
        auto *l = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(QLatin1String(url), text), frSplash);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::RichText);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        l->setOpenExternalLinks(false);
        connect(l, &QLabel::linkActivated, l, [](const QString &u) { ExternalLink::open(QUrl(u)); });
        return l;
    };
    imgEmailURL = link("imgEmailURL", QStringLiteral("E-mail support"), kSupportMail);
    imgEmailURL->move(148, 150);
    imgEmailURL->adjustSize();
    imgWebURL = link("imgWebURL", QStringLiteral("www.tellaro.org"), kSupportWeb);
    imgWebURL->move(148, 172);
    imgWebURL->adjustSize();
    imgWebURL->show();

    for (QWidget *w : {static_cast<QWidget *>(frSplash), static_cast<QWidget *>(Picture1),
                       static_cast<QWidget *>(Image1), static_cast<QWidget *>(Image2),
                       static_cast<QWidget *>(Label2), static_cast<QWidget *>(Label3),
                       static_cast<QWidget *>(title)})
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
