#include "tests/common/text_fit_walker.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Space the common styles keep between an icon and the text beside it.
constexpr int icon_text_spacing_px = 4;

QString object_name(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

QString object_path(const QWidget *widget, const QWidget *root)
{
    QStringList parts;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        parts.prepend(object_name(w));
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

// A viewport lets its child reach past an edge where the scroll area's bar
// for that direction can bring the rest into view.
bool scrolls_into_view(const QWidget *parent, const QRect &box)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
    if (!area || area->viewport() != parent)
        return false;
    const auto can_scroll = [](Qt::ScrollBarPolicy policy, const QScrollBar *bar) {
        return policy != Qt::ScrollBarAlwaysOff && bar->maximum() > bar->minimum();
    };
    const QRect inside = parent->rect();
    const bool across = box.left() < inside.left() || box.right() > inside.right();
    const bool down = box.top() < inside.top() || box.bottom() > inside.bottom();
    return (!across || can_scroll(area->horizontalScrollBarPolicy(), area->horizontalScrollBar())) &&
           (!down || can_scroll(area->verticalScrollBarPolicy(), area->verticalScrollBar()));
}

// Where the ink of a text stands when the widget draws it in `area` with
// `alignment`: across, the advance of its widest line; down, the glyphs'
// own height for one line (a rule drawn with dashes is a thin line), whole
// lines for more.
QRect ink_box(const QFont &font, const QString &text, int width, const QRect &area, Qt::Alignment alignment,
              int lines, Qt::LayoutDirection direction)
{
    const QFontMetrics metrics(font);
    const QRect line = QStyle::alignedRect(direction, alignment,
                                           QSize(std::min(width, area.width()), metrics.height() * lines), area);
    const QRect glyphs = metrics.tightBoundingRect(text);
    if (lines > 1 || glyphs.isEmpty())
        return line & area;
    return QRect(line.left(), line.top() + metrics.ascent() + glyphs.top(), line.width(), glyphs.height());
}

// A label's text as drawn: the room and place it gets and how many lines it has.
struct label_text
{
    QString text;
    int width = 0;
    int room = 0;
    QRect area;
    int lines = 1;
};

std::optional<label_text> laid_out_text(const QLabel *label)
{
    if (label->wordWrap() || label->text().isEmpty())
        return std::nullopt;
    label_text laid;
    const int inset = label->margin() + std::max(0, label->indent());
    laid.area = label->contentsRect().adjusted(inset, label->margin(), -label->margin(), -label->margin());
    laid.room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (rich) {
        // QLabel lays rich text out in a document without margin.
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        laid.text = document.toPlainText();
        laid.width = int(std::ceil(document.idealWidth()));
        laid.lines = document.lineCount();
        return laid;
    }
    laid.text = label->text();
    laid.lines = label->text().count(QLatin1Char('\n')) + 1;
    // Blanks after a text that starts at the left edge draw nothing.
    QString drawn = laid.text;
    const Qt::Alignment horizontal = label->alignment() & Qt::AlignHorizontal_Mask;
    if (!(horizontal & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify))) {
        while (!drawn.isEmpty() && drawn.back().isSpace())
            drawn.chop(1);
    }
    laid.width = widest_line(QFontMetrics(label->font()), drawn);
    return laid;
}

bool is_control(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QLineEdit *>(widget);
}

// What a sibling paints over the widgets below it, in its parent's
// coordinates: controls their whole face, a label only its picture or the
// ink of its text, a bare container nothing unless it fills its background.
QRect measured_painted_rect(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (widget->autoFillBackground() || !label->pixmap(Qt::ReturnByValue).isNull())
            return widget->geometry();
        const std::optional<label_text> laid = laid_out_text(label);
        if (!laid)
            return QRect();
        return ink_box(label->font(), laid->text, laid->width, laid->area, label->alignment(), laid->lines,
                       label->layoutDirection())
            .translated(widget->pos());
    }
    if (is_control(widget) || widget->autoFillBackground())
        return widget->geometry();
    return QRect();
}

// The painted rectangles of one walk: every text asks about the siblings
// above it, so each is measured once.
QHash<const QWidget *, QRect> &painted_rects()
{
    static QHash<const QWidget *, QRect> rects;
    return rects;
}

QRect painted_rect(const QWidget *widget)
{
    QHash<const QWidget *, QRect> &rects = painted_rects();
    auto known = rects.constFind(widget);
    if (known == rects.constEnd())
        known = rects.insert(widget, measured_painted_rect(widget));
    return *known;
}

// A sibling stacked above `widget` (created or raised later) that paints
// over part of `box`, in the parent's coordinates.
const QWidget *covering_sibling(const QWidget *widget, const QRect &box)
{
    const QObjectList &siblings = widget->parentWidget()->children();
    for (int i = siblings.indexOf(const_cast<QWidget *>(widget)) + 1; i < siblings.size(); ++i) {
        const auto *sibling = qobject_cast<const QWidget *>(siblings.at(i));
        if (sibling && !sibling->isWindow() && sibling->isVisible() && painted_rect(sibling).intersects(box))
            return sibling;
    }
    return nullptr;
}

// What `widget` paints by itself, its children left out, over a transparent
// ground: the style's frame, field, arrow or icon, not the rest of its rectangle.
QImage own_pixels(const QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const_cast<QWidget *>(widget)->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Pixels fainter than this are the soft edge of a frame, not its line.
constexpr int faint_alpha = 32;

// Whether `widget` paints any pixel of `box` (its own coordinates).
bool paints_within(const QWidget *widget, const QRect &box)
{
    const QImage image = own_pixels(widget);
    const QRect inside = box & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) > faint_alpha)
                return true;
        }
    }
    return false;
}

// Whether `widget` paints every pixel of `box` (its own coordinates) opaque,
// so that nothing stacked below it shows through there.
bool paints_opaque(const QWidget *widget, const QRect &box)
{
    const QImage image = own_pixels(widget);
    if (!image.rect().contains(box))
        return false;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) < 255)
                return false;
        }
    }
    return true;
}

// A control stacked below `widget` (created earlier) that paints under part
// of `box`, in the parent's coordinates: a text drawn over a control's frame,
// field or arrow is as garbled as one drawn under it. A control whose face
// is only a small icon leaves the rest of its rectangle free.
const QWidget *control_below(const QWidget *widget, const QRect &box)
{
    const QObjectList &siblings = widget->parentWidget()->children();
    const int own = siblings.indexOf(const_cast<QWidget *>(widget));
    for (int i = 0; i < own; ++i) {
        const auto *sibling = qobject_cast<const QWidget *>(siblings.at(i));
        if (!sibling || sibling->isWindow() || !sibling->isVisible() || !is_control(sibling))
            continue;
        const QRect shared = sibling->geometry() & box;
        if (!shared.isEmpty() && paints_within(sibling, shared.translated(-sibling->pos())))
            return sibling;
    }
    return nullptr;
}

enum class scrolling { reaches, does_not_count };
// Whether a text's place also counts controls stacked below it, or only
// what is stacked above (a widget's own rectangle, which may lie on others).
enum class overlaps { above, either_order };

// Widgets that take turns in one place, by object name; the row number that
// ends both names is the same. While the one above shows, the one below does
// not apply and lies wholly under it. Any other text wholly under a widget is
// hidden from the user.
struct taking_turns
{
    const char *below;
    const char *above;
};
const taking_turns alternatives[] = {
    // An output fed by a phase shows its full scale over its sensitivity list.
    {"aux_out_sensitivity_combobox_", "aux_out_xita_edit_"},
    {"ch_out_sensitivity_combobox_", "ch_out_xita_edit_"},
};

bool take_turns(const QWidget *below, const QWidget *above)
{
    for (const taking_turns &pair : alternatives) {
        const QLatin1String stem(pair.below);
        if (!below->objectName().startsWith(stem))
            continue;
        const QString row = below->objectName().mid(stem.size());
        if (!row.isEmpty() && above->objectName() == QLatin1String(pair.above) + row)
            return true;
    }
    return false;
}

struct view_of_box
{
    bool off_turn = false; // wholly under the alternative that shows in its place
    QString cut_by;        // what hides part or all of it; empty when all of it shows
};

// How much of `box` (in the widget's coordinates) can be seen: the first
// ancestor up to the window whose edge cuts it short, or a widget stacked
// over it (or, for either order, a control under it). An ancestor hides
// what lies past its edges.
view_of_box view_of(const QWidget *widget, QRect box, scrolling scroll = scrolling::reaches,
                    overlaps order = overlaps::above)
{
    // A widget that paints its own ground under the text (a field, a button)
    // hides whatever lies below it there.
    const QRect own_box = box;
    std::optional<bool> own_ground;
    for (const QWidget *w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        box.translate(w->pos());
        if (const QWidget *sibling = covering_sibling(w, box)) {
            if (!painted_rect(sibling).contains(box))
                return {false, object_name(sibling)};
            if (take_turns(w, sibling))
                return {true, object_name(sibling)};
            return {false, object_name(sibling) + QStringLiteral(" (lies wholly under it)")};
        }
        if (const QWidget *control = order == overlaps::either_order ? control_below(w, box) : nullptr) {
            if (!own_ground)
                own_ground = paints_opaque(widget, own_box);
            if (!*own_ground)
                return {false, object_name(control) + QStringLiteral(" (drawn over its face)")};
        }
        if (!parent->rect().contains(box) && (scroll == scrolling::does_not_count || !scrolls_into_view(parent, box)))
            return {false, object_name(parent)};
        box &= parent->rect();
        if (box.isEmpty())
            return {}; // scrolled out of view, and reached by scrolling
    }
    return {};
}

// Places the text in `area` as the widget draws it and notes what cuts it
// off; false when the widget waits under the alternative that takes its
// turn, and then shows no text.
bool place_text(shown_text &shown, const QWidget *widget, const QRect &area, Qt::Alignment alignment, int lines = 1)
{
    const view_of_box view =
        view_of(widget, ink_box(shown.font, shown.text, shown.width, area, alignment, lines, widget->layoutDirection()),
                scrolling::reaches, overlaps::either_order);
    shown.cut_by = view.cut_by;
    return !view.off_turn;
}

void add_label(QVector<shown_text> &texts, QLabel *label, const QWidget *root)
{
    const std::optional<label_text> laid = laid_out_text(label);
    if (!laid)
        return;
    shown_text shown = measured(label, root, laid->text, laid->room);
    shown.width = laid->width;
    if (place_text(shown, label, laid->area, label->alignment(), laid->lines))
        texts.append(shown);
}

// The part of a tool button that its label may use. With MenuButtonPopup the
// style sheet style draws the label over the whole button and the menu part
// on top of it, so the menu part is taken off whatever the style reports.
QRect tool_button_area(QToolButton *button)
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
    return area.adjusted(beside_icon ? button->iconSize().width() + icon_text_spacing_px : 0, 0, 0, 0);
}

// The part of a button that its label may use, beside an icon it shows.
QRect button_area(QAbstractButton *button)
{
    if (auto *tool = qobject_cast<QToolButton *>(button))
        return tool_button_area(tool);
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
    return area.adjusted(icon_inside ? button->iconSize().width() + icon_text_spacing_px : 0, 0, 0, 0);
}

void add_button(QVector<shown_text> &texts, QAbstractButton *button, const QWidget *root)
{
    if (button->text().isEmpty())
        return;
    const QRect area = button_area(button);
    shown_text shown = measured(button, root, without_mnemonic(button->text()), area.width());
    const bool beside_mark = qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button);
    if (place_text(shown, button, area, beside_mark ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter,
                   button->text().count(QLatin1Char('\n')) + 1))
        texts.append(shown);
}

// A combo box draws its current text in the edit field, after the item's
// icon; any item of its list may become the current one.
void add_combo_box(QVector<shown_text> &texts, QComboBox *box, const QWidget *root)
{
    if (box->isEditable())
        return; // its line edit shows the text
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.currentText = box->currentText();
    option.currentIcon = box->itemIcon(box->currentIndex());
    option.iconSize = box->iconSize();
    option.frame = box->hasFrame();
    // The label is drawn 1 px in from each side of the edit field.
    const QRect field =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).adjusted(1, 0, -1, 0);
    for (int i = -1; i < box->count(); ++i) {
        const int item = i < 0 ? box->currentIndex() : i;
        const QString text = i < 0 ? box->currentText() : box->itemText(i);
        if (text.isEmpty() || (i >= 0 && i == box->currentIndex()))
            continue;
        const int icon = box->itemIcon(item).isNull() ? 0 : box->iconSize().width() + icon_text_spacing_px;
        const QRect area = field.adjusted(icon, 0, 0, 0);
        shown_text shown = measured(box, root, text, area.width());
        if (i >= 0)
            shown.where += QStringLiteral("[item %1]").arg(i);
        if (place_text(shown, box, area, Qt::AlignLeft | Qt::AlignVCenter))
            texts.append(shown);
    }
}

// A line edit shows its value (or, while empty, its placeholder) in the
// contents rectangle less its text margins and a 2 px margin at each side;
// one more pixel goes to the cursor.
void add_line_edit(QVector<shown_text> &texts, QLineEdit *edit, const QWidget *root)
{
    const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->displayText();
    if (text.isEmpty())
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    const QMargins margins = edit->textMargins();
    constexpr int side_margin_px = 2;
    const QRect area = edit->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                           .adjusted(margins.left() + side_margin_px, margins.top(),
                                     -margins.right() - side_margin_px - 1, -margins.bottom());
    shown_text shown = measured(edit, root, text, area.width());
    if (place_text(shown, edit, area, edit->alignment()))
        texts.append(shown);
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
        // Tabs the bar scrolls out of view are reached with its scroll buttons.
        if (bar->rect().intersects(area) && !place_text(shown, bar, area & bar->rect(), Qt::AlignCenter))
            continue;
        texts.append(shown);
    }
}

} // namespace

QString shown_text::describe() const
{
    const QString size = font.pixelSize() > 0 ? QStringLiteral("%1 px").arg(font.pixelSize())
                                               : QStringLiteral("%1 pt").arg(font.pointSizeF());
    const QString described = QStringLiteral("%1: \"%2\" needs %3 px in %4 %5%6, has %7 px")
                                  .arg(where, text)
                                  .arg(width)
                                  .arg(font.family(), size, font.bold() ? QStringLiteral(" bold") : QString())
                                  .arg(room);
    return cut_by.isEmpty() ? described : described + QStringLiteral(", cut off by ") + cut_by;
}

QVector<shown_text> shown_texts(QWidget *root)
{
    painted_rects().clear();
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
        else if (auto *box = qobject_cast<QComboBox *>(widget))
            add_combo_box(texts, box, root);
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            add_line_edit(texts, edit, root);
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

QString hidden_by(const QWidget *widget)
{
    painted_rects().clear();
    return view_of(widget, widget->rect(), scrolling::does_not_count).cut_by;
}
