#pragma once
// The icon toolbar shared by the main window and the folder browser. Each
// icon (picToolIcons(i)) has a normal, a highlighted and a pressed picture,
// drawn from one SVG at the screen's pixel ratio; the Toolbar functions move
// an icon between those pictures as the pointer tracks over it, and lay a
// row of icons out between etched rules.
//
// An icon is also a button for keyboard and screen-reader users: Tab reaches
// it, Space or Enter presses it, and its accessible interface is a button
// named by its tool tip with a press action.
#include <QPixmap>
#include <QString>
#include <QWidget>

class QAction;

class ToolIcon : public QWidget
{
    Q_OBJECT
public:
    enum Picture { Normal, Highlight, Down };
    static constexpr int kSize = 30; // logical pixels, square

    ToolIcon(int index, const QString &svgResource, const QString &toolTip,
             QWidget *parent = nullptr);

    int index() const { return m_index; }
    // "<" puts an etched separator before the icon, ">" one after it.
    QString Tag;

    Picture picture() const { return m_picture; }
    void showPicture(Picture p);
    // A second SVG shown while the icon is disabled (imgDisabledStop).
    void setDisabledPicture(const QString &svgResource);
    // The icon follows the action's enabled state.
    void followAction(QAction *action);
    // What a click does: clicked(index), unless the icon is disabled.
    void press();

    // The three pictures at a device pixel ratio (imgNormal, imgHighlight,
    // imgDown), and the disabled one when set.
    QPixmap pixmapFor(Picture p, qreal dpr) const;
    QPixmap disabledPixmap(qreal dpr) const;

Q_SIGNALS:
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    QWidget *form() const;
    int m_index;
    QString m_svg;
    QString m_disabledSvg;
    Picture m_picture = Normal;
};

namespace Toolbar {
// Places icons 0..count-1 of form in one row (5 px from the top, the first
// 14 px from the left, 4 px apart, 6 px per separator) between etched rules,
// and rightControl 4 px from the top and 6 px from the right edge.
void LayoutToolbar(QWidget *form, int count, QWidget *rightControl = nullptr);
void RestoreIcon(QWidget *form, bool highlight);
void PressIcon(QWidget *form, int index);
void TrackIcon(QWidget *form, int index);
int CurrentIcon();
// Height of the band LayoutToolbar uses, rules included.
int bandHeight();
}
