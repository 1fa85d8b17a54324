#pragma once

// Whether the texts a user sees in a window fit the room their widgets give
// them, measured with the fonts the widgets resolve to once their style
// sheets are applied, and whether a number's digits keep apart as drawn.
// Each misfit is described in one line.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

class TextFit
{
public:
    // Every misfit found so far, one line each.
    QStringList misfits() const { return m_misfits.values(); }

    // The window as shown, then each page of each of its stacks in turn;
    // with lists, the items of every combo box as its list opens too.
    void checkWindow(QWidget *window, bool lists)
    {
        QApplication::processEvents();
        checkVisible(window, window, lists);
        for (QStackedWidget *stack : window->findChildren<QStackedWidget *>()) {
            if (!stack->isVisibleTo(window))
                continue;
            const int shown = stack->currentIndex();
            for (int page = 0; page < stack->count(); ++page) {
                stack->setCurrentIndex(page);
                checkVisible(stack->widget(page), window, lists);
            }
            stack->setCurrentIndex(shown);
        }
    }

private:
    void checkVisible(QWidget *root, QWidget *window, bool lists)
    {
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        for (QWidget *widget : std::as_const(widgets)) {
            if (!widget->isVisibleTo(window) || !visibleInk(widget))
                continue;
            widget->ensurePolished();
            if (auto *label = qobject_cast<QLabel *>(widget))
                checkLabel(label);
            else if (auto *box = qobject_cast<QComboBox *>(widget)) {
                checkCombo(box);
                if (lists)
                    checkList(box);
            } else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                checkButton(button);
            else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
                checkField(spin, spin->text(), spin->width() - 4);
            else if (auto *field = qobject_cast<QLineEdit *>(widget)) {
                if (!qobject_cast<QAbstractSpinBox *>(field->parentWidget()) &&
                    !qobject_cast<QComboBox *>(field->parentWidget()))
                    checkField(field, field->text(), field->contentsRect().width() - 4);
            }
        }
    }

    // Text drawn in a colour of no alpha is not seen.
    static bool visibleInk(QWidget *widget)
    {
        return widget->palette().color(widget->foregroundRole()).alpha() > 0;
    }

    void checkLabel(QLabel *label)
    {
        const QString text = label->text();
        if (text.isEmpty() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return;
        const QFontMetrics metrics = label->fontMetrics();
        if (label->wordWrap()) {
            const int room =
                label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
            for (const QString &word :
                 text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                const int needed = metrics.horizontalAdvance(word);
                if (needed > room)
                    note(label, word, needed, room);
            }
            return;
        }
        // A centred or aligned line may overhang its room by the one-pixel
        // fringe of the smoothing; more cuts a letter.
        const int room =
            label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            const int needed = metrics.horizontalAdvance(line);
            if (needed > room + 1)
                note(label, line, needed, room);
        }
    }

    void checkButton(QAbstractButton *button)
    {
        const QString text = button->text();
        if (text.isEmpty())
            return;
        const int needed = button->fontMetrics().horizontalAdvance(text);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        int room = button->width() - 4;
        if (qobject_cast<QCheckBox *>(button))
            room = button->style()
                       ->subElementRect(QStyle::SE_CheckBoxContents, &option, button)
                       .width();
        else if (qobject_cast<QRadioButton *>(button))
            room = button->style()
                       ->subElementRect(QStyle::SE_RadioButtonContents, &option, button)
                       .width();
        // An image button's picture fills it and is its caption: its text
        // is never drawn.
        if (room > 0 && needed > room)
            note(button, text, needed, room);
    }

    // Each item of the list as it opens.
    void checkList(QComboBox *box)
    {
        if (box->count() == 0 || !box->isEnabled())
            return;
        box->showPopup();
        QAbstractItemView *view = box->view();
        const int room = view->viewport()->width();
        for (int row = 0; row < box->count(); ++row) {
            const QModelIndex index = view->model()->index(row, box->modelColumn());
            const int needed = view->sizeHintForIndex(index).width();
            if (needed > room)
                note(box, QStringLiteral("list item ") + box->itemText(row), needed, room);
        }
        box->hidePopup();
    }

    void checkCombo(QComboBox *box)
    {
        if (box->currentText().isEmpty())
            return;
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const int room =
            box->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
                .width();
        const int needed = box->fontMetrics().horizontalAdvance(box->currentText());
        if (needed > room)
            note(box, box->currentText(), needed, room);
    }

    void checkField(QWidget *field, const QString &text, int room)
    {
        const int needed = field->fontMetrics().horizontalAdvance(text);
        if (!text.isEmpty() && needed > room)
            note(field, text, needed, room);
        checkDigits(field, text);
    }

    // Two digits side by side whose inks meet read as another figure: each
    // pair, drawn in the widget's font where the text's layout puts it,
    // keeps a column between its inks that their fringes leave dark.
    void checkDigits(QWidget *widget, const QString &text)
    {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (!text.at(i).isDigit() || !text.at(i + 1).isDigit())
                continue;
            const QString pair = text.mid(i, 2);
            const QFont font = widget->font();
            const QFontMetrics metrics(font);
            const int second = metrics.horizontalAdvance(pair, 1);
            // Each column's brightest pixel of one digit drawn alone where
            // the pair's layout puts it.
            const int width = metrics.horizontalAdvance(pair) + 8;
            const auto columns = [&](QChar glyph, int x) {
                QImage image(width, metrics.height(), QImage::Format_Grayscale8);
                image.fill(0);
                QPainter painter(&image);
                painter.setFont(font);
                painter.setPen(Qt::white);
                painter.drawText(4 + x, metrics.ascent(), QString(glyph));
                painter.end();
                QList<int> brightest(width, 0);
                for (int column = 0; column < width; ++column) {
                    for (int row = 0; row < image.height(); ++row)
                        brightest[column] =
                            qMax(brightest[column], qGray(image.pixel(column, row)));
                }
                return brightest;
            };
            const QList<int> left = columns(pair.at(0), 0);
            const QList<int> right = columns(pair.at(1), second);
            // The darkest column between the two inks, both glyphs' fringes
            // added up; none between them at all is as bright as ink.
            int leftInk = -1;
            int rightInk = width;
            for (int column = 0; column < width; ++column) {
                if (left[column] >= kInk)
                    leftInk = column;
                if (right[column] >= kInk && rightInk == width)
                    rightInk = column;
            }
            int valley = 255;
            for (int column = leftInk + 1; column < rightInk; ++column)
                valley = qMin(valley, left[column] + right[column]);
            if (valley >= kFringe)
                m_misfits.insert(
                    QStringLiteral("%1 %2/%3: the digits \"%4\" of \"%5\" touch (%6 %7 px)")
                        .arg(QLatin1String(widget->metaObject()->className()),
                             widget->window()->objectName(), widget->objectName(), pair, text,
                             QFontInfo(font).family())
                        .arg(QFontInfo(font).pixelSize()));
        }
    }

    // How bright a column's pixel must be to show as ink on the dark forms,
    // and how bright a column between two digits may be and still part them.
    static constexpr int kInk = 96;
    static constexpr int kFringe = 40;

    // One line per widget of a form, however many windows hold the form.
    void note(QWidget *widget, const QString &text, int needed, int room)
    {
        m_misfits.insert(QStringLiteral("%1 %2/%3: \"%4\" needs %5 px, has %6 px (%7)")
                             .arg(QLatin1String(widget->metaObject()->className()),
                                  widget->window()->objectName(), widget->objectName(), text)
                             .arg(needed)
                             .arg(room)
                             .arg(QFontInfo(widget->font()).family()));
    }

    QSet<QString> m_misfits;
};
