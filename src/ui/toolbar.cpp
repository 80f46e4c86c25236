#include "ui/toolbar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>

namespace {

constexpr int kTop = 5;
constexpr int kLeft = 14;
constexpr int kGap = 4;
constexpr int kSeparator = 6;
constexpr int kGlyph = 22;

// Module-wide state, as one pointer moves over one set of icons at a time.
int g_currentIcon = -1;
QPointer<QWidget> g_lastWindowUnderCursor;
QPointer<QWidget> g_currentForm;

QPixmap blankPixmap(qreal dpr)
{
    QPixmap pm(QSize(qCeil(ToolIcon::kSize * dpr), qCeil(ToolIcon::kSize * dpr)));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    return pm;
}

// Draws the SVG centred in the icon square, vector to device pixels, so it
// stays sharp at any pixel ratio.
void renderSvg(QPixmap &pm, const QString &resource, int logical, QPoint offset = {})
{
    QSvgRenderer svg(resource);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const int m = (ToolIcon::kSize - logical) / 2;
    svg.render(&p, QRectF(m + offset.x(), m + offset.y(), logical, logical));
}

// The button face behind a highlighted or pressed icon: a tint of the
// selection colour inside a one-pixel bevel, raised or sunken.
void drawFace(QPixmap &pm, bool raised)
{
    QPainter p(&pm);
    const QPalette pal = QApplication::palette();
    QColor tint = pal.color(QPalette::Highlight);
    tint.setAlpha(raised ? 40 : 80);
    p.fillRect(QRectF(1, 1, ToolIcon::kSize - 2, ToolIcon::kSize - 2), tint);
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Shadow);
    const QRectF r(0.5, 0.5, ToolIcon::kSize - 1, ToolIcon::kSize - 1);
    p.setPen(QPen(raised ? light : dark, 1));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QPen(raised ? dark : light, 1));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

QList<ToolIcon *> iconsOf(QWidget *form)
{
    return form ? form->findChildren<ToolIcon *>() : QList<ToolIcon *>();
}

ToolIcon *iconAt(QWidget *form, int index)
{
    for (ToolIcon *icon : iconsOf(form))
        if (icon->index() == index)
            return icon;
    return nullptr;
}

QWidget *windowUnderCursor()
{
    return QApplication::widgetAt(QCursor::pos());
}

// Draws the etched rules and separators that LayoutToolbar computed. It sits
// under the icons and lets the pointer through.
class ToolbarEtch : public QWidget
{
public:
    explicit ToolbarEtch(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("toolbarEtch"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QList<int> separators; // x of each vertical etched line pair
    int iconHeight = ToolIcon::kSize;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor shadow = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        auto hrule = [&](int y) {
            p.setPen(shadow);
            p.drawLine(0, y, width(), y);
            p.setPen(light);
            p.drawLine(0, y + 1, width(), y + 1);
        };
        hrule(0);
        for (int x : separators) {
            p.setPen(shadow);
            p.drawLine(x, 2, x, iconHeight + 2);
            p.setPen(light);
            p.drawLine(x + 1, 2, x + 1, iconHeight + 2);
        }
        hrule(height() - 2);
    }
};

// A painted icon is a plain widget to the accessibility layer, a "filler"
// with no action. This presents it as the button it is.
class ToolIconAccessible : public QAccessibleWidget
{
public:
    explicit ToolIconAccessible(ToolIcon *icon) : QAccessibleWidget(icon, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName().isEmpty() ? widget()->toolTip() : widget()->accessibleName();
        case QAccessible::Description:
            // The tool tip is already the name; do not read it twice.
            return widget()->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            static_cast<ToolIcon *>(widget())->press();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface *toolIconAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("ToolIcon") && object && object->isWidgetType())
        return new ToolIconAccessible(static_cast<ToolIcon *>(object));
    return nullptr;
}

} // namespace

ToolIcon::ToolIcon(int index, const QString &svgResource, const QString &toolTip, QWidget *parent)
    : QWidget(parent), m_index(index), m_svg(svgResource)
{
    setObjectName(QStringLiteral("picToolIcons_%1").arg(index));
    setToolTip(toolTip);
    setFixedSize(kSize, kSize);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    // Tab reaches the icon; a click does not take the focus from the field
    // the command works on.
    setFocusPolicy(Qt::TabFocus);
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(toolIconAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

void ToolIcon::press()
{
    if (isEnabled())
        emit clicked(m_index);
}

void ToolIcon::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!e->isAutoRepeat())
            press();
        e->accept();
        break;
    default:
        QWidget::keyPressEvent(e);
    }
}

void ToolIcon::showPicture(Picture p)
{
    if (m_picture != p) {
        m_picture = p;
        update();
    }
}

void ToolIcon::setDisabledPicture(const QString &svgResource)
{
    m_disabledSvg = svgResource;
    update();
}

void ToolIcon::followAction(QAction *action)
{
    setEnabled(action->isEnabled());
    connect(action, &QAction::changed, this, [this, action] { setEnabled(action->isEnabled()); });
}

QPixmap ToolIcon::pixmapFor(Picture p, qreal dpr) const
{
    QPixmap pm = blankPixmap(dpr);
    if (p != Normal)
        drawFace(pm, p == Highlight);
    renderSvg(pm, m_svg, kGlyph, p == Down ? QPoint(1, 1) : QPoint());
    return pm;
}

QPixmap ToolIcon::disabledPixmap(qreal dpr) const
{
    QPixmap pm = blankPixmap(dpr);
    renderSvg(pm, m_disabledSvg.isEmpty() ? m_svg : m_disabledSvg, kGlyph);
    return pm;
}

void ToolIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    if (!isEnabled()) {
        if (m_disabledSvg.isEmpty()) {
            // No drawn disabled picture: fade the normal one.
            p.setOpacity(0.35);
            p.drawPixmap(0, 0, pixmapFor(Normal, dpr));
        } else {
            p.drawPixmap(0, 0, disabledPixmap(dpr));
        }
        return;
    }
    // A focused icon looks raised, as under the pointer, with the focus
    // frame around it.
    p.drawPixmap(0, 0, pixmapFor(hasFocus() && m_picture == Normal ? Highlight : m_picture, dpr));
    if (hasFocus()) {
        // Drawn, not left to the style: some styles draw no focus frame,
        // and the raised face alone looks like the pointer's hover.
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(QRectF(2.5, 2.5, kSize - 5, kSize - 5));
    }
}

QWidget *ToolIcon::form() const
{
    // The form is the top-level window's widget that owns the toolbar; the
    // module only needs a widget to search the icons under.
    return window();
}

void ToolIcon::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton))
        Toolbar::TrackIcon(form(), m_index);
    // Handled here: passed on, the background's own move would restore it.
    e->accept();
}

void ToolIcon::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // The pointer may have arrived without a move (keyboard focus, a
        // synthetic click): make this the current icon first.
        if (Toolbar::CurrentIcon() != m_index || g_currentForm != form()) {
            Toolbar::RestoreIcon(form(), false);
            g_currentForm = form();
            g_currentIcon = m_index;
        }
        Toolbar::PressIcon(form(), m_index);
    }
}

void ToolIcon::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    Toolbar::RestoreIcon(form(), true);
    if (rect().contains(e->position().toPoint()) && isEnabled())
        emit clicked(m_index);
}

void ToolIcon::leaveEvent(QEvent *e)
{
    // Hover tracking: leaving the icon is a move over something else.
    if (g_currentIcon == m_index && g_currentForm == form()) {
        showPicture(Normal);
        g_currentIcon = -1;
        g_lastWindowUnderCursor = nullptr;
    }
    QWidget::leaveEvent(e);
}

void ToolIcon::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

namespace Toolbar {

int CurrentIcon()
{
    return g_currentIcon;
}

int bandHeight()
{
    return kTop + ToolIcon::kSize + 5;
}

void LayoutToolbar(QWidget *form, int count, QWidget *rightControl)
{
    if (!form)
        return;
    ToolbarEtch *etch = form->findChild<ToolbarEtch *>(QStringLiteral("toolbarEtch"),
                                                       Qt::FindDirectChildrenOnly);
    if (!etch)
        etch = new ToolbarEtch(form);
    etch->separators.clear();
    int x = kLeft;
    for (int i = 0; i < count; ++i) {
        ToolIcon *icon = iconAt(form, i);
        if (!icon)
            continue;
        if (icon->Tag.startsWith(u'<')) {
            etch->separators << x + 1;
            x += kSeparator;
        }
        icon->move(x, kTop);
        x += icon->width();
        if (icon->Tag.startsWith(u'>')) {
            etch->separators << x + 3;
            x += kSeparator;
        }
        x += kGap;
        icon->raise();
    }
    etch->setGeometry(0, 0, form->width(), bandHeight());
    etch->lower();
    etch->show();
    etch->update();
    if (rightControl)
        rightControl->move(form->width() - rightControl->width() - 6, 4);
}

void RestoreIcon(QWidget *form, bool highlight)
{
    if (g_currentIcon < 0)
        return;
    ToolIcon *icon = iconAt(g_currentForm ? g_currentForm.data() : form, g_currentIcon);
    if (!icon) {
        g_currentIcon = -1;
        return;
    }
    if (highlight) {
        icon->showPicture(ToolIcon::Highlight);
        return;
    }
    icon->showPicture(ToolIcon::Normal);
    QWidget *under = windowUnderCursor();
    if (under != icon) {
        g_lastWindowUnderCursor = under;
        g_currentIcon = -1;
    }
}

void PressIcon(QWidget *form, int index)
{
    Q_UNUSED(index);
    if (g_currentIcon < 0)
        return;
    ToolIcon *icon = iconAt(g_currentForm ? g_currentForm.data() : form, g_currentIcon);
    if (!icon)
        return;
    g_lastWindowUnderCursor = icon;
    icon->showPicture(ToolIcon::Down);
    icon->repaint();
}

void TrackIcon(QWidget *form, int index)
{
    QWidget *under = windowUnderCursor();
    if (under && under == g_lastWindowUnderCursor)
        return;
    g_lastWindowUnderCursor = under;
    ToolIcon *icon = iconAt(form, index);
    if (icon && under == icon) {
        RestoreIcon(form, false);
        g_currentForm = form;
        g_currentIcon = index;
        icon->showPicture(ToolIcon::Highlight);
    } else {
        RestoreIcon(form, false);
    }
}

} // namespace Toolbar
