#include "tests/common/text_fit_walker.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Space the common styles keep between an icon and the text beside it.
constexpr int icon_text_spacing_px = 4;

QString object_path(const QWidget *widget, const QWidget *root)
{
    QStringList parts;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        parts.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        if (w == root)
            break;
    }
    return parts.join(QLatin1Char('/'));
}

// Buttons show "&x" as an underlined x and "&&" as one '&'.
QString without_mnemonic(const QString &text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown.append(text.at(i));
    }
    return shown;
}

int widest_line(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

shown_text measured(const QWidget *widget, const QWidget *root, const QString &text, int room)
{
    shown_text shown;
    shown.where = object_path(widget, root);
    shown.text = text;
    shown.font = widget->font();
    shown.width = widest_line(QFontMetrics(shown.font), text);
    shown.room = room;
    return shown;
}

void add_label(QVector<shown_text> &texts, QLabel *label, const QWidget *root)
{
    if (label->wordWrap() || label->text().isEmpty())
        return;
    const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich) {
        shown_text shown = measured(label, root, label->text(), room);
        // Blanks after a text that starts at the left edge draw nothing.
        const Qt::Alignment horizontal = label->alignment() & Qt::AlignHorizontal_Mask;
        if (!(horizontal & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify))) {
            QString drawn = label->text();
            while (!drawn.isEmpty() && drawn.back().isSpace())
                drawn.chop(1);
            shown.width = widest_line(QFontMetrics(shown.font), drawn);
        }
        texts.append(shown);
        return;
    }
    // QLabel lays rich text out in a document without margin.
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    document.setHtml(label->text());
    shown_text shown = measured(label, root, document.toPlainText(), room);
    shown.width = int(std::ceil(document.idealWidth()));
    texts.append(shown);
}

// The part of a tool button that its label may use. With MenuButtonPopup the
// style sheet style draws the label over the whole button and the menu part
// on top of it, so the menu part is taken off whatever the style reports.
int tool_button_room(QToolButton *button)
{
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    option.toolButtonStyle = button->toolButtonStyle();
    option.subControls = QStyle::SC_ToolButton;
    option.features = QStyleOptionToolButton::None;
    const bool split = button->menu() && button->popupMode() == QToolButton::MenuButtonPopup;
    if (split) {
        option.subControls |= QStyle::SC_ToolButtonMenu;
        option.features |= QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    }
    QStyle *style = button->style();
    QRect area = style->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, button);
    if (split) {
        const QRect menu = style->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button);
        if (menu.width() > 0)
            area.setRight(std::min(area.right(), menu.left() - 1));
    }
    const bool beside_icon = button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !button->icon().isNull();
    return area.width() - (beside_icon ? button->iconSize().width() + icon_text_spacing_px : 0);
}

int button_room(QAbstractButton *button)
{
    if (auto *tool = qobject_cast<QToolButton *>(button))
        return tool_button_room(tool);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // Push buttons, tool-box tabs and other plain buttons: the push-button contents.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QRadioButton *>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<QCheckBox *>(button))
        contents = QStyle::SE_CheckBoxContents;
    const QRect area = button->style()->subElementRect(contents, &option, button);
    const bool icon_inside = !button->icon().isNull() && contents == QStyle::SE_PushButtonContents;
    return area.width() - (icon_inside ? button->iconSize().width() + icon_text_spacing_px : 0);
}

void add_button(QVector<shown_text> &texts, QAbstractButton *button, const QWidget *root)
{
    if (button->text().isEmpty())
        return;
    texts.append(measured(button, root, without_mnemonic(button->text()), button_room(button)));
}

void add_tabs(QVector<shown_text> &texts, QTabBar *bar, const QWidget *root)
{
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabText(i).isEmpty())
            continue;
        QStyleOptionTab option;
        option.initFrom(bar);
        option.rect = bar->tabRect(i);
        option.text = bar->tabText(i);
        option.shape = bar->shape();
        option.documentMode = bar->documentMode();
        option.icon = bar->tabIcon(i);
        option.iconSize = bar->iconSize();
        if (QWidget *close = bar->tabButton(i, QTabBar::RightSide))
            option.rightButtonSize = close->size();
        if (QWidget *left = bar->tabButton(i, QTabBar::LeftSide))
            option.leftButtonSize = left->size();
        if (i == bar->currentIndex())
            option.state |= QStyle::State_Selected;
        const QRect area = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
        shown_text shown = measured(bar, root, without_mnemonic(bar->tabText(i)), area.width());
        shown.where += QStringLiteral("[tab %1]").arg(i);
        texts.append(shown);
    }
}

} // namespace

QString shown_text::describe() const
{
    const QString size = font.pixelSize() > 0 ? QStringLiteral("%1 px").arg(font.pixelSize())
                                               : QStringLiteral("%1 pt").arg(font.pointSizeF());
    return QStringLiteral("%1: \"%2\" needs %3 px in %4 %5%6, has %7 px")
        .arg(where, text)
        .arg(width)
        .arg(font.family(), size, font.bold() ? QStringLiteral(" bold") : QString())
        .arg(room);
}

QVector<shown_text> shown_texts(QWidget *root)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    QVector<shown_text> texts;
    for (QWidget *widget : qAsConst(widgets)) {
        // Dialogs and menus parented to this window are trees of their own.
        if (widget->window() != root->window() || !widget->isVisibleTo(root->window()))
            continue;
        widget->ensurePolished();
        if (auto *label = qobject_cast<QLabel *>(widget))
            add_label(texts, label, root);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            add_button(texts, button, root);
        else if (auto *bar = qobject_cast<QTabBar *>(widget))
            add_tabs(texts, bar, root);
    }
    return texts;
}

QString clipped_texts(QWidget *root)
{
    QStringList lines;
    for (const shown_text &shown : shown_texts(root)) {
        if (!shown.fits())
            lines.append(shown.describe());
    }
    return lines.join(QLatin1Char('\n'));
}
