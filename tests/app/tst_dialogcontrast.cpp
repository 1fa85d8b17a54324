// The dialogs and questions the window opens are readable whatever the
// desktop's palette, light or dark: Export's and Import's file dialogs, the
// "replace it?" question of an export onto an existing file, the message of
// a failed write and the question about unsaved work. Each text is drawn
// at a contrast of at least 4.5:1 against what it is drawn on, as measured
// in the pixels the widget paints.

#include "app/AppLook.h"
#include "app/SaveFailedMessage.h"
#include "app/UnsavedWorkQuestion.h"

#include "MainWindowFixture.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QHash>
#include <QHeaderView>
#include <QMessageBox>
#include <QPalette>
#include <QStyle>
#include <QTimer>

#include <functional>

namespace {

double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of what is drawn in area against its background: the colour
// most of it shows, against the pixel that stands out from it most (the
// cores of the glyphs).
double textContrast(const QImage &shot, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xff000000];
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(background, it.key()));
    return best;
}

// Every text the dialog shows: its labels, buttons, fields and menus, the
// first heading of a list and its first entry (clear of the entry's icon).
// Returns the texts read below 4.5:1, each with its contrast.
QStringList unreadable(QWidget *dialog)
{
    QStringList faults;
    const auto check = [&faults](QWidget *widget, const QRect &area, const QString &text) {
        const QImage shot = widget->grab().toImage().scaled(widget->size());
        const double measured = textContrast(shot, area);
        if (measured < 4.5)
            faults << QStringLiteral("%1 \"%2\": %3:1")
                          .arg(QLatin1String(widget->metaObject()->className()), text)
                          .arg(measured, 0, 'f', 1);
    };
    for (QWidget *widget : dialog->findChildren<QWidget *>()) {
        // What cannot be used now (Open before a file is chosen) is drawn
        // faint on purpose.
        if (!widget->isVisibleTo(dialog) || !widget->isEnabled() || widget->width() < 4 ||
            widget->height() < 4)
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty())
            check(label, label->rect(), label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget);
                 button && !button->text().isEmpty())
            check(button, button->rect(), button->text());
        else if (auto *field = qobject_cast<QLineEdit *>(widget); field && !field->text().isEmpty())
            check(field, field->rect(), field->text());
        else if (auto *menu = qobject_cast<QComboBox *>(widget);
                 menu && !menu->currentText().isEmpty())
            check(menu, menu->rect(), menu->currentText());
        else if (auto *header = qobject_cast<QHeaderView *>(widget); header && header->count() > 0)
            check(header,
                  QRect(header->sectionViewportPosition(0), 0, header->sectionSize(0),
                        header->height()),
                  header->model()->headerData(0, header->orientation()).toString());
        else if (auto *view = qobject_cast<QAbstractItemView *>(widget);
                 view && view->model() && view->model()->rowCount(view->rootIndex()) > 0) {
            const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
            QRect entry = view->visualRect(first);
            entry.setLeft(entry.left() + view->iconSize().width() + 6);
            check(view->viewport(), entry, first.data().toString());
        }
    }
    return faults;
}

// Whether every list the dialog shows lists its folder, laid out.
bool listsShown(QWidget *dialog)
{
    for (auto *view : dialog->findChildren<QAbstractItemView *>()) {
        if (!view->isVisibleTo(dialog) || !view->model() || qobject_cast<QHeaderView *>(view))
            continue;
        if (view->model()->rowCount(view->rootIndex()) == 0 ||
            view->visualRect(view->model()->index(0, 0, view->rootIndex())).isEmpty())
            return false;
    }
    return true;
}

// A dark desktop palette: light text on dark grounds.
QPalette darkPalette()
{
    QPalette dark;
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 32);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        dark.setColor(role, window);
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::AlternateBase})
        dark.setColor(role, base);
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        dark.setColor(role, QColor(235, 235, 235));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, Qt::white);
    return dark;
}

// Calls look at the next modal dialog of type Dialog once it is shown, from
// inside its event loop; look closes it.
template <typename Dialog> void whenShown(const std::function<void(Dialog *)> &look)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        look(dialog);
    });
    poll->start();
}

} // namespace

class TestDialogContrast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLook::apply(); }
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void everyDialogAndQuestionIsReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }

    void everyDialogAndQuestionIsReadable()
    {
        QFETCH(bool, dark);
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString existing = folder.filePath(QStringLiteral("Existing.trevaskopreset"));
        LibraryFixture::writeText(existing, QByteArrayLiteral("{}"));

        Editor editor;
        editor.start();
        const auto action = [&editor](const char *name) {
            return editor.window->findChild<QAction *>(QLatin1String(name));
        };
        QStringList faults;
        const auto read = [&faults](const QString &what, QWidget *dialog) {
            for (const QString &fault : unreadable(dialog))
                faults << what + QStringLiteral(": ") + fault;
        };

        // Export, in the folder with a file listed, then its question about
        // replacing that file, answered No.
        bool asked = false;
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            dialog->setDirectory(folder.path());
            if (!QTest::qWaitFor([dialog] { return listsShown(dialog); }))
                faults << QStringLiteral("Export: the folder was not listed");
            read(QStringLiteral("Export"), dialog);
            whenShown<QMessageBox>([&](QMessageBox *question) {
                asked = true;
                read(QStringLiteral("Replace"), question);
                question->button(QMessageBox::No)->click();
            });
            // The name typed over the one proposed, and Return.
            QLineEdit *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->selectAll();
            QTest::keyClicks(name, QFileInfo(existing).fileName());
            QTest::keyClick(name, Qt::Key_Return);
            dialog->reject();
        });
        action("exportPreset")->trigger();
        QVERIFY(asked);

        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            dialog->setDirectory(folder.path());
            if (!QTest::qWaitFor([dialog] { return listsShown(dialog); }))
                faults << QStringLiteral("Import: the folder was not listed");
            read(QStringLiteral("Import"), dialog);
            dialog->reject();
        });
        action("importPreset")->trigger();

        QMessageBox *message = SaveFailedMessage::show(editor.window.get(), existing,
                                                       QStringLiteral("No space left on device"));
        QTRY_VERIFY(message->isVisible());
        read(QStringLiteral("Failed write"), message);
        message->close();

        whenShown<QMessageBox>([&](QMessageBox *question) {
            read(QStringLiteral("Unsaved work"), question);
            question->reject();
        });
        UnsavedWorkQuestion::ask(editor.window.get());

        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestDialogContrast)
#include "tst_dialogcontrast.moc"
